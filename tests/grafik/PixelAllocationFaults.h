// Pixel allocations made to fail, for the failure paths of images and raster
// contexts.
#pragma once

namespace Vek::Graphic {

// After `successes` more allocations the next one fails (once). A negative
// number switches the failure off.
void FailPixelAllocationAfter(int successes);

// Switches the failure off when it goes, so a test that fails midway leaves
// none behind.
struct AllocationGuard {
  ~AllocationGuard() { FailPixelAllocationAfter(-1); }
};

}  // namespace Vek::Graphic
