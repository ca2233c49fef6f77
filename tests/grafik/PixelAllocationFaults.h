// Pixel allocations made to fail, for the failure paths of images and raster
// contexts.
#pragma once

namespace Vek::Graphic {

// After `successes` more allocations the next one fails (once). A negative
// number switches the failure off.
void FailPixelAllocationAfter(int successes);

}  // namespace Vek::Graphic
