// Putting images onto pages: opaque, keyed, mirrored, shaded, blended and
// through run lists; and cutting images out of pages and other images.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/Image.h"
#include "Common/Grafik/Palette.h"
#include "Common/Grafik/PixelPacking.h"
#include "core/Debug.h"

namespace Vek::Graphic {

namespace {

// The visible part of an image at (x, y) on a page's clip rectangle.
struct Visible {
  // In a mirrored draw these still count columns and rows hidden at the page's left and top edge;
  // Mirror translates them to the other end of the image.
  int skipX, skipY;  // image columns and rows clipped on the left and top
  int width, height;
  int pageX, pageY;  // first page pixel
};

// Positions are 64-bit so that an int coordinate plus an offset or a size cannot overflow.
// ClipRight and ClipBottom are inclusive. With a clip range of 0 to 639, an image 10 wide at x =
// -3 gives left 0 and right 6, so skipX is 3, width is 7 and pageX is 0.
bool ClipToPage(const GFXPage& page, int64_t x, int64_t y, int64_t width, int64_t height, Visible& v) {
  // This rejection comes before the narrowing casts below, which rely on the image and the clip
  // rectangle being near each other. On this exit v is left unset.
  if (!(page.ClipLeft() < x + width && page.ClipTop() < y + height && page.ClipRight() >= x && page.ClipBottom() >= y))
    return false;
  const int64_t left = std::max<int64_t>(x, page.ClipLeft()), top = std::max<int64_t>(y, page.ClipTop());
  const int64_t right = std::min<int64_t>(x + width - 1, page.ClipRight());
  const int64_t bottom = std::min<int64_t>(y + height - 1, page.ClipBottom());
  v = {static_cast<int>(left - x),         static_cast<int>(top - y), static_cast<int>(right - left + 1),
       static_cast<int>(bottom - top + 1), static_cast<int>(left),    static_cast<int>(top)};
  // An image of zero width or height can pass the first test, but then right ends up below left or
  // bottom below top, and it is rejected here.
  return v.width > 0 && v.height > 0;
}

uint8_t* PageRow(const GFXPage& page, int y) { return page.Data() + static_cast<ptrdiff_t>(y) * page.Pitch(); }

// Image row and column of visible pixel (i, j), mirrored as the flags ask.
struct Mirror {
  // Set when the image is to be flipped left to right, or top to bottom.
  bool x, y;
  // The size of the whole image, not of its visible part, because mirroring counts from the
  // image's far edge.
  int width, height;
  // With an image 10 wide, skipX 3 and 7 visible columns, a mirrored row reads columns 6 down to
  // 0: clipping on the page's left hides the image's right side.
  int Column(const Visible& v, int j) const { return x ? width - 1 - v.skipX - j : v.skipX + j; }
  int Row(const Visible& v, int i) const { return y ? height - 1 - v.skipY - i : v.skipY + i; }
};

// A run list walk bounded by the list's size and the rows it is asked for:
// rows(row pointer advance) and runs(opaque, offset in row, count) per piece
// of a visible row after skipX columns.
template <typename Piece>
bool WalkRuns(const uint8_t* list, unsigned size, unsigned imageWidth, const Visible& v, Piece piece) {
  // The list holds, for each image row, a two-byte little-endian count followed by that many run
  // bytes. This index moves forward through the whole list, so rows can only be reached in order
  // from the top.
  size_t at = 0;
  auto rowBytes = [&](size_t& count) {
    // Without room for a row's count the walk ends; the rows already passed to piece stay drawn
    // and the result is still true.
    if (at + 2 > size) return false;
    count = static_cast<size_t>(list[at]) | static_cast<size_t>(list[at + 1]) << 8;
    at += 2;
    // A count that claims more than the list holds is cut to the bytes that remain, so no run is
    // read past the end.
    count = std::min<size_t>(count, size - at);
    return true;
  };
  size_t count = 0;
  // Rows clipped at the top are stepped over by their byte counts, without looking at their runs.
  for (int row = 0; row < v.skipY; ++row) {
    if (!rowBytes(count)) return true;
    at += count;
  }
  for (int i = 0; i < v.height; ++i) {
    if (!rowBytes(count)) return true;
    const size_t end = at + count;
    // skip is what remains to be dropped on the left, left is what may still be drawn, and offset
    // counts from the first visible pixel rather than from the image's edge.
    int64_t skip = v.skipX, left = v.width, offset = 0;
    for (; at < end && left > 0; ++at) {
      const uint8_t run = list[at];
      // The low seven bits are the run's length, with 0 standing for the full image width, and the
      // high bit marks a transparent run. So 0x05 draws 5 pixels, 0x85 passes over 5 and 0x80
      // leaves a whole row untouched.
      int64_t length = run & 0x7F;
      if (length == 0) length = imageWidth;
      // A run may straddle the clip edge: with skipX 3, a run of 5 loses 3 pixels and its other 2
      // start at offset 0.
      if (skip > 0) {
        const int64_t skipped = std::min(skip, length);
        skip -= skipped;
        length -= skipped;
        if (length == 0) continue;
      }
      const int64_t n = std::min(length, left);
      // Transparent runs are not reported, but they still advance offset below, so that later
      // pieces land in the right column.
      if ((run & 0x80) == 0) piece(i, static_cast<int>(offset), static_cast<int>(n));
      offset += n;
      left -= n;
    }
    // The loop stops early once the visible width is filled, so the rest of the row's runs must be
    // jumped or the next count would be read from the middle of them.
    at = end;
  }
  return true;
}

// Halves of a 16-bit pixel: the masks that drop each field's lowest bit.
uint32_t HalfMask(unsigned depth) { return depth == 16 ? 0x7BCF : 0x3DEF; }
// With each field's lowest bit clear, the sum of two masked pixels can carry only into an empty
// bit, and one shift right then averages all fields at once. At depth 16 green loses its two
// lowest bits. White over black gives 0xF79E >> 1 = 0x7BCF, which is also the HalfMask.
uint32_t BlendMask(unsigned depth) { return depth == 16 ? 0xF79E : 0x7BDE; }

// Copies rows of one fixed size; the compiler turns each into a few moves.
template <size_t RowBytes>
void CopyFixedRows(uint8_t* target, ptrdiff_t pitch, const uint8_t* source, size_t stride, int height) {
  for (int i = 0; i < height; ++i, source += stride, target += pitch) std::memcpy(target, source, RowBytes);
}

// Rows of up to 32 bytes as two overlapping moves of a power-of-two size,
// longer ones through memcpy: text cells and small sprites are mostly
// rows of 8 or 16 bytes, where a library call per row costs more than the copy.
void CopyRows(uint8_t* target, ptrdiff_t pitch, const uint8_t* source, size_t stride, size_t rowBytes, int height) {
  // Needs n <= rowBytes <= 2n, so that the two pieces cover the row without leaving it. For 20
  // bytes and n = 16 they are bytes 0 to 15 and 4 to 19. The size comes in as a type so that it is
  // a compile-time constant for the arrays and memcpy.
  auto twoMoves = [&](auto chunk) {
    constexpr size_t n = decltype(chunk)::value;
    for (int i = 0; i < height; ++i, source += stride, target += pitch) {
      uint8_t head[n], tail[n];
      std::memcpy(head, source, n);
      std::memcpy(tail, source + rowBytes - n, n);
      std::memcpy(target, head, n);
      std::memcpy(target + rowBytes - n, tail, n);
    }
  };
  switch (rowBytes) {
    case 16: CopyFixedRows<16>(target, pitch, source, stride, height); return;
    case 8: CopyFixedRows<8>(target, pitch, source, stride, height); return;
    case 32: CopyFixedRows<32>(target, pitch, source, stride, height); return;
    default: break;
  }
  // Rows below 4 bytes cannot use the overlapping moves, since the tail piece would start before
  // the row does.
  if (rowBytes > 32 || rowBytes < 4) {
    for (int i = 0; i < height; ++i, source += stride, target += pitch) std::memcpy(target, source, rowBytes);
  } else if (rowBytes >= 16) {
    twoMoves(std::integral_constant<size_t, 16>());
  } else if (rowBytes >= 8) {
    twoMoves(std::integral_constant<size_t, 8>());
  } else {
    twoMoves(std::integral_constant<size_t, 4>());
  }
}

}  // namespace

// Draws the image at (x, y), shifted by the page's offset. A plain copy that needs no clipping is
// finished here; everything else goes to PutImageClipped, which depends on the null checks made
// here.
bool Image::PutImage(GFXPage* page, int x, int y, unsigned flags, Image* other) {
  if (GetData() == nullptr || page == nullptr) return false;
  // The common case at once (text cells, tiles): an opaque image of the
  // page's depth wholly inside the clip rectangle is copied row by row.
  const int64_t px = int64_t{x} + page->OffsetX, py = int64_t{y} + page->OffsetY;
  const unsigned bytes = BytesPerPixel(page->Depth());
  // The clip edges are inclusive, hence the + 1. A depth for which bytes is 0 also takes the other
  // path, because the address arithmetic below needs whole bytes per pixel.
  if (((flags & 0xFFFF) == 0 || (flags == FlagRunListIfAny && CompressList() == nullptr)) && bytes != 0 &&
      GetDepth() == page->Depth() && GetWidth() != 0 && GetHeight() != 0 && px >= page->ClipLeft() &&
      py >= page->ClipTop() && px + GetWidth() <= int64_t{page->ClipRight()} + 1 &&
      py + GetHeight() <= int64_t{page->ClipBottom()} + 1) {
    // Image rows lie packed without padding, so the source stride equals the row size, while the
    // page advances by its own pitch.
    const size_t stride = size_t{GetWidth()} * bytes;
    const int height = static_cast<int>(GetHeight());
    // The page's Data() is read after GFXBegin and not used after GFXEnd; keep that order when
    // changing this block.
    page->GFXBegin();
    uint8_t* target = page->Data() + static_cast<ptrdiff_t>(py) * page->Pitch() + static_cast<ptrdiff_t>(px) * bytes;
    if (stride == 16)
      CopyFixedRows<16>(target, page->Pitch(), GetData(), stride, height);
    else
      CopyRows(target, page->Pitch(), GetData(), stride, stride, height);
    page->GFXEnd();
    return true;
  }
  return PutImageClipped(page, x, y, flags, other);
}

// Takes the caller's unshifted x and y and adds the page offset itself. It returns false only when
// the depth conversion fails: an image that is entirely clipped away, or a mode that merely logs a
// message, still gives true.
__attribute__((noinline)) bool Image::PutImageClipped(GFXPage* page, int x, int y, unsigned flags, Image* other) {
  const int64_t px = int64_t{x} + page->OffsetX, py = int64_t{y} + page->OffsetY;
  const unsigned pageDepth = page->Depth();
  // An 8-bit alpha map is exempt because its bytes are coverage values and not colours. The flags
  // must equal FlagAlphaMap exactly; in combination with other flags the image is converted.
  if (GetDepth() != pageDepth && !(flags == FlagAlphaMap && GetDepth() == 8)) {
    ::Palette palette = ::Palette::GreyPalette(256);
    // The grey palette serves unless the page is 8-bit, in which case the page's own palette takes
    // its place.
    if (pageDepth == 8) page->GetPalette(palette);
    // The conversion is applied to this image itself, not to a temporary copy, so the caller's
    // image has the page's depth afterwards.
    if (!Convert(pageDepth, &palette)) {
      LogToViewer("Image.PutImage: Depth %u is not equal to actual screen %d.", GetDepth(),
                  static_cast<int>(pageDepth));
      return false;
    }
  }
  // This compares the whole flags value, so it has to come before the upper bits are masked off.
  if (flags == FlagRunListIfAny) flags = CompressList() != nullptr ? FlagRunList : 0;
  flags &= 0xFFFF;
  Visible v;
  if (!ClipToPage(*page, px, py, GetWidth(), GetHeight(), v)) return true;
  // The first visible image byte at bytes per pixel.
  auto First = [this](const Visible& visible, int bytes) {
    return GetData() + (static_cast<size_t>(visible.skipY) * GetWidth() + static_cast<size_t>(visible.skipX)) * bytes;
  };
  // Every path from here on must reach GFXEnd, which is why the error cases below leave the switch
  // with break instead of returning.
  page->GFXBegin();
  // Only the keyed loops consult this. Run lists, alpha drawing and opaque rows ignore the mirror
  // flags.
  const Mirror mirror{(flags & FlagMirrorX) != 0, (flags & FlagMirrorY) != 0, static_cast<int>(GetWidth()),
                      static_cast<int>(GetHeight())};
  switch (pageDepth) {
    case 1:
    case 4: {
      const char* what = pageDepth == 1 ? "1-bit" : "4-bit";
      if (flags & FlagRunList) {
        LogToViewer("%s-Compressed not supported yet\n", what);
      } else if (flags & FlagTransparent) {
        LogToViewer("%s transparent not supported yet\n", what);
      } else {
        // Whole bytes: positions are not shifted within a byte.
        const int perByte = pageDepth == 1 ? 8 : 2;
        const int bytes = pageDepth == 1 ? (v.width + 7) / 8 : v.width / 2;
        // Divides down to the byte that holds the first pixel: at 1 bit per pixel, skipX 10 starts
        // at byte 1, which is pixel 8.
        const int imageStart = v.skipX / perByte, pageStart = v.pageX / perByte;
        const int rowBytes = static_cast<int>(LineSize());
        const int pageBytes = (page->Width() * static_cast<int>(pageDepth) + 7) / 8;
        // The copy is limited by the visible width, the rest of the image row and the rest of the
        // page row. The lower bound of 0 matters because memcpy would take a negative size as a
        // huge one.
        const int n = std::max(0, std::min({bytes, rowBytes - imageStart, pageBytes - pageStart}));
        for (int i = 0; i < v.height; ++i)
          std::memcpy(PageRow(*page, v.pageY + i) + pageStart,
                      GetData() + static_cast<ptrdiff_t>(v.skipY + i) * rowBytes + imageStart, static_cast<size_t>(n));
      }
      break;
    }
    case 8:
      if (flags & FlagRunList) {
        PutCompressed(page, PageRow(*page, v.pageY) + v.pageX, First(v, 1), v.width, v.height, v.skipX, v.skipY, 1);
      } else if (!(flags & FlagTransparent)) {
        PutRows(page, v.pageX, v.pageY, v.width, v.height, v.skipX, v.skipY);
      } else {
        // Only the low byte of the transparent colour is compared, as a palette index; pixels
        // equal to it leave the page as it was.
        const uint8_t key = static_cast<uint8_t>(GetTransparentColor());
        for (int i = 0; i < v.height; ++i) {
          const uint8_t* row = GetData() + static_cast<ptrdiff_t>(mirror.Row(v, i)) * GetWidth();
          uint8_t* target = PageRow(*page, v.pageY + i) + v.pageX;
          for (int j = 0; j < v.width; ++j) {
            const uint8_t p = row[mirror.Column(v, j)];
            if (p != key) target[j] = p;
          }
        }
      }
      break;
    case 15:
    case 16:
      // The order of these tests is the precedence: run list, alpha map, alpha mask, opaque,
      // keyed. FlagShade and FlagHalfBlend therefore have an effect only together with
      // FlagTransparent.
      if (flags & FlagRunList) {
        PutCompressed(page, PageRow(*page, v.pageY) + 2 * v.pageX, First(v, 2), v.width, v.height, v.skipX, v.skipY, 2);
      } else if (flags & FlagAlphaMap) {
        // The page address counts two bytes per pixel, but the source address counts one, because
        // this image is the alpha map itself.
        PutCompressedAlpha(page, PageRow(*page, v.pageY) + 2 * v.pageX, First(v, 1), v.width, v.height, v.skipX,
                           v.skipY, 2, other);
      } else if (flags & FlagAlphaMask) {
        PutCompressedAlphaMask(page, PageRow(*page, v.pageY) + 2 * v.pageX, First(v, 2), v.width, v.height, v.skipX,
                               v.skipY, 2, other);
      } else if (!(flags & FlagTransparent)) {
        PutRows(page, v.pageX, v.pageY, v.width, v.height, v.skipX, v.skipY);
      } else {
        const uint32_t key = GetTransparentColor() & 0xFFFF;
        const uint8_t* mask = nullptr;
        uint32_t maskKey = 0;
        if (flags & FlagShade) {
          if (other == nullptr) {
            LogToViewer("Fehler: Image.PutImage No MaskImage found for Mask Operation.");
            break;
          }
          // Converts the caller's mask image in place. The result is judged by looking at its
          // depth again rather than by the return value.
          if (other->GetDepth() != pageDepth) other->Convert(pageDepth, nullptr);
          if (other->GetDepth() != pageDepth) {
            LogToViewer("Fehler: Image.PutImage MaskImage depth does not match");
            break;
          }
          // The mask is read at the same row and column as the image, so it must be at least as
          // large in both directions.
          if (other->GetWidth() < GetWidth() || other->GetHeight() < GetHeight() || other->GetData() == nullptr) {
            LogToViewer("Fehler: Image.PutImage MaskImage smaller than Image.");
            break;
          }
          mask = other->GetData();
          maskKey = other->GetTransparentColor() & 0xFFFF;
        }
        const uint32_t half = HalfMask(pageDepth), blend = BlendMask(pageDepth);
        for (int i = 0; i < v.height; ++i) {
          // The mirrored row and column index both image and mask, which keeps the two aligned;
          // only the strides differ, since the mask's rows have its own width.
          const int row = mirror.Row(v, i);
          const uint8_t* source = GetData() + static_cast<ptrdiff_t>(row) * GetWidth() * 2;
          const uint8_t* maskRow = mask != nullptr ? mask + static_cast<ptrdiff_t>(row) * other->GetWidth() * 2
                                                   : nullptr;
          uint8_t* target = PageRow(*page, v.pageY + i) + 2 * v.pageX;
          for (int j = 0; j < v.width; ++j) {
            const int column = mirror.Column(v, j);
            const uint32_t p = Load16(source + 2 * column);
            if (p == key) continue;
            uint8_t* t = target + 2 * j;
            // Where the mask shows its own transparent colour the pixel is drawn as it is,
            // elsewhere at half brightness: pure red 0xF800 at depth 16 becomes 0x7800, red 31
            // turning into 15. A mask takes precedence over FlagHalfBlend.
            if (maskRow != nullptr)
              Store16(t, Load16(maskRow + 2 * column) == maskKey ? p : (p >> 1) & half);
            else if (flags & FlagHalfBlend)
              Store16(t, ((p & blend) + (Load16(t) & blend)) >> 1);
            else
              Store16(t, p);
          }
        }
      }
      break;
    case 24:
    case 32: {
      const int bytes = pageDepth == 24 ? 3 : 4;
      uint8_t* first = PageRow(*page, v.pageY) + bytes * v.pageX;
      if (flags & FlagRunList) {
        PutCompressed(page, first, First(v, bytes), v.width, v.height, v.skipX, v.skipY, bytes);
      } else if (!(flags & FlagTransparent)) {
        // At these depths the alpha map is considered only without FlagTransparent, and the alpha
        // mask flag is not looked at.
        if (flags & FlagAlphaMap)
          PutCompressedAlpha(page, first, First(v, 1), v.width, v.height, v.skipX, v.skipY, bytes, other);
        else
          PutRows(page, v.pageX, v.pageY, v.width, v.height, v.skipX, v.skipY);
      } else if (flags & FlagShade) {
        LogToViewer("Status: Image.PutImage Baustelle.");
      } else {
        // In 32-bit images the top byte takes part in the comparison, so a pixel is transparent
        // only if all four bytes match the key.
        const uint32_t mask = bytes == 3 ? 0xFFFFFF : 0xFFFFFFFF;
        const uint32_t key = GetTransparentColor() & mask;
        for (int i = 0; i < v.height; ++i) {
          const uint8_t* source = GetData() + static_cast<ptrdiff_t>(mirror.Row(v, i)) * GetWidth() * bytes;
          uint8_t* target = PageRow(*page, v.pageY + i) + bytes * v.pageX;
          for (int j = 0; j < v.width; ++j) {
            const uint8_t* s = source + static_cast<ptrdiff_t>(mirror.Column(v, j)) * bytes;
            const uint32_t p = bytes == 3 ? Load24(s) : Load32(s);
            if ((p & mask) != key) std::memcpy(target + j * bytes, s, static_cast<size_t>(bytes));
          }
        }
      }
      break;
    }
    default:
      LogToViewer("Fehler: Image.PutImage Unsupported Format %lu.", static_cast<unsigned long>(GetDepth()));
      break;
  }
  page->GFXEnd();
  return true;
}

// Does no clipping of its own: the caller passes a rectangle already cut by ClipToPage, with an
// image and page of the same depth.
void Image::PutRows(GFXPage* page, int pageX, int pageY, int width, int height, int skipX, int skipY) {
  const unsigned bytes = GetFaktor(GetDepth());
  const size_t rowBytes = static_cast<size_t>(width) * bytes;
  const size_t stride = static_cast<size_t>(GetWidth()) * bytes;
  const uint8_t* source = GetData() + static_cast<size_t>(skipY) * stride + static_cast<size_t>(skipX) * bytes;
  uint8_t* target = PageRow(*page, pageY) + static_cast<ptrdiff_t>(pageX) * bytes;
  CopyRows(target, page->Pitch(), source, stride, rowBytes, height);
}

// Draws the opaque runs of this image's list. Both pointers must already stand on the first
// visible pixel; skipX and skipY are passed only so that the list can be walked to the same place.
void Image::PutCompressed(GFXPage* page, uint8_t* pageFirst, const uint8_t* imageFirst, int width, int height,
                          int skipX, int skipY, int bytes) {
  if (CompressList() == nullptr) {
    LogToViewer("Fehler: Image.PutCompressed No CompressList found.");
    return;
  }
  const Visible v{skipX, skipY, width, height, 0, 0};
  const size_t stride = static_cast<size_t>(GetWidth()) * static_cast<size_t>(bytes);
  const ptrdiff_t pitch = page->Pitch();
  WalkRuns(CompressList(), CompressListSize(), GetWidth(), v, [&](int i, int offset, int count) {
    std::memcpy(pageFirst + i * pitch + static_cast<ptrdiff_t>(offset) * bytes,
                imageFirst + i * stride + static_cast<size_t>(offset) * bytes, static_cast<size_t>(count) * bytes);
  });
}

// Paints a single colour through this image, whose bytes say how strongly it covers the page. The
// other image supplies only that colour, as its transparent colour; without it the colour is 0.
void Image::PutCompressedAlpha(GFXPage* page, uint8_t* pageFirst, const uint8_t* alphaFirst, int width, int height,
                               int skipX, int skipY, int bytes, Image* other) {
  if (page == nullptr) {
    LogToViewer("Fehler: Image.PutCompressedAlpha No ActualPage found.");
    return;
  }
  if (CompressList() == nullptr) {
    LogToViewer("Fehler: Image.PutCompressedAlpha No CompressList found.");
    return;
  }
  if (other != nullptr && (other->GetWidth() < GetWidth() || other->GetHeight() < GetHeight())) {
    LogToViewer("Fehler: Image.PutCompressedAlpha ColorImage smaller than Image.");
    return;
  }
  // The alpha map holds one byte per pixel.
  const unsigned colour = other != nullptr ? other->GetTransparentColor() : 0;
  const Visible v{skipX, skipY, width, height, 0, 0};
  const ptrdiff_t pitch = page->Pitch();
  const unsigned depth = page->Depth();
  // Only opaque runs are blended, so the list saves visiting the empty parts of the map.
  WalkRuns(CompressList(), CompressListSize(), GetWidth(), v, [&](int i, int offset, int count) {
    PutAlphaSector(pageFirst + i * pitch + static_cast<ptrdiff_t>(offset) * bytes,
                   alphaFirst + static_cast<size_t>(i) * GetWidth() + offset, static_cast<unsigned>(count), colour,
                   depth);
  });
}

// Here this image supplies the colours, while the other one supplies both the coverage bytes and
// the run list, the reverse of PutCompressedAlpha.
void Image::PutCompressedAlphaMask(GFXPage* page, uint8_t* pageFirst, const uint8_t* imageFirst, int width, int height,
                                   int skipX, int skipY, int bytes, Image* other) {
  if (other == nullptr) {
    LogToViewer("Fehler: Image.PutCompressedAlphaMask No MaskImage found.");
    return;
  }
  if (other->CompressList() == nullptr) {
    LogToViewer("Fehler: Image.PutCompressedAlphaMask No CompressList found.");
    return;
  }
  if (other->GetWidth() < GetWidth() || other->GetHeight() < GetHeight() || other->GetData() == nullptr) {
    LogToViewer("Fehler: Image.PutCompressedAlphaMask MaskImage smaller than Image.");
    return;
  }
  // The mask holds one byte per pixel in rows of its own width, which its
  // run list walks too.
  const Visible v{skipX, skipY, width, height, 0, 0};
  const size_t stride = static_cast<size_t>(GetWidth()) * static_cast<size_t>(bytes);
  const size_t maskStride = other->GetWidth();
  const uint8_t* maskFirst = other->GetData() + static_cast<size_t>(skipY) * maskStride + static_cast<size_t>(skipX);
  const ptrdiff_t pitch = page->Pitch();
  // The walk gets the mask's width, because a run length of 0 in its list means a full row of the
  // mask, which may be wider than this image.
  WalkRuns(other->CompressList(), other->CompressListSize(), other->GetWidth(), v, [&](int i, int offset, int count) {
    PutAlphaMaskSector(pageFirst + i * pitch + static_cast<ptrdiff_t>(offset) * bytes,
                       imageFirst + i * stride + static_cast<size_t>(offset) * bytes,
                       maskFirst + static_cast<size_t>(i) * maskStride + offset, static_cast<unsigned>(count));
  });
}

// Blends one colour, given in the page's own pixel format, over count pixels. Coverage is reduced
// to a weight of 0 to 31 out of 32, so even alpha 255 lets a trace of the page through.
void Image::PutAlphaSector(uint8_t* pagePixels, const uint8_t* alpha, unsigned count, unsigned colour, unsigned depth) {
  if (depth == 15 || depth == 16) {
    // Red, green and blue spread apart so one multiplication weighs all three.
    const bool is565 = depth == 16;
    auto spread = [is565](uint32_t p) {
      // At depth 16 red moves to bit 21, green to bit 10 and blue stays at bit 0, leaving at least
      // five free bits above each field. Products with weights adding up to 32 thus stay within 32
      // bits and do not run into each other.
      return is565 ? (((p & 0xF800) | ((p >> 5) & 0x3F)) << 10) | (p & 0x1F)
                   : (((p & 0x7C00) | ((p >> 5) & 0x1F)) << 10) | (p & 0x1F);
    };
    const uint32_t c = spread(colour & 0xFFFF);
    for (unsigned k = 0; k < count; ++k) {
      // Such values give a weight of 0, so the page pixel need not be touched.
      if (alpha[k] <= 7) continue;
      const uint32_t w = alpha[k] >> 3;
      uint8_t* t = pagePixels + 2 * k;
      // The result is 32 times too large; the shifts in the next statement divide by 32 and move
      // the fields back in one go.
      const uint32_t e = c * w + spread(Load16(t)) * (32 - w);
      Store16(t, is565 ? ((e >> 15) & 0xF800) | ((e >> 10) & 0x7E0) | ((e >> 5) & 0x1F)
                       : ((e >> 15) & 0x7C00) | ((e >> 10) & 0x3E0) | ((e >> 5) & 0x1F));
    }
    return;
  }
  if (depth == 24 || depth == 32) {
    const unsigned bytes = depth / 8;
    for (unsigned k = 0; k < count; ++k) {
      if (alpha[k] <= 7) continue;
      const uint32_t w = alpha[k] >> 3;
      uint8_t* t = pagePixels + bytes * k;
      // Blends the three colour bytes and leaves the fourth byte of a 32-bit pixel alone. Alpha
      // 128 gives weight 16, so colour 200 over page 100 becomes (16 * 200 + 16 * 100) >> 5 = 150.
      for (int b = 0; b < 3; ++b)
        t[b] = static_cast<uint8_t>((w * ((colour >> (8 * b)) & 0xFF) + (32 - w) * t[b]) >> 5);
    }
    return;
  }
  LogToViewer("Fehler: Image.PutAlphaSector Unsupported Imageformat for Operation.");
}

// Blends image pixels over page pixels, each with its own mask weight. The depth is taken from the
// image, so image and page must already agree.
void Image::PutAlphaMaskSector(uint8_t* pagePixels, const uint8_t* imagePixels, const uint8_t* mask, unsigned count) {
  const unsigned depth = GetDepth();
  if (depth != 15 && depth != 16) {
    LogToViewer("Fehler: Image.PutAlphaMaskSector Unsupported Imageformat for Operation.");
    return;
  }
  const bool is565 = depth == 16;
  auto spread = [is565](uint32_t p) {
    // The fields start at bits 20, 9 and 0 for depth 16, and at 20, 10 and 0 for depth 15. This
    // differs from PutAlphaSector, so the shifts that pack the result differ too and must be
    // changed together with it.
    return is565 ? ((((p & 0xF800) << 5) | (p & 0x7E0)) << 4) | (p & 0x1F)
                 : ((((p & 0x7C00) << 5) | (p & 0x3E0)) << 5) | (p & 0x1F);
  };
  for (unsigned k = 0; k < count; ++k) {
    const uint32_t w = mask[k] >> 3;
    uint8_t* t = pagePixels + 2 * k;
    const uint32_t e = spread(Load16(t)) * (32 - w) + spread(Load16(imagePixels + 2 * k)) * w;
    Store16(t, is565 ? ((e >> 14) & 0xF800) | ((e >> 9) & 0x7C0) | ((e >> 5) & 0x1F)
                     : ((e >> 15) & 0x7C00) | ((e >> 10) & 0x3E0) | ((e >> 5) & 0x1F));
  }
}

// Draws with one palette index exchanged for another. Unlike PutImage it takes x and y without the
// page's offset, and returns false when nothing is visible.
bool Image::PutImageReplaceColor(GFXPage* page, int x, int y, unsigned colour, unsigned replacement) {
  if (page == nullptr) {
    LogToViewer("Image.PutImageReplaceColor: pPage = NULL");
    return false;
  }
  if (GetDepth() != page->Depth() || GetData() == nullptr) return false;
  Visible v;
  if (!ClipToPage(*page, x, y, GetWidth(), GetHeight(), v)) return false;
  // Other depths that match the page report success without drawing.
  if (GetDepth() != 8) return true;
  const uint8_t key = static_cast<uint8_t>(GetTransparentColor()), from = static_cast<uint8_t>(colour);
  for (int i = 0; i < v.height; ++i) {
    const uint8_t* source = GetData() + static_cast<size_t>(v.skipY + i) * GetWidth() + v.skipX;
    uint8_t* target = PageRow(*page, v.pageY + i) + v.pageX;
    // The transparency test comes first, so a pixel equal to the key stays undrawn even when
    // colour names the same index.
    for (int j = 0; j < v.width; ++j)
      if (source[j] != key) target[j] = source[j] == from ? static_cast<uint8_t>(replacement) : source[j];
  }
  return true;
}

// Stretches each row to its own width, taken from widthTable, and centres it on the unscaled
// image. The table needs tableLength + 1 entries, as interpolation reads the one after the last.
// Drawing is bounded by the page's size, not by its clip rectangle, and is opaque.
bool Image::PutImageScale(GFXPage* page, int x, int y, const float* widthTable, float phase, unsigned tableLength) {
  if (page == nullptr) {
    LogToViewer("Image.PutImageScale pPage = NULL.");
    return false;
  }
  if (GetDepth() != page->Depth()) {
    LogToViewer("Image.PutImageScale Wrong Depth.");
    return false;
  }
  switch (GetDepth()) {
    case 8: LogToViewer("Status: Image.PutImageScale 8 Bit gibt's noch nicht."); return true;
    case 24: LogToViewer("Status: Image.PutImageScale 24 Bit gibt's noch nicht."); return true;
    case 32: LogToViewer("Status: Image.PutImageScale 32 Bit gibt's noch nicht."); return true;
    case 15:
    case 16: break;
    default: return true;
  }
  if (GetData() == nullptr || widthTable == nullptr || tableLength == 0 || GetWidth() == 0 || !std::isfinite(phase))
    return true;
  const float n = static_cast<float>(tableLength);
  const int width = static_cast<int>(GetWidth());
  for (unsigned i = 0; i < GetHeight(); ++i) {
    const int64_t r = int64_t{y} + i;
    if (r < 0 || r >= page->Height()) continue;
    // The row's place in the table, wrapped into it (a one-row image sits at the phase).
    float e = GetHeight() > 1 ? (n - 1.0f) * static_cast<float>(i) / static_cast<float>(GetHeight() - 1) + phase
                              : phase;
    // fmod keeps the sign, so with 16 entries -3 stays -3 and is lifted to 13.
    e = std::fmod(e, n);
    if (e < 0.0f) e += n;
    unsigned k = static_cast<unsigned>(e);
    // Adding n to a tiny negative value can round to n itself, which would index one step too far.
    if (k >= tableLength) k = tableLength - 1;
    // Interpolates between neighbouring entries: e = 5.5 gives the mean of entries 5 and 6.
    const float factor = (widthTable[k + 1] - widthTable[k]) * (e - static_cast<float>(k)) + widthTable[k];
    const float scaled = factor * static_cast<float>(width);
    // Written as a negation so that NaN is skipped as well. The limits keep the cast to int in
    // range and s at 1 or more, so the division below is defined.
    if (!(scaled >= 1.0f) || scaled > 1.0e7f) continue;
    const int s = static_cast<int>(scaled);
    // For a width of 100 and a factor of 0.5, s is 50, each page pixel advances 2 image columns,
    // and the row starts 25 pixels to the right of x.
    const float step = static_cast<float>(width) / static_cast<float>(s);
    const int64_t start = int64_t{x} + (width - s) / 2;
    uint8_t* row = PageRow(*page, static_cast<int>(r));
    const uint8_t* source = GetData() + static_cast<size_t>(i) * GetWidth() * 2;
    if (start + s < 0) continue;  // wholly left of the page
    // The position steps from the row's start even where the row begins left
    // of the page, so the visible part takes the same columns as it would
    // with the whole row on the page.
    float position = 0.0f;
    for (int64_t j = 0; j <= s && start + j < page->Width(); ++j, position += step) {
      if (start + j < 0) continue;
      // The loop includes j = s, and rounding adds up in position, so the column is held at the
      // last one of the image.
      const int column = std::min(static_cast<int>(position), width - 1);
      std::memcpy(row + 2 * (start + j), source + 2 * column, 2);
    }
  }
  return true;
}

// Fills the existing image from the page area at (x, y), using the image's own size as the size of
// the area. The result tells only whether a page was given.
bool Image::GetImage(GFXPage* page, int x, int y) {
  if (page == nullptr) return false;
  page->GFXBegin();
  ContextDescriptor source(page);
  ContextDescriptor target(this);
  source.CopyArea(x, y, static_cast<int>(GetWidth()), static_cast<int>(GetHeight()), 0, 0, &target);
  page->GFXEnd();
  return true;
}

bool Image::GetNewImage(GFXPage* page, int x, int y, int width, int height) {
  if (page == nullptr) {
    LogToViewer("Fehler: Image.GetNewImage No ActualPage.");
    return false;
  }
  // Negative sizes are refused before the casts to unsigned, which would turn them into huge ones.
  if (width < 0 || height < 0) return false;
  // Gives this image the requested size and the page's depth first, because GetImage takes its
  // extent from the image.
  Create(static_cast<unsigned>(width), static_cast<unsigned>(height), page->Depth(), 0, 0);
  return GetImage(page, x, y);
}

// Returns a new image of the same depth that the caller must delete, or null when there are no
// pixels, the start lies outside, the size is not positive or memory runs out.
Image* Image::GetSubImage(int x, int y, int width, int height) {
  // Only the low 16 bits of the position count: -1 becomes 65535, which the next test rejects
  // unless the image is larger than that.
  const unsigned ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
  if (GetData() == nullptr || ux >= GetWidth() || uy >= GetHeight() || width <= 0 || height <= 0) return nullptr;
  Image* part = new (std::nothrow) Image(static_cast<unsigned>(width), static_cast<unsigned>(height), GetDepth(), 0, 0);
  if (part == nullptr) return nullptr;
  // The constructor has no return value, so missing pixels are the sign that their allocation
  // failed.
  if (part->GetData() == nullptr) {
    delete part;
    return nullptr;
  }
  ContextDescriptor source(this);
  ContextDescriptor target(part);
  source.CopyArea(static_cast<int>(ux), static_cast<int>(uy), width, height, 0, 0, &target);
  return part;
}

}  // namespace Vek::Graphic
