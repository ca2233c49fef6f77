/*
 * Changes the shared desktop settings in place for tests.
 */
#include "platform/testing/DesktopSettings.h"

#include "platform/internal/DesktopSettings.h"

namespace Platform::Test {

void SetMouseButtonsSwapped(bool swapped) { Internal::TheDesktopSettings().swapped = swapped; }

void SetKeyboardRepeat(int delay, int speed) {
  Internal::TheDesktopSettings().keyboardDelay = delay;
  Internal::TheDesktopSettings().keyboardSpeed = speed;
}

// Assigns the whole object afresh, which undoes both setters at once.
void ResetDesktopSettings() { Internal::TheDesktopSettings() = {}; }

}  // namespace Platform::Test
