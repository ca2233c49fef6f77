// The text-screen font as text art: 256 glyphs of 8 by 12 pixels, and the
// glyph image the game reads (512 by 48 pixels, four rows of 64 glyphs,
// glyph c at ((c AND 63) * 8, (c >> 6) * 12), depth 15, set pixels white).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tools {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 12;
constexpr int kGlyphCount = 256;
constexpr int kGlyphImageWidth = 64 * kGlyphWidth;   // 512
constexpr int kGlyphImageHeight = 4 * kGlyphHeight;  // 48

struct GlyphFont {
  // rows[code][y], bit 7 is the leftmost pixel.
  std::array<std::array<std::uint8_t, kGlyphHeight>, kGlyphCount> rows{};
  bool Pixel(int code, int x, int y) const { return (rows[code][y] >> (7 - x)) & 1; }
};

// Reads the art: a line "glyph XX" (hexadecimal code, anything after it is a
// comment) followed by exactly 12 rows of 8 characters, '#' set and '.'
// clear. Blank lines and lines starting with "# " between glyphs are
// skipped. Every code must appear exactly once. On failure error names the
// line.
bool ParseFontArt(std::string_view text, GlyphFont& font, std::string& error);

// Writes the glyph image in the native image file format.
bool WriteGlyphImage(const GlyphFont& font, const std::string& path, std::string& error);

}  // namespace Tools
