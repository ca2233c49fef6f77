// The played map as text: one character per tile, and its level file.
//
// A source file holds, in this order:
//   name TEXT          optional; the level name (default "Level Name")
//   map                then up to 400 rows of up to 400 characters, one per
//                      tile from the left; missing tiles are empty
//   end
//   cell X Y CODE      optional; a tile whose code has no character
//   region NAME X0 Y0 X1 Y1
//                      optional; a named block of tiles (corners inclusive)
//                      that the map report counts hearts in
// Lines starting with '#' outside the map block are comments.
//
// The level file is the game's: u32 name length, the name, then 400 x 400
// signed 32-bit tile codes, little-endian, row by row from the top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

constexpr int kMapWidth = 400;
constexpr int kMapHeight = 400;
constexpr int kMapCells = kMapWidth * kMapHeight;
constexpr size_t kLevelFileSize = 4 + 10 + 4 * static_cast<size_t>(kMapCells);  // with "Level Name"

struct MapRegion {
  std::string name;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct MapData {
  std::string name = "Level Name";
  // Not part of the level file.
  std::vector<MapRegion> regions;
  std::vector<std::int32_t> cells = std::vector<std::int32_t>(kMapCells, 0);
  std::int32_t& At(int x, int y) { return cells[static_cast<size_t>(x) + kMapWidth * static_cast<size_t>(y)]; }
  std::int32_t At(int x, int y) const { return cells[static_cast<size_t>(x) + kMapWidth * static_cast<size_t>(y)]; }
};

// The character of a tile code, or 0 when the code has none.
char TileCharacter(std::int32_t code);
// The tile code of a character, or -1 when it is not in the legend.
int TileCode(char c);
// The legend as comment lines, one code a line.
std::string LegendText();

bool ParseMapSource(std::string_view text, MapData& map, std::string& error);
std::string MapSourceText(const MapData& map);

std::string EncodeLevel(const MapData& map);
// Reads a level file; the name may have any length. Refuses files shorter
// than their name and the 640000 tile bytes.
bool DecodeLevel(std::string_view bytes, MapData& map, std::string& error);

}  // namespace Tools
