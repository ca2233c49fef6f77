// The automated player on the played map: the whole route search from the
// start (its time and the memory of its largest search), and the replay of
// the kept route through the play session (logic steps per second).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "game/PlaySession.h"
#include "platform/testing/TempFolder.h"
#include "tools/lib/TextLines.h"
#include "tools/route/RouteSearch.h"

namespace {

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RouteSearchWholeMap(benchmark::State& state) {
  Game::CPlaySession played;  // the map of resource 109
  Tools::SearchResult found;
  for (auto _ : state) {
    state.PauseTiming();
    Game::CLevel level = played.Level();
    Game::CPlayer player;
    player.x = Game::CPlaySession::StartX;
    player.y = Game::CPlaySession::StartY;
    state.ResumeTiming();
    found = Tools::SearchRoute(level, player);
    benchmark::DoNotOptimize(found.route.data());
  }
  if (!found.complete) state.SkipWithError(found.error.c_str());
  state.counters["route_steps"] = static_cast<double>(found.route.size());
  state.counters["searches"] = static_cast<double>(found.stats.segments);
  state.counters["states"] = static_cast<double>(found.stats.statesVisited);
  state.counters["largest_search_MB"] = static_cast<double>(found.stats.peakBytes) / 1e6;
  state.counters["peak_resident_MB"] = PeakResidentMB();
}
BENCHMARK(BM_RouteSearchWholeMap)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReplayKeptRoute(benchmark::State& state) {
  std::string text, error;
  Tools::Route route;
  if (!Tools::ReadFile(std::string(PELVORA_SOURCE_DIR) + "/assets/map/route.txt", text) ||
      !Tools::ParseRoute(text, route, error)) {
    state.SkipWithError("the kept route cannot be read");
    return;
  }
  const Platform::Test::TempFolder folder;
  std::size_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Game::CPlaySession session;
    session.savePath = folder.Windows("save.dat");
    state.ResumeTiming();
    steps += Tools::ReplayRoute(session, route);
  }
  state.SetItemsProcessed(static_cast<int64_t>(steps));
}
BENCHMARK(BM_ReplayKeptRoute)->Unit(benchmark::kMillisecond);

}  // namespace
