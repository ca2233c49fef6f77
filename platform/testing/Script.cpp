/*
 * Queues made-up input and window events in the headless host's script. Each Script function
 * builds a host event and hands it to Internal::ScriptEvent with a pass number; PumpPasses and
 * ScriptedEvents read the script's state.
 */
#include "platform/testing/Script.h"

#include "platform/internal/HeadlessScript.h"

namespace Platform::Test {

using Kind = Host::HostEvent::Kind;

void ScriptKey(HWND window, int usage, bool down, unsigned pass, bool repeat, bool alt) {
  Internal::ScriptEvent(Host::KeyEvent(window, usage, down, repeat, alt), pass);
}

void ScriptMouseButton(HWND window, POINT at, MouseButton button, bool down, WPARAM buttons, unsigned pass) {
  Host::HostEvent event = Host::MouseEvent(Kind::MouseButton, window, at, buttons);
  // A button that is neither left nor right counts as the middle one.
  event.button = button == MouseButton::Left    ? Host::HostEvent::Button::Left
                 : button == MouseButton::Right ? Host::HostEvent::Button::Right
                                                : Host::HostEvent::Button::Middle;
  event.down = down;
  Internal::ScriptEvent(event, pass);
}

void ScriptWindowChange(HWND window, WindowChange change, unsigned pass) {
  // Indexed by the value of WindowChange, so the order here must match its enumerators; a new one
  // needs an entry in the same place.
  static constexpr Kind kKinds[] = {Kind::FocusGained, Kind::FocusLost, Kind::Minimised, Kind::Restored, Kind::Close};
  Internal::ScriptEvent(Host::WindowEvent(kKinds[static_cast<int>(change)], window), pass);
}

unsigned long PumpPasses() { return Internal::TheScript().passes; }

std::size_t ScriptedEvents() { return Internal::TheScript().events.size(); }

// The count of passes is kept: events scripted after are due by it.
void ClearScript() {
  Internal::HeadlessScript& script = Internal::TheScript();
  const unsigned long passes = script.passes;
  script = Internal::HeadlessScript();
  script.passes = passes;
}

}  // namespace Platform::Test
