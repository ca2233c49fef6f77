/*
 * Renders map data into an RGB picture and checks chosen pixels of it. A tile covers two by two
 * pixels, so tile (x, y) starts at pixel (2x, 2y), and the map of 400 tiles is 800 pixels wide
 * with the legend below. Maps made in the tests are drawn with SolidFont, where a letter is a full
 * white cell, so that a name's pixels can be worked out by hand. The PNG functions are tested by
 * themselves, then used to compare the picture in docs with a fresh rendering of the shipped
 * sources.
 */
#include "tools/lib/MapPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/TileCodes.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/AssetSources.h"
#include "tools/png/PngFile.h"

namespace {

namespace Tile = Game::Tile;
using Colour = std::array<std::uint8_t, 3>;

Colour PixelAt(const Tools::RgbImage& image, int x, int y) {
  const std::uint8_t* p = image.At(x, y);
  return {p[0], p[1], p[2]};
}

constexpr Colour kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Every glyph but the space fully set, so that a name's pixels are known.
Tools::GlyphFont SolidFont() {
  // The space keeps the rows a new GlyphFont starts with; the underscore check further down needs
  // them clear.
  Tools::GlyphFont font;
  for (int code = 0; code < Tools::kGlyphCount; ++code)
    if (code != ' ') font.rows[static_cast<size_t>(code)].fill(0xFF);
  return font;
}

TEST(MapPicture, EachTileIsASquareOfItsCodesColour) {
  Tools::MapData map;
  // Row 3 gets one tile for each code, with x equal to the code. The two tiles after them hold
  // codes outside the range, one above it and one negative.
  for (int code = 0; code < Tile::Count; ++code) map.At(code, 3) = code;
  map.At(Tile::Count, 3) = Tile::Count;  // the first code without a name
  map.At(Tile::Count + 1, 3) = -7;
  const Tools::RgbImage image = Tools::RenderMapPicture(map, SolidFont());
  ASSERT_EQ(image.width, 800);
  ASSERT_GT(image.height, 800) << "the legend lies below the map";
  for (int x = 0; x <= Tile::Count + 1; ++x) {
    SCOPED_TRACE(x);
    const Colour want = Tools::MapTileColour(map.At(x, 3));
    // Tile row 3 covers pixel rows 6 and 7, so row 8 already belongs to the untouched tiles below.
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(PixelAt(image, 2 * x + dx, 6 + dy), want);
    EXPECT_EQ(PixelAt(image, 2 * x, 8), Tools::MapTileColour(Tile::Empty)) << "the row below is empty space";
  }
  for (int code = 0; code < Tile::Count; ++code)
    EXPECT_NE(Tools::MapTileColour(code), Tools::MapTileColour(Tile::Count))
        << "a code without a look stands out: " << code;
  EXPECT_EQ(Tools::MapTileColour(Tile::Count), Tools::MapTileColour(-7));
  EXPECT_NE(Tools::MapTileColour(Tile::Empty), Tools::MapTileColour(Tile::Wall)) << "open space and wall";
}

// A region's outline runs just outside its tiles; its name (8 by 12 pixels
// a letter, a pixel of black around) sits inside it at its top left, moved
// left at the right edge.
TEST(MapPicture, RegionsAreOutlinedAndNamedInsideTheMap) {
  // A label starts at twice the region's first tile, so 100 gives 200. Eight letters need 8 * 8 +
  // 2 = 66 pixels: from 395 * 2 = 790 they would end past 800, so that box is moved left to 734.
  struct Case {
    const char* what;
    Tools::MapRegion region;
    int labelLeft, labelTop;  // the black box's top left pixel
  } cases[] = {
      {"a room", {"ab", 100, 100, 110, 110}, 200, 200},
      {"at the top", {"ab", 0, 0, 10, 3}, 0, 0},
      {"the whole map", {"ab", 0, 0, 399, 399}, 0, 0},
      {"at the right edge", {"abcdefgh", 395, 200, 399, 210}, 800 - 66, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tools::MapData map;
    // The wall has another colour than the empty tiles, so finding it later shows that the
    // region's last tile is not painted over.
    map.At(c.region.x1, c.region.y1) = Tile::Wall;  // clear of the name
    map.regions = {c.region};
    const Tools::RgbImage image = Tools::RenderMapPicture(map, SolidFont());
    // "ab" gives a box 18 pixels wide and 12 + 2 = 14 high, so its last pixel is at +17, +13.
    const int width = static_cast<int>(c.region.name.size()) * 8 + 2;
    EXPECT_EQ(PixelAt(image, c.labelLeft, c.labelTop), kBlack);
    EXPECT_EQ(PixelAt(image, c.labelLeft + width - 1, c.labelTop + 13), kBlack);
    EXPECT_EQ(PixelAt(image, c.labelLeft + 1, c.labelTop + 1), kWhite);
    EXPECT_EQ(PixelAt(image, c.labelLeft + width - 2, c.labelTop + 12), kWhite);
    if (c.labelLeft + width < 800) {
      EXPECT_NE(PixelAt(image, c.labelLeft + width, c.labelTop + 1), kBlack);
    }
    // A region that touches the left or top edge has no room for an outline there, so this is
    // checked only away from both.
    if (c.region.x0 > 0 && c.region.y0 > 0) {
      EXPECT_EQ(PixelAt(image, 2 * c.region.x0 - 1, 2 * c.region.y0 + 4), kWhite) << "the left outline";
      EXPECT_EQ(PixelAt(image, 2 * c.region.x1, 2 * c.region.y1), Tools::MapTileColour(Tile::Wall)) << "the tiles show";
    }
    if (c.region.x1 < 399 && c.region.y1 < 399) {
      // Tile 110 covers pixels 220 and 221, so the outline's corner is at 222.
      EXPECT_EQ(PixelAt(image, 2 * c.region.x1 + 2, 2 * c.region.y1 + 2), kWhite) << "the outline's bottom right";
    }
  }
  // Underscores in a name show as spaces: the space glyph is clear.
  Tools::MapData map;
  map.regions = {{"a_b", 100, 100, 110, 110}};
  const Tools::RgbImage image = Tools::RenderMapPicture(map, SolidFont());
  // Letters start at 201, inside the box's border. The underscore's cell is 209 to 216, so 212
  // must stay black, and 220 lies in the solid "b".
  EXPECT_EQ(PixelAt(image, 201 + 8 + 3, 201 + 5), kBlack);
  EXPECT_EQ(PixelAt(image, 201 + 16 + 3, 201 + 5), kWhite);
}

TEST(MapPicture, PngFilesRoundTripAndOthersAreRefused) {
  Platform::Test::TempFolder folder;
  Tools::RgbImage picture(3, 2);
  // Six different colours, so rows, columns or channels in the wrong order would show.
  const std::uint8_t pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 131, 131, 131};
  picture.bytes.assign(std::begin(pixels), std::end(pixels));
  const std::string path = folder.Host() + "/out.png";
  ASSERT_TRUE(Tools::WritePng(path, picture));
  Tools::RgbImage back;
  std::string error;
  ASSERT_TRUE(Tools::ReadPng(path, back, error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.bytes, picture.bytes);
  ASSERT_TRUE(folder.WriteFile("text.png", "no picture"));
  // Both refused reads are given the picture read before, so the last check finds even a partial
  // overwrite.
  EXPECT_FALSE(Tools::ReadPng(folder.Host() + "/text.png", back, error));
  EXPECT_NE(error.find("text.png"), std::string::npos) << error;
  EXPECT_FALSE(Tools::ReadPng(folder.Host() + "/missing.png", back, error));
  EXPECT_EQ(back.bytes, picture.bytes) << "a refused file changes nothing";
}

// docs/map.png is what scripts/map-picture.sh makes from the map source and
// the font art of today.
TEST(MapPicture, TheDocsPictureShowsTheCurrentMap) {
  Tools::MapData map;
  Tools::GlyphFont font;
  std::string error;
  ASSERT_TRUE(Tools::ParseMapSource(AssetSource("map/world.txt"), map, error)) << error;
  ASSERT_TRUE(Tools::ParseFontArt(AssetSource("font/cp437.txt"), font, error)) << error;
  const Tools::RgbImage want = Tools::RenderMapPicture(map, font);
  Tools::RgbImage have;
  ASSERT_TRUE(Tools::ReadPng(std::string(PELVORA_SOURCE_DIR) + "/docs/map.png", have, error)) << error;
  // Compares decoded pixels, not file bytes, so how the PNG is compressed does not matter. A
  // change to the map, the font or the renderer that alters a pixel fails here until the picture
  // is made again.
  EXPECT_TRUE(have.width == want.width && have.height == want.height && have.bytes == want.bytes)
      << "docs/map.png is stale: run scripts/map-picture.sh";
}

}  // namespace
