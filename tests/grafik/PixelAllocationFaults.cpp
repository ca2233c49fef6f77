/*
 * Counts allowed allocations down through a hook that removes itself as it refuses one: after
 * FailPixelAllocationAfter(1) the first passes, the second fails and the third passes.
 */
#include "tests/grafik/PixelAllocationFaults.h"

#include "Common/Grafik/internal/PixelMemory.h"

namespace Vek::Graphic {
namespace {

int allocationsBeforeFailure = -1;

bool PixelAllocationPasses() {
  if (allocationsBeforeFailure == 0) {
    FailPixelAllocationAfter(-1);
    return false;
  }
  --allocationsBeforeFailure;
  return true;
}

}  // namespace

void FailPixelAllocationAfter(int successes) {
  allocationsBeforeFailure = successes < 0 ? -1 : successes;
  Internal::PixelAllocationHook() = successes < 0 ? nullptr : &PixelAllocationPasses;
}

}  // namespace Vek::Graphic
