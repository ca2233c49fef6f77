// The main loop of the 2D frame on the headless host, with an empty state
// stack and a 640 by 300 window page: one pass (the due logic step and a
// drawn frame), and the processor time that one second of the loop costs
// when the display paces it at 60 frames a second.
#include <benchmark/benchmark.h>

#include "platform/Start.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"
#include "shell/Rondel2d.h"

namespace {

class IdleFrame : public Rondel2d {
 public:
  bool Init() override {
    if (!Create2d(640, 300, 16, Rondel::FlagCaption)) return false;
    Settings().SetVarF("frametime", 50000.0f);
    return true;
  }
  void Exit() override {}
  void UpdateFixed() override {}
  void UpdateFrame(float elapsed) override { UpdateStates(elapsed); }
  void DisplayFrame(Vek::Graphic::GFXPage* page) override { DisplayStates(page); }
  bool HandleEvent(const RondelEvent&) override { return false; }
};

void MainLoopPass(benchmark::State& state) {
  Platform::Start("headless");
  IdleFrame frame;
  if (!frame.Init()) {
    state.SkipWithError("the frame did not start");
    return;
  }
  frame.RunPass();  // the start-up backlog
  for (auto _ : state) {
    Platform::VirtualClock::AdvanceMilliseconds(50);  // one step due
    frame.RunPass();
  }
  state.counters["steps"] = static_cast<double>(frame.StepCount());
  DestroyWindow(frame.GetHWND());
}
BENCHMARK(MainLoopPass)->Unit(benchmark::kMicrosecond);

void IdleSecondOfTheLoop(benchmark::State& state) {
  Platform::Start("headless");
  IdleFrame frame;
  if (!frame.Init()) {
    state.SkipWithError("the frame did not start");
    return;
  }
  frame.RunPass();
  for (auto _ : state) {
    // 60 passes, one per display refresh, over one second of the clock.
    for (int i = 0; i < 60; ++i) {
      Platform::VirtualClock::Advance(1000000000ull / 60);
      frame.RunPass();
    }
  }
  DestroyWindow(frame.GetHWND());
}
BENCHMARK(IdleSecondOfTheLoop)->Unit(benchmark::kMillisecond);

}  // namespace
