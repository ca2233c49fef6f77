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

// Runs the benchmark's loop on an idle frame started on the headless host,
// after the frame's start-up backlog; skipped when the frame does not start.
template <typename Loop>
void OnIdleFrame(benchmark::State& state, Loop loop) {
  Platform::Start("headless");
  IdleFrame frame;
  if (!frame.Init()) {
    state.SkipWithError("the frame did not start");
    return;
  }
  frame.RunPass();  // the start-up backlog
  loop(frame);
  DestroyWindow(frame.GetHWND());
}

void MainLoopPass(benchmark::State& state) {
  OnIdleFrame(state, [&](IdleFrame& frame) {
    for (auto _ : state) {
      Platform::VirtualClock::AdvanceMilliseconds(50);  // one step due
      frame.RunPass();
    }
    state.counters["steps"] = static_cast<double>(frame.StepCount());
  });
}
BENCHMARK(MainLoopPass)->Unit(benchmark::kMicrosecond);

void IdleSecondOfTheLoop(benchmark::State& state) {
  OnIdleFrame(state, [&](IdleFrame& frame) {
    for (auto _ : state) {
      // 60 passes, one per display refresh, over one second of the clock.
      for (int i = 0; i < 60; ++i) {
        Platform::VirtualClock::Advance(1000000000ull / 60);
        frame.RunPass();
      }
    }
  });
}
BENCHMARK(IdleSecondOfTheLoop)->Unit(benchmark::kMillisecond);

}  // namespace
