// The map report: the count of every tile code, the hearts of each region,
// and the checks a played map must pass (heart totals, the figure's fixed
// places on open ground, vertical and horizontal pipes in pairs).
#pragma once

#include "tools/lib/MapSource.h"

#include <array>
#include <string>
#include <vector>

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
};

struct MapReport {
  std::array<int, 41> counts{};
  int otherCodes = 0;  // tiles holding codes outside 0 to 40
  struct RegionLine {
    std::string name;
    int hearts = 0, goldHearts = 0;
  };
  std::vector<RegionLine> regions;  // the map's regions, then "(outside)"
  std::vector<std::string> failures;

  bool Passed() const { return failures.empty(); }
  std::string Text() const;
};

MapReport ReportMap(const MapData& map, const MapExpectations& expect = {});

}  // namespace Tools
