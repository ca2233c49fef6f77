// The one interface between the platform layer and the machine.
//
// The layer drives the host and the host answers and reports:
// - the layer tells the host every change it must show (a top-level window
//   made or gone, its title, shown or hidden, minimised or restored, its
//   icon, the cursor, a new client picture, a full-screen mode entered or
//   left); the host never reads the window layer back;
// - the layer asks the host what the machine knows: the desktop and its
//   full-screen modes (once, at the start, and kept), the clock, the input
//   devices and their states, an audio output queue, a message box;
// - the host reports what the machine does as host events (platform/internal/HostEvents.h),
//   which the layer turns into window messages.
//
// Two hosts exist: "headless" (virtual devices for tests and scripted runs,
// with the virtual clock) and "sdl" (a real window, input and sound, in a
// library of its own: see RegisterRealHost). The host is created once, by
// Platform::Start (platform/Start.h), and only there; before it, the layer
// asks the machine without a display (Start.cpp).
// Every call is made on the main thread. Only platform/ code calls it.
//
// IHost answers none of its calls: each is pure, so that a host that does not
// answer one does not compile. Answers that a group of hosts share are kept
// by the named parts of hosts in platform/host/RealMachine.h (WithoutDisplay,
// RealMachine); a new call is declared pure here and answered by each host,
// or by such a part (build.host_answers checks that IHost answers nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/internal/InputDevices.h"

namespace Platform::Host {

// Nanoseconds in a second, of the hosts' clocks.
inline constexpr std::int64_t kNsPerSecond = 1000000000;

struct DisplayMode {
  int width = 0;
  int height = 0;
  int depth = 0;  // 8, 15, 16, 24 or 32; 15 is the 16-bit 5-5-5 mode
};

// What the machine's display offers, asked once at the start.
struct DesktopInfo {
  DisplayMode desktop{1024, 768, 32};
  std::vector<DisplayMode> modes;  // the full-screen modes
};

// Rows [top, bottom) of a picture.
struct RowSpan {
  int top = 0;
  int bottom = 0;
};

// A picture to present: 32-bit 0x00RRGGBB pixels, rows top-down, no padding.
// The pixels belong to the layer and are valid during the call only.
// `changed` lists the rows (in order, apart from each other) in which it
// differs from the last picture the host was given of the same kind (the
// window's own, or a full-screen frame) at the same size; the others are as
// they were. Null: the picture is to be taken whole.
struct Picture {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
  const RowSpan* changed = nullptr;
  std::size_t changedCount = 0;
};

// An icon picture: 32-bit 0xAARRGGBB pixels, rows top-down.
struct IconImage {
  int width = 0;
  int height = 0;
  const std::uint32_t* argb = nullptr;
};

// A new top-level window as the host first sees it.
struct WindowInfo {
  std::string title;  // Windows-1252
  int clientWidth = 0;
  int clientHeight = 0;
  bool visible = false;
  bool minimised = false;
};

// Input devices (keyboard, mouse, joysticks) as the machine knows them
// (platform/internal/InputDevices.h): devices that come and go show in the
// list the next time the layer asks.
using DeviceId = Input::DeviceId;
using InputDeviceType = Input::DeviceType;
using InputControlKind = Input::ControlKind;
using InputAxis = Input::Axis;
using InputControl = Input::ControlInfo;
using InputDeviceInfo = Input::DeviceInfo;
using InputDeviceState = Input::DeviceState;
using Input::kFullForce;

// The format of the audio output queue: interleaved signed samples.
struct AudioFormat {
  int samplesPerSecond = 44100;
  int channels = 2;
  int bitsPerSample = 16;
};

class IHost {
 public:
  virtual ~IHost() = default;
  // The name PELVORA_HOST gives this host.
  virtual const char* Name() const = 0;

  // --- the display, asked once by Platform::Start and kept by the layer
  virtual DesktopInfo Desktop() = 0;

  // --- what the layer shows; windows are top-level ones only
  virtual void WindowCreated(HWND window, const WindowInfo& info) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
  virtual void WindowTitleChanged(HWND window, const std::string& title) = 0;
  virtual void WindowShown(HWND window, bool visible) = 0;
  virtual void WindowMinimised(HWND window, bool minimised) = 0;
  // The window's icon (null: none).
  virtual void WindowIconChanged(HWND window, const IconImage* icon) = 0;
  // The cursor over the program's windows is shown or hidden.
  virtual void CursorShown(bool visible) = 0;
  // A new client picture of a window (its size is the client size). A frame
  // that shows nothing new is not presented (see NextRefresh).
  virtual void PresentWindow(HWND window, const Picture& picture) = 0;
  // False when the mode cannot be shown; the layer then stays windowed.
  virtual bool EnterFullscreen(HWND window, const DisplayMode& mode) = 0;
  virtual void LeaveFullscreen(HWND window) = 0;
  // A frame of the full-screen mode, in the mode's size.
  virtual void PresentFullscreen(HWND window, const Picture& picture) = 0;

  // --- events: turns what the machine has to say into host events, which
  // go to Platform::Host::MakeWindowMessages. Called by PeekMessageA.
  virtual void PumpEvents() = 0;
  // Waits a little for the machine to have something; false when nothing can
  // ever come (GetMessageA then stops waiting).
  virtual bool WaitForEvents() = 0;

  // --- pacing: where a frame shows nothing new the layer presents nothing
  // and waits instead, as a present would, until the display's next refresh,
  // or until the program's work is due when it told when that is (after a
  // frame that is presented as well)
  // The uptime (UptimeNanoseconds) of the display's first refresh after
  // `now`; 0 when the host has no display to wait for.
  virtual std::uint64_t NextRefresh(std::uint64_t now) = 0;
  // Returns at that uptime (at once when it has passed), or earlier once the
  // machine has something to report (PumpEvents then takes it in). Only
  // asked of a host that answered a refresh.
  virtual void WaitUntil(std::uint64_t uptimeNs) = 0;

  // --- the clock
  // Nanoseconds of a monotonic clock.
  virtual std::uint64_t UptimeNanoseconds() = 0;
  // Nanoseconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t WallClockNanoseconds() = 0;
  // Ticks per second of the performance counter; 0 when it has none.
  virtual std::int64_t CounterFrequency() = 0;
  virtual std::int64_t Counter() = 0;
  virtual void Sleep(DWORD milliseconds) = 0;
  // The process's and the machine's processor masks; false with the error.
  virtual bool ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) = 0;
  // Sets the calling thread's mask; the previous one, or 0 with the error.
  virtual DWORD_PTR SetThreadAffinity(DWORD_PTR mask, DWORD& error) = 0;

  // --- input devices (the keyboard and mouse also come as host events)
  // The attached devices, keyboards first, then mice, then the others.
  virtual std::vector<InputDeviceInfo> InputDevices() = 0;
  virtual bool InputDeviceAttached(DeviceId id) = 0;
  // The device's state; false when it is gone.
  virtual bool ReadInputDevice(DeviceId id, InputDeviceState& state) = 0;
  // Plays a constant force of 0 (none) to kFullForce until another is asked
  // for; false when the device cannot.
  virtual bool PlayForce(DeviceId id, LONG magnitude) = 0;

  // --- the audio output queue, fed from the main thread
  // False (with why) when there is no sound device.
  virtual bool OpenAudio(const AudioFormat& format, std::string& why) = 0;
  virtual void QueueAudio(const void* samples, std::size_t bytes) = 0;
  // Bytes queued and not yet played.
  virtual std::size_t QueuedAudioBytes() = 0;
  // Bytes to queue now: the SDL host keeps a short lead over what its device
  // plays, and `aheadNs` more when the layer is about to wait that long; the
  // headless host wants what its clock has played since the open (a device
  // starved for long takes the missed time as silence).
  virtual std::size_t AudioBytesWanted(std::uint64_t aheadNs) = 0;
  virtual void CloseAudio() = 0;

  // --- a message box (texts in Windows-1252, `type` the MB_ flags, `owner`
  // the top-level window or null); answers the button chosen.
  virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type) = 0;

  // --- the folder dialog (title as given, `flags` the BIF_ flags): false when
  // the choice was cancelled, which is the answer of a host without dialogs.
  virtual bool BrowseForFolder(HWND owner, const std::u16string& title, unsigned flags, std::u16string& folder) = 0;
};

// The host of the layer. Before Platform::Start it is the machine without a
// display: the real clock, nothing shown, message boxes answered with OK.
IHost& Current();

// The real host (PELVORA_HOST "sdl") is a library of its own, which a program
// links when it opens real windows. That library registers its maker here as
// the program starts, before main; a program without it has none, and
// Platform::Start then refuses the real host and defaults to the headless
// one. The maker answers the host, or null with why it cannot start.
using RealHostMaker = IHost* (*)(std::string& why);
void RegisterRealHost(RealHostMaker make);

}  // namespace Platform::Host
