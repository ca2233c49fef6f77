// Channel packing shared by the pixel buffers, images and pages. Colours are
// 0xRRGGBB (a top byte does not count); divisions truncate.
#pragma once

#include <cstdint>
#include <cstring>

namespace Vek::Graphic {

// The top five (six for 5-6-5 green) bits of each channel.
constexpr uint32_t Pack555(uint32_t c) { return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F); }
constexpr uint32_t Pack565(uint32_t c) { return ((c >> 8) & 0xF800) | ((c >> 5) & 0x7E0) | ((c >> 3) & 0x1F); }

constexpr uint32_t Expand5(uint32_t v) { return v * 255 / 31; }
constexpr uint32_t Expand6(uint32_t v) { return v * 255 / 63; }

// 5-5-5 to 5-6-5: green widened with rounding, bit 15 dropped.
constexpr uint32_t Convert555To565(uint32_t p) {
  return ((p & 0x7C00) << 1) | ((((p >> 5) & 0x1F) * 63 + 15) / 31) << 5 | (p & 0x1F);
}
// 5-6-5 to 5-5-5: the lowest green bit dropped.
constexpr uint32_t Convert565To555(uint32_t p) { return ((p >> 1) & 0x7FE0) | (p & 0x1F); }

constexpr uint32_t Expand555(uint32_t p) {
  return Expand5((p >> 10) & 0x1F) << 16 | Expand5((p >> 5) & 0x1F) << 8 | Expand5(p & 0x1F);
}
constexpr uint32_t Expand565(uint32_t p) {
  return Expand5((p >> 11) & 0x1F) << 16 | Expand6((p >> 5) & 0x3F) << 8 | Expand5(p & 0x1F);
}

inline uint32_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint32_t v) {
  uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}
inline uint32_t Load24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}
// Bytes blue, green, red.
inline void Store24(uint8_t* p, uint32_t c) {
  p[0] = static_cast<uint8_t>(c);
  p[1] = static_cast<uint8_t>(c >> 8);
  p[2] = static_cast<uint8_t>(c >> 16);
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace Vek::Graphic
