// Device models that pc::boot() powers on, one call each, in this order.
#pragma once

namespace pc {
void bootVideo();      // video BIOS (int 10h), text memory, CGA ports
void bootKeyboard();   // keyboard BIOS (int 16h) and its buffer
void bootMultiplex();  // multitasker answers (int 15h, 21h 2Bh/30h, 2Fh)
void bootDosFiles();   // DOS files, SHARE (int 2Fh 1000h)
void bootSpeaker();    // PIT channel 2 and port 61h
void bootUart();       // 8250/16550 models on COM1-COM4
void bootFossil();     // FOSSIL service on int 14h
void bootGraphics();   // graphics library, EGA ports and planar memory
void bootMouse();      // the mouse driver on interrupt 33h
}  // namespace pc
