#include "platform/testing/Reset.h"

#include "platform/Process.h"
#include "platform/WindowManager.h"

#include "platform/host/Headless.h"
#include "platform/internal/Display.h"
#include "platform/internal/Event.h"
#include "platform/internal/FileTable.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/internal/Log.h"
#include "platform/internal/Modules.h"
#include "platform/internal/ProcessTable.h"
#include "platform/internal/WindowTable.h"
#include "platform/internal/Reset.h"
#include "platform/testing/Faults.h"
#include "platform/testing/Keys.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/Shell.h"

namespace Platform::Test {
namespace {

// Windows, classes and posted messages are forgotten, without messages to
// them.
void ResetWindows() {
  Windows::Table& table = Windows::Table::Instance();
  table.windows.clear();
  table.classes.clear();
  Windows::ThreadQueue().clear();
}

// Activation, focus, quit, cursor, loaded icons (they may stand for
// resources that are gone).
void ResetWindowManager() {
  Windows::ManagerState& state = Windows::Manager();
  state = Windows::ManagerState();
  Windows::LoadedIcons().clear();
  state.cursor = LoadCursorA(nullptr, IDC_ARROW);
}

// Open files are closed, the executable path is the process's own.
void ResetFiles() {
  Internal::FileTable& table = Internal::Files();
  for (const auto& [handle, file] : table.files) Internal::CloseHostFile(file);
  table.files.clear();
  table.executablePath.clear();
}

// Process, thread and token handles are closed (programs run on).
void ResetProcesses() {
  auto& handles = Internal::Processes().handles;
  while (!handles.empty()) CloseProcessHandle(reinterpret_cast<HANDLE>(handles.begin()->first));
}

}  // namespace

// Each part of the layer with state of its own adds its reset here.
void ResetLayer() {
  ResetWindows();
  ResetWindowManager();
  ResetKeyState();
  Internal::ResetGdi();
  ResetFiles();
  Internal::ResetAudio();
  Internal::Searches().searches.clear();
  ResetProcesses();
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
