// Test control of the headless host's input: what the machine would report
// of a top-level window, each due at a pass of the message pump (a
// PeekMessageA call is one pass). GetMessageA keeps pumping while scripted
// events remain, so a message loop meets each of them in its turn, and ends
// its wait with an empty message once none remain. The layer makes of each
// the window messages the machine's own would make.
//
// An event is delivered by the pass `pass` passes from now (0: the next
// pass); events due at one pass come in the order they were scripted.
#pragma once

#include <cstddef>

#include "platform/Types.h"

namespace Platform::Test {

// A key of a keyboard usage (the USB HID number) goes down or up: an
// automatic repeat, Alt held.
void ScriptKey(HWND window, int usage, bool down, unsigned pass = 0, bool repeat = false, bool alt = false);

// A mouse button goes down or up at a client point, with the buttons held
// once it did (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON).
enum class MouseButton { Left, Right, Middle };
void ScriptMouseButton(HWND window, POINT at, MouseButton button, bool down, WPARAM buttons = 0, unsigned pass = 0);

// The window gains or loses the focus, is minimised or restored, or is asked
// to close.
enum class WindowChange { FocusGained, FocusLost, Minimised, Restored, Close };
void ScriptWindowChange(HWND window, WindowChange change, unsigned pass = 0);

// The passes made so far.
unsigned long PumpPasses();
// The events not yet delivered.
std::size_t ScriptedEvents();
// Forgets the events not yet delivered and the answers of the message boxes
// and folder dialogs not yet given.
void ClearScript();

}  // namespace Platform::Test
