#include <cctype>
#include <map>

#include "host/host.h"
#include "host/line_wrapper.h"
#include "host/lines.h"

namespace host {
namespace {

// No line: nothing is connected, so there is never carrier.
class NoLine : public pc::LineEndpoint {
 public:
  size_t read(uint8_t*, size_t) override { return 0; }
  void write(const uint8_t*, size_t) override {}
  void flush() override {}
  bool carrier() override { return false; }
};

bool startsWith(const std::string& s, const char* prefix, std::string& rest) {
  size_t n = std::char_traits<char>::length(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  rest = s.substr(n);
  return true;
}

int descriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) throw UsageError("fd: takes a descriptor number, not '" + text + "'");
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      throw UsageError("fd: takes a descriptor number, not '" + text + "'");
  return std::stoi(text);
}

// An endpoint word: the endpoint, and its ",telnet" (1) or ",raw" (0), -1
// when it has neither.
struct Word {
  std::string base;
  int telnet = -1;
};

Word parse(const std::string& word) {
  Word w{word};
  if (auto comma = word.rfind(','); comma != std::string::npos) {
    std::string suffix = word.substr(comma + 1);
    if (suffix == "telnet") w.telnet = 1;
    else if (suffix == "raw") w.telnet = 0;
    else throw UsageError("unknown line option: ," + suffix + " (use ,telnet or ,raw)");
    w.base = word.substr(0, comma);
  }
  return w;
}

// The descriptor or device a word reads; "" for endpoints that make a
// connection of their own (tcp:, listen:) or have none. stdio reads
// descriptor 0.
std::string source(const std::string& base) {
  std::string rest;
  if (base == "stdio") return "fd:0";
  if (startsWith(base, "fd:", rest)) return "fd:" + std::to_string(descriptorNumber(rest));
  if (startsWith(base, "serial:", rest)) return base;
  return "";
}

std::unique_ptr<pc::LineEndpoint> make(const Word& w, pc::Clock& clock) {
  std::string rest;
  std::unique_ptr<pc::LineEndpoint> line;
  bool telnetByDefault = false;
  if (w.base == "none") {
    if (w.telnet == 1) throw UsageError("none: has no telnet");
    return std::make_unique<NoLine>();
  } else if (w.base == "stdio") {
    line = makeStdioLine(clock);
  } else if (startsWith(w.base, "fd:", rest)) {
    line = makeDescriptorLine(descriptorNumber(rest), clock);
  } else if (startsWith(w.base, "tcp:", rest)) {
    line = makeTcpLine(rest, clock);
  } else if (startsWith(w.base, "listen:", rest)) {
    line = makeListenLine(rest, clock);
    telnetByDefault = true;
  } else if (startsWith(w.base, "serial:", rest)) {
    if (rest.empty()) throw UsageError("serial: takes a device, e.g. serial:/dev/ttyS0");
    line = makeSerialLine(rest, clock);
  } else {
    throw UsageError("unknown line endpoint: " + w.base);
  }
  if (w.telnet == 1 || (w.telnet == -1 && telnetByDefault)) line = makeTelnetLine(std::move(line));
  return line;
}

}  // namespace

std::unique_ptr<pc::LineEndpoint> makeLine(const std::string& word, pc::Clock& clock) {
  return make(parse(word), clock);
}

std::array<std::unique_ptr<pc::LineEndpoint>, 4> makeLines(const std::array<std::string, 4>& comWords, pc::Clock& clock) {
  // Ports on one descriptor are one line: two readers of it would each take
  // some of the caller's bytes, and a raw one would hand the door the telnet
  // negotiation that the other one answers. A port that says neither
  // ",telnet" nor ",raw" takes what another port on it says.
  std::array<Word, 4> words;
  std::map<std::string, int> users, telnet;
  std::map<std::string, size_t> namedBy;
  for (size_t i = 0; i < 4; ++i) {
    words[i] = parse(comWords[i]);
    std::string from = source(words[i].base);
    if (from.empty()) continue;
    ++users[from];
    if (words[i].telnet < 0) continue;
    auto [it, first] = telnet.emplace(from, words[i].telnet);
    if (first) namedBy[from] = i;
    else if (it->second != words[i].telnet)
      throw UsageError("--com" + std::to_string(namedBy[from] + 1) + " and --com" + std::to_string(i + 1) +
                       " share " + from + ": give both ,telnet or both ,raw");
  }
  std::array<std::unique_ptr<pc::LineEndpoint>, 4> lines;
  std::map<std::string, std::shared_ptr<pc::LineEndpoint>> shared;
  for (size_t i = 0; i < 4; ++i) {
    std::string from = source(words[i].base);
    if (from.empty() || users[from] == 1) {
      lines[i] = make(words[i], clock);
      continue;
    }
    std::shared_ptr<pc::LineEndpoint>& line = shared[from];
    if (!line) {
      Word w = words[i];
      if (auto it = telnet.find(from); it != telnet.end()) w.telnet = it->second;
      line = make(w, clock);
    }
    lines[i] = std::make_unique<LineWrapper>(line);
  }
  return lines;
}

}  // namespace host
