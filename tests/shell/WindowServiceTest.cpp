/*
 * Drives an Ostra::Win32Window through window messages and checks the services it registers, the
 * style and client size of its frame, and the calls its owner receives. The window object is made
 * with the fixture, but a native window exists only after Create. Owner turns its notifications
 * into strings in one list, so a test compares content and order together. Teardown takes back the
 * window class and a service, which belong to the whole process and would otherwise reach the next
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Environment.h"
#include "core/EventQueue.h"
#include "tests/shell/FrameSupport.h"

namespace {

using ShellTest::FrameTest;

class Owner : public Ostra::IAppWindowOwner {
 public:
  void SetActive(bool active) override { calls.push_back(active ? "active" : "inactive"); }
  void RequestExit(int code) override { calls.push_back("exit " + std::to_string(code)); }
  // Answered without an entry in calls, so WM_SETCURSOR leaves no trace in the expected list
  // below.
  bool IsCursorVisible() override { return cursorVisible; }
  void OnSize() override { calls.push_back("size"); }
  void OnPaint() override { calls.push_back("paint"); }
  void OnKeyDown(WPARAM key) override { calls.push_back("key " + std::to_string(key)); }
  void OnChar(WPARAM c) override { calls.push_back("char " + std::to_string(c)); }
  std::vector<std::string> calls;
  bool cursorVisible = true;
};

class WindowService : public FrameTest {
 protected:
  void TearDown() override {
    // A test may already have destroyed the native window or reset the pointer, so both are
    // checked. The window goes before its class: UnregisterClassA fails while a window of the
    // class exists.
    if (window && IsWindow(window->Handle())) DestroyWindow(window->Handle());
    window.reset();
    UnregisterClassA("OsFrameAppClass", GetModuleHandleA(nullptr));
    Vek::Service::Environment::Instance()->RemoveService("SubclassManager");
    FrameTest::TearDown();
  }
  std::unique_ptr<Ostra::Win32Window> window = std::make_unique<Ostra::Win32Window>();
};

LRESULT Swallow(void*, HWND, UINT message, WPARAM, LPARAM) { return message == WM_KEYDOWN ? 7 : 0; }

TEST_F(WindowService, RegistersItsServicesAndMakesAWindowOfEitherFrame) {
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  // Both are found before Create, so registration comes with the object and not with the native
  // window.
  EXPECT_EQ(env->GetService("Window"), static_cast<Vek::IService*>(window.get()));
  EXPECT_EQ(env->GetService("SubclassManager"), static_cast<Vek::IService*>(&window->Handlers()));
  Ostra::tAppWindowCreate params;
  params.Width = 320;
  params.Height = 200;
  params.Caption = "Service";
  params.FixedFrame = true;
  ASSERT_TRUE(window->Create(params));
  HWND hwnd = window->Handle();
  const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  EXPECT_EQ(style & static_cast<LONG>(WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(style & static_cast<LONG>(WS_CAPTION), 0);
  int w = 0;
  int h = 0;
  Platform::Windows::ClientSize(hwnd, w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  DestroyWindow(hwnd);
  // Needs the DestroyWindow above. Its success also shows that Create had registered the class
  // under this name.
  ASSERT_TRUE(UnregisterClassA("OsFrameAppClass", GetModuleHandleA(nullptr)));
  params.FixedFrame = false;
  ASSERT_TRUE(window->Create(params));
  EXPECT_NE(GetWindowLongA(window->Handle(), GWL_STYLE) & static_cast<LONG>(WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  DestroyWindow(window->Handle());
  window.reset();
  EXPECT_EQ(env->GetService("Window"), nullptr);
}

TEST_F(WindowService, NotifiesItsOwnerAndCarriesOnWithoutOne) {
  Ostra::tAppWindowCreate params;
  params.Width = 100;
  params.Height = 100;
  ASSERT_TRUE(window->Create(params));  // no owner: every message still handled
  HWND hwnd = window->Handle();
  EXPECT_EQ(SendMessageA(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(hwnd));
  Owner owner;
  window->SetOwner(&owner);
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));  // only asked to exit
  SendMessageA(hwnd, WM_KEYDOWN, 65, 0);
  SendMessageA(hwnd, WM_CHAR, 97, 0);
  SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(SendMessageA(hwnd, WM_PAINT, 0, 0), 1);
  owner.cursorVisible = false;
  // The answer 1 ends the handling of WM_SETCURSOR, so no later step puts a cursor back over the
  // null one.
  EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT), 1);
  EXPECT_EQ(GetCursor(), nullptr);
  // The WM_CLOSE sent before SetOwner has no entry here; "exit 0" comes from the second one.
  const std::vector<std::string> expected = {"exit 0", "key 65", "char 97", "inactive", "size", "paint"};
  EXPECT_EQ(owner.calls, expected);
  // A handler in front that answers a message hides it from the window.
  window->Handlers().AddHandler("Hook", nullptr, &Swallow);
  owner.calls.clear();
  EXPECT_EQ(SendMessageA(hwnd, WM_KEYDOWN, 66, 0), 7);
  EXPECT_TRUE(owner.calls.empty());
  // Alt+Enter asks for the other window mode on the global queue.
  IEventQueue* queue = EventQueue::Instance();
  const int id = queue->RegisterEvent("App.ToggleWindowMode");
  struct Listener : IGlobalEventListener {
    void ProcessEvent(const tGlobalEvent& e) override { types.push_back(e.Type); }
    std::vector<int> types;
  } listener;
  queue->AddListener(&listener);
  window->Handlers().RemoveHandler("Hook");
  SendMessageA(hwnd, WM_SYSCHAR, 13, 0);
  // The request is only queued by the key message; the listener sees it when the queue is
  // processed.
  queue->ProcessEvents();
  EXPECT_EQ(std::count(listener.types.begin(), listener.types.end(), id), 1);
  // The listener and the owner are locals, while the queue and the window outlive this body, so
  // both are detached before they go.
  queue->RemoveListener(&listener);
  queue->UnregisterEvent(id);
  window->SetOwner(nullptr);
  DestroyWindow(hwnd);
}

}  // namespace
