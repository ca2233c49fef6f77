/*
 * Turns an icon resource of the executable into a top-down picture of 0xAARRGGBB pixels.
 * IconPictureOf reads the icon's group directory, ranks its images by how near their width is to
 * the wanted size, and hands them one by one to DecodeIconImage until one decodes. The decoder
 * holds the sizes its header implies against the resource's length before it reads pixels, and
 * writes its output only on success.
 */
#include "platform/internal/Icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Resource.h"

namespace Platform::Windows {

namespace {

constexpr WORD kIconImage = 3;
constexpr size_t kInfoHeader = 40;
constexpr size_t kGroupHeader = 6;
constexpr size_t kGroupEntry = 14;
constexpr int kLargest = 256;

std::uint32_t Read32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
WORD Read16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// A null resource gives null data and size 0, so the result of a failed find can be passed
// straight in.
bool Bytes(HRSRC found, const BYTE*& data, DWORD& size) {
  HMODULE module = ExecutableModule();
  data = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
  size = found ? SizeofResource(module, found) : 0;
  return data != nullptr;
}

}  // namespace

bool DecodeIconImage(const BYTE* data, size_t size, IconPicture& out) {
  if (!data || size < kInfoHeader) return false;
  const std::uint32_t headerSize = Read32(data);
  const auto width = static_cast<std::int32_t>(Read32(data + 4));
  const auto doubled = static_cast<std::int32_t>(Read32(data + 8));
  const WORD bits = Read16(data + 14);
  const std::uint32_t compression = Read32(data + 16);
  const std::uint32_t used = Read32(data + 32);
  if (headerSize < kInfoHeader || headerSize > size || compression != 0) return false;
  // The stored height counts colour rows and mask rows together: an icon 32 pixels high says 64,
  // and an odd value is refused.
  if (width < 1 || width > kLargest || doubled < 2 || doubled > 2 * kLargest || doubled % 2) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int height = doubled / 2;

  size_t colours = 0;
  if (bits <= 8) {
    colours = used ? used : (size_t{1} << bits);
    if (colours > (size_t{1} << bits)) return false;
  }
  const size_t pixelsAt = headerSize + colours * 4;
  // Rows are padded to whole 32-bit units: 17 pixels of 24 bits are 408 bits, so 13 units or 52
  // bytes.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t maskAt = pixelsAt + stride * static_cast<size_t>(height);
  if (maskAt + maskStride * static_cast<size_t>(height) > size) return false;

  IconPicture picture;
  picture.width = width;
  picture.height = height;
  picture.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom first, so picture row 0 comes from the last one.
    const BYTE* row = data + pixelsAt + stride * static_cast<size_t>(height - 1 - y);
    std::uint32_t* target = picture.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      std::uint32_t bgra = 0;
      if (bits == 32) {
        bgra = Read32(row + 4 * x);
        anyAlpha = anyAlpha || (bgra >> 24) != 0;
      } else if (bits == 24) {
        const BYTE* p = row + 3 * x;
        bgra = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16;
      } else {
        // The leftmost pixel sits in a byte's highest bits: at 4 bits, x = 2 starts at bit 8, so
        // byte 1 is shifted right by 8 - 4 - 0 = 4.
        const size_t bit = static_cast<size_t>(x) * bits;
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index < colours) bgra = Read32(data + headerSize + 4 * index) & 0x00FFFFFF;
      }
      // Pixels and colour entries hold blue, green, red, alpha: read as one
      // little-endian number they are 0xAARRGGBB.
      target[x] = bgra;
    }
  }
  // Without any alpha the whole picture would be invisible, so the one-bit mask decides instead: a
  // set bit clears the pixel, a clear bit makes it opaque. One pixel with alpha is enough for the
  // mask to be ignored.
  if (!anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const BYTE* row = data + maskAt + maskStride * static_cast<size_t>(height - 1 - y);
      std::uint32_t* target = picture.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x) {
        const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
        target[x] = transparent ? 0 : (target[x] & 0x00FFFFFF) | 0xFF000000u;
      }
    }
  }
  out = std::move(picture);
  return true;
}

bool IconPictureOf(HICON icon, int size, IconPicture& out) {
  const BYTE* group = nullptr;
  DWORD groupSize = 0;
  if (!Bytes(IconGroupOf(icon), group, groupSize) || groupSize < kGroupHeader) return false;
  const WORD count = Read16(group + 4);
  // The directory must hold all the entries it counts: 3 entries need 6 + 3 * 14 = 48 bytes.
  if (Read16(group + 2) != 1 || kGroupHeader + size_t{count} * kGroupEntry > groupSize) return false;

  // Nearest width first, then the most colours, then the directory's order;
  // a failing image tries the next best.
  struct Candidate {
    int distance;
    int bits;
    WORD id;
  };
  std::vector<Candidate> order;
  order.reserve(count);
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = group + kGroupHeader + size_t{i} * kGroupEntry;
    const int width = entry[0] ? entry[0] : kLargest;
    order.push_back({std::abs(width - size), Read16(entry + 6), Read16(entry + 12)});
  }
  // For size 32, widths 16 and 48 are equally near, so the deeper image goes first.
  std::stable_sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.bits > b.bits;
  });
  for (const Candidate& candidate : order) {
    const BYTE* image = nullptr;
    DWORD imageSize = 0;
    if (Bytes(FindResourceW(ExecutableModule(), MAKEINTRESOURCEW(candidate.id), MAKEINTRESOURCEW(kIconImage)), image,
              imageSize) &&
        DecodeIconImage(image, imageSize, out))
      return true;
  }
  return false;
}

}  // namespace Platform::Windows
