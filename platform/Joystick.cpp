/*
 * Answers the winmm joystick calls from the attached input devices and registers them as
 * winmm.dll, so that they can be looked up by name. A joystick's number is its place among the
 * attached joysticks, so it can come to mean another device when one is removed.
 */
#include "platform/Joystick.h"

#include <cstring>

#include "platform/internal/InputDevices.h"
#include "platform/internal/Modules.h"

namespace Platform::Winmm {
namespace {

using namespace Platform::Input;

// Clamps to the control's range and maps it to 0 to 65535, in 64 bits because the product can
// exceed 32. In a range of -1000 to 1000, 0 gives 1000 * 65535 / 2000 = 32767.
UINT Scaled(const ControlInfo& c, LONG v) {
  const long long span = static_cast<long long>(c.high) - c.low;
  if (span <= 0) return 0;
  const long long clamped = v < c.low ? c.low : v > c.high ? c.high : v;
  return static_cast<UINT>((clamped - c.low) * 65535 / span);
}

}  // namespace

UINT JoyGetNumDevs() { return 2; }

MMRESULT JoyGetPos(UINT joystick, LPJOYINFO info) {
  if (!info || joystick > JOYSTICKID2) return JOYERR_PARMS;
  UINT n = 0;
  for (const DeviceInfo& d : Platform::Input::Devices()) {
    // The count goes up for joysticks alone, as the first test skips other devices before n++
    // runs.
    if (d.type != DeviceType::Joystick || n++ != joystick) continue;
    DeviceState state;
    if (!Platform::Input::ReadState(d.id, state)) return JOYERR_UNPLUGGED;
    // Axes the device lacks keep this middle value.
    JOYINFO out{32767, 32767, 32767, 0};
    UINT axes = 0, buttons = 0;
    for (size_t i = 0; i < d.controls.size() && i < state.size(); ++i) {
      const ControlInfo& c = d.controls[i];
      if (c.kind == ControlKind::AbsoluteAxis) {
        UINT* slot[] = {&out.wXpos, &out.wYpos, &out.wZpos};
        if (axes < 3) *slot[axes] = Scaled(c, state[i]);
        ++axes;
      } else if (c.kind == ControlKind::Button) {
        if (buttons < 4 && state[i]) out.wButtons |= 1u << buttons;
        ++buttons;
      }
    }
    *info = out;
    return JOYERR_NOERROR;
  }
  return JOYERR_UNPLUGGED;
}

}  // namespace Platform::Winmm

namespace Platform::Internal {
void RegisterWinmm() {
  RegisterModule("winmm.dll", {{"joyGetNumDevs", Export(&Platform::Winmm::JoyGetNumDevs)},
                               {"joyGetPos", Export(&Platform::Winmm::JoyGetPos)}});
}
}  // namespace Platform::Internal
