// What the layer keeps of its DirectDraw objects (DirectDraw.cpp) beside
// the objects themselves, which test control reads and changes.
#pragma once

#include <cstdint>

namespace Platform::Internal {

struct DirectDrawState {
  int liveObjects = 0;  // DirectDraw objects alive
  // Every surface made or restored before the latest loss is lost
  // (DDERR_SURFACELOST to Lock and Flip until it is restored), as when the
  // display mode is taken away.
  std::uint64_t losses = 0;
};
DirectDrawState& TheDirectDraw();

}  // namespace Platform::Internal
