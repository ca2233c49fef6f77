// Test control of the headless host's display: what it was given of the
// pictures the layer presented.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <vector>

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

}  // namespace Platform::Test
