/*
 * Builds the font tables from include files; stroked.inc is read twice, giving vertices with
 * STROKED_VERTICES defined and font records without it.
 */
#include "pc/graphics_fonts.h"

namespace pc::fonts {

const uint8_t cp437_8x8[256 * 8] = {
#include "pc/fonts/cp437_8x8.inc"
};
const uint8_t cp437_8x16[256 * 16] = {
#include "pc/fonts/cp437_8x16.inc"
};

const int8_t strokeVertices[] = {
#define STROKED_VERTICES
#include "pc/fonts/stroked.inc"
#undef STROKED_VERTICES
};

namespace {
const StrokeFont stroked[10] = {
#include "pc/fonts/stroked.inc"
};
}  // namespace

// The caller keeps font within 1-10; font 1 is entry 0.
const StrokeFont& strokeFont(int font) { return stroked[font - 1]; }

}  // namespace pc::fonts
