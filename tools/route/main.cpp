// Finds a route that wins the played map and writes it as an input script.
//
//   pelvora-route [-v] MAP ROUTE    MAP is map source or a level file; -v prints
//                                   a line per search
//   pelvora-route --script ROUTE RUN    the route as a scripted run of the game
//                                       executable on the headless host, from
//                                       its title menu to the end screen
//   pelvora-route --traps MAP ROUTE     from every place the route comes to rest,
//                                       looks for states the figure can reach that
//                                       have no way on (no pick-up, no death)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/PlaySession.h"
#include "tools/lib/MapSource.h"
#include "tools/lib/TextLines.h"
#include "tools/route/RouteSearch.h"

namespace {

bool ReadMap(const char* path, Tools::MapData& map) {
  std::string text, error;
  if (!Tools::ReadFile(path, text)) {
    std::fprintf(stderr, "pelvora-route: cannot read %s\n", path);
    return false;
  }
  const bool level = text.size() == Tools::kLevelFileSize && text.compare(0, 4, std::string("\x0A\0\0\0", 4)) == 0;
  if (!(level ? Tools::DecodeLevel(text, map, error) : Tools::ParseMapSource(text, map, error))) {
    std::fprintf(stderr, "pelvora-route: %s: %s\n", path, error.c_str());
    return false;
  }
  return true;
}

bool ReadRoute(const char* path, Tools::Route& route) {
  std::string text, error;
  if (Tools::ReadFile(path, text) && Tools::ParseRoute(text, route, error)) return true;
  std::fprintf(stderr, "pelvora-route: %s: %s\n", path, error.empty() ? "cannot read it" : error.c_str());
  return false;
}

// The played map's start: the level and the player at the respawn cell.
struct Start {
  Game::CLevel level;
  Game::CPlayer player;
  explicit Start(const Tools::MapData& map) {
    std::memcpy(level.Cells(), map.cells.data(), map.cells.size() * sizeof(int));
    player.x = Game::CPlaySession::StartX;
    player.y = Game::CPlaySession::StartY;
  }
};

int CheckTraps(const char* mapPath, const char* routePath) {
  Tools::MapData map;
  Tools::Route route;
  if (!ReadMap(mapPath, map) || !ReadRoute(routePath, route)) return 1;
  Start start(map);
  const auto began = std::chrono::steady_clock::now();
  const Tools::TrapCheck check = Tools::FindTraps(start.level, start.player, route);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("%zu places checked (%zu only up to the state limit), %zu states (largest %zu, %.1f MB), %.1f s\n",
              check.places, check.cutShort, check.stats.statesVisited, check.stats.peakStates,
              static_cast<double>(check.stats.peakBytes) / 1e6, seconds);
  for (const std::string& trap : check.traps) std::printf("trap: %s\n", trap.c_str());
  return check.traps.empty() ? 0 : 1;
}

int WriteRunScript(const char* routePath, const char* runPath) {
  Tools::Route route;
  if (!ReadRoute(routePath, route)) return 1;
  if (!Tools::WriteFile(runPath, Tools::RouteRunScript(route).script)) {
    std::fprintf(stderr, "pelvora-route: cannot write %s\n", runPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--script") == 0) return WriteRunScript(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--traps") == 0) return CheckTraps(argv[2], argv[3]);
  Tools::SearchLimits limits;
  if (argc == 4 && std::strcmp(argv[1], "-v") == 0) {
    limits.progress = stderr;
    ++argv;
    --argc;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: pelvora-route [-v] MAP ROUTE | --script ROUTE RUN | --traps MAP ROUTE\n");
    return 2;
  }
  Tools::MapData map;
  if (!ReadMap(argv[1], map)) return 1;
  Start played(map);
  const auto start = std::chrono::steady_clock::now();
  const Tools::SearchResult found = Tools::SearchRoute(played.level, played.player, limits);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%zu steps, %zu searches, %zu states (largest %zu, %.1f MB), %.1f s\n", found.route.size(),
               found.stats.segments, found.stats.statesVisited, found.stats.peakStates,
               static_cast<double>(found.stats.peakBytes) / 1e6, seconds);
  const std::string script =
      "# Held keys per logic step from the first step of a new game (L R U D, J for SPACE,\n"
      "# - for none) and how many steps. Found by pelvora-route; it collects every heart.\n" +
      Tools::RouteText(found.route);
  if (!Tools::WriteFile(argv[2], script)) {
    std::fprintf(stderr, "pelvora-route: cannot write %s\n", argv[2]);
    return 1;
  }
  if (!found.complete) {
    std::fprintf(stderr, "pelvora-route: %s\n", found.error.c_str());
    return 1;
  }
  return 0;
}
