// The local RIPscrip terminal: 640 x 350 EGA graphics showing RIP scenes, and
// the door's text and ANSI sequences in a text window drawn with VUZURA.FNT.
// Mouse regions and button hot keys come back as keystrokes in a key queue.
#pragma once

#include <cstdint>

#include "pc/graphics.h"
#include "screen/emulator.h"

// A button as "1U" makes it; drawn by drawButton, kept by a mouse region.
struct RIPBUTTON {
  int16_t style[14] = {};
  int16_t outerX0 = 0, outerY0 = 0, outerX1 = 0, outerY1 = 0;
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int16_t hotkey = 0;
  int16_t state = 0;  // bit 0 selected, bit 1 default (Enter)
  char icon[81] = {};
  char label[81] = {};
  char host[81] = {};
};

// A text cell size: its pixels, and its glyph table in VUZURA.FNT's glyph block.
struct RIPCELLFORMAT {
  int16_t width, height, offset, bytes;
};
inline constexpr int16_t kRipScreenWidth = 640, kRipScreenHeight = 350;
inline constexpr RIPCELLFORMAT kRipCells[5] = {
    {8, 8, 0, 8}, {7, 8, 2048, 8}, {8, 14, 4096, 14}, {7, 14, 7680, 14}, {16, 14, 11264, 28},
};

struct RIPREGION {
  RIPBUTTON* button = nullptr;  // owned; none for "1M"
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int16_t invert = 0;
  int16_t reset = 0;
  char* host = nullptr;  // owned
};

// Indexes of the button style numbers, in the order "1B" gives them.
enum : int {
  BS_WIDTH, BS_HEIGHT, BS_ORIENT, BS_FLAGS, BS_BEVEL, BS_LABEL, BS_SHADOW, BS_BRIGHT,
  BS_DARK, BS_SURFACE, BS_GROUP, BS_FLAGS2, BS_UNDERLINE, BS_CORNER,
};

constexpr int RIP_CMD_SIZE = 1024;
constexpr int RIP_KEY_RING = 1024;
constexpr int RIP_MAX_REGIONS = 128;
constexpr int RIP_FONT_OFFSET = 89;
constexpr int RIP_FONT_BYTES = 18432;
constexpr int RIP_MAX_SCENE_DEPTH = 8;

// The value of n base-36 digits, accumulated in 32 bits.
int32_t decodeBase36(const char* text, int n);
// A file name without drive, directory or "..": the only kind a RIP scene may
// open or create, since the bytes can come from the caller.
bool ripPlainFileName(const char* name);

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

  // Core (rip_core.cpp, rip_parser.cpp, rip_scene.cpp).
  void useTextViewport();
  void useGraphicsViewport();
  void keepGraphicsPosition();
  void execute();
  void applyLineStyle();

  // Text window (rip_text_window.cpp, rip_ansi.cpp, rip_cells.cpp, rip_cursor.cpp).
  void setTextWindow(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t wrapFlag, int16_t size);
  void drawCell(int16_t col, int16_t row, uint8_t c);
  // Cells first to last of a row, all showing c, as drawCell draws each.
  void drawCells(int16_t first, int16_t last, int16_t row, uint8_t c);
  void drawSharedCell(int16_t col, int16_t row, const uint8_t* glyph, uint8_t fg, uint8_t bg);
  // Whether drawCell draws the cell: not beyond an unwrapped window or the screen.
  bool cellDrawn(int16_t col, int16_t row) const {
    if (!wrap && (col >= winCols || row >= winRows)) return false;
    const RIPCELLFORMAT& f = cellFormat();
    int32_t x = int32_t(f.width) * (winLeft + col), y = int32_t(f.height) * (winTop + row);
    return x >= 0 && y >= 0 && x + f.width <= kRipScreenWidth && y + f.height <= kRipScreenHeight;
  }
  void showCursor();
  void hideCursor();
  void gotoCell(int16_t col, int16_t row);
  void scrollWindow();
  void clearWindow();
  void textByte(uint8_t c);
  void printGlyph(uint8_t c);
  void ansiByte(uint8_t c);
  void ansiFinal(uint8_t c);
  // cellSize's cell: values above 4 act as 4, and one that is not a digit at all as 0.
  const RIPCELLFORMAT& cellFormat() const { return kRipCells[cellSize < 0 ? 0 : cellSize > 4 ? 4 : cellSize]; }
  int16_t cellWidth() const { return cellFormat().width; }
  int16_t cellHeight() const { return cellFormat().height; }

  // Mouse regions and buttons (rip_regions.cpp).
  void pollMouse();
  void activateRegion(int16_t i);
  void killRegions();
  bool highlight(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
  void waitLeftUp();

  // Clipboard and icons (rip_clipboard.cpp).
  void setClipboard(uint16_t size, const uint8_t* image);
  void clearClipboard();
  void loadIcon(int16_t x, int16_t y, int16_t mode, int16_t toClipboard, const char* name,
                const char* extension);
  void iconSize(const char* name, int16_t& w, int16_t& h, int16_t& hasHighlight);
  bool iconPath(char (&path)[256], const char* name, const char* extension) const;

  // Button drawing (rip_button.cpp).
  void drawButton(RIPBUTTON& b);
  void drawLabel(RIPBUTTON& b, int16_t dx);
  void restoreDrawingState();

  // Command handlers, named by what they do; the table is in rip_parser.cpp.
  void cmdEndScene(const char*, int16_t);
  void cmdResetWindows(const char*, int16_t);
  void resetDrawingState();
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

  bool readPolygon(const char* p, int16_t len, int*& points, int16_t& count, int extra);
  void readScene(const char* name);

  int16_t winLeft = 0, winTop = 0, winRight = 79, winBottom = 42;
  int16_t wrap = 1;
  int16_t cellSize = 0;
  int16_t curCol = 0, curRow = 0;
  int16_t textBg = 0, textFg = 7;
  int16_t winRows = 43, winCols = 80;
  int16_t savedCol = 0, savedRow = 0;
  int16_t cursorShown = 0;
  int16_t mousePresent = 0;
  int16_t viewLeft = 0, viewTop = 0, viewRight = 639, viewBottom = 349;
  int16_t savedX = 0, savedY = 0;
  int16_t escapePending = 0;
  int16_t ripMode = 0;
  int16_t bkColor = 0;
  int16_t drawColor = 7;
  int16_t textFont = 0, charSize = 1, textDirection = 0;
  int16_t lineStyle = 0;
  uint16_t userPattern = 0;
  int16_t thickness = 1;
  int16_t fillPattern = 1, fillColor = 15;
  int16_t writeMode = 0;
  uint8_t* fontBits = nullptr;
  int16_t cmdLen = 0;
  char cmdBuf[RIP_CMD_SIZE] = {};
  uint8_t keyRing[RIP_KEY_RING] = {};
  uint16_t keyWrite = 0, keyRead = 0;
  uint16_t clipSize = 0;
  uint8_t* clipImage = nullptr;
  int16_t buttonStyle[14] = {};
  PALETTETYPE savedPalette = {};
  int16_t regionCount = 0;
  RIPREGION regions[RIP_MAX_REGIONS] = {};
  int16_t blockView[4] = {};
  int16_t blockX = 0, blockY = 0, blockLine = 0;
  int16_t mouseY = 0, mouseX = 0, leftDown = 0, rightDown = 0, middleDown = 0;
  int16_t atLineStart = 1;
  char iconDir[88] = {};  // 80 of the directory, "\" and "ICONS\"
  uint8_t cursorSave[32] = {};

  // Not in the RIP state proper: a command that outgrew cmdBuf is skipped to
  // its end, and scene files played from scene files are counted.
  int16_t cmdOverflow = 0;
  int16_t sceneDepth = 0;
  bool started = false;
};
