/*
 * Checks text layout against a fixed-width font, so each expected size is plain arithmetic on
 * character and line counts. The wrapping and splitting calls fill a list of lines and may rewrite
 * the rectangle passed in, which is both the width limit and the measured result. Alignment only
 * reads its rectangle and returns a point.
 */
#include "gui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/GuiTestSupport.h"

namespace {

using GUI::GetAlignedTextPosition;
using GUI::SplitTextLines;
using GUI::WrapText;
using GUI::WrapTextLines;
using GuiTest::FixedFont;
using Lines = std::vector<std::string>;

Lines Plain(const std::vector<Vek::string>& lines) {
  Lines out;
  for (const auto& l : lines) out.emplace_back(l.CStr(), l.Length());
  return out;
}

// Every letter is 10 pixels wide, every line 12 high.
TEST(WrapText, LinesBreakAtMarksAndAtTheWidth) {
  FixedFont font;
  struct Case {
    const char* text;
    int width;
    Lines expected;
  } cases[] = {
      {"", 100, {""}},
      {"abc", 100, {"abc"}},
      {"hello world", 60, {"hello", "world"}},
      {"one\\ntwo", 100, {"one", "two"}},
      {"one\ntwo", 100, {"one", "two"}},
      {"one\\xtwo", 100, {"one\\xtwo"}},
      {"end\n", 100, {"end"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"tab\there", 200, {"tab\there"}},  // WrapText keeps control characters
  };
  // The text "one\\ntwo" holds a backslash and an n, and breaks just as a real newline does, while
  // a backslash before x stays as text. "hello world" needs 110 pixels, so at 60 it breaks at the
  // space, which is dropped.
  for (const Case& c : cases) {
    std::vector<Vek::string> lines;
    math::tRect<int> rect(0, 0, c.width, 0);
    WrapText(&font, c.text, &rect, &lines, 0);
    EXPECT_EQ(Plain(lines), c.expected) << c.text;
  }
}

TEST(WrapText, AWordWiderThanTheLineLosesNoCharacter) {
  FixedFont font;
  // At 35 three letters fit, at 10 one, at 0 and -5 none; each line must still take a character,
  // or wrapping could not advance.
  for (int width : {35, 10, 0, -5}) {
    std::vector<Vek::string> lines;
    math::tRect<int> rect(0, 0, width, 0);
    WrapText(&font, "abcdefghij", &rect, &lines, 0);
    std::string joined;
    for (const auto& l : lines) {
      EXPECT_GE(l.Length(), 1u) << width;
      joined += l.CStr();
    }
    EXPECT_EQ(joined, "abcdefghij") << width;
  }
}

TEST(WrapText, TheRectangleTakesTheBlockSize) {
  FixedFont font;
  std::vector<Vek::string> lines;
  math::tRect<int> rect(5, 7, 200, 0);
  WrapText(&font, "ab\ncdef\ng", &rect, &lines, 15);
  EXPECT_EQ(rect, math::tRect<int>(5, 7, 5 + 40, 7 + 45));
  // The rectangle is now 40 wide from the call before, exactly the width of "cdef", which must
  // still fit on one line: 3 * 12 = 36.
  WrapText(&font, "ab\ncdef\ng", &rect, &lines, 0);
  EXPECT_EQ(rect.bottom, 7 + 36);  // the font's line height

  math::tRect<int> untouched(1, 2, 3, 4);
  WrapText(nullptr, "x", &untouched, &lines, 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(untouched, math::tRect<int>(1, 2, 3, 4));
}

TEST(SplitTextLines, DropsControlCharactersAndMeasuresOnRequest) {
  FixedFont font;
  std::vector<Vek::string> lines;
  math::tRect<int> rect(9, 9, 9, 9);
  SplitTextLines(&font, "a\tb\x01 c\\nlonger line\x7f\xe9", &rect, &lines, false);
  EXPECT_EQ(Plain(lines), (Lines{"ab c", "longer line\x7f\xe9"}));
  EXPECT_EQ(rect, math::tRect<int>(9, 9, 9, 9));
  // Measuring moves the origin to 0, 0; the longer line has 11 characters, hence 110.
  SplitTextLines(&font, "a\tb\x01 c\\nlonger line", &rect, &lines, true);
  EXPECT_EQ(rect, math::tRect<int>(0, 0, 110, 24));
}

TEST(WrapTextLines, WrapsAndDropsControls) {
  FixedFont font;
  std::vector<Vek::string> lines;
  math::tRect<int> rect(3, 3, 63, 3);
  WrapTextLines(&font, "hello\t world", &rect, &lines, true);
  EXPECT_EQ(Plain(lines), (Lines{"hello", "world"}));
  EXPECT_EQ(rect, math::tRect<int>(0, 0, 50, 24));
}

TEST(GetAlignedTextPosition, AlignmentTable) {
  FixedFont font;  // "abcd" is 40 wide, lines 12 high
  const math::tRect<int> rect(0, 0, 100, 20);
  // Bits 1 and 2 act on x, 4 and 8 on y. Both bits of a pair centre, (100 - 40) / 2 = 30; the
  // higher alone takes the far edge, 100 - 40 = 60.
  struct Case {
    unsigned flags;
    int x, y;
  } cases[] = {{0xF, 30, 4}, {0xA, 60, 8}, {0x0, 0, 0}, {0x1, 0, 0}, {0x5, 0, 0}, {0x3, 30, 0}, {0xC, 0, 4}};
  for (const Case& c : cases) {
    auto p = GetAlignedTextPosition(&font, "abcd", c.flags, rect);
    EXPECT_EQ(p.x, c.x) << c.flags;
    EXPECT_EQ(p.y, c.y) << c.flags;
  }
  auto none = GetAlignedTextPosition(nullptr, "abcd", 0xF, math::tRect<int>(4, 5, 100, 100));
  EXPECT_EQ(none.x, 4);
  EXPECT_EQ(none.y, 5);
  // Truncating toward zero when the text is wider than the rectangle.
  auto wide = GetAlignedTextPosition(&font, "abcdefghijk", 0x3, math::tRect<int>(0, 0, 9, 0));
  // -101 / 2 gives -50; rounding down would give -51.
  EXPECT_EQ(wide.x, (9 - 110) / 2);
}

TEST(TextMeasures, GoThroughTheFont) {
  FixedFont font;
  EXPECT_EQ(GUI::TextLengthOf(&font, "abc"), 30);
  EXPECT_EQ(GUI::TextHeightOf(&font, ""), 12);
  EXPECT_EQ(GUI::TextLengthOf(nullptr, "abc"), 0);
}

}  // namespace
