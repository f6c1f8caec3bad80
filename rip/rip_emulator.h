// The local RIPscrip terminal: 640 x 350 EGA graphics showing RIP scenes, and
// the door's text and ANSI sequences in a text window drawn with VUZURA.FNT.
// Mouse regions and button hot keys come back as keystrokes in a key queue.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/graphics.h"
#include "rip/rip_clipboard.h"
#include "rip/rip_command_parser.h"
#include "rip/rip_drawing_state.h"
#include "rip/rip_mouse.h"
#include "rip/rip_regions.h"
#include "screen/ansi_tokenizer.h"
#include "screen/emulator.h"

// A text cell size: its pixels, and its glyph table in VUZURA.FNT's glyph block.
struct RipCellFormat {
  int16_t width, height, offset, bytes;
};
inline constexpr int16_t kRipScreenWidth = 640, kRipScreenHeight = 350;
inline constexpr RipCellFormat kRipCells[5] = {
    {8, 8, 0, 8}, {7, 8, 2048, 8}, {8, 14, 4096, 14}, {7, 14, 7680, 14}, {16, 14, 11264, 28},
};

constexpr int kRipFontOffset = 89;
constexpr int kRipFontBytes = 18432;
constexpr int kRipMaxSceneDepth = 8;


class RIPEMULATORCLASS : public EMULATORCLASS {
 public:
  RIPEMULATORCLASS() = default;
  ~RIPEMULATORCLASS() override;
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
  void lineStart() override { atLineStart = 1; }
  void lineMiddle() override { atLineStart = 0; }
  int16_t kind() override { return 2; }

  // One command handler: the parameter text after the command letter(s),
  // and its length.
  using Handler = void (RIPEMULATORCLASS::*)(const char* p, int16_t len);

 private:
  friend struct RipTestAccess;

  // Core (rip_core.cpp, rip_commands.cpp, rip_scene_file_player.cpp).
  void useTextViewport();
  void execute();

  // Text window (rip_text_window.cpp, rip_ansi.cpp, rip_cells.cpp, rip_cursor.cpp).
  void setTextWindow(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t wrapFlag, int16_t size);
  void drawCell(int16_t col, int16_t row, uint8_t c);
  // Cells first to last of a row, all showing c, as drawCell draws each.
  void drawCells(int16_t first, int16_t last, int16_t row, uint8_t c);
  void drawSharedCell(int16_t col, int16_t row, const uint8_t* glyph, uint8_t fg, uint8_t bg);
  // Whether drawCell draws the cell: not beyond an unwrapped window or the screen.
  bool cellDrawn(int16_t col, int16_t row) const {
    if (!wrap && (col >= winCols || row >= winRows)) return false;
    const RipCellFormat& f = cellFormat();
    int32_t x = int32_t(f.width) * (winLeft + col), y = int32_t(f.height) * (winTop + row);
    return x >= 0 && y >= 0 && x + f.width <= kRipScreenWidth && y + f.height <= kRipScreenHeight;
  }
  void showCursor();
  void hideCursor();
  void gotoCell(int16_t col, int16_t row);
  void scrollWindow();
  void clearWindow();
  // Text, ANSI sequences and control bytes to the window (rip_ansi.cpp).
  struct AnsiInterpreter;
  void textByte(uint8_t c);
  void controlByte(uint8_t c);
  void printGlyph(uint8_t c);
  // cellSize's cell: values above 4 act as 4, and one that is not a digit at all as 0.
  const RipCellFormat& cellFormat() const { return kRipCells[cellSize < 0 ? 0 : cellSize > 4 ? 4 : cellSize]; }
  int16_t cellWidth() const { return cellFormat().width; }
  int16_t cellHeight() const { return cellFormat().height; }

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

  int16_t winLeft = 0, winTop = 0, winRight = 79, winBottom = 42;
  int16_t wrap = 1;
  int16_t cellSize = 0;
  int16_t curCol = 0, curRow = 0;
  int16_t textBg = 0, textFg = 7;
  int16_t winRows = 43, winCols = 80;
  int16_t savedCol = 0, savedRow = 0;
  int16_t cursorShown = 0;
  std::unique_ptr<uint8_t[]> fontBits;
  RipCommandParser parser;
  RipDrawingState drawing;
  // ANSI sequences in text share the command line's length limit.
  AnsiTokenizer<kRipCommandSize - 1> ansi;
  RipKeyQueue keys;
  RipClipboard clipboard;
  RipRegions regions;
  RipMouse mouse;
  int16_t atLineStart = 1;
  uint8_t cursorSave[32] = {};

  // Scene files played from scene files are counted.
  int16_t sceneDepth = 0;
  bool started = false;
};
