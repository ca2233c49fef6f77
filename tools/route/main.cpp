// Finds a route that wins the played map and writes it as an input script.
//
//   pelvora-route [-v] MAP ROUTE    MAP is map source or a level file; -v prints
//                                   a line per search
//   pelvora-route --script ROUTE RUN    the route as a scripted run of the game
//                                       executable on the headless host, from
//                                       its title menu to the end screen
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/PlaySession.h"
#include "tools/lib/MapSource.h"
#include "tools/lib/TextLines.h"
#include "tools/route/RouteSearch.h"

namespace {

int WriteRunScript(const char* routePath, const char* runPath) {
  std::string text, error;
  Tools::Route route;
  if (!Tools::ReadFile(routePath, text) || !Tools::ParseRoute(text, route, error)) {
    std::fprintf(stderr, "pelvora-route: %s: %s\n", routePath, error.empty() ? "cannot read it" : error.c_str());
    return 1;
  }
  if (!Tools::WriteFile(runPath, Tools::RouteRunScript(route).script)) {
    std::fprintf(stderr, "pelvora-route: cannot write %s\n", runPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--script") == 0) return WriteRunScript(argv[2], argv[3]);
  Tools::SearchLimits limits;
  if (argc == 4 && std::strcmp(argv[1], "-v") == 0) {
    limits.progress = stderr;
    ++argv;
    --argc;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: pelvora-route [-v] MAP ROUTE | --script ROUTE RUN\n");
    return 2;
  }
  std::string text, error;
  if (!Tools::ReadFile(argv[1], text)) {
    std::fprintf(stderr, "pelvora-route: cannot read %s\n", argv[1]);
    return 1;
  }
  Tools::MapData map;
  const bool level = text.size() == Tools::kLevelFileSize && text.compare(0, 4, std::string("\x0A\0\0\0", 4)) == 0;
  if (!(level ? Tools::DecodeLevel(text, map, error) : Tools::ParseMapSource(text, map, error))) {
    std::fprintf(stderr, "pelvora-route: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  Game::CLevel played;
  std::memcpy(played.Cells(), map.cells.data(), map.cells.size() * sizeof(int));
  Game::CPlayer player;
  player.x = Game::CPlaySession::StartX;
  player.y = Game::CPlaySession::StartY;
  const auto start = std::chrono::steady_clock::now();
  const Tools::SearchResult found = Tools::SearchRoute(played, player, limits);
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
