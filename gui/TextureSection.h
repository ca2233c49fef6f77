// The texture-section record of the asset layer as the user interface holds
// it: skin and texture-piece data that components store, copy and return whole
// without looking inside. An all-zero record stands for "no section".
#pragma once

#include <cstdint>

#include "core/Rect.h"

struct OsTextureSection {
  const void* texture = nullptr;  // the texture asset, not owned
  math::tRect<int> area;          // the part of the texture, in texels
  std::uint32_t flags = 0;

  bool operator==(const OsTextureSection& o) const {
    return texture == o.texture && area == o.area && flags == o.flags;
  }
  bool operator!=(const OsTextureSection& o) const { return !(*this == o); }
};
