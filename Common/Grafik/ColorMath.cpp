/*
 * Blending, scaling, mixing and modulation pull single bytes out through Byte, compute on them in
 * a wider type and OR the results back at the same shift. The 16-bit conversions cut out 5- or
 * 6-bit fields and either widen them to whole bytes through MakeRGB or spread them apart inside
 * one 32-bit word. No function keeps state, so they can be called in any order.
 */
#include "Common/Grafik/ColorMath.h"

namespace {

unsigned Byte(uint32_t colour, int index) { return (colour >> (8 * index)) & 0xFF; }

}  // namespace

uint32_t BlendColor(uint32_t a, uint32_t b, int alpha) {
  if (a == b || alpha == 0) return b;
  if (alpha == 255) return a;
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    // With alpha 128 the bytes 200 and 100 give (25600 + 12700) / 255 = 150.
    int mixed = (static_cast<int>(Byte(a, i)) * alpha + static_cast<int>(Byte(b, i)) * (255 - alpha)) / 255;
    result |= (static_cast<uint32_t>(mixed) & 0xFF) << (8 * i);
  }
  return result;
}

uint32_t ScaleColor(uint32_t colour, unsigned percent) {
  uint32_t result = colour & 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    uint64_t scaled = static_cast<uint64_t>(Byte(colour, i)) * percent / 100;
    // Limited before the shift, since a larger value would spill into the next channel.
    if (scaled > 255) scaled = 255;
    result |= static_cast<uint32_t>(scaled) << (8 * i);
  }
  return result;
}

uint32_t MixColor(uint32_t a, uint32_t b, int percent) {
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    int mixed = (static_cast<int>(Byte(a, i)) * (100 - percent) + static_cast<int>(Byte(b, i)) * percent) / 100;
    result |= (static_cast<uint32_t>(mixed) & 0xFF) << (8 * i);
  }
  return result;
}

uint32_t ModulateColor(uint32_t a, uint32_t b) {
  if (b == 0xFFFFFFFFu) return a;
  if (a == 0xFFFFFFFFu) return b;
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) result |= (Byte(a, i) * Byte(b, i) / 255) << (8 * i);
  return result;
}

uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
}

uint32_t Color555ToRGB(uint16_t pixel) {
  unsigned r = (pixel >> 10) & 0x1F, g = (pixel >> 5) & 0x1F, b = pixel & 0x1F;
  // The factor 255 / 31 takes the full field 31 to exactly 255, where a plain shift by three would
  // stop at 248.
  return MakeRGB(r * 255 / 31, g * 255 / 31, b * 255 / 31);
}

uint32_t Color565ToRGB(uint16_t pixel) {
  unsigned r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  return MakeRGB(r * 255 / 31, g * 255 / 63, b * 255 / 31);
}

uint32_t MakeRGB(unsigned red, unsigned green, unsigned blue) {
  return ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

void SplitRGB(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = static_cast<uint8_t>(colour >> 16);
  green = static_cast<uint8_t>(colour >> 8);
  blue = static_cast<uint8_t>(colour);
}

uint32_t Spread555(uint16_t pixel) {
  uint32_t p = pixel;
  return (((p & 0x7C00) + ((p >> 5) & 0x1F)) << 10) + (p & 0x1F);
}

uint32_t Spread565(uint16_t pixel) {
  uint32_t p = pixel;
  // The mask 0x7C0 drops the lowest of the six green bits.
  return ((p & 0xF800) << 9) | ((p & 0x7C0) << 4) | (p & 0x1F);
}
