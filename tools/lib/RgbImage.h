// A picture of 8-bit red, green and blue, 3 bytes a pixel, rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tools {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}
  std::uint8_t* At(int x, int y) { return &bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3]; }
  const std::uint8_t* At(int x, int y) const {
    return &bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3];
  }
};

}  // namespace Tools
