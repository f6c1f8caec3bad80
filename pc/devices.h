// Device models that pc::boot() brings up.
#pragma once

namespace pc {

// The 8250/16550 of every COM port that has a line (COM1 3F8h IRQ 4, COM2
// 2F8h IRQ 3, COM3 3E8h IRQ 4, COM4 2E8h IRQ 3).
void bootUart();
// Moves a COM port's UART to another request line, as a jumper on the card
// does (1-15). Takes effect at once.
void setUartIrq(int com, int irqLine);

// The resident FOSSIL service on interrupt 14h, unless options().fossil is
// false.
void bootFossil();

}  // namespace pc

namespace pc {
// DOS files: the starting drive and directory from the host's working
// directory, and the SHARE answer on interrupt 2Fh.
void bootDosFiles();
}  // namespace pc

namespace pc {
void bootGraphics();  // graphics library, EGA ports and planar memory
void bootMouse();     // the mouse driver on interrupt 33h
}  // namespace pc
