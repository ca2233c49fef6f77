// Arithmetic on 32-bit colours 0xAARRGGBB and on packed 16-bit pixels.
#pragma once

#include <cstdint>

// b when a equals b or alpha is 0, a when alpha is 255, else every byte
// (alpha included) weighted (a * alpha + b * (255 - alpha)) / 255.
uint32_t BlendColor(uint32_t a, uint32_t b, int alpha);
// Red, green and blue times percent / 100, limited to 255; alpha kept.
uint32_t ScaleColor(uint32_t colour, unsigned percent);
// Every byte (a * (100 - percent) + b * percent) / 100.
uint32_t MixColor(uint32_t a, uint32_t b, int percent);
// Every byte a * b / 255; white on either side answers the other colour.
uint32_t ModulateColor(uint32_t a, uint32_t b);
// 0xAARRGGBB becomes 0xAABBGGRR.
uint32_t SwapRedBlue(uint32_t colour);
// 5-5-5 and 5-6-5 pixels to 0x00RRGGBB.
uint32_t Color555ToRGB(uint16_t pixel);
uint32_t Color565ToRGB(uint16_t pixel);
uint32_t MakeRGB(unsigned red, unsigned green, unsigned blue);
void SplitRGB(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);
// Red in bits 20-24, green in 10-14, blue in 0-4: room for one multiplication
// by a weight up to 32 and the sum of two weighted pixels on all channels.
uint32_t Spread555(uint16_t pixel);
uint32_t Spread565(uint16_t pixel);
