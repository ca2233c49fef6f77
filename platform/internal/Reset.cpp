#include "platform/internal/Reset.h"

#include "platform/Display.h"
#include "platform/Keyboard.h"
#include "platform/Time.h"
#include "platform/host/Headless.h"
#include "platform/internal/Log.h"
#include "platform/internal/Modules.h"
#include "platform/internal/Faults.h"

namespace Platform::Internal {

// Each part of the layer with state of its own adds its reset here.
void ResetLayer() {
  ResetWindows();
  ResetWindowManager();
  Test::ResetKeyState();
  ResetGdi();
  ResetFiles();
  ResetAudio();
  ResetFileSearches();
  ResetProcesses();
  ResetRegistry();
  ResetShell();
  ResetSystemFacts();
  ResetIconsAndRegions();
  Faults::DisarmAll();
  Test::ClearScript();
  VirtualClock::Reset();
  Display::ResetToDefaults();
  ResetModules();
  ResetInput();
  ResetSystemColors();
  ClearLog();
}

}  // namespace Platform::Internal
