// The local RIPscrip terminal: 640 x 350 EGA graphics showing RIP scenes, and
// the door's text and ANSI sequences in a text window drawn with VUZURA.FNT.
// Mouse regions and button hot keys come back as keystrokes in a key queue.
// It is made of parts with state of their own, and runs the commands.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/graphics.h"
#include "rip/rip_clipboard.h"
#include "rip/rip_command_parser.h"
#include "rip/rip_drawing_state.h"
#include "rip/rip_mouse.h"
#include "rip/rip_regions.h"
#include "rip/rip_text_window.h"
#include "screen/emulator.h"

constexpr int kRipFontOffset = 89;
constexpr int kRipFontBytes = 18432;
constexpr int kRipMaxSceneDepth = 8;

class RIPEMULATORCLASS : public EMULATORCLASS {
 public:
  RIPEMULATORCLASS() = default;
  ~RIPEMULATORCLASS() override = default;
  RIPEMULATORCLASS(const RIPEMULATORCLASS&) = delete;
  RIPEMULATORCLASS& operator=(const RIPEMULATORCLASS&) = delete;

  void start() override;
  void shutdown() override;
  void inputBegin() override;
  void inputEnd() override;
  void putChar(int16_t c) override;
  int16_t keyReady() override;
  int16_t readKey() override;
  void pushKey(int16_t c) override;
  int16_t filterKey(int16_t key) override;
  void idle() override;
  void lineStart() override { text.atLineStart = 1; }
  void lineMiddle() override { text.atLineStart = 0; }
  int16_t kind() override { return 2; }

  // One command handler: the parameter text after the command letter(s),
  // and its length.
  using Handler = void (RIPEMULATORCLASS::*)(const char* p, int16_t len);

  // The parts the emulator is made of, to look at.
  const RipCommandParser& commandParser() const { return parser; }
  const RipDrawingState& drawingState() const { return drawing; }
  const RipTextWindow& textWindow() const { return text; }
  const RipRegions& mouseRegions() const { return regions; }
  const RipClipboard& clipboardAndIcons() const { return clipboard; }

 private:
  // Core (rip_core.cpp, rip_commands.cpp, rip_scene_file_player.cpp).
  void execute();

  // Mouse regions and buttons (rip_region_commands.cpp).
  void activateRegion(int16_t i);
  void killRegions();
  bool highlight(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

  // Button drawing (rip_button.cpp).
  void drawButton(RipButton& b);
  void drawLabel(RipButton& b, int16_t dx);

  // Command handlers, named by what they do; the table is in rip_commands.cpp.
  void cmdEndScene(const char*, int16_t);
  void cmdResetWindows(const char*, int16_t);
  void cmdLineStyle(const char* p, int16_t);
  void cmdEraseEol(const char*, int16_t);
  void cmdTextAt(const char* p, int16_t);
  void cmdArc(const char* p, int16_t);
  void cmdBar(const char* p, int16_t);
  void cmdCircle(const char* p, int16_t);
  void cmdEraseView(const char*, int16_t);
  void cmdFloodFill(const char* p, int16_t);
  void cmdHome(const char*, int16_t);
  void cmdPieSlice(const char* p, int16_t);
  void cmdLine(const char* p, int16_t);
  void cmdOvalArc(const char* p, int16_t);
  void cmdPolygon(const char* p, int16_t len);
  void cmdPalette(const char* p, int16_t);
  void cmdRectangle(const char* p, int16_t);
  void cmdFillStyle(const char* p, int16_t);
  void cmdText(const char* p, int16_t);
  void cmdWriteMode(const char* p, int16_t);
  void cmdPixel(const char* p, int16_t);
  void cmdTextStyle(const char* p, int16_t);
  void cmdBezier(const char* p, int16_t);
  void cmdOnePalette(const char* p, int16_t);
  void cmdColor(const char* p, int16_t);
  void cmdEraseWindow(const char*, int16_t);
  void cmdGotoXY(const char* p, int16_t);
  void cmdOvalPieSlice(const char* p, int16_t);
  void cmdMove(const char* p, int16_t);
  void cmdFilledOval(const char* p, int16_t);
  void cmdFilledPolygon(const char* p, int16_t len);
  void cmdFillPattern(const char* p, int16_t);
  void cmdViewport(const char* p, int16_t);
  void cmdTextWindow(const char* p, int16_t);
  void cmdButtonStyle(const char* p, int16_t);
  void cmdGetImage(const char* p, int16_t);
  void cmdEndTextBlock(const char*, int16_t);
  void cmdCopyRows(const char* p, int16_t);
  void cmdLoadIcon(const char* p, int16_t);
  void cmdKillRegions(const char*, int16_t);
  void cmdMouseRegion(const char* p, int16_t len);
  void cmdPutImage(const char* p, int16_t);
  void cmdScene(const char* p, int16_t);
  void cmdBeginTextBlock(const char* p, int16_t);
  void cmdButton(const char* p, int16_t len);
  void cmdWriteIcon(const char* p, int16_t);
  void cmdTextBlockLine(const char* p, int16_t len);

  std::unique_ptr<int[]> readPolygon(const char* p, int16_t len, int16_t& count, int extra);
  void readScene(const char* name);

  RipCommandParser parser;
  RipDrawingState drawing;
  RipTextWindow text{*this, drawing};
  RipKeyQueue keys;
  RipClipboard clipboard;
  RipRegions regions;
  RipMouse mouse;

  // Scene files played from scene files are counted.
  int16_t sceneDepth = 0;
  bool started = false;
};
