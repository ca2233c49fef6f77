#include "Common/Grafik/PixelMemory.h"

#include <new>

namespace Vek::Graphic {

namespace {
int g_failCountdown = -1;
}

uint8_t* AllocatePixels(size_t count) {
  if (g_failCountdown >= 0) {
    if (g_failCountdown == 0) {
      g_failCountdown = -1;
      return nullptr;
    }
    --g_failCountdown;
  }
  return new (std::nothrow) uint8_t[count == 0 ? 1 : count]();
}

void FreePixels(uint8_t* pixels) { delete[] pixels; }

void FailPixelAllocationAfter(int successes) { g_failCountdown = successes < 0 ? -1 : successes; }

}  // namespace Vek::Graphic
