// Loads arbitrary bytes as an input-bindings stream into a DirectInput
// service with a keyboard, a mouse and a joystick.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/Environment.h"
#include "core/MemoryStream.h"
#include "devices/DXInput.h"
#include "platform/Start.h"
#include "platform/testing/InputDevices.h"

namespace {

Ostra::CDXInput& Service() {
  static Ostra::CDXInput* input = [] {
    Platform::Start("headless");
    Platform::Test::AddStandardKeyboard();
    Platform::Test::AddStandardMouse(5);
    Platform::Test::AddStandardJoystick("Joystick", 4, 12, 1, 2);
    static Vek::Service::Environment env;
    auto* service = new Ostra::CDXInput();
    service->Initialize(&env);
    return service;
  }();
  return *input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  Ostra::CDXInput& input = Service();
  MemoryStream in(data, static_cast<std::uint32_t>(size), 1);
  input.LoadBindings(in);
  // Whatever was bound names an existing key.
  for (std::uint32_t id = 0; id < 4; ++id)
    if (input.Binding(id) >= input.VKeyCount()) std::abort();
  return 0;
}
