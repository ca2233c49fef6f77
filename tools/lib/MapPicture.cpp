#include "tools/lib/MapPicture.h"

#include <algorithm>
#include <string>

namespace Tools {
namespace {

using Colour = std::array<std::uint8_t, 3>;

// Index = tile code. Walls and the back wall stay dull, so that the open
// space, the hearts and the tiles with a rule stand out.
constexpr std::array<Colour, 41> kColours{{
    {12, 12, 20},     // empty space
    {92, 92, 104},    // wall
    {235, 40, 64},    // heart
    {176, 120, 48},   // ladder
    {136, 96, 48},    // ladder in a wall
    {245, 245, 245},  // spikes
    {255, 140, 0},    // conveyor to the right
    {205, 105, 0},    // conveyor to the left
    {0, 150, 150},    // switch door A
    {0, 235, 235},    // switch
    {0, 100, 170},    // switch door B
    {190, 190, 100},  // one-way platform
    {210, 175, 125},  // rope
    {255, 90, 90},    // red key
    {90, 255, 90},    // green key
    {100, 140, 255},  // blue key
    {170, 0, 0},      // red door
    {0, 135, 0},      // green door
    {0, 40, 180},     // blue door
    {150, 95, 70},    // crumbling wall
    {40, 95, 40},     // green wall
    {40, 40, 58},     // back wall
    {120, 210, 120},  // vertical pipe
    {130, 190, 255},  // uplift field
    {200, 0, 120},    // timed block 1
    {180, 0, 110},    // timed block 2
    {160, 0, 100},    // timed block 3
    {140, 0, 90},     // timed block 4
    {255, 255, 0},    // shrinker
    {200, 200, 0},    // grower
    {230, 110, 190},  // timed platform 1
    {210, 100, 175},  // timed platform 2
    {190, 90, 160},   // timed platform 3
    {170, 80, 145},   // timed platform 4
    {0, 255, 130},    // pipe power-up
    {160, 220, 255},  // anti-gravity power-up
    {210, 210, 210},  // grey key
    {165, 165, 185},  // grey door
    {120, 210, 120},  // horizontal pipe
    {255, 215, 0},    // gold heart
    {255, 255, 255},  // heart radar
}};
constexpr Colour kUnknown{255, 0, 255};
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

// The legend: a square of a code's colour and what it stands for.
struct LegendItem {
  std::int32_t code;
  const char* text;
};
constexpr LegendItem kLegendItems[] = {
    {0, "open"},      {1, "wall"},         {21, "back wall"},    {2, "heart"},          {39, "gold heart"},
    {3, "ladder"},    {12, "rope"},        {11, "platform"},     {5, "spikes"},         {6, "conveyor"},
    {9, "switch"},    {8, "switch door"},  {19, "crumbling"},    {13, "key"},           {16, "door"},
    {22, "pipe"},     {23, "uplift"},      {24, "timed block"},  {30, "timed platform"}, {28, "shrinker"},
    {29, "grower"},   {34, "power-up"},    {40, "heart radar"},
};
constexpr int kSwatch = 8, kItemGap = 14, kLegendLine = kGlyphHeight + 4;

// Places the legend's items in lines across the width from (0, top); returns
// the height they take. Draws them when image is set.
int LayOutLegend(RgbImage* image, const GlyphFont* font, int width, int top) {
  int x = kItemGap / 2, y = top + 4;
  for (const LegendItem& item : kLegendItems) {
    const int itemWidth = kSwatch + 4 + TextWidth(item.text);
    if (x + itemWidth > width) {
      x = kItemGap / 2;
      y += kLegendLine;
    }
    if (image != nullptr) {
      Fill(*image, x - 1, y + 1, x + kSwatch, y + kSwatch + 2, kOutline);
      Fill(*image, x, y + 2, x + kSwatch - 1, y + kSwatch + 1, MapTileColour(item.code));
      Text(*image, *font, x + kSwatch + 4, y, item.text);
    }
    x += itemWidth + kItemGap;
  }
  return y + kLegendLine - top;
}

}  // namespace

std::array<std::uint8_t, 3> MapTileColour(std::int32_t code) {
  return code >= 0 && code < static_cast<std::int32_t>(kColours.size()) ? kColours[static_cast<size_t>(code)]
                                                                          : kUnknown;
}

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
