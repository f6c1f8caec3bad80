// The conversions the drop-file readers share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "door/dropfile_fields.h"
#include "door/dropfiles.h"

namespace {

// Runs the shared drop-file conversions over short inputs: a port number, exact flags, trimming in
// place and text cut from a fixed-width block.
TEST(DropFields, NumberFromFourthCharacter) {
  const std::pair<const char*, int32_t> cases[] = {
      {"COM2:", 2}, {"COM2", 2}, {"COM0:", 0}, {"COM", 0}, {"CO", 0}, {"", 0}, {"COM12", 12}, {"COMX", 0},
  };
  for (auto [text, value] : cases) EXPECT_EQ(dropNumberAt4(text), value) << text;
}

TEST(DropFields, Flags) {
  EXPECT_EQ(dropFlag("GR", "GR"), 1);
  EXPECT_EQ(dropFlag("gr", "GR"), 0);
  EXPECT_EQ(dropFlag("GRX", "GR"), 0);
  EXPECT_EQ(dropFlag("", "GR"), 0);
  int16_t field = 0;
  dropSetFlag(field, "N", "Y");
  EXPECT_EQ(field, 0);
  dropSetFlag(field, "Y", "Y");
  EXPECT_EQ(field, 1);
  // A text that does not match leaves the field alone, so the 1 set above stays.
  dropSetFlag(field, "N", "Y");
  EXPECT_EQ(field, 1);
}

TEST(DropFields, TrimField) {
  const std::pair<const char*, const char*> cases[] = {
      {"  JOHN SMITH  ", "JOHN SMITH"}, {"     ", ""}, {"", ""}, {"A", "A"}, {" A B ", "A B"},
  };
  for (auto [in, out] : cases) {
    char text[81];
    std::strcpy(text, in);
    // The result is the buffer itself, so leading spaces are removed by moving the text to its
    // start.
    EXPECT_EQ(trimField(text), text);
    EXPECT_STREQ(text, out) << '"' << in << '"';
  }
}

TEST(DropFields, BlockTextStopsAtZeroAndWidth) {
  const uint8_t block[] = "xx  JOHN  \0SMITH  yy";
  char field[81] = "old";
  // Offset 2 and width 8 cover bytes 2 to 9, up to the zero at 10; offset 11 and width 7 end just
  // before "yy".
  dropBlockText(field, block, 2, 8);
  EXPECT_STREQ(field, "JOHN");
  dropBlockText(field, block, 11, 7);
  EXPECT_STREQ(field, "SMITH");
}

}  // namespace
