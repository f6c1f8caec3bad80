// The BGI-style graphics library of the machine: EGA high resolution, 640 x 350
// pixels in 16 colours, drawn in software into the machine's frame buffer.
// Coordinates are relative to the current viewport; colours are 0-15. The
// planar view of the same frame buffer (segment A000h, the Sequencer and
// Graphics Controller ports) is at the end, for code that writes video memory
// directly as a program on a real EGA does.
//
// Failures are never thrown: an operation that refuses its parameters leaves
// the state as it was and sets graphResult() to grError.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Drivers, modes and results ----
enum : int { DETECT = 0, EGA = 3 };
enum : int { EGAHI = 1 };  // 640 x 350, 16 colours
enum : int {
  grOk = 0,
  grNotDetected = -2,
  grInvalidDriver = -4,
  grInvalidMode = -10,
  grError = -11,
};

// ---- Colours ----
enum : int {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE,
};
enum : int { MAXCOLORS = 15 };

// ---- Line styles, thickness, write modes ----
enum : int { SOLID_LINE, DOTTED_LINE, CENTER_LINE, DASHED_LINE, USERBIT_LINE };
enum : int { NORM_WIDTH = 1, THICK_WIDTH = 3 };
// Write modes (setWriteMode) and image put modes (putImage).
enum : int { COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT };

// ---- Fill styles ----
enum : int {
  EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL,
  LTBKSLASH_FILL, HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL,
  CLOSE_DOT_FILL, USER_FILL,
};

// ---- Text ----
enum : int {
  DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT, GOTHIC_FONT, SCRIPT_FONT,
  SIMPLEX_FONT, TRIPLEX_SCR_FONT, COMPLEX_FONT, EUROPEAN_FONT, BOLD_FONT,
};
enum : int { HORIZ_DIR, VERT_DIR };
// Horizontal justification: LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT; vertical:
// BOTTOM_TEXT, CENTER_TEXT, TOP_TEXT.
enum : int { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2 };
enum : int { BOTTOM_TEXT = 0, TOP_TEXT = 2 };

struct PALETTETYPE {
  uint8_t size;        // 16
  uint8_t colors[16];  // EGA colour values 0-63
};

// ---- Opening and closing ----
// driver DETECT or EGA, mode EGAHI (set on return); path is where a BGI looks
// for its driver and font files: they are built in, so any path will do.
// Fails (graphResult) when the display adapter has no EGA graphics.
void initGraphics(int* driver, int* mode, const char* path);
// Back to the video mode that was active before, its video memory unchanged.
void closeGraphics();
// The status of the last operation, reset to grOk by reading it.
int graphResult();
int getMaxX();  // 639
int getMaxY();  // 349

// ---- Viewport and position ----
// Corners in screen pixels, inclusive. Refused when inverted or off the screen.
// Moves the position to (0, 0).
void setViewport(int left, int top, int right, int bottom, int clip);
void clearViewport();  // background colour, position (0, 0)
void moveTo(int x, int y);
void lineTo(int x, int y);  // draws, and moves the position there
int getX();
int getY();

// ---- Lines and shapes (outlines in colour, line style and write mode) ----
void line(int x0, int y0, int x1, int y1);
void rectangle(int left, int top, int right, int bottom);
// Angles in degrees counter-clockwise from three o'clock. The vertical radius
// of circles, arcs and pie slices is radius * 7750 / 10000.
void circle(int x, int y, int radius);
void arc(int x, int y, int startAngle, int endAngle, int radius);
void ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
void drawPoly(int numPoints, const int* points);  // x, y pairs

// ---- Filled shapes (fill style; all but bar outlined in colour) ----
void bar(int left, int top, int right, int bottom);
void pieSlice(int x, int y, int startAngle, int endAngle, int radius);
void sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
void fillEllipse(int x, int y, int xRadius, int yRadius);
void fillPoly(int numPoints, const int* points);  // closes the polygon
// Fills the area around (x, y) bounded by pixels of the border colour.
void floodFill(int x, int y, int border);

// ---- Pixels, colours, palette ----
void putPixel(int x, int y, int color);
int getPixel(int x, int y);  // 0 outside the screen
void setColor(int color);
int getColor();
void setBkColor(int color);
int getBkColor();
int getMaxColor();                    // 15
void setPalette(int entry, int value);  // entry 0-15, value 0-63
// Entries above 63 are left as they are.
void setAllPalette(const PALETTETYPE* palette);
void getPalette(PALETTETYPE* palette);

// ---- Styles ----
// style 0-4, pattern used by USERBIT_LINE (bit 0 is the first pixel),
// thickness NORM_WIDTH or THICK_WIDTH.
void setLineStyle(int style, unsigned pattern, int thickness);
void setFillStyle(int pattern, int color);  // pattern 0-11
// Eight rows, top first, most significant bit leftmost.
void setFillPattern(const uint8_t* pattern, int color);
void setWriteMode(int mode);  // COPY_PUT or XOR_PUT

// ---- Text ----
// font 0 (8 x 8 bitmap) or 1-10 (stroked), direction HORIZ_DIR or VERT_DIR,
// size 1-10.
void setTextStyle(int font, int direction, int charSize);
void setTextJustify(int horizontal, int vertical);
// Draws at the position; moves it by the width when left-justified and horizontal.
void outText(const char* text);
void outTextXY(int x, int y, const char* text);
int textWidth(const char* text);
int textHeight(const char* text);

// ---- Images ----
// An image is two 16-bit words (width - 1, height - 1), then per scan line
// four plane rows of (width + 7) / 8 bytes, plane 3 first, most significant
// bit leftmost. imageSize returns 0xFFFF (and grError) for 64 KB or more.
unsigned imageSize(int left, int top, int right, int bottom);
// Stores the rectangle into bitmap, which holds capacity bytes; refused when
// the image does not fit. Pixels off the screen read as 0.
void getImage(int left, int top, int right, int bottom, void* bitmap, size_t capacity);
// Draws the image whose bytes are size long with its top left corner at
// (left, top) in mode COPY_PUT .. NOT_PUT, clipped; refused when the header
// claims more pixels than the bytes hold.
void putImage(int left, int top, const void* bitmap, size_t size, int mode);

// ---- Planar video memory (segment A000h, 80 bytes a scan line) ----
// Sequencer at 3C4h/3C5h (index 2 map mask) and Graphics Controller at
// 3CEh/3CFh (set/reset, enable set/reset, colour compare, data rotate and
// function, read map select, mode, colour don't care, bit mask) act on these
// as on an EGA: a read loads the four latches, a write goes through them.
// Offsets past the visible 28000 bytes are not memory: writes are dropped and
// reads return 0.
uint8_t egaRead(uint16_t offset);
void egaWrite(uint16_t offset, uint8_t value);
// count bytes written one below another, stride bytes apart (a column of a
// text cell), exactly as count calls of egaWrite.
void egaWriteColumn(uint16_t offset, uint16_t stride, const uint8_t* values, uint16_t count);
// A text cell of whole bytes: rows bytes wide, stride bytes apart, bits[r * bytes + k] giving
// byte k of row r, its set bits drawn in colour fg and the others in bg. The pixels are those
// of writing, under the map mask, the planes that take each kind of bit (none, all, the bits,
// their inverse) in write mode 0 with the bit mask at FFh, all planes enabled before and after;
// as those writes do, the Sequencer's index is left on the map mask when more than one kind of
// bit is written, and the other registers and the latches stay as they are.
void egaWriteCell(uint16_t offset, uint16_t stride, const uint8_t* bits, uint16_t rows, uint16_t bytes, uint8_t fg,
                  uint8_t bg);
// A string move of count bytes from source to destination (rep movsb): each
// byte read, then written, in order; in write mode 1 a latched copy.
void egaMove(uint16_t destination, uint16_t source, uint16_t count);

// ---- Drawing put off ----
// Drawing that is often undone before anyone looks (a text cursor between
// the characters of a line) may be put off: draw(context) runs before the
// next call of this library, whatever it does, and before the machine shows
// the screen. One at a time: putting off another runs the first.
// takeBackDrawing drops context's drawing before it ran and says whether it
// had not run.
void deferDrawing(void (*draw)(void* context), void* context);
bool takeBackDrawing(void* context);

// ---- The machine's side (the video BIOS's screen source, consoles) ----
namespace pc {
bool graphicsActive();
const uint8_t* graphicsPixels();            // 640 * 350 colour indexes
const uint8_t (*graphicsPalette())[3];      // 16 RGB entries of the palette
}  // namespace pc
