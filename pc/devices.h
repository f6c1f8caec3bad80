// Device models that pc::boot() powers on, one call each.
#pragma once

namespace pc {
void bootGraphics();  // graphics library, EGA ports and planar memory
void bootMouse();     // the mouse driver on interrupt 33h
}  // namespace pc
