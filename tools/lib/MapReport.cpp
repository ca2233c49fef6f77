/*
 * Measures a map and checks it against a set of expectations. ReportMap first counts codes and
 * assigns hearts to regions, then lets the check and measure functions add to one shared
 * MapFigures and one shared list of failures, and last compares the finished figures with their
 * limits. A broken rule adds a line to the list and does not stop the run, so one report can show
 * several problems. The text functions only format what was gathered.
 */
#include "tools/lib/MapReport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "game/TileCodes.h"

namespace Tools {

// Positions are in cells, four to a tile across and two to a tile down: the start at (20, 4) is
// tile (5, 2). The start has to stay the first entry, because MeasureNetwork takes entry 0 as the
// place where the way begins.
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

namespace Tile = Game::Tile;

// This is narrower than what Floor accepts. Tiles that are not one of these two walls count
// towards the open share and can link regions, even when a figure cannot always pass them.
bool Wall(int code) { return code == Tile::Wall || code == Tile::GreenWall; }

// Positions off the map give -1, which is neither open nor a floor. The checks can therefore look
// past an edge without tests of their own, and the edge counts as unsuitable.
int Code(const MapData& map, int x, int y) {
  return x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight ? -1 : map.At(x, y);
}

// Tiles a standing figure's body may share: nothing happens in them.
bool Open(int code) {
  switch (code) {
    case Tile::Empty:
    case Tile::Heart:
    case Tile::Ladder:
    case Tile::Rope:
    case Tile::BackWall:
    case Tile::GoldHeart: return true;
    default: return false;
  }
}

// Tiles of the table that hold up a falling figure whatever the phase, the
// switch state or the keys it holds: their passage refuses a step down into
// their top row by a figure that does not climb.
bool Floor(int code) {
  // The range test has to come before the table lookup, since Code hands in -1 for positions off
  // the map and a map may hold codes the table lacks.
  if (code < 0 || code >= Tile::Count) return false;
  const Tile::Info& tile = Tile::Of(code);
  switch (tile.passage) {
    // A solid tile that something can open is no lasting support, so only those with a negative
    // openedBy count.
    case Tile::Passage::Solid: return tile.openedBy < 0;
    case Tile::Passage::WhileClimbing:
    case Tile::Passage::OneWay: return true;
    case Tile::Passage::Open:
    case Tile::Passage::SwitchOff:
    case Tile::Passage::SwitchOn:
    case Tile::Passage::TimedBlock:
    case Tile::Passage::TimedPlatform: return false;
  }
  return false;
}

std::string Coords(int x, int y) {
  std::string out = "(";
  out += std::to_string(x);
  out += ", ";
  out += std::to_string(y);
  out += ")";
  return out;
}

// The body covers cells x to x + 2 and y to y + 3. For the start at (20, 4) that is tile column 5
// in rows 2 and 3, with the floor expected in row 4. At x = 22 the body would reach into columns 5
// and 6, and both would have to be open.
void CheckPlace(const MapData& map, const MapPlace& place, std::vector<std::string>& failures) {
  const std::string where = std::string(place.what) + " at cell " + Coords(place.x, place.y);
  for (int c = place.x / 4; c <= (place.x + 2) / 4; ++c)
    for (int r = place.y / 2; r <= (place.y + 3) / 2; ++r)
      if (!Open(Code(map, c, r))) {
        // The first blocked tile ends the check, so a place yields at most one failure and its
        // floor is not looked at.
        failures.push_back(where + ": tile " + Coords(c, r) + " under the body is not open");
        return;
      }
  // One floor tile is enough when the body stands across two columns.
  bool held = false;
  for (int c = place.x / 4; c <= (place.x + 2) / 4; ++c) held = held || Floor(Code(map, c, (place.y + 4) / 2));
  if (!held) failures.push_back(where + ": no floor under the feet");
}

// Both ends belong to the run, so its length is to - from + 1.
struct Run {
  int from, to;  // inclusive
};

// Runs of the code along a column (vertical) or a row.
std::vector<Run> Runs(const MapData& map, int code, int line, bool vertical) {
  // The runs come out in ascending order with at least one other tile between neighbours. If the
  // code stands at positions 0, 1 and 3, the runs are {0, 1} and {3, 3}. The pipe checks pair them
  // by that order.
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
// A pair is usable both ways when a figure can stand on the upper run (two
// open tiles above it) and, aligned in the column, under the lower run: the
// down trip leaves it with its head in the tile below the run, and only from
// there does UP reach the run, so the floor must lie two tiles below the run.
void CheckVerticalPipes(const MapData& map, MapFigures& figures, std::vector<std::string>& failures) {
  // Runs are paired from the top of each column, first with second, third with fourth. An extra
  // run therefore shifts the pairing of all runs below it in that column.
  for (int x = 0; x < kMapWidth; ++x) {
    const std::vector<Run> runs = Runs(map, Tile::VerticalPipe, x, true);
    for (size_t i = 0; i < runs.size(); i += 2) {
      const Run& upper = runs[i];
      if (i + 1 == runs.size()) {
        failures.push_back("vertical pipe " + Coords(x, upper.from) + " has no second run below it");
        // Only the last run of a column can lack a partner, so nothing is left to check here.
        break;
      }
      const Run& lower = runs[i + 1];
      ++figures.verticalPairs;
      // A standing body is four cells tall, which is two tiles, hence the two open tiles above the
      // run.
      const bool onTop = Open(Code(map, x, upper.from - 1)) && Open(Code(map, x, upper.from - 2));
      // With a lower run ending in row 20, rows 21 and 22 have to be open and row 23 a floor.
      const bool under = Open(Code(map, x, lower.to + 1)) && Open(Code(map, x, lower.to + 2)) &&
                         Floor(Code(map, x, lower.to + 3));
      // The ceiling over the lower run does not enter into this count. Such a pair can count as
      // usable both ways and still be reported below.
      if (onTop && under && upper.to - upper.from + 1 <= 3 && Floor(Code(map, x, upper.to + 1))) ++figures.twoWayPipes;
      if (upper.to - upper.from + 1 > 3)
        failures.push_back("vertical pipe " + Coords(x, upper.from) + " is the upper run of a pair but longer than 3");
      if (!Floor(Code(map, x, upper.to + 1)))
        failures.push_back("vertical pipe " + Coords(x, upper.from) + " does not stand on a floor");
      if (!Floor(Code(map, x, lower.from - 1)))
        failures.push_back("vertical pipe " + Coords(x, lower.from) + " does not hang under a ceiling");
    }
  }
}

void CheckHorizontalPipes(const MapData& map, MapFigures& figures, std::vector<std::string>& failures) {
  for (int y = 0; y < kMapHeight; ++y) {
    const std::vector<Run> runs = Runs(map, Tile::HorizontalPipe, y, false);
    // Halving drops an unpaired run: five runs make two pairs and one failure.
    figures.horizontalPairs += static_cast<int>(runs.size() / 2);
    if (runs.size() % 2 != 0)
      failures.push_back("horizontal pipe " + Coords(runs.back().from, y) + " has no second run to its right");
    // The condition i + 1 < runs.size() leaves out an unpaired last run, which has already been
    // reported. Only the outer ends are tested, the left end of the left run and the right end of
    // the right one.
    for (size_t i = 0; i + 1 < runs.size(); i += 2)
      if (runs[i].from == 0 || runs[i + 1].to == kMapWidth - 1)
        failures.push_back("horizontal pipe pair " + Coords(runs[i].from, y) + " touches the map's edge");
  }
}

// Open tiles, rows, heart runs and groups.
void MeasureShape(const MapData& map, MapFigures& figures) {
  // Whole rows are the keys, so two rows are the same only when every tile matches. Rows made up
  // entirely of wall are left out of both row figures.
  std::set<std::vector<std::int32_t>> rows;
  for (int y = 0; y < kMapHeight; ++y) {
    const std::vector<std::int32_t> row(map.cells.begin() + y * kMapWidth, map.cells.begin() + (y + 1) * kMapWidth);
    const int open = static_cast<int>(std::count_if(row.begin(), row.end(), [](int c) { return !Wall(c); }));
    figures.openTiles += open;
    if (open > 0) {
      ++figures.nonSolidRows;
      rows.insert(row);
    }
    // The count starts anew in each row, so hearts at the end of one row and the start of the next
    // do not join. Gold hearts count along with plain ones.
    int run = 0;
    for (int code : row) {
      run = Tile::IsHeart(code) ? run + 1 : 0;
      figures.longestHeartRun = std::max(figures.longestHeartRun, run);
    }
  }
  figures.distinctRows = static_cast<int>(rows.size());
  // Each unseen heart starts a flood fill over its eight neighbours, so hearts that touch only at
  // a corner belong to the same group. An explicit stack keeps a large group from causing deep
  // recursion.
  std::vector<bool> seen(kMapCells, false);
  std::vector<int> stack;
  for (int start = 0; start < kMapCells; ++start) {
    if (seen[static_cast<size_t>(start)] || !Tile::IsHeart(map.cells[static_cast<size_t>(start)])) continue;
    int size = 0;
    stack.assign(1, start);
    // Tiles are marked when they are pushed, not when they are popped. Otherwise a heart reached
    // from two neighbours would be stacked and counted twice.
    seen[static_cast<size_t>(start)] = true;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      ++size;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = at % kMapWidth + dx, y = at / kMapWidth + dy;
          // The test is on x and y because an index alone would wrap: one past the last column is
          // the first tile of the next row.
          if (x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight) continue;
          const size_t to = static_cast<size_t>(x + kMapWidth * y);
          if (seen[to] || !Tile::IsHeart(map.cells[to])) continue;
          seen[to] = true;
          stack.push_back(static_cast<int>(to));
        }
    }
    ++figures.heartGroups;
    figures.largestHeartGroup = std::max(figures.largestHeartGroup, size);
  }
}

// The region of each tile (the first that holds it), or -1.
std::vector<int> RegionOfTiles(const MapData& map) {
  std::vector<int> of(kMapCells, -1);
  // Going backwards lets earlier regions overwrite later ones where they overlap, which matches
  // the first-match search in ReportMap. Region corners index the vector directly, so they have to
  // lie inside the map.
  for (int r = static_cast<int>(map.regions.size()) - 1; r >= 0; --r) {
    const MapRegion& region = map.regions[static_cast<size_t>(r)];
    for (int y = region.y0; y <= region.y1; ++y)
      for (int x = region.x0; x <= region.x1; ++x) of[static_cast<size_t>(x + kMapWidth * y)] = r;
  }
  return of;
}

// The regions as a graph: links, loops, and the hearts off the shortest way
// from the start's region to the region of the farthest gold heart.
void MeasureNetwork(const MapData& map, MapFigures& figures) {
  const int count = static_cast<int>(map.regions.size());
  if (count == 0) return;
  const std::vector<int> of = RegionOfTiles(map);
  std::set<std::pair<int, int>> links;
  for (int y = 0; y < kMapHeight; ++y)
    for (int x = 0; x < kMapWidth; ++x) {
      const int a = of[static_cast<size_t>(x + kMapWidth * y)];
      // Tiles outside every region start no link, so two regions joined only by a corridor that
      // belongs to none are not linked.
      if (a < 0 || Wall(map.At(x, y))) continue;
      // Looking only right and down meets each pair of neighbouring tiles once.
      for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
        if (nx >= kMapWidth || ny >= kMapHeight || Wall(map.At(nx, ny))) continue;
        const int b = of[static_cast<size_t>(nx + kMapWidth * ny)];
        // The smaller index goes first and the set drops repeats, so a wide opening between two
        // regions is still one link.
        if (b >= 0 && b != a) links.insert({std::min(a, b), std::max(a, b)});
      }
    }
  std::vector<std::vector<int>> next(static_cast<size_t>(count));
  for (const auto& [a, b] : links) {
    next[static_cast<size_t>(a)].push_back(b);
    next[static_cast<size_t>(b)].push_back(a);
  }
  figures.regionLinks = static_cast<int>(links.size());
  // Links minus regions plus parts: the links a tree of each part would not need.
  std::vector<int> part(static_cast<size_t>(count), -1);
  int parts = 0;
  for (int r = 0; r < count; ++r) {
    if (part[static_cast<size_t>(r)] >= 0) continue;
    // The queue grows while it is read, so it is walked by index; a push may move its elements and
    // would invalidate iterators.
    std::vector<int> queue{r};
    part[static_cast<size_t>(r)] = parts;
    for (size_t q = 0; q < queue.size(); ++q)
      for (int n : next[static_cast<size_t>(queue[q])])
        if (part[static_cast<size_t>(n)] < 0) {
          part[static_cast<size_t>(n)] = parts;
          queue.push_back(n);
        }
    ++parts;
  }
  // Four regions in a ring have 4 links and 1 part, giving 4 - 4 + 1 = 1 loop. The same four in a
  // chain have 3 links and give 0.
  figures.loops = figures.regionLinks - count + parts;

  const int home = of[static_cast<size_t>(kPlayedMapPlaces[0].x / 4 + kMapWidth * (kPlayedMapPlaces[0].y / 2))];
  // Without a start region there is no way to measure, but the links and loops found above remain
  // in the figures.
  if (home < 0) return;
  // A breadth-first search reaches each region by the fewest links. A distance of -1 marks a
  // region not reached, and the home region keeps parent -1, which ends the walk back.
  std::vector<int> distance(static_cast<size_t>(count), -1), parent(static_cast<size_t>(count), -1);
  std::vector<int> queue{home};
  distance[static_cast<size_t>(home)] = 0;
  for (size_t q = 0; q < queue.size(); ++q)
    for (int n : next[static_cast<size_t>(queue[q])])
      if (distance[static_cast<size_t>(n)] < 0) {
        distance[static_cast<size_t>(n)] = distance[static_cast<size_t>(queue[q])] + 1;
        parent[static_cast<size_t>(n)] = queue[q];
        queue.push_back(n);
      }
  // This holds a region's index, not a tile's. Gold hearts outside the regions or in unreachable
  // ones are passed over, and among equally distant regions the first in reading order stays.
  int last = -1;
  for (int i = 0; i < kMapCells; ++i) {
    const int r = of[static_cast<size_t>(i)];
    if (map.cells[static_cast<size_t>(i)] != Tile::GoldHeart || r < 0 || distance[static_cast<size_t>(r)] < 0) continue;
    if (last < 0 || distance[static_cast<size_t>(r)] > distance[static_cast<size_t>(last)]) last = r;
  }
  if (last < 0) return;
  std::vector<bool> onPath(static_cast<size_t>(count), false);
  // The walk follows parents back to the home region and counts both ends, so a region three links
  // away gives four path regions.
  for (int r = last; r >= 0; r = parent[static_cast<size_t>(r)]) {
    onPath[static_cast<size_t>(r)] = true;
    ++figures.pathRegions;
  }
  figures.lastGoldRegion = map.regions[static_cast<size_t>(last)].name;
  // A heart in no region counts as off the path, and gold hearts are included.
  for (int i = 0; i < kMapCells; ++i) {
    const int r = of[static_cast<size_t>(i)];
    if (Tile::IsHeart(map.cells[static_cast<size_t>(i)]) && (r < 0 || !onPath[static_cast<size_t>(r)]))
      ++figures.heartsOffPath;
  }
}

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
  return text;
}

}  // namespace

// The order matters towards the end: the limits on open share, rows, heart runs and pipes read
// figures that the check and measure functions have to fill first.
MapReport ReportMap(const MapData& map, const MapExpectations& expect) {
  MapReport report;
  // The lines stand in the order of map.regions, so one index serves both. The extra last line
  // takes hearts that no region holds.
  for (const MapRegion& region : map.regions) report.regions.push_back({region.name});
  report.regions.push_back({"(outside)"});
  for (int y = 0; y < kMapHeight; ++y)
    for (int x = 0; x < kMapWidth; ++x) {
      const int code = map.At(x, y);
      // Such codes are counted apart and skipped, since they would index past the counts.
      if (code < 0 || code >= Tile::Count) {
        ++report.otherCodes;
        continue;
      }
      ++report.counts[static_cast<size_t>(code)];
      if (!Tile::IsHeart(code)) continue;
      // If no region contains the tile, r ends at map.regions.size(), which is the index of the
      // "(outside)" line.
      size_t r = 0;
      while (r < map.regions.size() && !map.regions[r].Contains(x, y)) ++r;
      ++(code == Tile::Heart ? report.regions[r].hearts : report.regions[r].goldHearts);
    }
  std::vector<std::string>& failures = report.failures;
  const std::string named = "0 to " + std::to_string(Tile::Count - 1);
  if (report.otherCodes != 0)
    failures.push_back(std::to_string(report.otherCodes) + " tiles hold codes outside " + named +
                       ", which the game refuses");
  if (report.counts[Tile::Heart] != expect.hearts)
    failures.push_back(std::to_string(report.counts[Tile::Heart]) + " hearts, expected " +
                       std::to_string(expect.hearts));
  if (report.counts[Tile::GoldHeart] != expect.goldHearts)
    failures.push_back(std::to_string(report.counts[Tile::GoldHeart]) + " gold hearts, expected " +
                       std::to_string(expect.goldHearts));
  if (expect.everyCode)
    for (size_t code = 0; code < report.counts.size(); ++code)
      if (report.counts[code] == 0)
        failures.push_back("code " + std::to_string(code) + " ('" + TileCharacter(static_cast<int>(code)) +
                           "') is on no tile; every code " + named + " is used");
  for (const MapPlace& place : expect.places) CheckPlace(map, place, failures);
  MapFigures& figures = report.figures;
  CheckVerticalPipes(map, figures, failures);
  CheckHorizontalPipes(map, figures, failures);
  MeasureShape(map, figures);
  MeasureNetwork(map, figures);
  if (figures.OpenShare() < expect.minOpenShare)
    failures.push_back("open share " + Percent(figures.OpenShare()) + ", at least " + Percent(expect.minOpenShare));
  if (figures.DistinctRowShare() < expect.minDistinctRows)
    failures.push_back(std::to_string(figures.distinctRows) + " distinct rows of " +
                       std::to_string(figures.nonSolidRows) + " that are not all wall (" +
                       Percent(figures.DistinctRowShare()) + "), at least " + Percent(expect.minDistinctRows));
  if (figures.longestHeartRun > expect.maxHeartRun)
    failures.push_back(std::to_string(figures.longestHeartRun) + " hearts side by side in a row, at most " +
                       std::to_string(expect.maxHeartRun));
  if (figures.twoWayPipes < expect.minTwoWayPipes)
    failures.push_back(std::to_string(figures.twoWayPipes) + " vertical pipe pairs usable both ways, at least " +
                       std::to_string(expect.minTwoWayPipes));
  return report;
}

// The figures block comes from FiguresText, so the report file and the command's output show the
// same wording.
std::string MapReport::Text() const {
  std::string out = "Tile codes:\n";
  char line[160];
  for (size_t code = 0; code < counts.size(); ++code) {
    std::snprintf(line, sizeof line, "  %2zu %c %7d\n", code, TileCharacter(static_cast<int>(code)), counts[code]);
    out += line;
  }
  if (otherCodes != 0) out += "  other codes " + std::to_string(otherCodes) + "\n";
  out += FiguresText();
  out += "Hearts by region:\n";
  for (const RegionLine& r : regions) {
    std::snprintf(line, sizeof line, "  %-24s %5d hearts %3d gold hearts\n", r.name.c_str(), r.hearts, r.goldHearts);
    out += line;
  }
  out += failures.empty() ? "All checks passed.\n" : std::to_string(failures.size()) + " checks failed:\n";
  for (const std::string& f : failures) out += "  " + f + "\n";
  return out;
}

std::string MapReport::FiguresText() const {
  const MapFigures& f = figures;
  std::string out = "Figures:\n";
  out += "  open share              " + Percent(f.OpenShare()) + " (" + std::to_string(f.openTiles) + " tiles)\n";
  out += "  distinct rows           " + std::to_string(f.distinctRows) + " of " + std::to_string(f.nonSolidRows) +
         " that are not all wall (" + Percent(f.DistinctRowShare()) + ")\n";
  out += "  longest heart run       " + std::to_string(f.longestHeartRun) + "\n";
  out += "  heart groups            " + std::to_string(f.heartGroups) + ", the largest " +
         std::to_string(f.largestHeartGroup) + "\n";
  out += "  vertical pipe pairs     " + std::to_string(f.verticalPairs) + ", usable both ways " +
         std::to_string(f.twoWayPipes) + "\n";
  out += "  horizontal pipe pairs   " + std::to_string(f.horizontalPairs) + "\n";
  out += "  region links            " + std::to_string(f.regionLinks) + ", loops " + std::to_string(f.loops) + "\n";
  // The name is set only once a way to a gold heart was found, so an empty one leaves this line
  // out.
  if (!f.lastGoldRegion.empty())
    out += "  hearts off the way      " + std::to_string(f.heartsOffPath) + " outside the " +
           std::to_string(f.pathRegions) + " regions of the shortest way to the farthest gold heart (" +
           f.lastGoldRegion + ")\n";
  return out;
}

}  // namespace Tools
