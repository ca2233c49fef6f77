// The map report: the count of every tile code, the hearts of each region,
// figures of the world's shape, and the checks a played map must pass (heart
// totals, every code in use, the figure's fixed places on open ground,
// vertical and horizontal pipes in pairs, enough open space, rows that are not
// copies of each other, hearts in short runs, vertical pipes usable both ways).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/TileCodes.h"
#include "tools/lib/MapSource.h"

namespace Tools {

struct MapPlace {
  const char* what;
  int x, y;  // cells of the figure's top left corner
};

// The start cell and the nine places of the digit keys.
extern const std::array<MapPlace, 10> kPlayedMapPlaces;

struct MapExpectations {
  int hearts = 2000;
  int goldHearts = 10;
  std::vector<MapPlace> places{kPlayedMapPlaces.begin(), kPlayedMapPlaces.end()};
  bool everyCode = true;          // each code with a name on some tile
  double minOpenShare = 0.30;     // of the tiles, those that are not wall
  double minDistinctRows = 0.80;  // of the rows that are not all wall, those unlike any other
  int maxHeartRun = 8;            // hearts and gold hearts side by side in a row
  int minTwoWayPipes = 3;         // vertical pipe pairs a figure can ride down and back up
};

// The world's shape in numbers.
struct MapFigures {
  int openTiles = 0;        // not wall nor green wall
  int nonSolidRows = 0;     // rows with an open tile
  int distinctRows = 0;     // of them, rows unlike every other row
  int longestHeartRun = 0;  // hearts and gold hearts side by side in one row
  int heartGroups = 0;      // groups of hearts and gold hearts touching (also corner to corner)
  int largestHeartGroup = 0;
  int verticalPairs = 0;
  int twoWayPipes = 0;  // vertical pairs with room to stand on the upper run and under the lower one
  int horizontalPairs = 0;
  // The regions as a network: two are linked where open tiles of both touch.
  int regionLinks = 0;
  int loops = 0;               // links beyond a tree: independent ways round
  std::string lastGoldRegion;  // the region of the gold heart the most links away from the start
  int pathRegions = 0;         // regions on the shortest way there
  int heartsOffPath = 0;       // hearts and gold hearts in the other regions

  double OpenShare() const { return openTiles / static_cast<double>(kMapCells); }
  double DistinctRowShare() const { return nonSolidRows == 0 ? 1.0 : distinctRows / static_cast<double>(nonSolidRows); }
};

struct MapReport {
  std::array<int, Game::Tile::Count> counts{};  // of each code with a name
  int otherCodes = 0;                           // tiles holding any other code
  struct RegionLine {
    std::string name;
    int hearts = 0, goldHearts = 0;
  };
  std::vector<RegionLine> regions;  // the map's regions, then "(outside)"
  MapFigures figures;
  std::vector<std::string> failures;

  bool Passed() const { return failures.empty(); }
  std::string Text() const;
  // The figures alone, a line each.
  std::string FiguresText() const;
};

MapReport ReportMap(const MapData& map, const MapExpectations& expect = {});

}  // namespace Tools
