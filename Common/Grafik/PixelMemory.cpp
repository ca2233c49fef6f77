#include "Common/Grafik/PixelMemory.h"

#include <array>
#include <cstring>
#include <new>

#include "Common/Grafik/internal/PixelMemory.h"

namespace Vek::Graphic {

Internal::PixelAllocationCheck& Internal::PixelAllocationHook() {
  static PixelAllocationCheck check = nullptr;
  return check;
}

namespace {

// Each buffer carries its size in front of it, so that large ones can be
// kept when freed: converting an image to another depth frees one picture
// and asks for one of a similar size, and fresh memory from the system costs
// a page fault per page, more than the conversion itself.
constexpr size_t kHeader = 16;  // keeps the pixels 16-byte aligned
constexpr size_t kKeptFrom = 64 * 1024;
constexpr int kKeptBlocks = 2;

struct Kept {
  uint8_t* block = nullptr;  // with its header
  size_t size = 0;           // usable bytes
};
std::array<Kept, kKeptBlocks>& KeptBlocks() {
  static std::array<Kept, kKeptBlocks> kept;
  return kept;
}

size_t SizeOf(const uint8_t* pixels) {
  size_t size;
  std::memcpy(&size, pixels - kHeader, sizeof size);
  return size;
}

uint8_t* NewBlock(size_t count) {
  if (Internal::PixelAllocationCheck check = Internal::PixelAllocationHook(); check != nullptr && !check())
    return nullptr;
  if (count == 0) count = 1;
  // A kept block serves a request it is not much larger than.
  for (Kept& k : KeptBlocks()) {
    if (k.block != nullptr && k.size >= count && k.size / 2 <= count) {
      uint8_t* block = k.block;
      k = Kept{};
      return block + kHeader;
    }
  }
  auto* block = new (std::nothrow) uint8_t[count + kHeader];
  if (block == nullptr) return nullptr;
  std::memcpy(block, &count, sizeof count);
  return block + kHeader;
}

}  // namespace

uint8_t* AllocatePixels(size_t count) {
  uint8_t* pixels = NewBlock(count);
  if (pixels != nullptr) std::memset(pixels, 0, count == 0 ? 1 : count);
  return pixels;
}

uint8_t* AllocatePixelsForOverwrite(size_t count) { return NewBlock(count); }

void FreePixels(uint8_t* pixels) {
  if (pixels == nullptr) return;
  const size_t size = SizeOf(pixels);
  uint8_t* block = pixels - kHeader;
  if (size >= kKeptFrom) {
    // Keep it in a free place, else in place of the smallest kept block.
    Kept* slot = &KeptBlocks()[0];
    for (Kept& k : KeptBlocks()) {
      if (k.block == nullptr) {
        slot = &k;
        break;
      }
      if (k.size < slot->size) slot = &k;
    }
    if (slot->block == nullptr || slot->size < size) {
      delete[] slot->block;
      *slot = Kept{block, size};
      return;
    }
  }
  delete[] block;
}

}  // namespace Vek::Graphic
