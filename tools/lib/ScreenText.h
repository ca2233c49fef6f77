// Reads a picture of the game's text screen back as text: each 8 by 12 cell
// becomes the character whose glyph, drawn in the cell's two colours, gives
// exactly the cell's pixels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/FontArt.h"

namespace Tools {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// A binary PPM picture (P6, 8 bits a channel) of the text screen, 640 by 300
// pixels, into kScreenRows rows of kScreenColumns characters. A cell of one
// colour reads as a space; a printable ASCII glyph reads as itself; any other
// glyph, a cell of more than two colours or one no glyph matches reads as '?'.
// False, with the reason, when the bytes are no such picture.
bool ReadScreenText(std::string_view ppm, const GlyphFont& font, std::vector<std::string>& rows, std::string& error);

}  // namespace Tools
