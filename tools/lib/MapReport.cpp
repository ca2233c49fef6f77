#include "tools/lib/MapReport.h"

#include <cstdio>

namespace Tools {

const std::array<MapPlace, 10> kPlayedMapPlaces{{{"start", 20, 4},
                                                  {"key 1", 220, 10},
                                                  {"key 2", 400, 116},
                                                  {"key 3", 828, 356},
                                                  {"key 4", 996, 382},
                                                  {"key 5", 528, 290},
                                                  {"key 6", 128, 352},
                                                  {"key 7", 604, 390},
                                                  {"key 8", 1276, 268},
                                                  {"key 9", 404, 686}}};

namespace {

constexpr int kHeart = 2, kGoldHeart = 39, kPipe = 22, kHorizontalPipe = 38;

int Code(const MapData& map, int x, int y) {
  return x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight ? -1 : map.At(x, y);
}

// Tiles a standing figure's body may share: nothing happens in them.
bool Open(int code) { return code == 0 || code == 2 || code == 3 || code == 12 || code == 21 || code == 39; }

// Tiles that hold up a falling figure whatever the phase or switch state.
bool Floor(int code) {
  switch (code) {
    case 1: case 4: case 6: case 7: case 9: case 11: case 19: case 20: case 22: case 28: case 29: case 38:
      return true;
    default:
      return false;
  }
}

std::string Tile(int x, int y) {
  std::string out = "(";
  out += std::to_string(x);
  out += ", ";
  out += std::to_string(y);
  out += ")";
  return out;
}

void CheckPlace(const MapData& map, const MapPlace& place, std::vector<std::string>& failures) {
  const std::string where = std::string(place.what) + " at cell " + Tile(place.x, place.y);
  for (int c = place.x / 4; c <= (place.x + 2) / 4; ++c)
    for (int r = place.y / 2; r <= (place.y + 3) / 2; ++r)
      if (!Open(Code(map, c, r))) {
        failures.push_back(where + ": tile " + Tile(c, r) + " under the body is not open");
        return;
      }
  bool held = false;
  for (int c = place.x / 4; c <= (place.x + 2) / 4; ++c) held = held || Floor(Code(map, c, (place.y + 4) / 2));
  if (!held) failures.push_back(where + ": no floor under the feet");
}

struct Run {
  int from, to;  // inclusive
};

// Runs of the code along a column (vertical) or a row.
std::vector<Run> Runs(const MapData& map, int code, int line, bool vertical) {
  std::vector<Run> runs;
  const int length = vertical ? kMapHeight : kMapWidth;
  for (int i = 0; i < length; ++i) {
    if ((vertical ? map.At(line, i) : map.At(i, line)) != code) continue;
    if (!runs.empty() && runs.back().to == i - 1)
      runs.back().to = i;
    else
      runs.push_back({i, i});
  }
  return runs;
}

// A short run standing on a floor with a run hanging under a ceiling below
// it; the travel down from the upper one ends below the lower one and the
// travel up from the lower one ends on the upper one.
void CheckVerticalPipes(const MapData& map, std::vector<std::string>& failures) {
  for (int x = 0; x < kMapWidth; ++x) {
    const std::vector<Run> runs = Runs(map, kPipe, x, true);
    for (size_t i = 0; i < runs.size(); i += 2) {
      const Run& upper = runs[i];
      if (i + 1 == runs.size()) {
        failures.push_back("vertical pipe " + Tile(x, upper.from) + " has no second run below it");
        break;
      }
      const Run& lower = runs[i + 1];
      if (upper.to - upper.from + 1 > 3)
        failures.push_back("vertical pipe " + Tile(x, upper.from) + " is the upper run of a pair but longer than 3");
      if (!Floor(Code(map, x, upper.to + 1)))
        failures.push_back("vertical pipe " + Tile(x, upper.from) + " does not stand on a floor");
      if (!Floor(Code(map, x, lower.from - 1)))
        failures.push_back("vertical pipe " + Tile(x, lower.from) + " does not hang under a ceiling");
    }
  }
}

void CheckHorizontalPipes(const MapData& map, std::vector<std::string>& failures) {
  for (int y = 0; y < kMapHeight; ++y) {
    const std::vector<Run> runs = Runs(map, kHorizontalPipe, y, false);
    if (runs.size() % 2 != 0)
      failures.push_back("horizontal pipe " + Tile(runs.back().from, y) + " has no second run to its right");
    for (size_t i = 0; i + 1 < runs.size(); i += 2)
      if (runs[i].from == 0 || runs[i + 1].to == kMapWidth - 1)
        failures.push_back("horizontal pipe pair " + Tile(runs[i].from, y) + " touches the map's edge");
  }
}

}  // namespace

MapReport ReportMap(const MapData& map, const MapExpectations& expect) {
  MapReport report;
  for (const MapRegion& region : map.regions) report.regions.push_back({region.name});
  report.regions.push_back({"(outside)"});
  for (int y = 0; y < kMapHeight; ++y)
    for (int x = 0; x < kMapWidth; ++x) {
      const int code = map.At(x, y);
      if (code < 0 || code > 40) {
        ++report.otherCodes;
        continue;
      }
      ++report.counts[static_cast<size_t>(code)];
      if (code != kHeart && code != kGoldHeart) continue;
      size_t r = 0;
      while (r < map.regions.size() && !map.regions[r].Contains(x, y)) ++r;
      ++(code == kHeart ? report.regions[r].hearts : report.regions[r].goldHearts);
    }
  std::vector<std::string>& failures = report.failures;
  if (report.otherCodes != 0)
    failures.push_back(std::to_string(report.otherCodes) + " tiles hold codes outside 0 to 40, which the game refuses");
  if (report.counts[kHeart] != expect.hearts)
    failures.push_back(std::to_string(report.counts[kHeart]) + " hearts, expected " + std::to_string(expect.hearts));
  if (report.counts[kGoldHeart] != expect.goldHearts)
    failures.push_back(std::to_string(report.counts[kGoldHeart]) + " gold hearts, expected " +
                       std::to_string(expect.goldHearts));
  for (const MapPlace& place : expect.places) CheckPlace(map, place, failures);
  CheckVerticalPipes(map, failures);
  CheckHorizontalPipes(map, failures);
  return report;
}

std::string MapReport::Text() const {
  std::string out = "Tile codes:\n";
  char line[160];
  for (size_t code = 0; code < counts.size(); ++code) {
    std::snprintf(line, sizeof line, "  %2zu %c %7d\n", code, TileCharacter(static_cast<int>(code)), counts[code]);
    out += line;
  }
  if (otherCodes != 0) out += "  other codes " + std::to_string(otherCodes) + "\n";
  out += "Hearts by region:\n";
  for (const RegionLine& r : regions) {
    std::snprintf(line, sizeof line, "  %-24s %5d hearts %3d gold hearts\n", r.name.c_str(), r.hearts, r.goldHearts);
    out += line;
  }
  out += failures.empty() ? "All checks passed.\n" : std::to_string(failures.size()) + " checks failed:\n";
  for (const std::string& f : failures) out += "  " + f + "\n";
  return out;
}

}  // namespace Tools
