// A picture of the whole played map: each tile a small square of its code's
// colour, each named region of the map source outlined, with its name
// written in the text screen's font, and below the map a legend of the
// colours. Underscores in a region's name show as spaces.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/FontArt.h"
#include "tools/lib/MapSource.h"
#include "tools/lib/RgbImage.h"

namespace Tools {

// Pixels a side of a tile's square.
constexpr int kMapPictureScale = 2;

// The colour of a tile code; codes without a look share one loud colour.
std::array<std::uint8_t, 3> MapTileColour(std::int32_t code);

// kMapWidth * kMapPictureScale pixels wide; the map takes the top
// kMapHeight * kMapPictureScale rows, the legend the rows below. A region's
// name sits just above its outline, below it when there is no room above,
// inside its top when there is no room below either, and always inside the
// map's part of the picture.
RgbImage RenderMapPicture(const MapData& map, const GlyphFont& font);

}  // namespace Tools
