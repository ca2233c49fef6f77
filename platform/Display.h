// The display as the GDI and DirectDraw layers see it: the desktop mode, the
// full-screen modes a display offers, the pictures of the windows and of the
// full-screen mode, and the host that shows them.
//
// Pictures are 32-bit 0x00RRGGBB pixels, rows top-down without padding. The
// headless host only keeps them (tests read them back); a real host is told
// about every change through the attached DisplaySink and shows them.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace Platform::Display {

struct Mode {
  int width;
  int height;
  int depth;  // 8, 15, 16, 24 or 32; 15 is the 16-bit 5-5-5 mode
};

struct Settings {
  int desktopWidth = 1024;
  int desktopHeight = 768;
  int desktopDepth = 32;  // 8: a palette display (GetDeviceCaps NUMCOLORS answers 20)
  std::vector<Mode> modes;  // full-screen modes the display offers
  DWORD greenMask16 = 0x07E0;  // green mask the 16-bit modes report
};

// The display settings (created on first use with the default mode list:
// 640x480, 800x600 and 1024x768 at depths 8, 15, 16, 24 and 32).
Settings& Current();
// Back to the defaults: the settings above, no full-screen mode, no pictures.
void ResetToDefaults();
bool HasMode(int width, int height, int depth);

// The client picture of a window.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint64_t version = 0;  // grows with every change
};

// The window manager gives each window its client picture and keeps its size.
// A resize keeps the overlapping part; new pixels are black.
void SetWindowSurfaceSize(HWND window, int width, int height);
void RemoveWindowSurface(HWND window);
Surface* FindWindowSurface(HWND window);
// GDI tells the display that a window's picture changed.
void WindowSurfaceChanged(HWND window);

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
// Shows a flipped frame: 32-bit pixels of the mode's size.
void PresentFullscreen(const std::uint32_t* pixels, int width, int height);

// What a real host does with the pictures. All calls come on the main thread.
class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  virtual void WindowChanged(HWND window, const Surface& surface) = 0;
  virtual bool EnterFullscreen(HWND window, const Mode& mode) = 0;
  virtual void LeaveFullscreen(HWND window) = 0;
  virtual void FullscreenChanged(HWND window, const Surface& picture) = 0;
};
// Attaches the host (null: none; pictures are only kept).
void SetSink(DisplaySink* sink);

}  // namespace Platform::Display
