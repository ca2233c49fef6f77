// Test control of the display: what the headless host was given of the
// pictures the layer presented, and the display's reset.
#pragma once

#include "platform/Types.h"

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

// The display back to the start, as the layer's reset brings it: the
// settings the host answered, no full-screen mode, no pictures.
void ResetDisplay();

}  // namespace Platform::Test
