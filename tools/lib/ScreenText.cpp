/*
 * Recognises the characters in a picture of the text screen by comparing pixels exactly, without
 * tolerance. Once the header and size are checked, each cell is reduced to a mask of the pixels
 * that differ from its top left one. That mask and its complement are looked up in the font, and
 * the better match becomes the character. The caller's rows are replaced only on success.
 */
#include "tools/lib/ScreenText.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace Tools {
namespace {

constexpr int kWidth = kScreenColumns * kGlyphWidth;
constexpr int kHeight = kScreenRows * kGlyphHeight;

// The next header number of a PPM, after white space and '#' comments.
std::optional<int> HeaderNumber(std::string_view bytes, size_t& at) {
  // The line feed that ends a comment is left for the next turn, which skips it as white space, so
  // comments and blanks may alternate.
  while (at < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    } else if (std::isspace(c)) {
      ++at;
    } else {
      break;
    }
  }
  int value = 0;
  const size_t first = at;
  // Six digits at most keep the value at 999999 or below, well inside an int.
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && at - first < 6)
    value = value * 10 + (bytes[at++] - '0');
  if (at == first) return std::nullopt;
  return value;
}

using CellMask = std::array<std::uint8_t, kGlyphHeight>;

CellMask GlyphMask(const GlyphFont& font, int code) { return font.rows[static_cast<size_t>(code)]; }

// The glyph whose set pixels are the mask, printable ASCII first.
int GlyphOf(const GlyphFont& font, const CellMask& mask) {
  // Glyphs of the same shape resolve to the printable code because this range is searched first.
  // The space is left out here, as the caller handles cells of one colour itself.
  for (int code = 0x21; code < 0x7F; ++code)
    if (GlyphMask(font, code) == mask) return code;
  for (int code = 0; code < kGlyphCount; ++code)
    if (GlyphMask(font, code) == mask) return code;
  return -1;
}

// A code of -1 also gives '?', so the result of a failed GlyphOf can be passed in directly.
char ShownAs(int code) { return code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?'; }

}  // namespace

bool ReadScreenText(std::string_view ppm, const GlyphFont& font, std::vector<std::string>& rows, std::string& error) {
  size_t at = 2;
  if (ppm.substr(0, 2) != "P6") {
    error = "not a binary PPM picture";
    return false;
  }
  // The declarators are evaluated from left to right and share at, which gives the header's order:
  // width, height, maximum.
  const std::optional<int> width = HeaderNumber(ppm, at), height = HeaderNumber(ppm, at),
                           maximum = HeaderNumber(ppm, at);
  if (!width || !height || !maximum || *maximum != 255 || at >= ppm.size() ||
      !std::isspace(static_cast<unsigned char>(ppm[at]))) {
    error = "the PPM header is not \"P6 WIDTH HEIGHT 255\"";
    return false;
  }
  // Exactly one white space byte is skipped, because the first pixel byte may itself have the
  // value of a space or line feed.
  ++at;
  if (*width != kWidth || *height != kHeight) {
    error = "the picture is " + std::to_string(*width) + "x" + std::to_string(*height) + ", not the " +
            std::to_string(kWidth) + "x" + std::to_string(kHeight) + " text screen";
    return false;
  }
  // Checked before colourAt is used, which does no checks of its own. Bytes after the last pixel
  // are allowed.
  if (ppm.size() - at < static_cast<size_t>(kWidth) * kHeight * 3) {
    error = "the picture's pixels are cut short";
    return false;
  }
  const std::string_view pixels = ppm.substr(at);
  auto colourAt = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[i])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[i + 1])) << 8 |
           static_cast<unsigned char>(pixels[i + 2]);
  };
  std::vector<std::string> text(kScreenRows, std::string(kScreenColumns, ' '));
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      const int left = column * kGlyphWidth, top = row * kGlyphHeight;
      const std::uint32_t first = colourAt(left, top);
      std::optional<std::uint32_t> second;
      CellMask mask{};  // the pixels of the colour other than the top left one
      bool twoColours = true;
      // The break below leaves only the inner loop; the flag in this condition ends the outer one.
      for (int y = 0; y < kGlyphHeight && twoColours; ++y)
        for (int x = 0; x < kGlyphWidth; ++x) {
          const std::uint32_t colour = colourAt(left + x, top + y);
          if (colour == first) continue;
          if (second && *second != colour) {
            twoColours = false;
            break;
          }
          second = colour;
          // The leftmost pixel is the highest bit, as in the font's rows: x = 0 sets 0x80 and x =
          // 7 sets 0x01.
          mask[static_cast<size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      if (!twoColours) {
        text[static_cast<size_t>(row)][static_cast<size_t>(column)] = '?';
        continue;
      }
      // The cell keeps the space that text was filled with.
      if (!second) continue;
      // Either colour may be the glyph's: the other one's pixels are the
      // complement.
      CellMask inverse = mask;
      // When the glyph covers the top left pixel, mask holds the background and this complement
      // holds the glyph.
      for (std::uint8_t& bits : inverse) bits = static_cast<std::uint8_t>(~bits);
      int code = GlyphOf(font, mask);
      const int other = GlyphOf(font, inverse);
      // The complement is taken when the mask matches nothing, or when only the complement gives a
      // character other than '?'. With code -1 and other 0x41 the cell reads 'A'; with both -1 it
      // reads '?'.
      if (code < 0 || (ShownAs(code) == '?' && ShownAs(other) != '?')) code = other;
      text[static_cast<size_t>(row)][static_cast<size_t>(column)] = code < 0 ? '?' : ShownAs(code);
    }
  rows = std::move(text);
  return true;
}

}  // namespace Tools
