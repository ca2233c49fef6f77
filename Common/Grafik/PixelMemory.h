// Where pixel buffers come from. Allocation never throws: a buffer that
// cannot be had answers null, and the callers take their failure paths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vek::Graphic {

// count zeroed bytes, or null.
uint8_t* AllocatePixels(size_t count);
// count bytes the caller overwrites whole, or null; not zeroed.
uint8_t* AllocatePixelsForOverwrite(size_t count);
void FreePixels(uint8_t* pixels);

}  // namespace Vek::Graphic
