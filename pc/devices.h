// Device models that pc::boot() powers on, one call each, in this order.
// Append only: several device models declare their boot here.
#pragma once

namespace pc {

void bootVideo();      // video BIOS (int 10h), text memory, CGA ports
void bootKeyboard();   // keyboard BIOS (int 16h) and its buffer
void bootMultiplex();  // multitasker answers (int 15h, 21h 2Bh/30h, 2Fh)
// DOS files: the starting drive and directory from the host's working
// directory, and the SHARE answer on interrupt 2Fh.
void bootDosFiles();
void bootSpeaker();    // PIT channel 2 and port 61h

// The 8250/16550 of every COM port that has a line (COM1 3F8h IRQ 4, COM2
// 2F8h IRQ 3, COM3 3E8h IRQ 4, COM4 2E8h IRQ 3).
void bootUart();
// Moves a COM port's UART to another request line, as a jumper on the card
// does (1-15). Takes effect at once.
void setUartIrq(int com, int irqLine);

// The resident FOSSIL service on interrupt 14h, unless options().fossil is
// false.
void bootFossil();

void bootGraphics();  // graphics library, EGA ports and planar memory
void bootMouse();     // the mouse driver on interrupt 33h

}  // namespace pc
