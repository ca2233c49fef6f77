// A keyed store of images, one per 32-bit key in key order. Nothing in the
// game makes one; it is there for code built on the game library.
#pragma once

#include <cstdint>
#include <map>

#include "Common/Grafik/GfxImage.h"

class CGameData {
 public:
  CGameData() = default;
  virtual ~CGameData() { images.clear(); }

  std::map<std::uint32_t, Vek::Graphic::Image> images;
};
