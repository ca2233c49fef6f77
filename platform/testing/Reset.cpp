#include "platform/testing/Reset.h"

#include "platform/Process.h"
#include "platform/WindowManager.h"

#include "platform/host/Headless.h"
#include "platform/internal/ComObject.h"
#include "platform/internal/Display.h"
#include "platform/internal/Event.h"
#include "platform/internal/FileTable.h"
#include "platform/internal/GdiObjects.h"
#include "platform/internal/Log.h"
#include "platform/internal/Modules.h"
#include "platform/internal/ProcessTable.h"
#include "platform/internal/SoundMixer.h"
#include "platform/internal/SystemColors.h"
#include "platform/internal/WindowTable.h"
#include "platform/testing/Audio.h"
#include "platform/testing/Clock.h"
#include "platform/testing/DesktopSettings.h"
#include "platform/testing/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/InputDevices.h"
#include "platform/testing/Keys.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/Modules.h"
#include "platform/testing/Registry.h"
#include "platform/testing/Script.h"
#include "platform/testing/Shell.h"
#include "platform/testing/System.h"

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

// Every GDI object but the stock ones goes, the system palette is the
// static colours again; icons and regions go (their bitmaps went with the
// objects).
void ResetGdi() {
  Gdi::ObjectTable& t = Gdi::Objects();
  for (auto it = t.objects.begin(); it != t.objects.end();)
    it = it->second->stock ? std::next(it) : t.objects.erase(it);
  t.systemPalette = {};
  for (int i = 0; i < 10; ++i) {
    t.systemPalette[i] = Gdi::kStaticColours[i];
    t.systemPalette[246 + i] = Gdi::kStaticColours[10 + i];
  }
  t.scrollPositions.clear();
}

// The headless host's devices are a standard keyboard and a 3-button mouse
// again, on the default desktop.
void ResetInput() {
  ResetInputDevices();
  Host::TheHeadlessDevices().Add(Input::StandardKeyboard());
  Host::TheHeadlessDevices().Add(Input::StandardMouse());
  ResetDesktopSettings();
}

// The mixer's output is closed; the headless host's sound device is as it
// starts.
void ResetAudio() {
  AudioTest::CloseOutput();
  Host::TheHeadlessAudio() = Host::HeadlessAudio();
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
  ResetGdi();
  ResetFiles();
  ResetAudio();
  Internal::Searches().searches.clear();
  ResetProcesses();
  Registry::SetFolder("");
  Internal::ComInitialisations() = 0;
  ResetFacts();
  Gdi::IconsAndRegions().icons.clear();
  Gdi::IconsAndRegions().regions.clear();
  Faults::ClearAll();
  ClearScript();
  VirtualClock::Reset();
  Host::TheHeadlessDisplay().pictures.clear();
  Host::TheHeadlessDisplay().shown.clear();
  ResetDisplay();
  ResetModules();
  Internal::Events().clear();
  ResetInput();
  Internal::TheDesktop() = Internal::DesktopColors();
  Internal::TheLog() = Internal::LogState();
  MessageBoxes().clear();
  FolderRequests().clear();
}

}  // namespace Platform::Test
