// The headless host: virtual devices that tests drive and read back, and the
// virtual clock, which only moves when it is told to (or by Sleep), so runs
// on it are repeatable.
//
// Its input is a script: events that the machine would report, each due at a
// pass of the message pump (a PeekMessageA call is one pass). Its input
// devices are a standard keyboard and mouse, which the scripted key and mouse
// events move as well, and whatever devices tests add. GetMessageA
// keeps pumping while scripted events remain, so a message loop meets each of
// them in its turn, and ends its wait with an empty message once none remain.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/RealMachine.h"
#include "platform/internal/HostEvents.h"

namespace Platform::Host {

class Headless final : public WithoutDisplay<IHost> {
 public:
  const char* Name() const override { return "headless"; }

  // Keeps what it was given of each picture, and what it shows
  // (HeadlessDisplay below).
  void PresentWindow(HWND window, const Picture& picture) override;
  void PresentFullscreen(HWND window, const Picture& picture) override;
  void WindowDestroyed(HWND window) override;

  // One pass: delivers the scripted events that are due.
  void PumpEvents() override;
  // True while scripted events remain.
  bool WaitForEvents() override;
  // Answers from the script (platform/internal/HeadlessScript.h), else cancel.
  bool BrowseForFolder(HWND owner, const std::u16string& title, unsigned flags, std::u16string& folder) override;
  // Answers from the script (platform/internal/HeadlessScript.h), else OK.
  int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type) override;

  // The device table (HeadlessDevices below).
  std::vector<InputDeviceInfo> InputDevices() override;
  bool InputDeviceAttached(DeviceId id) override;
  bool ReadInputDevice(DeviceId id, InputDeviceState& state) override;
  bool PlayForce(DeviceId id, LONG magnitude) override;

  std::uint64_t UptimeNanoseconds() override;
  std::int64_t WallClockNanoseconds() override;
  std::int64_t CounterFrequency() override;
  std::int64_t Counter() override;
  void Sleep(DWORD milliseconds) override;
  // The display's refresh, where the test control gave it one; a wait for it
  // moves the clock on.
  std::uint64_t NextRefresh(std::uint64_t now) override;
  void WaitUntil(std::uint64_t uptimeNs) override;
  bool ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) override;
  DWORD_PTR SetThreadAffinity(DWORD_PTR mask, DWORD& error) override;

  // A virtual sound device that plays on the virtual clock and, while a test
  // records it, keeps what it received (at most two minutes) for the test
  // to read.
  bool OpenAudio(const AudioFormat& format, std::string& why) override;
  void QueueAudio(const void* samples, std::size_t bytes) override;
  std::size_t QueuedAudioBytes() override;
  std::size_t AudioBytesWanted(std::uint64_t aheadNs) override;
  void CloseAudio() override;
};

// What the headless display was given, for the test control: of each
// picture its window, whether it was a full-screen frame, its size and the
// rows it changed; the last kKept pictures.
struct HeadlessPicture {
  HWND window = nullptr;
  bool fullscreen = false;
  int width = 0;
  int height = 0;
  std::vector<RowSpan> rows;  // all of them for a picture given whole
};
// What the display shows of a window, as a screen that keeps its last
// picture shows it again when the window is uncovered: the last picture given
// whole, with the changed rows of each one given since written over it.
struct HeadlessShown {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
struct HeadlessDisplay {
  static constexpr std::size_t kKept = 64;
  std::vector<HeadlessPicture> pictures;  // the last one last
  // Of each window, its own picture (false) and its full-screen frame (true).
  std::map<std::pair<HWND, bool>, HeadlessShown> shown;
};
HeadlessDisplay& TheHeadlessDisplay();

// The virtual sound device's state, for the test control.
struct HeadlessAudio {
  bool available = true;
  bool open = false;
  AudioFormat format;
  std::uint64_t openedAtNs = 0;
  std::uint64_t queuedBytes = 0;
  bool recording = false;  // whether samples keeps what arrives
  std::vector<std::int16_t> samples;
};
HeadlessAudio& TheHeadlessAudio();

// The headless host's input devices, for the test control: a standard
// keyboard and mouse from the start, and the devices tests add.
struct HeadlessDevice {
  InputDeviceInfo info;
  InputDeviceState state;
  LONG force = 0;  // the last force it was asked to play
};
struct HeadlessDevices {
  std::map<DeviceId, HeadlessDevice> devices;
  DeviceId next = 1;
  unsigned reads = 0;  // states read since the reset

  // Adds a device with every control at rest; answers its new number.
  DeviceId Add(InputDeviceInfo info);
  HeadlessDevice* Find(DeviceId id);
};
HeadlessDevices& TheHeadlessDevices();

// What a scripted event does to the headless devices: a key moves the key of
// every keyboard, a mouse move the X and Y of every mouse (by the way from
// the cursor's point), a button or the wheel theirs.
void MoveHeadlessDevices(const HostEvent& event);
// The virtual clock and processors. The performance counter runs at
// kVirtualCounterFrequency ticks per second; the millisecond clock and the
// counter are both derived from one count of nanoseconds since the start.
inline constexpr std::int64_t kVirtualCounterFrequency = 10000000;
struct HeadlessClock {
  static constexpr std::uint64_t kStartUptime = kNsPerSecond;  // 1 s
  static constexpr std::int64_t kStartWall = 1704067200;       // 2024-01-01 00:00:00 UTC

  std::uint64_t uptimeNs = kStartUptime;
  // wall clock in nanoseconds since 1970 = wallOffsetNs + uptimeNs
  std::int64_t wallOffsetNs = kStartWall * kNsPerSecond - static_cast<std::int64_t>(kStartUptime);
  bool counterAvailable = true;
  bool affinityReadable = true;
  DWORD_PTR processMask = 0xF;
  DWORD_PTR systemMask = 0xF;
  DWORD_PTR threadMask = 0;
  int affinityCalls = 0;
  int sleepCalls = 0;
  // The display refreshes at the multiples of this uptime (0: it has no
  // refresh to wait for).
  std::uint64_t refreshPeriodNs = 0;
};
HeadlessClock& TheHeadlessClock();

}  // namespace Platform::Host
