/*
 * Converts a map between its text source, a MapData in memory and the bytes of a level file.
 * Characters and codes are matched through Tile::kTable and Tile::Of, and a code without a
 * character travels as a separate cell line after the map block. Both readers build a local
 * MapData and move it into the caller's at the end, so a failed read leaves the caller's map as it
 * was and only sets the error text.
 */
#include "tools/lib/MapSource.h"

#include <sstream>

#include "game/TileCodes.h"
#include "tools/lib/TextLines.h"

namespace Tools {
namespace {

namespace Tile = Game::Tile;

// Goes from the highest byte down, so 2C 01 00 00 gives 300. The cast to an unsigned byte stops
// values above 0x7F from spreading their sign into the higher bits. There is no bounds check: the
// caller must have made sure that at + 3 is inside the view.
std::uint32_t GetLE(std::string_view bytes, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

}  // namespace

char TileCharacter(std::int32_t code) { return Tile::Of(code).character; }

// The first table entry with the character wins. ParseMapSource takes any negative result as
// unknown, so a negative code cannot be given a character that map rows accept.
int TileCode(char c) {
  if (c == ' ') return Tile::Empty;
  for (const Tile::Info& tile : Tile::kTable)
    if (tile.character == c) return tile.code;
  return -1;
}

// Each line begins with '#', so the parser skips the legend when it stands before the map block.
std::string LegendText() {
  std::string out = "# Legend (character, tile code, meaning); a space is empty space too:\n";
  for (const Tile::Info& tile : Tile::kTable) {
    out += "#   ";
    out += tile.character;
    out += "  " + std::to_string(tile.code) + "  " + tile.name + "\n";
  }
  return out;
}

// The lines drive a state that only moves forward, from Head through Map to Tail, so a second
// "map" line is an error. Parsing stops at the first bad line.
bool ParseMapSource(std::string_view text, MapData& map, std::string& error) {
  MapData result;
  enum class Where { Head, Map, Tail } where = Where::Head;
  int row = 0;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Rows are handled before the test for blanks and comments: in the block a '#' is looked up as
    // a tile, and a blank line still uses up a row.
    if (where == Where::Map) {
      if (line == "end") {
        where = Where::Tail;
        continue;
      }
      // Tested after "end", so 400 rows followed by "end" pass and only a 401st row is refused.
      if (row >= kMapHeight) {
        error = AtLine(i, "the map has 400 rows at most");
        return false;
      }
      // At does not check its arguments, so the length must be limited before the tiles are
      // stored.
      if (line.size() > kMapWidth) {
        error = AtLine(i, "a row has 400 tiles at most");
        return false;
      }
      for (size_t x = 0; x < line.size(); ++x) {
        const int code = TileCode(line[x]);
        if (code < 0) {
          error = AtLine(i,
                         std::string("'") + line[x] + "' is not in the legend (column " + std::to_string(x + 1) + ")");
          return false;
        }
        result.At(static_cast<int>(x), row) = code;
      }
      ++row;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (where == Where::Head && line.substr(0, 5) == "name ") {
      result.name = std::string(line.substr(5));
      continue;
    }
    if (where == Where::Head && line == "map") {
      where = Where::Map;
      continue;
    }
    // Accepted only after "end", so a cell line overrides what the map rows put there; of two
    // lines for one tile the later wins.
    if (where == Where::Tail && line.substr(0, 5) == "cell ") {
      std::istringstream words{std::string(line.substr(5))};
      // Wider than a tile code, so that 2147483648 can be read and then refused by the range test.
      long long x = -1, y = -1, code = 0;
      std::string rest;
      // Reading one more word must fail: "cell 1 2 3 4" is refused, not cut to its first three
      // numbers.
      if (!(words >> x >> y >> code) || (words >> rest) || x < 0 || x >= kMapWidth || y < 0 || y >= kMapHeight ||
          code < INT32_MIN || code > INT32_MAX) {
        error = AtLine(i, "expected \"cell X Y CODE\" inside the map");
        return false;
      }
      result.At(static_cast<int>(x), static_cast<int>(y)) = static_cast<std::int32_t>(code);
      continue;
    }
    if (where == Where::Tail && line.substr(0, 7) == "region ") {
      // The name is read as a single word, so it cannot hold spaces. The corners are inclusive,
      // which makes 399 the highest coordinate and a region with equal corners one tile.
      std::istringstream words{std::string(line.substr(7))};
      MapRegion region;
      std::string rest;
      if (!(words >> region.name >> region.x0 >> region.y0 >> region.x1 >> region.y1) || (words >> rest) ||
          region.x0 < 0 || region.y0 < 0 || region.x1 >= kMapWidth || region.y1 >= kMapHeight ||
          region.x0 > region.x1 || region.y0 > region.y1) {
        error = AtLine(i, "expected \"region NAME X0 Y0 X1 Y1\" with the corners inside the map");
        return false;
      }
      result.regions.push_back(region);
      continue;
    }
    error = AtLine(i, where == Where::Head ? "expected \"name\", \"map\" or a comment"
                                           : "expected \"cell X Y CODE\", \"region\" or a comment");
    return false;
  }
  if (where == Where::Head) {
    error = "the source has no \"map\" block";
    return false;
  }
  if (where == Where::Map) {
    error = "the map block has no \"end\"";
    return false;
  }
  map = std::move(result);
  return true;
}

// Rows are collected first and written later, because trailing blank rows are dropped and the cell
// lines must come after "end".
std::string MapSourceText(const MapData& map) {
  std::string out = "# The played map, 400 by 400 tiles, one character per tile.\n" + LegendText();
  out += "name " + map.name + "\nmap\n";
  std::string extras;
  int lastRow = -1;
  std::vector<std::string> rows(kMapHeight);
  for (int y = 0; y < kMapHeight; ++y) {
    std::string& line = rows[y];
    for (int x = 0; x < kMapWidth; ++x) {
      const std::int32_t code = map.At(x, y);
      const char c = TileCharacter(code);
      // The '.' only keeps the following tiles in their columns; the cell line restores the real
      // code when the text is parsed.
      if (c == 0) {
        extras += "cell " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(code) + "\n";
      }
      line.push_back(c == 0 ? '.' : c);
    }
    // A row "##.." is cut to "##", and a row of dots becomes empty. This relies on '.' standing
    // for code 0, the value the parser leaves in tiles that no row reaches.
    const size_t keep = line.find_last_not_of('.');
    line.resize(keep == std::string::npos ? 0 : keep + 1);
    if (!line.empty()) lastRow = y;
  }
  // Empty rows above the last filled one are still written, since the parser counts lines to find
  // y. For a blank map lastRow stays -1 and nothing is written.
  for (int y = 0; y <= lastRow; ++y) out += rows[y] + "\n";
  out += "end\n";
  if (!extras.empty()) out += "# Tiles whose codes have no character.\n" + extras;
  if (!map.regions.empty()) out += "# Regions of the map report.\n";
  for (const MapRegion& r : map.regions)
    out += "region " + r.name + " " + std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) +
           " " + std::to_string(r.y1) + "\n";
  return out;
}

// Regions are not stored. A ten letter name gives 4 + 10 + 640000 = 640014 bytes.
std::string EncodeLevel(const MapData& map) {
  std::string out;
  out.reserve(4 + map.name.size() + 4 * static_cast<size_t>(kMapCells));
  PutLE(out, static_cast<std::uint32_t>(map.name.size()));
  out += map.name;
  for (std::int32_t code : map.cells) PutLE(out, static_cast<std::uint32_t>(code));
  return out;
}

bool DecodeLevel(std::string_view bytes, MapData& map, std::string& error) {
  if (bytes.size() < 4) {
    error = "the level file has no name length";
    return false;
  }
  const std::uint64_t nameLength = GetLE(bytes, 0);
  // Summed in 64 bits, so a huge name length cannot wrap round and pass the size test that the
  // reads below depend on. Bytes beyond the needed size are ignored.
  const std::uint64_t needed = 4 + nameLength + 4 * static_cast<std::uint64_t>(kMapCells);
  if (bytes.size() < needed) {
    error = "the level file is " + std::to_string(bytes.size()) + " bytes, its name and map need " +
            std::to_string(needed);
    return false;
  }
  MapData result;
  result.name = std::string(bytes.substr(4, nameLength));
  for (int i = 0; i < kMapCells; ++i) {
    result.cells[static_cast<size_t>(i)] = static_cast<std::int32_t>(
        GetLE(bytes, 4 + nameLength + 4 * static_cast<size_t>(i)));
  }
  // The decoded map has no regions, so those the caller's map held are lost here.
  map = std::move(result);
  return true;
}

}  // namespace Tools
