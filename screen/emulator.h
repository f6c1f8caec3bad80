// The interface of a local terminal emulator, and the text-mode ANSI one.
#pragma once

#include <cstdint>

#include "screen/ansi_tokenizer.h"

class EMULATORCLASS {
 public:
  virtual ~EMULATORCLASS() = default;
  virtual void start() {}
  virtual void shutdown() {}
  virtual void inputBegin() {}
  virtual void inputEnd() {}
  virtual void putChar(int16_t c) = 0;
  virtual int16_t keyReady() { return 0; }
  virtual int16_t readKey() { return 0; }
  virtual void pushKey(int16_t) {}
  virtual int16_t filterKey(int16_t key) { return key; }
  virtual void idle() {}
  virtual void lineStart() {}
  virtual void lineMiddle() {}
  virtual int16_t kind() { return 0; }
};

class TDANSIEMULATORCLASS : public EMULATORCLASS {
 public:
  void putChar(int16_t c) override;
  int16_t kind() override { return 1; }

 private:
  // What each token of the byte stream does on the text screen: the
  // emulator is its own tokenizer's handler.
  friend class AnsiTokenizer<255>;
  void text(uint8_t c);
  void control(uint8_t c);
  void escape(uint8_t c);
  void csi(uint8_t c);
  void csi(uint8_t c, CsiParams& params);
  void pullCursorBack(uint8_t c);

  AnsiTokenizer<255> sequence;
  int16_t savedRow = 1;
  int16_t savedColumn = 1;
};

uint8_t ansiSgr(uint8_t attribute, int16_t p);
