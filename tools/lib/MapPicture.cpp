#include "tools/lib/MapPicture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/TileCodes.h"

namespace Tools {
namespace {

namespace Tile = Game::Tile;

using Colour = std::array<std::uint8_t, 3>;

constexpr Colour kOutline{255, 255, 255};
constexpr Colour kLabelBack{0, 0, 0};
constexpr Colour kLabelText{255, 255, 255};

void Fill(RgbImage& image, int x0, int y0, int x1, int y1, const Colour& colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width - 1);
  y1 = std::min(y1, image.height - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) std::copy(colour.begin(), colour.end(), image.At(x, y));
}

// The outline just outside the region's tiles.
void Outline(RgbImage& image, const MapRegion& region) {
  const int left = region.x0 * kMapPictureScale - 1, top = region.y0 * kMapPictureScale - 1;
  const int right = (region.x1 + 1) * kMapPictureScale, bottom = (region.y1 + 1) * kMapPictureScale;
  Fill(image, left, top, right, top, kOutline);
  Fill(image, left, bottom, right, bottom, kOutline);
  Fill(image, left, top, left, bottom, kOutline);
  Fill(image, right, top, right, bottom, kOutline);
}

constexpr int kPad = 1;

int TextWidth(const std::string& text) { return static_cast<int>(text.size()) * kGlyphWidth; }

// The text's glyphs from (left, top), clipped to the picture.
void Text(RgbImage& image, const GlyphFont& font, int left, int top, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<std::uint8_t>(text[i]);
    const int gx = left + static_cast<int>(i) * kGlyphWidth;
    for (int y = 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        if (font.Pixel(code, x, y) && gx + x >= 0 && gx + x < image.width && top + y >= 0 && top + y < image.height)
          std::copy(kLabelText.begin(), kLabelText.end(), image.At(gx + x, top + y));
  }
}

void Label(RgbImage& image, const GlyphFont& font, const MapRegion& region) {
  std::string text = region.name;
  std::replace(text.begin(), text.end(), '_', ' ');
  const int width = TextWidth(text) + 2 * kPad, height = kGlyphHeight + 2 * kPad;
  // Inside the region at its top left: the regions of a map may touch on
  // every side, so a name outside would lie in a neighbour.
  const int top = region.y0 * kMapPictureScale;
  const int left = std::clamp(region.x0 * kMapPictureScale, 0, std::max(image.width - width, 0));
  Fill(image, left, top, left + width - 1, top + height - 1, kLabelBack);
  Text(image, font, left + kPad, top + kPad, text);
}

// The legend: a square of a code's colour and what it stands for, for the
// tiles of the table that have an item, in the order of the items' places.
std::vector<const Tile::Info*> LegendItems() {
  std::vector<const Tile::Info*> items;
  for (const Tile::Info& tile : Tile::kTable)
    if (tile.swatch.text != nullptr) items.push_back(&tile);
  std::sort(items.begin(), items.end(),
            [](const Tile::Info* a, const Tile::Info* b) { return a->swatch.place < b->swatch.place; });
  return items;
}
constexpr int kSwatch = 8, kItemGap = 14, kLegendLine = kGlyphHeight + 4;

// Places the legend's items in lines across the width from (0, top); returns
// the height they take. Draws them when image is set.
int LayOutLegend(RgbImage* image, const GlyphFont* font, int width, int top) {
  int x = kItemGap / 2, y = top + 4;
  for (const Tile::Info* item : LegendItems()) {
    const char* text = item->swatch.text;
    const int itemWidth = kSwatch + 4 + TextWidth(text);
    if (x + itemWidth > width) {
      x = kItemGap / 2;
      y += kLegendLine;
    }
    if (image != nullptr) {
      Fill(*image, x - 1, y + 1, x + kSwatch, y + kSwatch + 2, kOutline);
      Fill(*image, x, y + 2, x + kSwatch - 1, y + kSwatch + 1, item->colour);
      Text(*image, *font, x + kSwatch + 4, y, text);
    }
    x += itemWidth + kItemGap;
  }
  return y + kLegendLine - top;
}

}  // namespace

std::array<std::uint8_t, 3> MapTileColour(std::int32_t code) { return Tile::Of(code).colour; }

RgbImage RenderMapPicture(const MapData& map, const GlyphFont& font) {
  const int width = kMapWidth * kMapPictureScale, mapHeight = kMapHeight * kMapPictureScale;
  RgbImage image(width, mapHeight + LayOutLegend(nullptr, nullptr, width, mapHeight));
  for (int y = 0; y < kMapHeight; ++y)
    for (int x = 0; x < kMapWidth; ++x)
      Fill(image, x * kMapPictureScale, y * kMapPictureScale, (x + 1) * kMapPictureScale - 1,
           (y + 1) * kMapPictureScale - 1, MapTileColour(map.At(x, y)));
  // Every outline first, so that no outline crosses a name.
  for (const MapRegion& region : map.regions) Outline(image, region);
  for (const MapRegion& region : map.regions) Label(image, font, region);
  LayOutLegend(&image, &font, width, mapHeight);
  return image;
}

}  // namespace Tools
