// Random operations with random parameters on a canvas; the sanitizers and
// the canvas's own bounds checks catch anything that reaches past its frame
// buffer. Each operation is one byte, its parameters the 16-bit words after
// it, sign-extended and sometimes stretched far past the screen. The planar
// view and its registers take random offsets and values as well.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pc/graphics_canvas.h"
#include "pc/graphics_ega.h"

namespace {

// Reads past the end give 0, so an operation cut short by the end of the input still runs, with
// zeros for the parameters it lacks.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Mostly near the screen; a high bit in the tag byte stretches the value.
  int number() {
    uint8_t tag = byte();
    int16_t v = int16_t(byte() | byte() << 8);
    // The word moves to the upper half and the tag's low seven bits fill in below: tag 0x85 with
    // word 2 gives 2 * 65536 + 5 = 131077. Even a word of -32768 or 32767 stays within a 32-bit
    // int.
    if (tag & 0x80) return int(v) * 65536 + (tag & 0x7F);
    return v;
  }
  std::string text() {
    size_t n = byte() % 24;
    std::string s;
    // Setting the low bit turns a 0 into 1, so c_str() carries the full length of up to 23
    // characters.
    for (size_t i = 0; i < n; ++i) s += char(byte() | 1);  // no NUL inside
    return s;
  }
  // Stops early when the input runs out, so the result may be shorter than n; callers that need a
  // fixed size resize it, which pads with zeros.
  std::vector<uint8_t> bytes(size_t n) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < n && more(); ++i) v.push_back(byte());
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  pc::Canvas c(96, 64);
  pc::EgaPlanes planes(c);
  planes.reset();
  // Lives outside the loop so that an image taken by case 31 is still there for a later case 32.
  // Until then it is empty, and putImage gets a size of 0.
  std::vector<uint8_t> image;
  // The cap of 64 operations bounds the time one input can take, however long it is.
  for (int steps = 0; in.more() && steps < 64; ++steps) {
    switch (in.byte() % 37) {
      // Parameters are read into variables first because C++ leaves the order of evaluating
      // arguments open; at most one read stays inside a call's argument list.
      case 0: { int l = in.number(), t = in.number(), r = in.number(), b = in.number();
                c.setViewport(l, t, r, b, in.byte() & 1); break; }
      case 1: c.clearViewport(); break;
      case 2: { int x = in.number(); c.moveTo(x, in.number()); break; }
      case 3: { int x = in.number(); c.lineTo(x, in.number()); break; }
      case 4: { int a = in.number(), b = in.number(), d = in.number(); c.line(a, b, d, in.number()); break; }
      case 5: { int a = in.number(), b = in.number(), d = in.number(); c.rectangle(a, b, d, in.number()); break; }
      case 6: { int a = in.number(), b = in.number(), d = in.number(); c.bar(a, b, d, in.number()); break; }
      case 7: { int x = in.number(), y = in.number(); c.circle(x, y, in.number()); break; }
      case 8: { int x = in.number(), y = in.number(), s = in.number(), e = in.number();
                c.arc(x, y, s, e, in.number()); break; }
      case 9: { int x = in.number(), y = in.number(), s = in.number(), e = in.number();
                c.pieSlice(x, y, s, e, in.number()); break; }
      case 10: { int x = in.number(), y = in.number(), s = in.number(), e = in.number(), rx = in.number();
                 c.ellipse(x, y, s, e, rx, in.number()); break; }
      case 11: { int x = in.number(), y = in.number(), s = in.number(), e = in.number(), rx = in.number();
                 c.sector(x, y, s, e, rx, in.number()); break; }
      case 12: { int x = in.number(), y = in.number(), rx = in.number(); c.fillEllipse(x, y, rx, in.number()); break; }
      case 13:
      case 14: {
        // From 0 to 11 points, two numbers each. With 0 points the vector is empty and its pointer
        // may be null.
        int n = in.byte() % 12;
        std::vector<int> pts;
        for (int i = 0; i < 2 * n; ++i) pts.push_back(in.number());
        if (in.byte() & 1)
          c.fillPoly(n, pts.data());
        else
          c.drawPoly(n, pts.data());
        break;
      }
      case 15: { int x = in.number(), y = in.number(); c.floodFill(x, y, in.number()); break; }
      case 16: { int x = in.number(), y = in.number(); c.putPixel(x, y, in.number()); break; }
      case 17: { int x = in.number(); (void)c.getPixel(x, in.number()); break; }
      case 18: c.setColor(in.number()); break;
      case 19: c.setBkColor(in.number()); break;
      case 20: { int e = in.number(); c.setPalette(e, in.number()); break; }
      case 21: { PALETTETYPE p{16, {}};
                 auto b = in.bytes(16);
                 // A short read is padded to 16 entries, so the memcpy below never reads past the
                 // vector.
                 b.resize(16);
                 std::memcpy(p.colors, b.data(), 16);
                 c.setAllPalette(p); break; }
      case 22: { int s = in.number(), p = in.number(); c.setLineStyle(s, unsigned(p), in.number()); break; }
      case 23: { int p = in.number(); c.setFillStyle(p, in.number()); break; }
      case 24: { auto b = in.bytes(8); b.resize(8); c.setFillPattern(b.data(), in.number()); break; }
      case 25: c.setWriteMode(in.number()); break;
      case 26: { int f = in.number(), d = in.number(); c.setTextStyle(f, d, in.number()); break; }
      case 27: { int h = in.number(); c.setTextJustify(h, in.number()); break; }
      case 28: c.outText(in.text().c_str()); break;
      case 29: { int x = in.number(), y = in.number(); c.outTextXY(x, y, in.text().c_str()); break; }
      case 30: { std::string t = in.text(); (void)c.textWidth(t.c_str()); (void)c.textHeight(t.c_str()); break; }
      case 31: {
        int l = in.number(), t = in.number(), r = in.number(), b = in.number();
        unsigned n = c.imageSize(l, t, r, b);
        // 0xFFFF is not taken as a length; a 16-byte buffer is used instead. getImage is told the
        // buffer's real size, so it can tell that the image does not fit.
        image.assign(n == 0xFFFF ? 16 : n, 0);
        c.getImage(l, t, r, b, image.data(), image.size());
        break;
      }
      case 32: {
        // An image as it is, or with bytes of the input over its header.
        if (in.byte() & 1) {
          // assign replaces the whole buffer, so the image is then at most 255 bytes long, and its
          // header, if it has one, is whatever the input held.
          auto b = in.bytes(in.byte());
          image.assign(b.begin(), b.end());
        }
        int x = in.number(), y = in.number();
        c.putImage(x, y, image.data(), image.size(), in.number());
        break;
      }
      // Ports 0x3C4 to 0x3CF, which take in the index and data ports of the sequencer (0x3C4,
      // 0x3C5) and of the graphics controller (0x3CE, 0x3CF).
      case 33: { uint16_t port = uint16_t(0x3C4 + in.byte() % 12); planes.out(port, in.byte()); break; }
      // The cast keeps the low 16 bits: -1 becomes offset 65535, and a stretched number comes down
      // to its tag's low seven bits, 0 to 127.
      case 34: (void)planes.read(uint16_t(in.number())); break;
      case 35: { uint16_t offset = uint16_t(in.number()); planes.write(offset, in.byte()); break; }
      default: (void)c.result(); break;
    }
  }
  return 0;
}
