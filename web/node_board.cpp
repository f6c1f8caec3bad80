/*
 * Watches the console socket of each node and lends it to one browser at a time. NodeBoard rescans
 * the directory every second and holds a Node for each name. While no browser has the node open,
 * the Node keeps a watching connection that counts bells and tells whether a door answers. Opening
 * it ends that watch and creates a Link, which carries bytes between the browser and the door;
 * when the Link finishes or is destroyed, it calls released() and the watch begins again. Handlers
 * hold shared pointers, so an object outlives its pending operations.
 */
#include "web/node_board.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>
#include <ctime>
#include <deque>

#include "host/console_unix_protocol.h"
#include "web/bell_scanner.h"
#include "web/console_directory.h"
#include "web/json.h"

namespace web {

namespace asio = boost::asio;
using UnixSocket = asio::local::stream_protocol::socket;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

// The wait before another attempt after a failed or ended watch.
constexpr auto kRetry = std::chrono::seconds(2);
// Bells closer than this are one page; a page sounds while they come.
constexpr auto kPageGap = std::chrono::seconds(10);
// How long a leaving browser's connection waits for the door to let go.
constexpr auto kLetGo = std::chrono::seconds(2);

// A console socket answers for this user's door, or root's: a socket
// planted by anybody else would be shown the sysop's keys.
bool ownPeer(UnixSocket& socket) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
         (cred.uid == geteuid() || cred.uid == 0);
}

// The console's refusal line without "rezadi: " and its line end.
std::string refusalReason(std::string_view line) {
  constexpr std::string_view kPrefix = "rezadi: ";
  if (line.substr(0, kPrefix.size()) == kPrefix) line.remove_prefix(kPrefix.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

class Link;

// The lasting state of one node. At any time it has a watch, a retry timer or a Link, and its page
// count carries over from one to the next.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node(asio::io_context& io, std::string path) : io_(io), path_(std::move(path)), retry_(io) {}

  void watch();
  void stop() {
    stopped_ = true;
    endWatch();
  }
  std::shared_ptr<ConsoleTap> open(std::weak_ptr<ConsoleViewer> viewer, std::string& why);
  void json(JsonWriter& out) const;

  // From the browser's connection.
  void heard(unsigned bells);
  void refusedForAnotherSysop() { reach_ = Reach::attached; }
  // link_ must be cleared first, because watch() does nothing while a Link is alive.
  void released() {
    link_.reset();
    watch();
  }

  const std::string& path() const { return path_; }
  asio::io_context& io() { return io_; }

 private:
  // What the last connection learned about the door; json() puts an open Link before it.
  enum class Reach { trying, idle, attached, unreachable };

  // Cancelled operations still call their handlers later. The new generation number lets those of
  // the watch see that they are out of date, and must change before the socket is closed and
  // dropped.
  void endWatch() {
    ++generation_;
    retry_.cancel();
    if (watch_) {
      error_code ignored;
      watch_->close(ignored);
      watch_.reset();
    }
  }
  void watchAgain(Clock::duration after);
  void watchConnected(uint64_t generation, const error_code& ec);
  void readWatch(uint64_t generation);
  void watchEnded();

  asio::io_context& io_;
  std::string path_;
  asio::steady_timer retry_;
  std::unique_ptr<UnixSocket> watch_;
  uint64_t generation_ = 0;  // callbacks of an earlier watch are stale
  std::array<char, 512> watchBuffer_{};
  std::string watchText_;  // what the watcher was told besides bells: a refusal
  BellScanner watchBells_;
  Reach reach_ = Reach::trying;
  // Set along with Reach::unreachable, and shown only in that state.
  std::string why_;
  bool stopped_ = false;
  // Weak, because the Link holds the Node: a strong pointer back would keep both alive for ever.
  std::weak_ptr<Link> link_;
  unsigned pages_ = 0;
  std::time_t lastPage_ = 0;
  Clock::time_point lastBell_{};
};

// A browser's own connection to a node's console.
class Link : public ConsoleTap, public std::enable_shared_from_this<Link> {
 public:
  Link(std::shared_ptr<Node> node, std::weak_ptr<ConsoleViewer> viewer)
      : node_(std::move(node)), viewer_(std::move(viewer)), socket_(node_->io()), letGo_(node_->io()) {}
  // A browser gone without leaving: the node is watched again.
  ~Link() override {
    try {
      // Skipped when finish() has already given the node back. The weak pointers to this Link have
      // expired by now, so the node can start its watch.
      if (!released_) node_->released();
    } catch (const std::exception&) {  // out of memory: nothing more can be done here
    }
  }

  void start() {
    socket_.async_connect(asio::local::stream_protocol::endpoint(node_->path()),
                          [self = shared_from_this()](const error_code& ec) { self->connected(ec); });
  }

  void type(std::string_view keys) override {
    if (left_ || keys.empty()) return;
    keys_.emplace_back(keys);
    // Only one write may run at a time. Keys typed before the connection stands, or during a
    // write, just wait in the queue; connected() or the write's handler sends them on.
    if (keys_.size() == 1 && connected_) writeKeys();
  }

  void shown() override {
    // The next read starts only after the viewer has passed the last bytes on, so a slow browser
    // holds back the door instead of filling memory.
    if (!left_) read();
  }

  void leave() override {
    if (left_) return;
    left_ = true;
    viewer_.reset();
    // Without a connection there is no door to wait for, so the node is given back at once.
    if (!connected_ || ended_) return finish({});
    // The door lets go of a client once it has read its end; only then is
    // the console free for the watcher.
    error_code ignored;
    socket_.shutdown(UnixSocket::shutdown_send, ignored);
    letGo_.expires_after(kLetGo);
    // If the door has not closed its end in time, the link is finished anyway. finish() cancels
    // the timer, which then reports an error and does nothing.
    letGo_.async_wait([self = shared_from_this()](const error_code& ec) {
      if (!ec) self->finish({});
    });
    // No read is running while the viewer still has bytes to pass on, yet one is needed to notice
    // the door closing.
    if (!reading_) read();
  }

 private:
  void connected(const error_code& ec) {
    if (ec) return finish("cannot reach the node's console: " + ec.message());
    if (!ownPeer(socket_)) return finish("the node's console belongs to another user");
    connected_ = true;
    if (left_) return leave();
    if (!keys_.empty()) writeKeys();
    read();
  }

  void read() {
    // One read at a time, as they share buffer_.
    if (reading_ || ended_) return;
    reading_ = true;
    socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](const error_code& ec, size_t n) {
      self->reading_ = false;
      self->got(ec, n);
    });
  }

  void got(const error_code& ec, size_t n) {
    // finish() closes the socket, which still brings the cancelled read here.
    if (ended_) return;
    std::string_view bytes(buffer_.data(), n);
    if (!ec && !streaming_ && refusal_.empty() && n > 0) {
      // An accepted client is first sent a paint, which starts with ESC;
      // a refused one gets a line of text.
      if (bytes[0] == '\x1b' || bytes[0] == '\a') streaming_ = true;
    }
    // After leave() this branch is passed over, and what the door still sends is read and dropped
    // until it closes.
    if (!ec && !left_ && streaming_) {
      // The watch is closed while a browser has the node, so bells are counted from this stream.
      node_->heard(bells_.feed(bytes));
      auto viewer = viewer_.lock();
      if (!viewer) return leave();
      return viewer->show(bytes);  // read() again once shown()
    }
    if (!ec) {
      // The size is tested before appending, so the text can reach 255 + 256 = 511 bytes but grows
      // no further.
      if (!streaming_ && refusal_.size() < 256) refusal_.append(bytes.substr(0, 256));
      return read();
    }
    // The door closed the connection.
    if (!streaming_ && !refusal_.empty()) {
      // This comes before finish(), which starts a new watch; the state then stays "attached"
      // until that watch learns otherwise.
      if (refusal_ == host::kConsoleSysopAttached) node_->refusedForAnotherSysop();
      return finish(refusalReason(refusal_));
    }
    finish(left_ ? "" : "the door's console has closed: the door has ended");
  }

  void writeKeys() {
    // The text must stay in place until the write is done, so it is removed in the handler. Adding
    // to the back of a deque does not move the element in front.
    asio::async_write(socket_, asio::buffer(keys_.front()), [self = shared_from_this()](const error_code& ec, size_t) {
      self->keys_.pop_front();
      if (!ec && !self->keys_.empty()) self->writeKeys();
    });
  }

  void finish(const std::string& why) {
    if (ended_) return;
    // Set first, so that a leave() called from the viewer's ended() finds nothing left to do.
    ended_ = true;
    letGo_.cancel();
    error_code ignored;
    socket_.close(ignored);
    if (auto viewer = viewer_.lock()) viewer->ended(why);
    viewer_.reset();
    released_ = true;
    node_->released();
  }

  std::shared_ptr<Node> node_;
  std::weak_ptr<ConsoleViewer> viewer_;
  UnixSocket socket_;
  asio::steady_timer letGo_;
  std::array<char, 16384> buffer_{};
  std::deque<std::string> keys_;
  std::string refusal_;
  BellScanner bells_;
  bool connected_ = false, streaming_ = false, reading_ = false, left_ = false, ended_ = false, released_ = false;
};

void Node::watch() {
  // A stopped node is never watched again, and a node in use is left to its Link.
  if (stopped_ || !link_.expired()) return;
  endWatch();
  watch_ = std::make_unique<UnixSocket>(io_);
  watchText_.clear();
  // A fresh scanner, since a string cut off in the last connection would swallow the first bell of
  // this one.
  watchBells_ = BellScanner();
  watch_->async_connect(asio::local::stream_protocol::endpoint(path_),
                        [self = shared_from_this(), g = generation_](const error_code& ec) {
                          self->watchConnected(g, ec);
                        });
}

void Node::watchAgain(Clock::duration after) {
  endWatch();
  retry_.expires_after(after);
  // A timer cancelled by endWatch() reports an error, so an older retry starts no second watch.
  retry_.async_wait([self = shared_from_this()](const error_code& ec) {
    if (!ec) self->watch();
  });
}

void Node::watchConnected(uint64_t generation, const error_code& ec) {
  // This test comes before any use of watch_, which may be null or a newer socket by now.
  if (generation != generation_) return;
  if (ec) {
    reach_ = Reach::unreachable;
    why_ = "no door answers: " + ec.message();
    return watchAgain(kRetry);
  }
  if (!ownPeer(*watch_)) {
    reach_ = Reach::unreachable;
    why_ = "the console belongs to another user";
    return watchAgain(kRetry);
  }
  reach_ = Reach::idle;
  asio::async_write(*watch_, asio::buffer(host::kConsoleWatchRequest.data(), host::kConsoleWatchRequest.size()),
                    [](const error_code&, size_t) {});
  // The outcome of the write is ignored; the read started here is what notices a lost connection.
  readWatch(generation);
}

void Node::readWatch(uint64_t generation) {
  watch_->async_read_some(asio::buffer(watchBuffer_), [self = shared_from_this(), generation](const error_code& ec,
                                                                                               size_t n) {
    if (generation != self->generation_) return;
    if (ec) return self->watchEnded();
    std::string_view bytes(self->watchBuffer_.data(), n);
    self->heard(self->watchBells_.feed(bytes));
    // Everything but the bells is kept, up to 256 characters, for watchEnded() to tell why the
    // door closed.
    for (char c : bytes)
      if (c != '\a' && self->watchText_.size() < 256) self->watchText_ += c;
    self->readWatch(generation);
  });
}

void Node::watchEnded() {
  // Another sysop at the console is a normal state, not a fault, so it gets no reason text. Both
  // cases try again after kRetry.
  if (watchText_ == host::kConsoleSysopAttached) {
    reach_ = Reach::attached;
  } else {
    reach_ = Reach::unreachable;
    why_ = watchText_.empty() ? "the door's console has closed" : refusalReason(watchText_);
  }
  watchAgain(kRetry);
}

std::shared_ptr<ConsoleTap> Node::open(std::weak_ptr<ConsoleViewer> viewer, std::string& why) {
  // The pointer expires when the browser's side drops the Link, and released() clears it earlier
  // when the connection ends.
  if (!link_.expired()) {
    why = "the node is open in another browser";
    return nullptr;
  }
  endWatch();  // a sysop's connection takes the watcher's place anyway
  auto link = std::make_shared<Link>(shared_from_this(), std::move(viewer));
  link_ = link;
  link->start();
  return link;
}

void Node::heard(unsigned bells) {
  if (bells == 0) return;
  Clock::time_point now = Clock::now();
  // Each bell moves lastBell_, so the gap runs from the last bell and not from the start of the
  // page. Bells at 0, 5 and 12 seconds are one page; the next at 23 comes 11 seconds later and
  // begins a second.
  if (pages_ == 0 || now - lastBell_ > kPageGap) {
    ++pages_;
    // Wall-clock time is for display; the gaps use the steady clock, which a change of the system
    // time does not disturb.
    lastPage_ = std::time(nullptr);
  }
  lastBell_ = now;
}

void Node::json(JsonWriter& out) const {
  const char* state = !link_.expired()          ? "open"
                      : reach_ == Reach::idle     ? "idle"
                      : reach_ == Reach::attached ? "attached"
                                                  : "unreachable";
  out.field("state", state);
  // Paging stays true for ten seconds after the last bell.
  out.field("paging", pages_ > 0 && Clock::now() - lastBell_ <= kPageGap);
  out.field("pages", pages_);
  if (pages_) out.field("last_page", int64_t(lastPage_));
  else out.nullField("last_page");
  if (reach_ == Reach::unreachable && link_.expired()) out.field("detail", why_);
}

NodeBoard::NodeBoard(asio::io_context& io, std::string dir) : io_(io), dir_(std::move(dir)), rescan_(io) {}

NodeBoard::~NodeBoard() {
  try {
    // Pending handlers or a Link may keep a Node alive beyond the board; once stopped it starts no
    // new watch.
    for (auto& [name, node] : nodes_) node->stop();
  } catch (const std::exception&) {  // the program is ending anyway
  }
}

void NodeBoard::start() {
  scan();
  rescan_.expires_after(std::chrono::seconds(1));
  // Each run arms the timer for the next. A cancelled wait brings an error, and the handler then
  // leaves the board alone.
  rescan_.async_wait([this](const error_code& ec) {
    if (!ec) start();
  });
}

void NodeBoard::scan() {
  std::map<std::string, std::shared_ptr<Node>> now;
  for (const std::string& name : listNodes(dir_)) {
    // A known node keeps its object, and with it the page count and any open Link. Moving it out
    // of nodes_ leaves only the vanished ones there: with a and b known and b and c found, b is
    // kept, c is new and a is stopped.
    auto found = nodes_.find(name);
    if (found != nodes_.end()) {
      now.emplace(name, found->second);
      nodes_.erase(found);
    } else {
      auto node = std::make_shared<Node>(io_, dir_ + "/" + name + ".sock");
      node->watch();
      now.emplace(name, node);
    }
  }
  for (auto& [name, node] : nodes_) node->stop();  // their sockets are gone
  nodes_ = std::move(now);
}

std::shared_ptr<ConsoleTap> NodeBoard::open(const std::string& node, std::weak_ptr<ConsoleViewer> viewer,
                                            std::string& why) {
  // The name from the browser is only looked up among the scanned nodes and never made into a
  // path.
  auto found = nodes_.find(node);
  if (found == nodes_.end()) {
    why = "no such node";
    return nullptr;
  }
  return found->second->open(std::move(viewer), why);
}

std::string NodeBoard::nodesJson() const {
  JsonWriter out;
  out.beginObject();
  out.beginArray("nodes");
  // The map is ordered, so the nodes come out sorted by name.
  for (const auto& [name, node] : nodes_) {
    out.beginObject();
    out.field("name", name);
    node->json(out);
    out.endObject();
  }
  out.endArray();
  out.endObject();
  return out.text();
}

}  // namespace web
