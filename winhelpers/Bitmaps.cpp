/*
 * Converts between image data and packed DIB blocks in movable global memory. CreateHDIBFromImage
 * fills a header, sizes the block from it, and then writes the palette or colour masks and the
 * rows, last image row first. HDIBToImage goes the other way: it checks each part against the
 * block's real size before reading it, then copies the rows and the palette. Both take the size of
 * the colour table from DIBPaletteSize and the row stride from RowSize, so the offsets agree in
 * both directions. 5-6-5 pixels are written as they are but read back as 5-5-5.
 */
#include "winhelpers/Bitmaps.h"

#include <algorithm>
#include <cstring>

#include "core/Debug.h"
#include "platform/Gdi.h"
#include "platform/Memory.h"

namespace Win::Helpers {
namespace {

using Vek::Graphic::ImageData;

constexpr DWORD kBitFields = 3;

// Put together byte by byte in little-endian order, so the pointer needs no alignment.
std::uint32_t U32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The colour masks written for a 16-bit format, or none (plain 5-5-5).
bool MasksOf(int format, std::uint32_t masks[3]) {
  if (format == ImageData::R5G6B5) {
    masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
    return true;
  }
  if (format == ImageData::A4R4G4B4) {
    masks[0] = 0x0F00, masks[1] = 0x00F0, masks[2] = 0x000F;
    return true;
  }
  return false;
}

// DIB rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, 12 bytes. The 64-bit width keeps the product from overflowing for widths taken from a
// header.
std::size_t RowSize(std::int64_t width, int bits) { return static_cast<std::size_t>(((width * bits + 31) / 32) * 4); }

}  // namespace

// Works on the raw header bytes, which must reach offset 35 unless the size field says 12. The
// short header keeps its bit count at offset 10, the longer ones at 14. Its entries have 3 bytes,
// so 16 colours take 48 bytes there and 64 otherwise.
std::uint16_t DIBPaletteSize(const void* header) {
  const auto* h = static_cast<const BYTE*>(header);
  const std::uint32_t size = U32(h);
  if (size == 12) {
    switch (U16(h + 10)) {
      case 1: return 6;
      case 4: return 48;
      case 8: return 768;
      default: return 0;
    }
  }
  const std::uint32_t used = U32(h + 32);
  if (used != 0) return static_cast<std::uint16_t>(used * 4);
  switch (U16(h + 14)) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
  }
}

// Returns an unlocked block. Palette entries that the image lacks stay zero, because the memory is
// zeroed when it is allocated and when it grows.
HGLOBAL CreateHDIBFromImage(const ImageData& image) {
  const int depth = image.BitsPerPixel();
  // 2-bit rows have no DIB form that this writes: refused.
  if (depth != 1 && depth != 4 && depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
    return nullptr;
  // A 15-bit image is stored with a bit count of 16 and no masks, which readers of a DIB take as
  // 5-5-5.
  const int bits = depth == 15 ? 16 : depth;
  const int width = image.Width();
  const int height = image.Height();
  std::uint32_t masks[3];
  const bool bitFields = bits == 16 && MasksOf(image.ImageFormat(), masks);
  const std::size_t row = RowSize(width, bits);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = bitFields ? kBitFields : BI_RGB;
  header.biSizeImage = static_cast<DWORD>(row * static_cast<std::size_t>(height));
  // The header's count of colours used is still 0 here, so the size follows from the bit count. An
  // 8-bit image gets 1024 bytes and its rows start at 40 + 1024 = 1064; a 5-6-5 image has no table
  // and starts at 40 + 12 = 52.
  const std::size_t table = DIBPaletteSize(&header);
  const std::size_t start = sizeof header + table + (bitFields ? 12 : 0);

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, start);
  if (!block) return nullptr;
  HGLOBAL grown = GlobalReAlloc(block, start + header.biSizeImage, GMEM_MOVEABLE | GMEM_ZEROINIT);
  // A failed GlobalReAlloc leaves the old block valid, so it must still be freed here.
  if (!grown) {
    GlobalFree(block);
    return nullptr;
  }
  block = grown;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(bytes, &header, sizeof header);
  if (bits <= 8 && image.HasPalette()) {
    const int entries = std::min(image.Palette().Entries(), 1 << bits);
    for (int i = 0; i < entries; ++i) {
      // Table entries are stored as blue, green, red and a fourth byte that stays zero.
      BYTE* e = bytes + sizeof header + 4 * i;
      e[0] = image.Palette().Blue(static_cast<unsigned>(i));
      e[1] = image.Palette().Green(static_cast<unsigned>(i));
      e[2] = image.Palette().Red(static_cast<unsigned>(i));
    }
  }
  if (bitFields) std::memcpy(bytes + sizeof header + table, masks, 12);
  // The two strides can differ, so the shorter one limits the copy and neither row is overrun.
  const std::size_t copy = std::min<std::size_t>(row, static_cast<std::size_t>(image.LineSize()));
  for (int y = 0; y < height; ++y)
    std::memcpy(bytes + start + row * static_cast<std::size_t>(height - 1 - y),
                image.Data() + static_cast<std::ptrdiff_t>(image.Pitch()) * y, copy);
  GlobalUnlock(block);
  return block;
}

// The order of the checks matters: each one makes the reads and subtractions after it stay inside
// the block. A failed check returns the image while it is still empty.
ImageData HDIBToImage(HGLOBAL block) {
  ImageData image;
  if (!block) return image;
  const std::size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return image;
  // Unlocks the block on every return below, the early ones included.
  struct Unlock {
    HGLOBAL b;
    ~Unlock() { GlobalUnlock(b); }
  } unlock{block};
  if (size < sizeof(BITMAPINFOHEADER)) return image;
  const std::uint32_t headerSize = U32(bytes);
  // Width and height are signed 32-bit fields, widened to 64 bits so that the arithmetic below
  // cannot overflow.
  const std::int64_t width = static_cast<std::int32_t>(U32(bytes + 4));
  const std::int64_t height = static_cast<std::int32_t>(U32(bytes + 8));
  const int bits = U16(bytes + 14);
  const std::uint32_t compression = U32(bytes + 16);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size) return image;
  if (compression != BI_RGB && compression != kBitFields) return image;
  if (width <= 0 || height == 0 || width > 0x7FFFFFFF) return image;
  // The table's whole size: a count of colours used that does not fit 16 bits stays what it is.
  const std::uint32_t used = U32(bytes + 32);
  const std::uint64_t table = used ? std::uint64_t{used} * 4 : DIBPaletteSize(bytes);
  // The header was found to fit in the block above, so this subtraction cannot wrap round.
  if (table > size - headerSize) return image;
  std::size_t start = headerSize + static_cast<std::size_t>(table);
  std::uint32_t masks[3] = {0, 0, 0};
  if (compression == kBitFields) {
    if (start + 12 > size) return image;
    for (int i = 0; i < 3; ++i) masks[i] = U32(bytes + start + 4 * i);
    start += 12;
  }
  const std::uint32_t redMask = masks[0];
  std::uint32_t fourBitMasks[3];
  MasksOf(ImageData::A4R4G4B4, fourBitMasks);
  // The 4-4-4-4 masks that CreateHDIBFromImage writes: the values are kept.
  const bool fourBits = bits == 16 && std::equal(masks, masks + 3, fourBitMasks);
  // The lowest 32-bit height gives 2147483648 rows here, which the limit of 0x7FFFFFFF below
  // refuses.
  const std::int64_t rows = height < 0 ? -height : height;
  int format = 0;
  switch (bits) {
    case 1: format = ImageData::P1; break;
    case 4: format = ImageData::P4; break;
    case 8: format = ImageData::P8; break;
    case 16: format = fourBits ? ImageData::A4R4G4B4 : ImageData::X1R5G5B5; break;
    case 24: format = ImageData::R8G8B8; break;
    case 32: format = ImageData::X8R8G8B8; break;
    default: LogToViewer("HDIB unsupported %d", bits); return image;
  }
  const std::size_t row = RowSize(width, bits);
  // Dividing the bytes left by the row size avoids a product that could overflow. With 100 bytes
  // left and rows of 12, up to 8 rows are accepted.
  if (start > size || rows > static_cast<std::int64_t>((size - start) / (row ? row : 1)) || rows > 0x7FFFFFFF)
    return image;
  if (!image.CreateData(static_cast<int>(width), static_cast<int>(rows), format)) return ImageData();
  const std::size_t copy = std::min<std::size_t>(row, static_cast<std::size_t>(image.LineSize()));
  for (std::int64_t y = 0; y < rows; ++y) {
    // A positive height means the bottom row is stored first: with 3 rows, image row 0 comes from
    // stored row 2. A negative height means the rows are already top-down.
    const std::int64_t stored = height < 0 ? y : rows - 1 - y;
    BYTE* target = image.Data() + static_cast<std::ptrdiff_t>(image.Pitch()) * y;
    std::memcpy(target, bytes + start + row * static_cast<std::size_t>(stored), copy);
    if (bits == 16 && redMask == 0xF800) {
      // 5-6-5 to 5-5-5: the lowest green bit goes.
      for (std::int64_t x = 0; x < width; ++x) {
        std::uint16_t v;
        std::memcpy(&v, target + 2 * x, 2);
        // Red and green move down one bit and blue stays: pure green 0x07E0 becomes 0x03E0.
        v = static_cast<std::uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x001F));
        std::memcpy(target + 2 * x, &v, 2);
      }
    }
  }
  if (bits <= 8) {
    // The palette gets its full size for the depth, but only entries that the block holds are set.
    // A table longer than the depth can use is cut off.
    const std::size_t entries = std::min<std::size_t>(static_cast<std::size_t>(table / 4), std::size_t{1} << bits);
    image.Palette().Resize(static_cast<unsigned>(std::size_t{1} << bits));
    for (std::size_t i = 0; i < entries; ++i) {
      const BYTE* e = bytes + headerSize + 4 * i;
      image.Palette().SetColor(static_cast<unsigned>(i), e[2], e[1], e[0]);
    }
  }
  return image;
}

}  // namespace Win::Helpers
