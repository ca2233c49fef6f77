/*
 * Cuts text into lines and measures them with the font. The three line functions share BreakLines
 * and differ in its rules: whether it breaks at a width and whether it drops control characters.
 * WrapText resizes the rectangle from its own left and top, while the other two, when asked to
 * measure, replace it with one at the origin. The caller's line list is cleared first, so it comes
 * back empty when the font is null.
 */
#include "gui/TextLayout.h"

#include <algorithm>

#include "Common/Grafik/Font.h"

namespace GUI {

namespace {

// The font interface's measures.
int LengthOf(const Interface::IFont& font, const Vek::string& text) { return font.TextLength(text); }
// The height of an empty string serves for each line, so a block's height is the line count times
// this.
int LineHeightOf(const Interface::IFont& font) { return font.TextHeight(Vek::string()); }

struct BreakRules {
  bool atWidth = false;       // break lines at `width`
  bool dropControls = false;  // remove characters below 32 other than newline
  int width = 0;
};

// Scans `rest` from `pos` and appends finished lines. Each turn advances `pos`, shortens `rest` or
// returns, so the loop ends. Empty text gives one empty line.
void BreakLines(const Interface::IFont& font, const Vek::string& text, const BreakRules& rules,
                std::vector<Vek::string>& lines) {
  Vek::string rest = text;
  unsigned pos = 0;
  // Ends a line of `count` characters and goes on after `skip` more.
  auto cut = [&](unsigned count, unsigned skip) {
    lines.push_back(rest.SubString(0, count));
    rest = rest.SubStringFrom(count + skip);
    pos = 0;
    // True when no text is left, and the caller then stops. So a break at the very end adds no
    // empty line: "a" and a newline give one line, while two newlines between "a" and "b" give
    // three.
    return rest.Length() == 0;
  };
  for (;;) {
    if (pos >= rest.Length()) {
      lines.push_back(rest);
      return;
    }
    // Unsigned, so characters from 128 up don't turn negative and pass for control characters
    // below.
    const unsigned char c = static_cast<unsigned char>(rest[pos]);
    // A backslash as the last character has nothing after it and stays ordinary text.
    if (c == '\\' && pos + 1 < rest.Length() && rest[pos + 1] == 'n') {
      if (cut(pos, 2)) return;
      continue;
    }
    if (c == '\n') {
      if (cut(pos, 1)) return;
      continue;
    }
    if (rules.dropControls && c < 32) {
      // `pos` stays put, because the next character has moved into its place.
      rest = rest.SubString(0, pos) + rest.SubStringFrom(pos + 1);
      continue;
    }
    // Measures the text before `pos`. With 10-pixel characters and width 35, "abcdef" is cut when
    // four characters measure 40, giving "abc" and "def".
    if (rules.atWidth && LengthOf(font, rest.SubString(0, pos)) >= rules.width) {
      unsigned blank = 0;
      // Looks back for the last blank, which the cut then drops: at width 45 and 10 pixels a
      // character, "ab cdef" gives "ab" and "cdef". Index 0 is left out, since a cut there would
      // make an empty line. The test on `pos` stops the unsigned value wrapping at 0, where a
      // width of 0 or less leads.
      for (unsigned i = pos > 0 ? pos - 1 : 0; i >= 1; --i) {
        if (rest[i] == ' ') {
          blank = i;
          break;
        }
      }
      if (blank > 0) {
        if (cut(blank, 1)) return;
      } else {
        // No blank to break at: the line ends before the character that made
        // it too wide, and takes at least one character.
        if (cut(std::max(1u, pos > 0 ? pos - 1 : 0u), 0)) return;
      }
      continue;
    }
    ++pos;
  }
}

int WidestOf(const Interface::IFont& font, const std::vector<Vek::string>& lines) {
  int widest = 0;
  for (const Vek::string& line : lines) widest = std::max(widest, LengthOf(font, line));
  return widest;
}

void MeasureFromOrigin(const Interface::IFont& font, const std::vector<Vek::string>& lines, math::tRect<int>* rect) {
  if (!rect) return;
  *rect = math::tRect<int>(0, 0, WidestOf(font, lines), static_cast<int>(lines.size()) * LineHeightOf(font));
}

}  // namespace

void WrapText(Vek::Font* font, const Vek::string& text, math::tRect<int>* rect, std::vector<Vek::string>* lines,
              int lineHeight) {
  if (!lines) return;
  lines->clear();
  if (!font || !rect) return;
  BreakRules rules;
  rules.atWidth = true;
  // Must be read before `right` is overwritten with the widest line.
  rules.width = rect->right - rect->left;
  BreakLines(*font, text, rules, *lines);
  const int height = lineHeight != 0 ? lineHeight : LineHeightOf(*font);
  rect->right = rect->left + WidestOf(*font, *lines);
  rect->bottom = rect->top + static_cast<int>(lines->size()) * height;
}

void SplitTextLines(Vek::Font* font, const Vek::string& text, math::tRect<int>* rect, std::vector<Vek::string>* lines,
                    bool measure) {
  if (!lines) return;
  lines->clear();
  if (!font) return;
  BreakRules rules;
  rules.dropControls = true;
  BreakLines(*font, text, rules, *lines);
  if (measure) MeasureFromOrigin(*font, *lines, rect);
}

void WrapTextLines(Vek::Font* font, const Vek::string& text, math::tRect<int>* rect, std::vector<Vek::string>* lines,
                   bool measure) {
  if (!lines) return;
  lines->clear();
  if (!font || !rect) return;
  BreakRules rules;
  rules.atWidth = true;
  rules.dropControls = true;
  rules.width = rect->right - rect->left;
  BreakLines(*font, text, rules, *lines);
  if (measure) MeasureFromOrigin(*font, *lines, rect);
}

math::vector2<int> GetAlignedTextPosition(Vek::Font* font, const char* text, unsigned flags,
                                          const math::tRect<int>& rect) {
  if (!font) return {rect.left, rect.top};
  const int w = LengthOf(*font, Vek::string(text ? text : ""));
  const int h = LineHeightOf(*font);
  int x = rect.left;
  // Centre has both bits set, so it is compared whole before the right bit is tested. In a
  // rectangle from 0 to 100, text 40 wide starts at 30 centred and at 60 right-aligned.
  if ((flags & TA_HCenter) == TA_HCenter)
    x = rect.left + (rect.right - rect.left - w) / 2;
  else if (flags & TA_Right)
    x = rect.right - w;
  int y = rect.top;
  if ((flags & TA_VCenter) == TA_VCenter)
    y = rect.top + (rect.bottom - rect.top - h) / 2;
  else if (flags & TA_Bottom)
    y = rect.bottom - h;
  return {x, y};
}

int TextLengthOf(Vek::Font* font, const char* text) {
  return font ? LengthOf(*font, Vek::string(text ? text : "")) : 0;
}

int TextHeightOf(Vek::Font* font, const char* text) {
  return font ? static_cast<const Interface::IFont&>(*font).TextHeight(Vek::string(text ? text : "")) : 0;
}

}  // namespace GUI
