// Test control of the display: the pictures the layer keeps, what the
// headless host was given of those it presented, the display's settings and
// its reset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

// A picture the headless host was given: its window, whether it was a
// full-screen frame, its size, and the rows [top, bottom) that changed since
// the picture before it (every row for a picture given whole).
struct HostPicture {
  struct Rows {
    int top = 0;
    int bottom = 0;
  };
  HWND window = nullptr;
  bool fullscreen = false;
  int width = 0;
  int height = 0;
  std::vector<Rows> rows;
};

// The last pictures the headless host was given since the layer's reset,
// the last one last (at most 64 are kept).
std::vector<HostPicture> HostPictures();

// What the headless display shows of a window now, 0x00RRGGBB rows top-down:
// its own picture, or with `fullscreen` its full-screen frame, as the
// pictures it was given make it (the last one given whole, with the rows
// changed since written over it); empty while it was given none.
std::vector<std::uint32_t> HostShows(HWND window, bool fullscreen = false);

// A picture the layer keeps: 32-bit 0x00RRGGBB pixels, rows top-down
// without padding. It stands until the layer next changes the picture.
struct PictureView {
  int width = 0;
  int height = 0;
  std::span<const std::uint32_t> pixels;
};
// The client picture of a window (nothing for a window without one).
PictureView WindowPicture(HWND window);

// A display mode: its size and bits per pixel (15: the 16-bit 5-5-5 mode).
struct DisplayMode {
  int width = 0;
  int height = 0;
  int depth = 0;
};
// DirectDraw's full-screen mode: whether one is entered, for which window,
// the mode, and its last flipped frame.
struct FullscreenView {
  bool active = false;
  HWND window = nullptr;
  DisplayMode mode;
  PictureView picture;
};
FullscreenView Fullscreen();

// The display's settings, which a test changes until the layer's reset:
// the desktop's depth (8: a palette display, whose GetDeviceCaps NUMCOLORS
// answers 20), the green mask the 16-bit modes report, the full-screen modes
// the display offers.
void SetDesktopDepth(int depth);
void SetGreenMask16(DWORD mask);
std::vector<DisplayMode> FullscreenModes();
void SetFullscreenModes(const std::vector<DisplayMode>& modes);

// Told of each frame the display hands on, a window's own (fullscreen
// false) or a full-screen frame, whether the host got it or it showed
// nothing new; null stops. One at a time.
void WatchPresents(void (*observer)(HWND window, bool fullscreen));

// The display back to the start, as the layer's reset brings it: the
// settings the host answered, no full-screen mode, no pictures.
void ResetDisplay();

}  // namespace Platform::Test
