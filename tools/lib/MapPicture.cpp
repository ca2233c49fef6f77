#include "tools/lib/MapPicture.h"

#include <algorithm>
#include <string>

#include "game/TileCodes.h"

namespace Tools {
namespace {

namespace Tile = Game::Tile;

using Colour = std::array<std::uint8_t, 3>;

// Index = tile code. Walls and the back wall stay dull, so that the open
// space, the hearts and the tiles with a rule stand out.
struct TileColour {
  int code;
  Colour colour;
};
constexpr std::array<TileColour, Tile::Count> kColours{{
    {Tile::Empty, {12, 12, 20}},
    {Tile::Wall, {92, 92, 104}},
    {Tile::Heart, {235, 40, 64}},
    {Tile::Ladder, {176, 120, 48}},
    {Tile::WallLadder, {136, 96, 48}},
    {Tile::Spikes, {245, 245, 245}},
    {Tile::ConveyorRight, {255, 140, 0}},
    {Tile::ConveyorLeft, {205, 105, 0}},
    {Tile::SwitchDoorA, {0, 150, 150}},
    {Tile::Switch, {0, 235, 235}},
    {Tile::SwitchDoorB, {0, 100, 170}},
    {Tile::OneWayPlatform, {190, 190, 100}},
    {Tile::Rope, {210, 175, 125}},
    {Tile::RedKey, {255, 90, 90}},
    {Tile::GreenKey, {90, 255, 90}},
    {Tile::BlueKey, {100, 140, 255}},
    {Tile::RedDoor, {170, 0, 0}},
    {Tile::GreenDoor, {0, 135, 0}},
    {Tile::BlueDoor, {0, 40, 180}},
    {Tile::CrumblingWall, {150, 95, 70}},
    {Tile::GreenWall, {40, 95, 40}},
    {Tile::BackWall, {40, 40, 58}},
    {Tile::VerticalPipe, {120, 210, 120}},
    {Tile::UpliftField, {130, 190, 255}},
    {Tile::TimedBlock1, {200, 0, 120}},
    {Tile::TimedBlock2, {180, 0, 110}},
    {Tile::TimedBlock3, {160, 0, 100}},
    {Tile::TimedBlock4, {140, 0, 90}},
    {Tile::Shrinker, {255, 255, 0}},
    {Tile::Grower, {200, 200, 0}},
    {Tile::TimedPlatform1, {230, 110, 190}},
    {Tile::TimedPlatform2, {210, 100, 175}},
    {Tile::TimedPlatform3, {190, 90, 160}},
    {Tile::TimedPlatform4, {170, 80, 145}},
    {Tile::PipePowerUp, {0, 255, 130}},
    {Tile::AntiGravityPowerUp, {160, 220, 255}},
    {Tile::GreyKey, {210, 210, 210}},
    {Tile::GreyDoor, {165, 165, 185}},
    {Tile::HorizontalPipe, {120, 210, 120}},
    {Tile::GoldHeart, {255, 215, 0}},
    {Tile::HeartRadar, {255, 255, 255}},
}};
static_assert(Tile::InCodeOrder(kColours));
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
    {Tile::Empty, "open"},
    {Tile::Wall, "wall"},
    {Tile::BackWall, "back wall"},
    {Tile::Heart, "heart"},
    {Tile::GoldHeart, "gold heart"},
    {Tile::Ladder, "ladder"},
    {Tile::Rope, "rope"},
    {Tile::OneWayPlatform, "platform"},
    {Tile::Spikes, "spikes"},
    {Tile::ConveyorRight, "conveyor"},
    {Tile::Switch, "switch"},
    {Tile::SwitchDoorA, "switch door"},
    {Tile::CrumblingWall, "crumbling"},
    {Tile::RedKey, "key"},
    {Tile::RedDoor, "door"},
    {Tile::VerticalPipe, "pipe"},
    {Tile::UpliftField, "uplift"},
    {Tile::TimedBlock1, "timed block"},
    {Tile::TimedPlatform1, "timed platform"},
    {Tile::Shrinker, "shrinker"},
    {Tile::Grower, "grower"},
    {Tile::PipePowerUp, "power-up"},
    {Tile::HeartRadar, "heart radar"},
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
  return code >= 0 && code < static_cast<std::int32_t>(kColours.size()) ? kColours[static_cast<size_t>(code)].colour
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
