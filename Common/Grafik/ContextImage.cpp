// Raster contexts on images, and images made from raster contexts.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/Image.h"

namespace Vek::Graphic {

// A null image leaves the context exactly as the default constructor made it. AttachImage's result
// can be dropped here because null is its only failure.
ContextDescriptor::ContextDescriptor(const Image* image, const ::Palette* palette) : ContextDescriptor() {
  if (image != nullptr) AttachImage(image, palette);
}

// The area is clamped to the image: the view shows the part of it that
// lies on the image's pixels.
ContextDescriptor::ContextDescriptor(const Image* image, int x, int y, int width, int height, const ::Palette* palette)
    : ContextDescriptor() {
  // Without pixels the context keeps its default state, and none of the fields below are touched.
  if (image == nullptr || image->GetData() == nullptr) return;
  const int imageWidth = static_cast<int>(image->GetWidth()), imageHeight = static_cast<int>(image->GetHeight());
  // A size of 0 means the image's full size, cut at the edge by the clamps below. On an image 100
  // wide, x = 30 with width 0 gives left 30 and right 100, so the view is 70 pixels wide.
  if (width == 0) width = imageWidth;
  if (height == 0) height = imageHeight;
  const int64_t left = std::clamp<int64_t>(x, 0, imageWidth), top = std::clamp<int64_t>(y, 0, imageHeight);
  const int64_t right = std::clamp<int64_t>(int64_t{x} + width, 0, imageWidth);
  const int64_t bottom = std::clamp<int64_t>(int64_t{y} + height, 0, imageHeight);
  depth_ = static_cast<int>(image->GetDepth());
  const int format = FormatFromDepth(depth_);
  const int pitch = static_cast<int>(image->LineSize());
  // Depth 15 occupies 16 bits per pixel, so the offset has to count 16 for it: left = 10 starts 20
  // bytes into the row.
  const int bits = depth_ == 15 ? 16 : depth_;
  uint8_t* first = image->GetData() + top * pitch + left * bits / 8;
  // A negative width or height puts right before left or bottom before top; the difference is
  // raised to 0 and the view ends up empty.
  ImageData::SetData(static_cast<int>(std::max<int64_t>(0, right - left)),
                     static_cast<int>(std::max<int64_t>(0, bottom - top)), pitch, format, first);
  SetupDepthFunctions();
  // SetupDepthFunctions has just computed the pitch from the view's own width. Rows still lie one
  // image line apart, so the image's pitch has to be put back after that call.
  pitch_ = pitch;
  SetWholeClip();
  empty_ = width_ == 0 || height_ == 0;
  if (depth_ <= 8 && palette != nullptr) palette_ = *palette;
  if (image->CompressList() != nullptr) transparentColor_ = image->TransparentColorRGB(nullptr);
}

// Re-targets an existing context. The context then works on the image's own pixels, so the image
// has to outlive its use; CopyToImage relies on this sharing.
bool ContextDescriptor::AttachImage(const Image* image, const ::Palette* palette) {
  if (image == nullptr) return false;
  FreeOwnedPixels();
  offsetView_ = false;
  empty_ = false;
  depth_ = static_cast<int>(image->GetDepth());
  ImageData::SetData(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()), 0,
                     FormatFromDepth(depth_), image->GetData());
  // Cleared first, so that a palette from an earlier attachment does not linger when none is
  // passed or the depth has no indices.
  palette_.Clear();
  if (depth_ <= 8 && palette != nullptr) palette_ = *palette;
  SetWholeClip();
  // The pitch passed to SetData was 0; this call works out the real one and needs the depth and
  // width set above.
  SetupDepthFunctions();
  if (image->CompressList() != nullptr) transparentColor_ = image->TransparentColorRGB(nullptr);
  return true;
}

// The caller owns the returned image. Negative sizes count as 0.
Image* ContextDescriptor::ToImage() const {
  Image* image = new (std::nothrow)
      Image(static_cast<unsigned>(std::max(width_, 0)), static_cast<unsigned>(std::max(height_, 0)),
            static_cast<unsigned>(depth_), 0, 0);
  if (image == nullptr) return nullptr;
  if (image->GetData() != nullptr) CopyReadableRows(image->GetData(), static_cast<int>(image->LineSize()));
  return image;
}

// The image has the full requested size even where the area leaves the context; only the overlap
// is copied. The caller owns it. Null comes back for missing pixels, a size below 1 or a failed
// allocation.
Image* ContextDescriptor::CopyToImage(int x, int y, int width, int height) const {
  if (pixels_ == nullptr || width <= 0 || height <= 0) return nullptr;
  Image* image = new (std::nothrow)
      Image(static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(depth_), 0, 0);
  if (image == nullptr) return nullptr;
  int left, top, right, bottom;
  if (image->GetData() == nullptr || !ReadableArea(left, top, right, bottom)) return image;
  // The part of the area on the context, row by row at whole pixels.
  const int bits = depth_ == 15 ? 16 : depth_;
  // Both ends are inclusive, and the sums are 64-bit so that x + width cannot overflow. With x =
  // -5, width = 20 and left = 0, columns 0 to 14 are read and land in image columns 5 to 19.
  const int64_t x0 = std::max<int64_t>(x, left), x1 = std::min<int64_t>(int64_t{x} + width - 1, right);
  const int64_t y0 = std::max<int64_t>(y, top), y1 = std::min<int64_t>(int64_t{y} + height - 1, bottom);
  if (x0 > x1 || y0 > y1) return image;
  // Source and target columns can sit at different bit positions within their bytes, which rules
  // out a block copy.
  if (bits < 8) {
    // Sub-byte pixels one by one through a view on the new image.
    ContextDescriptor target(image);
    for (int64_t row = y0; row <= y1; ++row)
      for (int64_t column = x0; column <= x1; ++column)
        target.PutDirectPixel(static_cast<int>(column - x), static_cast<int>(row - y),
                              GetDirectPixel(static_cast<int>(column), static_cast<int>(row)));
    return image;
  }
  const size_t bytes = static_cast<size_t>(bits / 8);
  for (int64_t row = y0; row <= y1; ++row)
    std::memcpy(image->GetData() + static_cast<size_t>(row - y) * image->LineSize() +
                    static_cast<size_t>(x0 - x) * bytes,
                pixels_ + row * pitch_ + x0 * static_cast<int64_t>(bytes), static_cast<size_t>(x1 - x0 + 1) * bytes);
  return image;
}

}  // namespace Vek::Graphic
