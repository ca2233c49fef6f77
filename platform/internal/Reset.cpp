/*
 * Puts the layer back to its starting state by running the reset of one part after another; the
 * state itself stays with those parts, and nothing is passed in or returned. The log is cleared
 * last, so lines written while the other resets run do not survive either.
 */
#include "platform/internal/Reset.h"

#include "platform/internal/Event.h"
#include "platform/Keyboard.h"
#include "platform/Time.h"
#include "platform/host/Headless.h"
#include "platform/internal/Display.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/internal/Log.h"
#include "platform/internal/Modules.h"
#include "platform/internal/Faults.h"

namespace Platform::Internal {

// Each part of the layer with state of its own adds its reset here.
void ResetLayer() {
  ResetWindows();
  ResetWindowManager();
  ResetKeys();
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
  ClearScript();
  ResetHeadlessClock();
  ResetHeadlessDisplay();
  Display::ResetToDefaults();
  ResetModules();
  ResetEvents();
  ResetInput();
  ResetSystemColors();
  ClearLog();
}

}  // namespace Platform::Internal
