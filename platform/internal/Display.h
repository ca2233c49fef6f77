// The display as the GDI and DirectDraw layers see it: the desktop mode and
// the full-screen modes (the host's answer at the start, kept), the pictures
// of the windows and of the full-screen mode, and what the host is told of
// the top-level windows.
//
// Pictures are 32-bit 0x00RRGGBB pixels, rows top-down without padding. The
// layer keeps them (tests read them back). A top-level window's changed
// picture goes to the host once per frame, however many drawing calls made
// it: at the next pump of messages (a window whose paint is due waits for
// the pump after that paint, so what it drew before and during the paint
// goes at once), when a paint called outside the pump ends, or when
// UpdateWindow brings it up to date; a full-screen frame goes at once.
#pragma once

#include "platform/Types.h"
#include "platform/host/Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Display {

using Mode = Host::DisplayMode;

struct Settings {
  int desktopWidth = 1024;
  int desktopHeight = 768;
  int desktopDepth = 32;  // 8: a palette display (GetDeviceCaps NUMCOLORS answers 20)
  std::vector<Mode> modes;  // full-screen modes the display offers
  DWORD greenMask16 = 0x07E0;  // green mask the 16-bit modes report
};

// The display settings.
Settings& Current();
// Back to the start: the settings the host answered, no full-screen mode, no
// pictures.
void ResetToDefaults();
bool HasMode(int width, int height, int depth);

// The client picture of a window.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint64_t version = 0;   // grows with every change
  std::uint64_t presents = 0;  // pictures given to the host
  bool unshown = false;        // changed since the host last got it
};

// The window manager gives each window its client picture and keeps its size.
// A resize keeps the overlapping part; new pixels are black.
void SetWindowSurfaceSize(HWND window, int width, int height);
Surface* FindWindowSurface(HWND window);
// GDI tells the display that a window's picture changed; the host gets it
// with the next PresentChangedWindows.
void WindowSurfaceChanged(HWND window);
// Gives the host the picture of every top-level window that changed since it
// last got one, but for those `waits` answers true for (null: none waits).
void PresentChangedWindows(bool (*waits)(HWND window) = nullptr);

// Told of each picture the host gets: a window's own (fullscreen false) or a
// full-screen frame. One observer at a time; null for none.
using PresentObserver = void (*)(HWND window, bool fullscreen);
void SetPresentObserver(PresentObserver observer);

// The full-screen mode of DirectDraw.
struct Fullscreen {
  bool active = false;
  HWND window = nullptr;
  Mode mode{0, 0, 0};
  Surface picture;  // the last flipped frame, in the mode's size
};
Fullscreen& FullscreenState();
bool EnterFullscreen(HWND window, const Mode& mode);
void LeaveFullscreen();
// The full-screen picture's pixels, sized width by height, for a flipped
// frame to be drawn into; the block is kept from frame to frame.
std::uint32_t* FullscreenFrame(int width, int height);
// Shows the frame drawn into FullscreenFrame.
void PresentFullscreen();

// What the window manager tells the host of its top-level windows.
void TopLevelCreated(HWND window, const Host::WindowInfo& info, HICON icon);
// Any window that is gone (its picture goes with it).
void WindowDestroyed(HWND window);
void WindowShown(HWND window, bool visible);
void WindowMinimised(HWND window, bool minimised);
void CursorShown(bool visible);

}  // namespace Platform::Display

namespace Platform::Internal {
// Keeps the host's desktop and modes as the display settings (Platform::Start).
void AdoptDesktop(const Host::DesktopInfo& desktop);
}  // namespace Platform::Internal
