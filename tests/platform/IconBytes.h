// Icon resources as the resource compiler lays them out, for tests that put
// icons into the executable's resource table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace IconBytes {

inline void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
inline void Put32(std::vector<BYTE>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An icon image: the bitmap header, the colour table, the rows bottom-up
// (each given top-down here as its packed bytes) and the mask.
inline std::vector<BYTE> Image(int width, int height, int bits, const std::vector<std::uint32_t>& colours,
                               const std::vector<std::vector<BYTE>>& rows, const std::vector<std::vector<BYTE>>& mask) {
  std::vector<BYTE> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(2 * height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  out[32] = static_cast<BYTE>(colours.size());  // colours used
  for (std::uint32_t c : colours) Put32(out, c);
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::vector<BYTE> row = rows[static_cast<size_t>(y)];
    row.resize(stride, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<BYTE> row = mask[static_cast<size_t>(y)];
    row.resize(maskStride, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// One image of a group: its width (and height), bits per pixel, resource id
// and size in bytes.
struct Entry {
  int width;
  int bits;
  WORD id;
  std::uint32_t bytes = 0;
};
// An icon group: the directory of its images.
inline std::vector<BYTE> Group(const std::vector<Entry>& entries) {
  std::vector<BYTE> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(entries.size()));
  for (const Entry& e : entries) {
    out.push_back(static_cast<BYTE>(e.width));
    out.push_back(static_cast<BYTE>(e.width));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(e.bits));
    Put32(out, e.bytes);
    Put16(out, e.id);
  }
  return out;
}

}  // namespace IconBytes
