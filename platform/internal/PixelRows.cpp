#include "platform/internal/PixelRows.h"

#include <cstring>

namespace Platform::Pixels {
namespace {

// Each loop reads through memcpy (no alignment is assumed) and writes one
// pixel per step, a form the optimiser turns into vector code.
void Expand16(const std::uint8_t* row, std::uint32_t* out, int count, bool wideGreen) {
  if (wideGreen) {
    for (int x = 0; x < count; ++x) {
      std::uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      out[x] = From565(p);
    }
  } else {
    for (int x = 0; x < count; ++x) {
      std::uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      out[x] = From555(p);
    }
  }
}

void Expand24(const std::uint8_t* row, std::uint32_t* out, int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint8_t* p = row + 3 * x;
    out[x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
}

void Expand32(const std::uint8_t* row, std::uint32_t* out, int count) {
  for (int x = 0; x < count; ++x) {
    std::uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    out[x] = p & 0xFFFFFF;
  }
}

}  // namespace

void ExpandRow(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count, const std::uint32_t* colours) {
  switch (layout) {
    case Layout::Indexed8:
      for (int x = 0; x < count; ++x) out[x] = colours[row[x]];
      break;
    case Layout::X1R5G5B5: Expand16(row, out, count, false); break;
    case Layout::R5G6B5: Expand16(row, out, count, true); break;
    case Layout::B8G8R8: Expand24(row, out, count); break;
    case Layout::X8R8G8B8: Expand32(row, out, count); break;
  }
}

}  // namespace Platform::Pixels
