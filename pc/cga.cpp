// CGA mode control (3D8h), colour select (3D9h) and status (3DAh), and the
// status register alone (3DAh, 3BAh for mono) on the other adapters.
#include "pc/machine.h"
#include "pc/video.h"

namespace pc {
namespace {

constexpr uint8_t kDisplayEnable = 0x01;  // set while the beam is in a retrace
constexpr uint8_t kVerticalRetrace = 0x08;

class CgaPorts : public PortDevice {
 public:
  uint8_t in(uint16_t port) override {
    if (port == 0x3D8) return mode_;
    if (port == 0x3D9) return colour_;
    // No beam to follow: every read moves the picture on a little, so loops
    // that wait for a retrace edge always see one within a few reads.
    ++reads_;
    uint8_t status = (reads_ & 1) ? kDisplayEnable : 0;
    if (reads_ % 8 >= 6) status |= kVerticalRetrace;
    return status;
  }
  void out(uint16_t port, uint8_t value) override {
    if (port == 0x3D8) {
      mode_ = value;
      writes_.push_back(value);
    } else if (port == 0x3D9) {
      colour_ = value;
    }
  }
  const std::vector<uint8_t>& writes() const { return writes_; }
  uint8_t mode() const { return mode_; }

 private:
  uint32_t reads_ = 0;
  uint8_t mode_ = 0x29;
  uint8_t colour_ = 0x30;
  std::vector<uint8_t> writes_;
};

CgaPorts& cga() {
  static CgaPorts* ports = new CgaPorts;  // mapped for the life of the process
  return *ports;
}

}  // namespace

const std::vector<uint8_t>& cgaModeWrites() { return cga().writes(); }
uint8_t cgaModeControl() { return cga().mode(); }

void mapCgaPorts() {
  switch (options().adapter) {
    case Adapter::cga:
      mapPorts(0x3D8, 0x3DA, &cga());
      break;
    case Adapter::vga:
      mapPorts(0x3DA, 0x3DA, &cga());
      break;
    case Adapter::mono:
      mapPorts(0x3BA, 0x3BA, &cga());
      break;
  }
  atPowerOff([] { cga() = CgaPorts(); });
}

}  // namespace pc
