// One Update of the DirectInput input service with a keyboard, a mouse and
// two joysticks, every control read and reported.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/Environment.h"
#include "devices/DXInput.h"
#include "platform/Start.h"
#include "platform/testing/InputDevices.h"

namespace {

void BM_DXInputUpdate(benchmark::State& state) {
  if (!Platform::Started()) Platform::Start("headless");
  Platform::Test::ResetInputDevices();
  Platform::Test::AddStandardKeyboard();
  const unsigned mouse = Platform::Test::AddStandardMouse(5);
  const unsigned one = Platform::Test::AddStandardJoystick("Joystick 1", 6, 32, 1, 2);
  Platform::Test::AddStandardJoystick("Joystick 2", 6, 32, 1);
  Vek::Service::Environment env;
  Ostra::CDXInput input;
  if (!input.Initialize(&env)) {
    state.SkipWithError("Initialize failed");
    return;
  }
  LONG x = 0;
  for (auto _ : state) {
    // Some movement so that keys change state now and then.
    Platform::Test::SetInputControl(mouse, 0, x % 11);
    Platform::Test::SetInputControl(one, 0, (x * 7919) % 65536);
    ++x;
    input.Update();
    benchmark::DoNotOptimize(input.KeyPressed(219));
  }
  state.counters["vkeys"] = input.VKeyCount();
  input.Release();
  Platform::Test::ResetInputDevices();
}
BENCHMARK(BM_DXInputUpdate);

}  // namespace
