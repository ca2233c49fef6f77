// Close requests at every point of showing, focusing and switching a window
// on the SDL host under Xvfb. A second X connection of this program stands in
// for a window manager: it watches the screen from before the window exists,
// asks the window to close (WM_DELETE_WINDOW) as soon as a window of its
// title is mapped, and later, on the main thread's word, asks the same X
// window again: while hidden and shown again, minimised and restored, with
// the focus taken away and given back, in full screen and back, each close
// sent at several moments before, during and after the change. Every request
// must reach the window procedure as WM_CLOSE (which this window answers
// without closing, so the next point can follow).
//
// Built only with the SDL host. Exit code 0 on success, 1 with a message on
// any failure.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "Common/Grafik/Image.h"
#include "platform/Windows.h"
#include "tests/e2e/CloseRequest.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vek::Graphic::DirectXPage;

constexpr char kTitle[] = "Pelvora close points";
constexpr auto kHandledWithin = std::chrono::seconds(3);
constexpr auto kFindTimeout = std::chrono::seconds(20);
// Moments of a request after the main thread asked for it, in milliseconds;
// the change follows at once, so the early ones arrive before or during it.
constexpr int kDelays[] = {0, 2, 5, 10, 20, 50, 120};

int g_closes = 0;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: ++g_closes; return 0;  // the window stays for the next request
    case WM_PAINT: E2E::PaintWhite(hwnd); return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "e2e_close_points: %s\n", what.c_str());
  return 1;
}

// The window manager's side, on a connection of its own.
struct Requester {
  std::atomic<bool> ready{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> stop{false};
  std::atomic<Window> first{0};  // the first window that was mapped
  std::atomic<int> asked{0};     // close requests the main thread asked for
  std::atomic<int> delayMs{0};   // how long after the asking the next one goes
  std::atomic<int> sent{0};
  std::atomic<int> focus{0};        // asked focus changes: 1 away, 2 back
  std::atomic<int> focusDone{0};    // the last one carried out
  std::atomic<bool> ending{false};  // the window is being destroyed
  std::atomic<int> replaced{0};     // windows shown and then destroyed meanwhile
  std::set<Window> mapped;

  void Run() {
    Display* display = E2E::OpenCountingErrors();
    if (!display) {
      failed = true;
      return;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    ready = true;
    auto close = [&](Window window) {
      E2E::RequestClose(display, window);
      ++sent;
    };
    while (!stop) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // A user closes the window as soon as it shows. The program shows
        // no other window: the first one mapped is it.
        if (event.type == MapNotify) {
          mapped.insert(event.xmap.window);
          if (first == 0) {
            first = event.xmap.window;
            close(first);
          }
        }
        if (event.type == DestroyNotify && mapped.count(event.xdestroywindow.window) != 0 && !ending) ++replaced;
      }
      if (first != 0 && sent < asked + 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        close(first);
      }
      if (first != 0 && focus != focusDone) {
        const int wanted = focus;
        XSetInputFocus(display, wanted == 1 ? root : Window(first), RevertToNone, CurrentTime);
        XFlush(display);
        focusDone = wanted;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
  }
};

void PumpOnce() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps until the condition holds; false when the time ran out first.
bool PumpUntil(const std::function<bool()>& done, Clock::duration limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    PumpOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int Run() {
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");
  Requester requester;
  std::thread other([&requester] { requester.Run(); });
  struct Join {
    Requester& requester;
    std::thread& thread;
    ~Join() {
      requester.stop = true;
      thread.join();
    }
  } join{requester, other};
  if (!PumpUntil([&] { return requester.ready || requester.failed; }, kFindTimeout) || requester.failed)
    return Fail("no second connection to the X display");

  HWND window = E2E::ShowWindowOfClass(WindowProc, "PelvoraE2EClosePoints", kTitle);
  if (!window) return Fail("the window could not be made");
  UpdateWindow(window);

  // The request sent when the window first showed.
  if (!PumpUntil([&] { return requester.first != 0; }, kFindTimeout)) return Fail("the window never showed");
  if (!PumpUntil([] { return g_closes >= 1; }, kHandledWithin))
    return Fail("the close request sent as the window first showed was lost");
  PumpUntil([] { return g_closes > 1; }, std::chrono::milliseconds(20));
  if (g_closes > 1) return Fail("the close request sent as the window first showed arrived more than once");
  std::printf("the close request sent as the window first showed was handled\n");

  std::unique_ptr<DirectXPage> fullscreen;
  auto focus = [&](int wanted) {
    requester.focus = wanted;
    PumpUntil([&] { return requester.focusDone == wanted; }, kHandledWithin);
  };
  // Each change and the one that undoes it.
  struct Change {
    const char* there;
    std::function<void()> to;
    const char* back;
    std::function<void()> from;
  };
  const Change changes[] = {
      {"hiding", [&] { ShowWindow(window, SW_HIDE); }, "showing again", [&] { ShowWindow(window, SW_SHOW); }},
      {"minimising", [&] { CloseWindow(window); }, "restoring", [&] { ShowWindow(window, SW_RESTORE); }},
      {"taking the focus away", [&] { focus(1); }, "giving the focus back", [&] { focus(2); }},
      {"switching to full screen",
       [&] {
         fullscreen = std::make_unique<DirectXPage>();
         if (fullscreen->Create(window, 640, 480, 32) && fullscreen->LockBackBuffer()) {
           fullscreen->UnlockBackBuffer();
           fullscreen->GFXUpdate();
         }
       },
       "switching back to the window", [&] { fullscreen.reset(); }},
  };
  int expected = 1;
  // Asks for a request `delay` ms from now, carries the change out at once
  // and waits for the request to arrive.
  auto closeDuring = [&](const char* name, const std::function<void()>& change, int delay) {
    requester.delayMs = delay;
    ++requester.asked;
    change();
    ++expected;
    const std::string what = std::string("a close request sent ") + std::to_string(delay) + " ms into " + name;
    if (!PumpUntil([&] { return g_closes >= expected; }, kHandledWithin)) return Fail(what + " was lost") == 0;
    // One request is one close, not more.
    PumpUntil([&] { return g_closes > expected; }, std::chrono::milliseconds(20));
    if (g_closes > expected) return Fail(what + " arrived more than once") == 0;
    return true;
  };
  for (const Change& change : changes) {
    for (int delay : kDelays)
      if (!closeDuring(change.there, change.to, delay) || !closeDuring(change.back, change.from, delay)) return 1;
    std::printf("close requests at every moment of %s and %s were handled\n", change.there, change.back);
  }
  if (g_closes != expected) return Fail("more closes arrived than were sent");
  if (requester.replaced != 0 || E2E::XErrors() != 0)
    return Fail("the host destroyed an X window it had shown and showed another: requests sent to the first were lost");
  requester.ending = true;
  DestroyWindow(window);
  return 0;
}

}  // namespace

int main() { return Run(); }
