// A JSON text written field by field, for GET /api/nodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

// The caller must pair each begin with its end. first_ is true just after an opening bracket and
// false after a key or closing bracket, which puts commas between neighbours only:
// {"nodes":[{"name":"a"},{"name":"b"}]}.
class JsonWriter {
 public:
  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray(std::string_view name) {
    key(name);
    text_ += '[';
    first_ = true;
  }
  void endArray() { close(']'); }
  void field(std::string_view name, std::string_view value) {
    key(name);
    quoted(value);
  }
  // Without this overload a string literal would go to the bool one, since pointer to bool is a
  // built-in conversion and wins over string_view.
  void field(std::string_view name, const char* value) { field(name, std::string_view(value)); }
  void field(std::string_view name, bool value) {
    key(name);
    text_ += value ? "true" : "false";
  }
  void field(std::string_view name, int64_t value) {
    key(name);
    text_ += std::to_string(value);
  }
  // A plain unsigned would otherwise be ambiguous between bool and int64_t.
  void field(std::string_view name, unsigned value) { field(name, int64_t(value)); }
  void nullField(std::string_view name) {
    key(name);
    text_ += "null";
  }
  const std::string& text() const { return text_; }

 private:
  void open(char c) {
    if (!first_) text_ += ',';
    text_ += c;
    first_ = true;
  }
  void close(char c) {
    text_ += c;
    first_ = false;
  }
  void key(std::string_view name) {
    if (!first_) text_ += ',';
    first_ = false;
    quoted(name);
    text_ += ':';
  }
  void quoted(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    text_ += '"';
    for (char c : s) {
      // Bytes from 80h up must not turn negative, or they would pass as control characters.
      auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') text_ += {'\\', c};
      else if (u < 0x20) text_ += std::string("\\u00") + hex[u >> 4] + hex[u & 15];
      else text_ += c;
    }
    text_ += '"';
  }

  std::string text_;
  bool first_ = true;
};

}  // namespace web
