// Test control of the desktop settings the layer answers
// (platform/DesktopSettings.h): the mouse-button swap and the key repeat.
#pragma once

namespace Platform::Test {
// Sets the desktop settings (keyboard delay 0 to 3, speed 0 to 31).
void SetMouseButtonsSwapped(bool swapped);
void SetKeyboardRepeat(int delay, int speed);
// Back to the default desktop.
void ResetDesktopSettings();
}  // namespace Platform::Test
