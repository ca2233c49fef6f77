#include "platform/testing/Reset.h"

#include "platform/host/Headless.h"
#include "platform/internal/Display.h"
#include "platform/internal/Event.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/internal/Log.h"
#include "platform/internal/Modules.h"
#include "platform/internal/Reset.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/Shell.h"

namespace Platform::Test {

// Each part of the layer with state of its own adds its reset here.
void ResetLayer() {
  Internal::ResetWindows();
  Internal::ResetWindowManager();
  Internal::ResetKeys();
  Internal::ResetGdi();
  Internal::ResetFiles();
  Internal::ResetAudio();
  Internal::ResetFileSearches();
  Internal::ResetProcesses();
  Internal::ResetRegistry();
  Internal::ResetShell();
  Internal::ResetSystemFacts();
  Internal::ResetIconsAndRegions();
  Faults::ClearAll();
  Internal::ClearScript();
  Internal::ResetHeadlessClock();
  Internal::ResetHeadlessDisplay();
  Display::ResetToDefaults();
  Internal::ResetModules();
  Internal::ResetEvents();
  Internal::ResetInput();
  Internal::ResetSystemColors();
  Internal::ClearLog();
  MessageBoxes().clear();
  FolderRequests().clear();
}

}  // namespace Platform::Test
