// Parts of hosts, each the answers that a group of hosts share: a machine
// that shows nothing (the headless host keeps its pictures with the layer,
// where tests read them back; the machine before the layer is started shows
// nothing at all), and the real machine's clock and processor masks, shared
// by the SDL host and by the layer before it is started. IHost answers no
// call itself: a host is made of these and answers the rest on its own.
#pragma once

#include "platform/WindowManager.h"
#include "platform/host/Host.h"

namespace Platform::Host {

// The full-screen modes a display is taken to offer: 640x480, 800x600 and
// 1024x768 at depths 8, 15, 16, 24 and 32.
std::vector<DisplayMode> StandardModes();

// The real machine's clock and processors.
class RealMachine : public IHost {
 public:
  std::uint64_t UptimeNanoseconds() override;
  std::int64_t WallClockNanoseconds() override;
  std::int64_t CounterFrequency() override;
  std::int64_t Counter() override;
  void Sleep(DWORD milliseconds) override;
  // A sleep: the clock alone has nothing to report (a host that has answers
  // this itself).
  void WaitUntil(std::uint64_t uptimeNs) override { SleepUntil(uptimeNs); }
  // Returns at that uptime of the clock (at once when it has passed).
  static void SleepUntil(std::uint64_t uptimeNs);
  bool ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) override;
  DWORD_PTR SetThreadAffinity(DWORD_PTR mask, DWORD& error) override;
};

// A machine that shows nothing, over `Machine` (IHost, or RealMachine for one
// on the real clock): a standard desktop, changes of windows and pictures
// dropped, no events, message boxes answered at once.
template <class Machine>
class WithoutDisplay : public Machine {
 public:
  DesktopInfo Desktop() override {
    DesktopInfo info;
    info.modes = StandardModes();
    return info;
  }

  void WindowCreated(HWND, const WindowInfo&) override {}
  void WindowDestroyed(HWND) override {}
  void WindowTitleChanged(HWND, const std::string&) override {}
  void WindowShown(HWND, bool) override {}
  void WindowMinimised(HWND, bool) override {}
  void WindowIconChanged(HWND, const IconImage*) override {}
  void CursorShown(bool) override {}
  void PresentWindow(HWND, const Picture&) override {}
  bool EnterFullscreen(HWND, const DisplayMode&) override { return true; }
  void LeaveFullscreen(HWND) override {}
  void PresentFullscreen(HWND, const Picture&) override {}
  void PumpEvents() override {}
  bool WaitForEvents() override { return false; }

  // Answered with OK at once: there is no one to ask.
  int ShowMessageBox(HWND, const char*, const char*, unsigned) override { return IDOK; }
};

}  // namespace Platform::Host
