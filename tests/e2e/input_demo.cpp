// A small program for the end-to-end input test: it shows a window on the
// real host and reads the keyboard and mouse three ways while the driver
// types and clicks into it: the window messages, DirectInput's own keyboard
// and mouse states, and the input service over DirectInput.
//
//   e2e_input_demo DIR
//
// Once the window shows its picture it writes DIR/ready (holding the window
// title); it reads input until DIR/done exists, then writes what it saw to
// DIR/seen, one line each:
//   di-key N         DirectInput's keyboard state had key number N down
//   di-click X Y     DirectInput's mouse state had its first button down with
//                    the cursor at the client point X, Y
//   vk N             WM_KEYDOWN of virtual key N
//   char N           WM_CHAR of the character code N
//   click X Y        WM_LBUTTONDOWN at the client point X, Y
//   event-button N   the input service sent a button-down of button N
//   event-key N      the input service sent a key-down of virtual key N
//   event-mouse X Y  the input service sent a mouse event at X, Y
// Exit code 0 on success, 77 when the program was built without the real
// host, 1 with a message on any failure.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Common/Grafik/Image.h"
#include "core/AppWindow.h"
#include "core/Environment.h"
#include "core/SubclassManager.h"
#include "devices/DXInput.h"
#include "platform/DirectInput.h"
#include "platform/Windows.h"
#include "tests/e2e/SdlOnly.h"
#include "tests/support/WindowService.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Pelvora input test";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr auto kTimeout = std::chrono::seconds(60);

// What was seen, each line once, in the order first seen.
struct Seen {
  std::vector<std::string> lines;
  std::set<std::string> known;
  void Add(const std::string& line) {
    if (known.insert(line).second) lines.push_back(line);
  }
};

Seen g_seen;
SubclassManager g_chain;
Vek::Graphic::GDIPage* g_page = nullptr;

std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (g_page) g_page->Display(true, false, nullptr, nullptr, false);
      return 0;
    case WM_KEYDOWN: g_seen.Add("vk " + std::to_string(wParam)); break;
    case WM_CHAR: g_seen.Add("char " + std::to_string(wParam)); break;
    case WM_LBUTTONDOWN:
      g_seen.Add("click " + Point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
      break;
    default: break;
  }
  return g_chain.Dispatch(hwnd, message, wParam, lParam);
}

// Notes the service's button, key and mouse events.
class EventNotes : public EventListener<Ostra::tInputEvent> {
 public:
  bool HandleEvent(const Ostra::tInputEvent& e) override {
    if (e.type == Ostra::IET_BUTTON_DOWN) g_seen.Add("event-button " + std::to_string(e.param1));
    if (e.type == Ostra::IET_KEY_DOWN) g_seen.Add("event-key " + std::to_string(e.param1));
    if (e.type == Ostra::IET_MOUSE) {
      const auto packed = static_cast<std::uint32_t>(e.param1);
      g_seen.Add("event-mouse " + Point(static_cast<int>(packed >> 16), static_cast<int>(packed & 0xFFFF)));
    }
    return false;
  }
};

int Fail(const char* what) {
  std::fprintf(stderr, "e2e_input_demo: %s\n", what);
  return 1;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// DirectInput's system keyboard and mouse, read directly.
class RawDevices {
 public:
  ~RawDevices() {
    if (keyboard_) keyboard_->Release();
    if (mouse_) mouse_->Release();
    if (input_) input_->Release();
  }
  bool Open() {
    void* out = nullptr;
    if (DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr) != DI_OK) return false;
    input_ = static_cast<IDirectInput8A*>(out);
    if (input_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr) != DI_OK) return false;
    if (input_->CreateDevice(GUID_SysMouse, &mouse_, nullptr) != DI_OK) return false;
    for (DWORD k = 0; k < 256; ++k)
      keys_.push_back({&GUID_Key, k, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(k) | DIDFT_OPTIONAL, 0});
    const DIDATAFORMAT keyFormat{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 256, keys_.data()};
    static DIOBJECTDATAFORMAT pointer[] = {{&GUID_XAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
                                           {&GUID_YAxis, 4, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
                                           {nullptr, 8, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0}};
    const DIDATAFORMAT mouseFormat{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 12, 3, pointer};
    return keyboard_->SetDataFormat(&keyFormat) == DI_OK && mouse_->SetDataFormat(&mouseFormat) == DI_OK &&
           keyboard_->Acquire() == DI_OK && mouse_->Acquire() == DI_OK;
  }
  void Read(HWND window) {
    BYTE keys[256];
    if (keyboard_->GetDeviceState(sizeof keys, keys) == DI_OK)
      for (int k = 0; k < 256; ++k)
        if (keys[k] & 0x80) g_seen.Add("di-key " + std::to_string(k));
    BYTE pointer[12];
    if (mouse_->GetDeviceState(sizeof pointer, pointer) == DI_OK && (pointer[8] & 0x80)) {
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(window, &at);
      g_seen.Add("di-click " + Point(at.x, at.y));
    }
  }

 private:
  IDirectInput8A* input_ = nullptr;
  IDirectInputDevice8A* keyboard_ = nullptr;
  IDirectInputDevice8A* mouse_ = nullptr;
  std::vector<DIOBJECTDATAFORMAT> keys_;
};

int Run(const fs::path& dir) {
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "PelvoraE2EInput";
  if (!RegisterClassA(&wc)) return Fail("RegisterClassA failed");
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window = CreateWindowExA(0, wc.lpszClassName, kTitle, style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  if (!window) return Fail("CreateWindowExA failed");
  ShowWindow(window, SW_SHOWNORMAL);

  auto page = std::make_unique<Vek::Graphic::GDIPage>();
  if (!page->Create(window, kWidth, kHeight, 32)) return Fail("the page could not be made");
  page->Box(0, 0, kWidth - 1, kHeight - 1, page->MapColor(0x3060A0), true);
  g_page = page.get();
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  Pump();

  Vek::Service::Environment env;
  TestSupport::WindowHandleService appWindow;  // the input service asks it for the window
  appWindow.window = window;
  env.SetService("Window", &appWindow);
  env.SetService("SubclassManager", &g_chain);
  Ostra::CDXInput service;
  EventNotes notes;
  if (!service.Initialize(&env)) return Fail("the input service did not start");
  service.AddListener(&notes);
  RawDevices raw;
  if (!raw.Open()) return Fail("DirectInput's keyboard and mouse could not be opened");

  {
    const fs::path ready = dir / "ready";
    std::ofstream(fs::path(ready).concat(".part")) << kTitle << '\n';
    fs::rename(fs::path(ready).concat(".part"), ready);
  }
  const auto until = std::chrono::steady_clock::now() + kTimeout;
  while (!fs::exists(dir / "done")) {
    if (std::chrono::steady_clock::now() > until) return Fail("no word that the input is done");
    Pump();
    raw.Read(window);
    service.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  service.RemoveListener(&notes);
  service.Release();
  env.RemoveService("SubclassManager");
  env.RemoveService("Window");
  {
    std::ofstream seen(dir / "seen.part");
    for (const std::string& line : g_seen.lines) seen << line << '\n';
  }
  fs::rename(dir / "seen.part", dir / "seen");
  g_page = nullptr;
  page.reset();
  DestroyWindow(window);
  Pump();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (E2E::BuiltWithoutSdl("e2e_input_demo")) return E2E::kSkipped;
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_input_demo DIR\n");
    return 2;
  }
  return Run(argv[1]);
}
