// Parts of hosts: a machine that shows nothing (the headless host keeps its
// pictures with the layer, where tests read them back), and the real
// machine's clock and processor masks, shared by the SDL host and by the
// layer before it is started.
#pragma once

#include "platform/host/Host.h"

namespace Platform::Host {

class WithoutDisplay : public IHost {
 public:
  DesktopInfo Desktop() override;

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
  int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type) override;
};

class RealMachine : public WithoutDisplay {
 public:
  std::uint64_t UptimeNanoseconds() override;
  std::int64_t WallClockNanoseconds() override;
  std::int64_t CounterFrequency() override;
  std::int64_t Counter() override;
  void Sleep(DWORD milliseconds) override;
  // Nothing reports anything: the wait is a sleep.
  void WaitUntil(std::uint64_t uptimeNs) override { SleepUntil(uptimeNs); }
  // Returns at that uptime of the clock (at once when it has passed).
  static void SleepUntil(std::uint64_t uptimeNs);
  bool ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) override;
  DWORD_PTR SetThreadAffinity(DWORD_PTR mask, DWORD& error) override;
};

// The full-screen modes a display is taken to offer: 640x480, 800x600 and
// 1024x768 at depths 8, 15, 16, 24 and 32.
std::vector<DisplayMode> StandardModes();

}  // namespace Platform::Host
