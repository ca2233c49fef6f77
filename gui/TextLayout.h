// Laying text out for a bitmap font: lines broken at line-break marks (a
// backslash followed by n, or a newline) and at the width of a rectangle, the
// size of the block of lines, and where one line goes for an alignment.
//
// Alignment flags: 0x1 and 0x2 horizontal (both centre, 0x2 alone right,
// otherwise left), 0x4 and 0x8 vertical (both centre, 0x8 alone bottom,
// otherwise top), 0x10 word wrap.
#pragma once

#include <vector>

#include "core/Rect.h"
#include "core/String.h"

namespace Vek {
class Font;
}

namespace GUI {

enum eTextAlignment : unsigned {
  TA_Left = 0x1,
  TA_Right = 0x2,
  TA_HCenter = 0x3,
  TA_Top = 0x4,
  TA_Bottom = 0x8,
  TA_VCenter = 0xC,
  TA_WordWrap = 0x10,
};

// Breaks the text into lines at the marks and at the rectangle's width, then
// sets the rectangle's right to left + the widest line and its bottom to top
// + lines x lineHeight (the font's line height when lineHeight is 0). A line
// always takes at least one character, so no text loops or loses characters.
void WrapText(Vek::Font* font, const Vek::string& text, math::tRect<int>* rect, std::vector<Vek::string>* lines,
              int lineHeight);
// Breaks at the marks only and drops the other control characters; with
// measure, rect becomes (0, 0, widest line, lines x line height).
void SplitTextLines(Vek::Font* font, const Vek::string& text, math::tRect<int>* rect, std::vector<Vek::string>* lines,
                    bool measure);
// WrapText's rules with the control characters dropped; rect is written as by
// SplitTextLines, and only with measure.
void WrapTextLines(Vek::Font* font, const Vek::string& text, math::tRect<int>* rect, std::vector<Vek::string>* lines,
                   bool measure);
// Where a single line is printed in rect for the alignment flags.
math::vector2<int> GetAlignedTextPosition(Vek::Font* font, const char* text, unsigned flags,
                                          const math::tRect<int>& rect);
int TextLengthOf(Vek::Font* font, const char* text);
int TextHeightOf(Vek::Font* font, const char* text);

}  // namespace GUI
