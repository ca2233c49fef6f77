/*
 * Checks that a map survives its two written forms, the binary level and the text source, and that
 * the legend ties each tile code to one character. The early tests build a map in memory, write it
 * out and either compare the bytes or read it back into a fresh map. Broken input must be refused,
 * with a message where a source text is at fault. The last two tests read the shipped source, so
 * editing that asset can fail them with no change in the code.
 */
#include "tools/lib/MapSource.h"

#include <gtest/gtest.h>

#include <set>

#include "game/TileCodes.h"
#include "tests/tools/AssetSources.h"

namespace {

namespace Tile = Game::Tile;

TEST(MapSource, LegendCoversEveryTileBothWays) {
  std::set<char> characters;
  for (int code = 0; code < Tile::Count; ++code) {
    const char c = Tools::TileCharacter(code);
    ASSERT_NE(c, 0) << code;
    EXPECT_EQ(Tools::TileCode(c), code);
    characters.insert(c);
  }
  EXPECT_EQ(characters.size(), static_cast<size_t>(Tile::Count));
  EXPECT_EQ(Tools::TileCode(' '), Tile::Empty);
  // A code outside the range has the character 0, while an unknown character gives -1, because 0
  // is itself a tile code.
  EXPECT_EQ(Tools::TileCharacter(Tile::Count), 0);
  EXPECT_EQ(Tools::TileCharacter(-1), 0);
  EXPECT_EQ(Tools::TileCode('@'), -1);
}

TEST(MapSource, LevelFileHoldsNameThenRowsLittleEndian) {
  Tools::MapData map;
  map.At(1, 0) = Tile::Heart;
  map.At(0, 1) = 0x01020304;
  map.At(399, 399) = -1;
  const std::string bytes = Tools::EncodeLevel(map);
  ASSERT_EQ(bytes.size(), Tools::kLevelFileSize);
  // The name's length comes first in four bytes, then its ten letters, so the cells begin at byte
  // 14. The explicit 14 keeps the literal from ending at its first zero byte.
  EXPECT_EQ(bytes.substr(0, 14), std::string("\x0A\0\0\0Level Name", 14));
  EXPECT_EQ(bytes[14 + 4], Tile::Heart);
  // Cells take four bytes each, row by row: (0, 1) follows the 400 cells of row 0.
  EXPECT_EQ(bytes.substr(14 + 4 * 400, 4), "\x04\x03\x02\x01");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\xFF\xFF\xFF\xFF");
}

TEST(MapSource, SourceAndLevelRoundTripIncludingCodesWithoutCharacters) {
  Tools::MapData map;
  map.name = "Another, longer name";
  for (int x = 0; x < 400; ++x) map.At(x, 0) = x % Tile::Count;
  map.At(5, 7) = Tile::Count;
  map.At(6, 7) = -3;
  // The last column is filled and the row below stays empty, so full width and a blank last row
  // must both come back.
  map.At(399, 398) = Tile::Wall;
  Tools::MapData back;
  std::string error;
  ASSERT_TRUE(Tools::DecodeLevel(Tools::EncodeLevel(map), back, error)) << error;
  EXPECT_EQ(back.name, map.name);
  EXPECT_EQ(back.cells, map.cells);

  const std::string source = Tools::MapSourceText(map);
  // Codes that have no character are written as separate cell lines giving x, y and the code.
  EXPECT_NE(source.find("cell 5 7 " + std::to_string(Tile::Count) + "\n"), std::string::npos);
  EXPECT_NE(source.find("cell 6 7 -3\n"), std::string::npos);
  Tools::MapData reread;
  ASSERT_TRUE(Tools::ParseMapSource(source, reread, error)) << error;
  EXPECT_EQ(reread.name, map.name);
  EXPECT_EQ(reread.cells, map.cells);
  EXPECT_EQ(Tools::MapSourceText(reread), source);
}

TEST(MapSource, RefusesBrokenSourcesAndShortLevels) {
  const std::string tooWide = "map\n" + std::string(401, '#') + "\nend\n";
  std::string tooTall = "map\n";
  for (int y = 0; y < 401; ++y) tooTall += "#\n";
  tooTall += "end\n";
  // In order: no map, no end, an unknown character, 401 columns, 401 rows, x one past 399, a cell
  // without its code, and stray lines after and before the map.
  const std::string bad[] = {
      "# nothing\n",          "map\n#\n",          "map\n#@#\nend\n",   tooWide, tooTall, "map\nend\ncell 400 0 1\n",
      "map\nend\ncell 1 2\n", "map\nend\nhello\n", "hello\nmap\nend\n",
  };
  for (const std::string& source : bad) {
    Tools::MapData map;
    std::string error;
    EXPECT_FALSE(Tools::ParseMapSource(source, map, error)) << source.substr(0, 40);
    EXPECT_FALSE(error.empty());
  }
  Tools::MapData map;
  std::string error;
  std::string level = Tools::EncodeLevel(map);
  EXPECT_FALSE(Tools::DecodeLevel(level.substr(0, level.size() - 1), map, error));
  // A length field with all bits set and no name behind it.
  EXPECT_FALSE(Tools::DecodeLevel("\xFF\xFF\xFF\xFF", map, error));
  EXPECT_FALSE(Tools::DecodeLevel("", map, error));
}

// The legend in the shipped source, written when the map was, is the one the
// compiler writes today: each character still stands for the same code and
// name, so the level files and saves made before read as they did.
TEST(MapSource, ShippedSourceHoldsTheLegendOfTheCompiler) {
  EXPECT_NE(AssetSource("map/world.txt").find(Tools::LegendText()), std::string::npos);
}

TEST(MapSource, ShippedMapUsesEveryTileCode) {
  Tools::MapData map;
  std::string error;
  ASSERT_TRUE(Tools::ParseMapSource(AssetSource("map/world.txt"), map, error)) << error;
  EXPECT_EQ(map.name, "Level Name");
  std::set<int> codes(map.cells.begin(), map.cells.end());
  for (int code = 0; code < Tile::Count; ++code) EXPECT_TRUE(codes.count(code)) << "code " << code;
  EXPECT_EQ(Tools::EncodeLevel(map).size(), Tools::kLevelFileSize);
}

}  // namespace
