/*
 * Reads a font drawn as text into one bit mask per glyph row, and paints such a font as a picture
 * with 64 glyphs to a row. The parser checks everything while it fills a local font and copies
 * that to the caller only at the end, so a failed parse leaves the caller's font unchanged. The
 * writer draws every code without checking, which fits the parser's rule that all codes are
 * present.
 */
#include "tools/lib/FontArt.h"

#include <bitset>

#include "Common/Grafik/GfxImage.h"
#include "platform/Paths.h"
#include "tools/lib/TextLines.h"

namespace Tools {

bool ParseFontArt(std::string_view text, GlyphFont& font, std::string& error) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::bitset<kGlyphCount> seen;
  GlyphFont result;
  size_t i = 0;
  while (i < lines.size()) {
    std::string_view line = lines[i];
    if (line.empty() || line.substr(0, 2) == "# " || line == "#") {
      ++i;
      continue;
    }
    if (line.substr(0, 6) != "glyph ") {
      error = AtLine(i, "expected \"glyph XX\"");
      return false;
    }
    // substr gives fewer than two characters on a short line. "glyph 4" therefore passes the digit
    // loop and is refused by the size test after it.
    std::string_view hex = line.substr(6, 2);
    int code = 0;
    for (char c : hex) {
      int digit = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                           : -1;
      if (digit < 0) {
        error = AtLine(i, "the glyph code is two hexadecimal digits");
        return false;
      }
      // "4a" gives 4 * 16 + 10 = 74. Two digits keep the code within 0 to 255, the range of seen
      // and rows.
      code = code * 16 + digit;
    }
    if (hex.size() != 2 || (line.size() > 8 && line[8] != ' ')) {
      error = AtLine(i, "the glyph code is two hexadecimal digits");
      return false;
    }
    if (seen[code]) {
      error = AtLine(i, "glyph " + std::string(hex) + " is drawn twice");
      return false;
    }
    seen[code] = true;
    for (int y = 0; y < kGlyphHeight; ++y) {
      // Rows are taken by position, so a blank line inside a glyph is an error and is not skipped.
      const size_t at = i + 1 + y;
      if (at >= lines.size() || lines[at].size() != kGlyphWidth) {
        error = AtLine(at, "glyph " + std::string(hex) + " needs 12 rows of 8 characters");
        return false;
      }
      std::uint8_t bits = 0;
      for (int x = 0; x < kGlyphWidth; ++x) {
        const char c = lines[at][x];
        if (c != '#' && c != '.') {
          error = AtLine(at, "rows hold only '#' and '.'");
          return false;
        }
        // The leftmost character sets the highest bit: "#......#" becomes 0x81.
        if (c == '#') bits |= static_cast<std::uint8_t>(0x80 >> x);
      }
      result.rows[code][y] = bits;
    }
    i += 1 + kGlyphHeight;
  }
  // Only the lowest missing code is reported.
  if (!seen.all()) {
    for (int code = 0; code < kGlyphCount; ++code) {
      if (!seen[code]) {
        static const char digits[] = "0123456789ABCDEF";
        error = std::string("glyph ") + digits[code >> 4] + digits[code & 15] + " is missing";
        return false;
      }
    }
  }
  font = result;
  return true;
}

bool WriteGlyphImage(const GlyphFont& font, const std::string& path, std::string& error) {
  constexpr std::uint32_t kWhite15 = 0x7FFF;
  Vek::Graphic::Image image(kGlyphImageWidth, kGlyphImageHeight, 15);
  if (image.GetData() == nullptr) {
    error = "no memory for the glyph image";
    return false;
  }
  for (int code = 0; code < kGlyphCount; ++code) {
    // Code 65 lands in column 1 of row 1, so its top left pixel is (8, 12).
    const unsigned left = static_cast<unsigned>((code & 63) * kGlyphWidth);
    const unsigned top = static_cast<unsigned>((code >> 6) * kGlyphHeight);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        image.PutPixel(left + x, top + y, font.Pixel(code, x, y) ? kWhite15 : 0);
      }
    }
  }
  // The image writer opens files the way the program sees them.
  if (!image.Save(Platform::ToWindowsPathA(path).c_str(), false)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace Tools
