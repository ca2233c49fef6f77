// The end-to-end test of Win::Helpers::WaitPumpingMessages on the SDL host:
// a window waits 3000 ms while pumping messages, and 150 ms into the wait a
// second X connection of this program asks the window to close, as a window
// manager does. The request must be handled within 100 ms of being sent,
// ending the wait early (the window is destroyed and the quit message comes).
//
// Built only with the SDL host. Exit code 0 on success, 1 with a message on
// any failure.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "platform/Windows.h"
#include "tests/e2e/CloseRequest.h"
#include "winhelpers/Processes.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "Pelvora pumping wait";
constexpr DWORD kWait = 3000;
constexpr auto kRequestAfter = std::chrono::milliseconds(150);
constexpr auto kHandledWithin = std::chrono::milliseconds(100);
constexpr auto kFindTimeout = std::chrono::seconds(20);

std::optional<Clock::time_point> g_closedAt;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE && !g_closedAt) g_closedAt = Clock::now();
  if (message == WM_PAINT) {
    E2E::PaintWhite(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(4);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "e2e_pumping_wait: %s\n", what.c_str());
  return 1;
}

// The window manager's side, on a connection of its own: finds the window,
// then, once told when the wait starts, sends the close request.
struct Requester {
  std::atomic<bool> found{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> started{false};
  Clock::time_point waitStart;
  Clock::time_point sentAt;

  void Run() {
    Display* display = E2E::OpenCountingErrors();
    if (!display) {
      failed = true;
      return;
    }
    Window window = E2E::WaitForWindow(display, kTitle, kFindTimeout);
    if (!window) {
      failed = true;
      XCloseDisplay(display);
      return;
    }
    found = true;
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_until(waitStart + kRequestAfter);
    // Looked up again, as a window manager would see the window now.
    window = E2E::FindByName(display, DefaultRootWindow(display), kTitle);
    if (!window) {
      failed = true;
      XCloseDisplay(display);
      return;
    }
    const int errors = E2E::XErrors();
    sentAt = Clock::now();
    E2E::RequestClose(display, window);
    if (E2E::XErrors() != errors) failed = true;
    XCloseDisplay(display);
  }
};

long Milliseconds(Clock::duration d) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

int Run() {
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");
  HWND window = E2E::ShowWindowOfClass(WindowProc, "PelvoraE2EPumpingWait", kTitle);
  if (!window) return Fail("the window could not be made");

  Requester requester;
  std::thread other([&requester] { requester.Run(); });
  // The window is pumped while the other connection looks for it.
  while (!requester.found && !requester.failed) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (requester.failed) {
    other.join();
    return Fail("the window was not found on the X display");
  }
  requester.waitStart = Clock::now();
  requester.started = true;
  const bool timeUp = Win::Helpers::WaitPumpingMessages(kWait);
  const Clock::time_point end = Clock::now();
  other.join();
  if (requester.failed) return Fail("the close request could not be sent to the window");

  std::printf("wait of %lu ms ended after %ld ms\n", static_cast<unsigned long>(kWait),
              Milliseconds(end - requester.waitStart));
  if (!g_closedAt) return Fail("the close request was not handled during the wait");
  const Clock::duration late = *g_closedAt - requester.sentAt;
  std::printf("close request sent at %ld ms, handled %ld ms later\n",
              Milliseconds(requester.sentAt - requester.waitStart), Milliseconds(late));
  if (late > kHandledWithin) return Fail("the close request was handled too late");
  if (timeUp) return Fail("the wait went on after the window was destroyed and the quit message came");
  if (IsWindow(window)) return Fail("the window outlived its close request");
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) || msg.message != WM_QUIT || msg.wParam != 4)
    return Fail("the quit message was not posted again");
  return 0;
}

}  // namespace

int main() { return Run(); }
