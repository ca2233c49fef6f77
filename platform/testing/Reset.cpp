#include "platform/testing/Reset.h"

#include <unistd.h>

#include <utility>

#include "platform/Process.h"
#include "platform/WindowManager.h"
#include "platform/host/Headless.h"
#include "platform/internal/ComObject.h"
#include "platform/internal/Display.h"
#include "platform/internal/Event.h"
#include "platform/internal/FileTable.h"
#include "platform/internal/GdiObjects.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/internal/Log.h"
#include "platform/internal/Modules.h"
#include "platform/internal/ProcessTable.h"
#include "platform/internal/RegistryState.h"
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
#include "platform/testing/Shell.h"
#include "platform/testing/System.h"

namespace Platform::Test {
namespace {

// Each part of the layer is reset by giving it a fresh state object, so that
// no field of it is missed; a field that must outlive the reset is named and
// kept.

// Windows, classes and posted messages are forgotten, without messages to
// them. The next class atom is kept: an atom is never handed out twice, as a
// handle is not, so one kept from before names no class registered after.
void ResetWindows() {
  Windows::Table& table = Windows::Table::Instance();
  const ATOM nextAtom = table.nextAtom;
  table = Windows::Table();
  table.nextAtom = nextAtom;
  Windows::ThreadQueue() = {};
}

// Activation, focus, quit, cursor, loaded icons (they may stand for
// resources that are gone).
void ResetWindowManager() {
  Windows::ManagerState& state = Windows::Manager();
  state = Windows::ManagerState();
  Windows::LoadedIcons() = {};
  state.cursor = LoadCursorA(nullptr, IDC_ARROW);
}

// Every GDI object but the stock ones goes, the system palette is the
// static colours again; icons and regions go (their bitmaps went with the
// objects). The stock objects, made once, are kept, and so are their handles
// (GetStockObject's answers, the default bitmap a new DC holds).
void ResetGdi() {
  Gdi::ObjectTable& t = Gdi::Objects();
  Gdi::ObjectTable fresh;
  for (auto& [handle, object] : t.objects)
    if (object->stock) fresh.objects.emplace(handle, std::move(object));
  fresh.stock = t.stock;
  fresh.defaultBitmap = t.defaultBitmap;
  for (int i = 0; i < 10; ++i) {
    fresh.systemPalette[i] = Gdi::kStaticColours[i];
    fresh.systemPalette[246 + i] = Gdi::kStaticColours[10 + i];
  }
  t = std::move(fresh);
  Gdi::IconsAndRegions() = Gdi::IconTables();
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

// Open files and searches are closed, the executable path is the process's
// own.
void ResetFiles() {
  Internal::FileTable& table = Internal::Files();
  for (const auto& [handle, file] : table.files) Internal::CloseHostFile(file);
  table = Internal::FileTable();
  Internal::Searches() = Internal::SearchTable();
}

// Process, thread and token handles are closed (programs run on).
void ResetProcesses() {
  auto& handles = Internal::Processes().handles;
  while (!handles.empty()) CloseProcessHandle(reinterpret_cast<HANDLE>(handles.begin()->first));
  Internal::Processes() = Internal::ProcessTable();
}

// The registry keeps its roots in the user's data folder again, and has read
// none of them; no key is open, no lock held.
void ResetRegistry() {
  Registry::State& s = Registry::TheRegistry();
  for (Registry::LoadedRoot& root : s.roots) root.Forget();
  for (const Registry::HeldLock& lock : s.locks)
    if (lock.fd >= 0) close(lock.fd);
  s = Registry::State();
}

// The headless host's script is empty, with no pass made yet; its display has
// been given no picture.
void ResetHeadless() {
  Internal::TheScript() = Internal::HeadlessScript();
  Host::TheHeadlessDisplay() = Host::HeadlessDisplay();
}

// The log keeps no line. Its sink is the program's, as the host is: kept.
void ResetLog() {
  Internal::LogState& log = Internal::TheLog();
  const LogSink sink = log.sink;
  log = Internal::LogState();
  log.sink = sink;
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
  ResetProcesses();
  ResetRegistry();
  Internal::ComInitialisations() = 0;
  ResetFacts();
  Faults::ClearAll();
  ResetHeadless();
  VirtualClock::Reset();
  ResetDisplay();
  ResetModules();
  Internal::Events() = {};
  ResetInput();
  Internal::TheDesktop() = Internal::DesktopColors();
  ResetLog();
  MessageBoxes() = {};
  FolderRequests() = {};
}

}  // namespace Platform::Test
