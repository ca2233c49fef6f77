// The desktop settings the layer answers (platform/DesktopSettings.h), for the
// layer's own use: its reset and the test control set them.
#pragma once

namespace Platform::Internal {

struct DesktopSettings {
  bool swapped = false;    // the mouse buttons
  int keyboardDelay = 1;   // 0 (250 ms) to 3 (1 s)
  int keyboardSpeed = 31;  // 0 (slowest) to 31 (fastest)
};

// The settings in force; a default desktop until they are changed.
DesktopSettings& TheDesktopSettings();

}  // namespace Platform::Internal
