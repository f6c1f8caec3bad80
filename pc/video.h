// The video adapter as the machine models it: the BIOS video service, text
// video memory and the CGA registers. What tests and back ends may look at.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// Segment of the current text mode's video memory (B000h in mode 7).
uint16_t textSegment();

// Every value written to the CGA mode control register (3D8h), oldest first.
const std::vector<uint8_t>& cgaModeWrites();
// The mode control register as last written.
uint8_t cgaModeControl();

// The CGA's registers on the port bus (--adapter=cga; the status register
// alone for VGA and mono). Called by bootVideo.
void mapCgaPorts();

}  // namespace pc
