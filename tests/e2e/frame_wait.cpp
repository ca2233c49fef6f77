// The end-to-end test of the wait of frames that show nothing new on the SDL
// host: a window draws the same picture again and again, each time told that
// its work is due a second later, so each frame waits as long as the layer
// lets one wait (a tenth of a second) rather than for the display's next
// refresh, and a second holds few frames. Close requests that a second X
// connection of this program sends meanwhile, at moments that fall inside
// such waits, must each reach the window procedure within 40 ms: the wait
// ends for what the machine reports. Then SIGTERM is raised on a thread of
// its own during such frames, where it ends no wait and nothing comes on the
// display's connection: the quit it asks for must still close the window
// within a second, as SDL's other sources are read while frames wait.
//
// Built only with the SDL host. Exit code 0 on success, 1 with a message on
// any failure.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Windows.h"
#include "tests/e2e/CloseRequest.h"

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "Pelvora frame wait";
constexpr DWORD kWorkDueMs = 1000;
// When the requests go, after the frames began.
constexpr int kRequestsAtMs[] = {150, 390, 610, 870};
constexpr auto kHandledWithin = std::chrono::milliseconds(40);
constexpr auto kFramesFor = std::chrono::milliseconds(1200);
// Frames of a tenth of a second each, and one more for each request that
// ends a wait early; frames that waited for the refresh would be 70.
constexpr int kMostFrames = 12 + 2 * static_cast<int>(std::size(kRequestsAtMs));
constexpr auto kFindTimeout = std::chrono::seconds(20);
// The signal goes this long after its frames began, which last kSignalFramesFor.
constexpr auto kSignalAfter = std::chrono::milliseconds(250);
constexpr auto kSignalHandledWithin = std::chrono::milliseconds(1000);
constexpr auto kSignalFramesFor = std::chrono::milliseconds(2000);

std::vector<Clock::time_point> g_closedAt;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: g_closedAt.push_back(Clock::now()); return 0;  // the window stays for the next request
    case WM_PAINT: E2E::PaintWhite(hwnd); return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "e2e_frame_wait: %s\n", what.c_str());
  return 1;
}

// The window manager's side, on a connection of its own: finds the window,
// then, once told when the frames begin, sends the close requests.
struct Requester {
  std::atomic<bool> found{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> started{false};
  Clock::time_point framesStart;
  std::vector<Clock::time_point> sentAt;

  void Run() {
    Display* display = E2E::OpenCountingErrors();
    if (!display) {
      failed = true;
      return;
    }
    Window window = E2E::WaitForWindow(display, kTitle, kFindTimeout);
    found = window != 0;
    failed = window == 0;
    while (found && !started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int at : kRequestsAtMs) {
      if (!found) break;
      std::this_thread::sleep_until(framesStart + std::chrono::milliseconds(at));
      const int errors = E2E::XErrors();
      sentAt.push_back(Clock::now());
      E2E::RequestClose(display, window);
      if (E2E::XErrors() != errors) failed = true;
    }
    XCloseDisplay(display);
  }
};

long Milliseconds(Clock::duration d) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void PumpAll() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int Run() {
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");
  HWND window = E2E::ShowWindowOfClass(WindowProc, "PelvoraE2EFrameWait", kTitle);
  if (!window) return Fail("the window could not be made");

  Requester requester;
  std::thread other([&requester] { requester.Run(); });
  // The window is pumped while the other connection looks for it.
  while (!requester.found && !requester.failed) {
    PumpAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (requester.failed) {
    other.join();
    return Fail("the window was not found on the X display");
  }
  g_closedAt.clear();
  requester.framesStart = Clock::now();
  requester.started = true;
  // Frames that copy the same white picture into the window, as a program
  // copies its page: each is handed on at the pump, shows nothing new and
  // waits.
  RECT client;
  GetClientRect(window, &client);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = client.right;
  header.biHeight = -client.bottom;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  HDC page = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(page, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr,
                                    0);
  if (!bitmap || !bits) return Fail("the page could not be made");
  std::memset(bits, 0xFF, static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom) * 4);
  HGDIOBJ previous = SelectObject(page, bitmap);
  int frames = 0;
  const auto frame = [&] {
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, client.right, client.bottom, page, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    Platform::Windows::WakeForWorkAt(GetTickCount() + kWorkDueMs);
    PumpAll();
    ++frames;
  };
  while (Clock::now() - requester.framesStart < kFramesFor) frame();
  const int requestFrames = frames;
  // Where SIGTERM does not reach a handler of SDL's (ignored when the test
  // started, or SDL told to leave signals alone), that part is left out.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  const bool sdlHearsSignals = now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
  // What follows the requests records the signal's close alone.
  const std::vector<Clock::time_point> closedByRequests = std::exchange(g_closedAt, {});
  Clock::time_point signalledAt{};
  if (sdlHearsSignals) {
    const Clock::time_point start = Clock::now();
    std::thread signaller([&signalledAt, start] {
      std::this_thread::sleep_until(start + kSignalAfter);
      signalledAt = Clock::now();
      pthread_kill(pthread_self(), SIGTERM);
    });
    while (Clock::now() - start < kSignalFramesFor && g_closedAt.empty()) frame();
    signaller.join();
  }
  SelectObject(page, previous);
  DeleteObject(bitmap);
  DeleteDC(page);
  other.join();
  if (requester.failed) return Fail("the close requests could not be sent to the window");

  if (sdlHearsSignals) {
    if (g_closedAt.empty())
      return Fail("SIGTERM raised on another thread during frames that wait did not close the window within " +
                  std::to_string(Milliseconds(kSignalFramesFor - kSignalAfter)) + " ms");
    std::printf("SIGTERM raised on another thread closed the window %ld ms later\n",
                Milliseconds(g_closedAt.front() - signalledAt));
    if (g_closedAt.front() - signalledAt > kSignalHandledWithin)
      return Fail("the quit SIGTERM asked for was read too late while frames waited");
  } else {
    std::printf("SIGTERM does not reach a handler of SDL's here: the signal's part is left out\n");
  }
  std::printf("%d frames in %ld ms\n", requestFrames, Milliseconds(kFramesFor));
  if (closedByRequests.size() != requester.sentAt.size())
    return Fail("of " + std::to_string(requester.sentAt.size()) + " close requests " +
                std::to_string(closedByRequests.size()) + " were handled");
  bool late = false;
  for (size_t i = 0; i < closedByRequests.size(); ++i) {
    const Clock::duration after = closedByRequests[i] - requester.sentAt[i];
    std::printf("close request sent at %ld ms, handled %ld ms later\n",
                Milliseconds(requester.sentAt[i] - requester.framesStart), Milliseconds(after));
    late = late || after > kHandledWithin;
  }
  if (late) return Fail("a close request was handled too late: the wait did not end for it");
  if (requestFrames > kMostFrames) return Fail("the frames did not wait until their work was due");
  return 0;
}

}  // namespace

int main() { return Run(); }
