/*
 * Implements a drawing surface that either owns its pixels or is a view of a page's pixels, and
 * draws single pixels, lines, boxes and ellipses on it. Creating, attaching or converting a
 * surface sets its depth and clip rectangle and refills a table of functions for that depth;
 * drawing then goes through the table. Colours enter as 32-bit values and are mapped to the stored
 * format on the way. Shapes are cut to the inclusive clip rectangle before they reach the pixels,
 * and on an empty surface they draw nothing.
 */
#include "Common/Grafik/ContextDescriptor.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/PixelPacking.h"
#include "Common/Grafik/RasterWalk.h"
#include "core/Debug.h"

namespace Vek::Graphic {

// Starts with every table entry null. The drawing methods test for that, so an unfilled context
// ignores them.
ContextDescriptor::ContextDescriptor()
    : empty_(true), offsetView_(false), depth_(0), clipLeft_(0), clipTop_(0), clipRight_(0), clipBottom_(0), table_{} {}

ContextDescriptor::ContextDescriptor(const ContextDescriptor& source) : ContextDescriptor() { CopyOf(source); }

// The rows are copied one by one into packed rows, so padded source rows
// land in place as well.
ContextDescriptor::ContextDescriptor(const ImageData& source) : ContextDescriptor() {
  // On failure the context stays empty, as the delegated constructor left it.
  if (!CreateData(source.Width(), source.Height(), source.ImageFormat(), 0)) return;
  if (pixels_ != nullptr && source.Data() != nullptr)
    for (int y = 0; y < height_; ++y)
      std::memcpy(pixels_ + static_cast<ptrdiff_t>(y) * pitch_,
                  source.Data() + static_cast<ptrdiff_t>(y) * source.Pitch(), static_cast<size_t>(lineSize_));
  palette_ = source.Palette();
  transparentColor_ = source.TransparentColor();
  transparentValid_ = source.TransparentValid();
}

ContextDescriptor::ContextDescriptor(GFXPage* page, const ::Palette* palette) : ContextDescriptor() {
  AttachPage(page, palette);
}

ContextDescriptor::~ContextDescriptor() = default;

ContextDescriptor& ContextDescriptor::operator=(const ContextDescriptor& source) {
  if (this != &source) CopyOf(source);
  return *this;
}

// Makes an independent copy with its own buffer. The clip rectangle is not taken over: CreateData
// sets it to the whole area, and a caller that needs the old one has to restore it.
void ContextDescriptor::CopyOf(const ContextDescriptor& source) {
  if (!CreateData(source.width_, source.height_, source.format_, 0)) return;
  palette_ = source.palette_;
  transparentColor_ = source.transparentColor_;
  transparentValid_ = source.transparentValid_;
  source.CopyReadableRows(pixels_, pitch_);
}

// Copies the readable part to the same positions in target, which must have the same format and
// size. Bytes outside that part are not touched.
void ContextDescriptor::CopyReadableRows(uint8_t* target, int targetPitch) const {
  int left, top, right, bottom;
  if (pixels_ == nullptr || target == nullptr || !ReadableArea(left, top, right, bottom)) return;
  // 15-bit pixels occupy two bytes each.
  const int bits = depth_ == 15 ? 16 : depth_;
  if (bits <= 0) return;
  // The first byte is rounded down and the end rounded up, so pixels sharing a byte are copied
  // whole. At 1 bit, columns 3 to 12 give first = 0 and end = 20 / 8 = 2, that is bytes 0 and 1.
  const ptrdiff_t first = int64_t{left} * bits / 8;
  const ptrdiff_t end = (int64_t{right + 1} * bits + 7) / 8;
  for (int y = top; y <= bottom; ++y)
    std::memcpy(target + static_cast<ptrdiff_t>(y) * targetPitch + first,
                pixels_ + static_cast<ptrdiff_t>(y) * pitch_ + first, static_cast<size_t>(end - first));
}

// The part of the context whose pixels lie on its buffer: all of it, but for
// a view of a page with an origin offset, which may start before the page's
// first byte and keeps only its clip rectangle on the page.
bool ContextDescriptor::ReadableArea(int& left, int& top, int& right, int& bottom) const {
  left = 0;
  top = 0;
  right = width_ - 1;
  bottom = height_ - 1;
  if (offsetView_) {
    left = std::max(left, clipLeft_);
    top = std::max(top, clipTop_);
    right = std::min(right, clipRight_);
    bottom = std::min(bottom, clipBottom_);
  }
  return left <= right && top <= bottom;
}

void ContextDescriptor::Clear() {
  // Owned pixels are released before the pointer is replaced by null below.
  FreeOwnedPixels();
  ImageData::SetData(0, 0, 0, 0, nullptr);
  palette_.Clear();
  transparentColor_ = 0;
  transparentValid_ = false;
  empty_ = true;
  offsetView_ = false;
  depth_ = 0;
  clipLeft_ = clipTop_ = clipRight_ = clipBottom_ = 0;
  // Runs after the depth is reset, so that the table matches a context without a format.
  SetupDepthFunctions();
}

void ContextDescriptor::SetWholeClip() {
  clipLeft_ = 0;
  clipTop_ = 0;
  clipRight_ = width_ - 1;
  clipBottom_ = height_ - 1;
}

void ContextDescriptor::SetData(int width, int height, int pitch, int format, void* pixels) {
  ImageData::SetData(width, height, pitch, format, pixels);
  offsetView_ = false;
  depth_ = BitsPerPixel();
  SetWholeClip();
  empty_ = false;
  SetupDepthFunctions();
  // An explicit pitch wins over the one the base class has set, which allows padded rows; 0 keeps
  // the base class's value.
  if (pitch != 0) pitch_ = pitch;
}

bool ContextDescriptor::CreateData(int width, int height, int format, int pitch) {
  if (!ImageData::CreateData(width, height, format, pitch)) return false;
  offsetView_ = false;
  depth_ = BitsPerPixel();
  SetWholeClip();
  empty_ = false;
  SetupDepthFunctions();
  return true;
}

// Turns this context into a view of the page. No pixels are copied, so drawing changes the page,
// and the page's pixels must outlive the view. An origin offset shifts the view's coordinates: its
// pixel (0, 0) is the page's pixel (OffsetX, OffsetY).
bool ContextDescriptor::AttachPage(GFXPage* page, const ::Palette* palette) {
  if (page == nullptr) return false;
  FreeOwnedPixels();
  empty_ = false;
  depth_ = static_cast<int>(page->Depth());
  offsetView_ = false;
  palette_.Clear();
  if (depth_ <= 8 && palette != nullptr) palette_ = *palette;
  const int format = FormatFromDepth(depth_);
  ImageData::SetData(page->Width(), page->Height(), page->Pitch(), format, page->Data());
  SetupDepthFunctions();
  pitch_ = page->Pitch();
  clipLeft_ = page->ClipLeft();
  clipTop_ = page->ClipTop();
  clipRight_ = page->ClipRight();
  clipBottom_ = page->ClipBottom();
  const int64_t ox = page->OffsetX, oy = page->OffsetY;
  if (ox == 0 && oy == 0) return true;
  offsetView_ = true;
  // The view ends before the page's clip rectangle begins, so nothing could be drawn.
  if (height_ + oy < page->ClipTop() || width_ + ox < page->ClipLeft()) {
    empty_ = true;
    return true;
  }
  // The clip rectangle moves with the origin and keeps every access on the
  // page; a view that starts beyond the page's end keeps no rows or columns.
  clipLeft_ = static_cast<int>(std::max<int64_t>(0, page->ClipLeft() - ox));
  clipTop_ = static_cast<int>(std::max<int64_t>(0, page->ClipTop() - oy));
  // The page's clip edge in view coordinates: 639 with an offset of 100 becomes 539. The limits
  // keep an extreme offset inside an int.
  clipRight_ = static_cast<int>(std::clamp<int64_t>(page->ClipRight() - ox, INT32_MIN / 2, INT32_MAX / 2));
  clipBottom_ = static_cast<int>(std::clamp<int64_t>(page->ClipBottom() - oy, INT32_MIN / 2, INT32_MAX / 2));
  const int64_t pageWidth = page->Width(), pageHeight = page->Height();
  // A view starting inside the page is shortened to the rows that remain: 480 rows with an offset
  // of 100 leave 380. A negative offset does not shorten it.
  if (height_ + oy >= pageHeight) height_ = static_cast<int>(std::max<int64_t>(0, pageHeight - oy));
  if (width_ + ox >= pageWidth) width_ = static_cast<int>(std::max<int64_t>(0, pageWidth - ox));
  lineSize_ = LineSizeOf(format_, width_);
  if (ox > pageWidth || oy > pageHeight) return true;  // nothing of the view lies on the page
  if (page->Data() == nullptr) return true;            // a page without pixels: nothing to draw on
  const int64_t column = depth_ >= 8 ? ox * BytesPerPixel() : ox * depth_ / 8;
  // Computed on integers because a negative offset gives an address before the page's first byte,
  // which pointer arithmetic does not permit. With OffsetY = -2 the view's row 2 is the page's row
  // 0, and the clip rectangle starts there.
  pixels_ = reinterpret_cast<uint8_t*>(reinterpret_cast<intptr_t>(page->Data()) +
                                       static_cast<intptr_t>(oy * pitch_ + column));
  return true;
}

bool ContextDescriptor::ChangeDepth(int depth, int pitch, bool useKey, unsigned key, int x, int y, int width,
                                    int height) {
  return ChangeFormat(FormatFromDepth(depth), pitch, useKey, key, x, y, width, height);
}

bool ContextDescriptor::ChangeFormat(int format, int pitch, bool useKey, unsigned key, int x, int y, int width,
                                     int height) {
  // A failed conversion returns before the depth and the table are touched.
  if (!ConvertSelfTo(format, pitch, useKey, key, x, y, width, height, 0)) return false;
  depth_ = BitsPerPixel();
  SetupDepthFunctions();
  if (pitch != 0) pitch_ = pitch;
  return true;
}

ContextDescriptor* ContextDescriptor::ConvertToDepth(int depth, int pitch, bool useKey, unsigned key, int x, int y,
                                                     int width, int height) const {
  return ConvertToFormat(FormatFromDepth(depth), pitch, useKey, key, x, y, width, height);
}

// Leaves this context unchanged and returns a new one that the caller must delete, or null on
// failure. A width or height of 0 stands for this context's own.
ContextDescriptor* ContextDescriptor::ConvertToFormat(int format, int pitch, bool useKey, unsigned key, int x, int y,
                                                      int width, int height) const {
  ContextDescriptor* result = new (std::nothrow) ContextDescriptor();
  if (result == nullptr) return nullptr;
  if (!result->CreateData(width != 0 ? width : width_, height != 0 ? height : height_, format, pitch)) {
    LogToViewer("ContextDescriptor::ConvertTo: CreateData failed");
    delete result;
    return nullptr;
  }
  if (!ConvertInto(result, useKey, key, x, y, width, height, 0)) {
    LogToViewer("ContextDescriptor::ConvertTo: ConvertInto failed");
    delete result;
    return nullptr;
  }
  return result;
}

// Brings depth and function table in line with the format a conversion has just set; drawing
// before this would use functions for the old format.
void ContextDescriptor::AfterConversion() {
  depth_ = BitsPerPixel();
  SetupDepthFunctions();
}

// An edge outside the context falls back to the context's own edge. At a width of 640, x1 = -5 and
// x2 = 700 give 0 and 639. A left edge beyond the right one becomes 0, so 50 and 20 give 0 and 20.
void ContextDescriptor::SetClipRect(int x1, int y1, int x2, int y2) {
  clipLeft_ = (x1 >= 0 && x1 < width_ && x1 <= x2) ? x1 : 0;
  clipTop_ = (y1 >= 0 && y1 < height_ && y1 <= y2) ? y1 : 0;
  clipRight_ = (x2 >= 0 && x2 < width_) ? x2 : width_ - 1;
  clipBottom_ = (y2 >= 0 && y2 < height_) ? y2 : height_ - 1;
}

unsigned ContextDescriptor::MapColor(unsigned rgb) const {
  switch (depth_) {
    case 1:
    case 2:
    case 4:
    // Depths up to 8 store palette indices, so the nearest entry is taken, or 0 without a palette.
    case 8: return HasPalette() ? static_cast<unsigned>(palette_.FindNearestColor(rgb)) : 0;
    case 15: return Pack555(rgb);
    case 16: return Pack565(rgb);
    case 24: return rgb & 0xFFFFFF;
    default: return rgb;
  }
}

unsigned ContextDescriptor::MapColorPaletted(unsigned rgb) const {
  return HasPalette() ? static_cast<unsigned>(palette_.FindNearestColor(rgb)) : 0;
}

unsigned ContextDescriptor::GetPixel(int x, int y) const {
  // Outside the clip rectangle the answer is 0, which a caller cannot tell from a black pixel.
  if (pixels_ == nullptr || empty_ || !InClip(x, y) || table_.PixelGet == nullptr) return 0;
  return table_.PixelGet(*this, x, y);
}

void ContextDescriptor::PutPixel(int x, int y, unsigned rgb) {
  if (pixels_ == nullptr || empty_ || !InClip(x, y) || table_.PixelPut == nullptr) return;
  table_.PixelPut(*this, x, y, MapColor(rgb));
}

// Neither the buffer nor the clip rectangle is checked here, so the caller must pass coordinates
// that lie on the pixels.
void ContextDescriptor::PutPixelUnclipped(int x, int y, unsigned rgb) {
  if (table_.PixelPut != nullptr) table_.PixelPut(*this, x, y, MapColor(rgb));
}

void ContextDescriptor::BlendPixel(int x, int y, unsigned rgb, int alpha) {
  if (pixels_ == nullptr || empty_ || !InClip(x, y)) return;
  // Full weight needs its own path, because the shift by 8 divides by 256: 255 * 255 >> 8 is only
  // 254.
  if (alpha >= 255) {
    PutPixel(x, y, rgb);
    return;
  }
  if (alpha <= 0) return;
  // Each channel mixed in its own bit field, in 64 bits: the red products
  // do not fit a signed 32-bit number.
  const int64_t e = GetPixel(x, y), c = rgb, a = alpha;
  // Moves the old value towards the new by alpha / 256 of the difference. From 0 to 255 with alpha
  // 128 this gives 32640 >> 8 = 127.
  const int64_t blue = ((e & 0xFF) + ((a * ((c & 0xFF) - (e & 0xFF))) >> 8)) & 0xFF;
  const int64_t green = ((e & 0xFF00) + ((((c & 0xFF00) - (e & 0xFF00)) * a) >> 8)) & 0xFF00;
  const int64_t red = ((e & 0xFF0000) + ((((c & 0xFF0000) - (e & 0xFF0000)) * a) >> 8)) & 0xFF0000;
  PutPixel(x, y, static_cast<unsigned>(red | green | blue));
}

// Raw pixels are read and written only on the buffer and inside the clip
// rectangle, which keeps a view with an origin offset on its page.
unsigned ContextDescriptor::GetDirectPixel(int x, int y) const {
  if (pixels_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_ || !InClip(x, y)) return 0;
  const uint8_t* row = pixels_ + static_cast<ptrdiff_t>(y) * pitch_;
  switch (depth_) {
    // Packed pixels start at the high end of the byte, so x = 0 is bit 7 at 1 bit, bits 6 and 7 at
    // 2 bits, and the upper half at 4 bits.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 15:
    case 16: return Load16(row + 2 * static_cast<ptrdiff_t>(x));
    case 24: return Load24(row + 3 * static_cast<ptrdiff_t>(x));
    case 32: return Load32(row + 4 * static_cast<ptrdiff_t>(x));
    default: LogToViewer("ContextDescriptor::GetDirectPixel unsupported depth %d\n", depth_); return 0;
  }
}

void ContextDescriptor::PutDirectPixel(int x, int y, unsigned value) {
  if (pixels_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_ || !InClip(x, y)) return;
  uint8_t* row = pixels_ + static_cast<ptrdiff_t>(y) * pitch_;
  switch (depth_) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Any value but 0 sets the bit; the other seven pixels in the byte are kept.
      row[x >> 3] = static_cast<uint8_t>(value != 0 ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 2: {
      // For x = 2 the shift is 2, so bits 2 and 3 are replaced.
      const int shift = 6 - 2 * (x & 3);
      row[x >> 2] = static_cast<uint8_t>((row[x >> 2] & ~(3 << shift)) | (value & 3) << shift);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                  : static_cast<uint8_t>((b & 0x0F) | (value & 0x0F) << 4);
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 15:
    case 16: Store16(row + 2 * static_cast<ptrdiff_t>(x), value); break;
    case 24: Store24(row + 3 * static_cast<ptrdiff_t>(x), value); break;
    case 32: Store32(row + 4 * static_cast<ptrdiff_t>(x), value); break;
    default: LogToViewer("ContextDescriptor::PutDirectPixel unsupported depth %d\n", depth_); break;
  }
}

bool ContextDescriptor::ReplaceColor(unsigned oldColour, unsigned newColour) {
  if (pixels_ == nullptr || empty_ || table_.PixelPut == nullptr) return false;
  // Mapped once up front, since PixelPut takes the native value.
  const unsigned mapped = MapColor(newColour);
  // Matches count wherever the pixels can be read; only those inside the
  // clip rectangle change.
  bool found = false;
  int left, top, right, bottom;
  if (!ReadableArea(left, top, right, bottom)) return false;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (GetPixelRGB(x, y) == oldColour) {
        found = true;
        if (InClip(x, y)) table_.PixelPut(*this, x, y, mapped);
      }
  return found;
}

// Both ends are inclusive and may come in either order. The table function gets the colour itself,
// not a mapped value.
void ContextDescriptor::HLine(int x1, int x2, int y, unsigned rgb) {
  if (empty_ || pixels_ == nullptr || table_.SpanFill == nullptr) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y < clipTop_ || y > clipBottom_) return;
  x1 = std::max(x1, clipLeft_);
  x2 = std::min(x2, clipRight_);
  if (x1 <= x2) table_.SpanFill(*this, x1, x2, y, rgb);
}

void ContextDescriptor::Box(int x, int y, int width, int height, unsigned rgb) {
  if (empty_ || pixels_ == nullptr || width == 0 || height <= 0) return;
  // In 64 bits, so that a wide box at a large x does not overflow. A negative width reaches to the
  // left of x, while the height must be positive.
  const int64_t x2 = int64_t{x} + width - 1;
  const int64_t a = std::min<int64_t>(x, x2), b = std::max<int64_t>(x, x2);
  if (b < clipLeft_ || a > clipRight_) return;
  const int top = std::max(y, clipTop_);
  const int bottom = static_cast<int>(std::min<int64_t>(int64_t{y} + height - 1, clipBottom_));
  for (int row = top; row <= bottom; ++row)
    HLine(static_cast<int>(std::max<int64_t>(a, clipLeft_)), static_cast<int>(std::min<int64_t>(b, clipRight_)), row,
          rgb);
}

namespace {

// Brings a 64-bit coordinate back to an int by limiting it, so a far-off point stays far off
// instead of wrapping round into the picture.
int Saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

}  // namespace

void ContextDescriptor::Rectangle(int x, int y, int width, int height, unsigned rgb) {
  const int right = Saturated(int64_t{x} + width - 1), bottom = Saturated(int64_t{y} + height - 1);
  HLine(x, right, y, rgb);
  HLine(x, right, bottom, rgb);
  Line(x, y, x, bottom, rgb);
  Line(right, y, right, bottom, rgb);
}

void ContextDescriptor::Line(int x1, int y1, int x2, int y2, unsigned rgb) {
  if (empty_ || pixels_ == nullptr) return;
  LineWalk(x1, y1, x2, y2, [&](int64_t x, int64_t y) {
    // Tested on the 64-bit values, before the casts could wrap them into the visible range.
    if (x >= clipLeft_ && x <= clipRight_ && y >= clipTop_ && y <= clipBottom_)
      PutPixel(static_cast<int>(x), static_cast<int>(y), rgb);
  });
}

void ContextDescriptor::AntialiasedLine(int x1, int y1, int x2, int y2, unsigned rgb) {
  // Straight lines need no mixing. With them gone, the longer axis has a length above zero, so the
  // division for the gradient is valid.
  if (x1 == x2 || y1 == y2) {
    Line(x1, y1, x2, y2, rgb);
    return;
  }
  if (empty_ || pixels_ == nullptr) return;
  PutPixel(x1, y1, rgb);
  PutPixel(x2, y2, rgb);
  const bool flat = std::abs(int64_t{y2} - y1) < std::abs(int64_t{x2} - x1);
  // Walk along the longer axis a; the shorter one b follows in 16.16 steps.
  int64_t a1 = flat ? x1 : y1, b1 = flat ? y1 : x1, a2 = flat ? x2 : y2, b2 = flat ? y2 : x2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  // From (0, 0) to (4, 2) the gradient is 2 * 65536 / 4 = 32768. At a = 1 that gives b = 0 and w =
  // 128, so row 0 is mixed with 127 and row 1 with 128.
  const int64_t gradient = (b2 - b1) * 65536 / (a2 - a1);
  int64_t f = b1 * 65536;
  // Both end points are already drawn at full strength and are left out here.
  for (int64_t a = a1 + 1; a < a2; ++a) {
    f += gradient;
    const int w = static_cast<int>((f >> 8) & 0xFF);
    const int b = static_cast<int>(f >> 16);
    if (flat) {
      BlendPixel(static_cast<int>(a), b, rgb, 255 - w);
      BlendPixel(static_cast<int>(a), b + 1, rgb, w);
    } else {
      BlendPixel(b, static_cast<int>(a), rgb, 255 - w);
      BlendPixel(b + 1, static_cast<int>(a), rgb, w);
    }
  }
}

void ContextDescriptor::Ellipse(int cx, int cy, int rx, int ry, unsigned rgb) {
  if (empty_ || pixels_ == nullptr) return;
  // Negative radii count as positive; widening first keeps the smallest int from overflowing in
  // abs.
  const int64_t arx = std::abs(int64_t{rx}), ary = std::abs(int64_t{ry});
  auto plot = [&](int64_t x, int64_t y) { PutPixel(Saturated(x), Saturated(y), rgb); };
  plot(cx + arx, cy);
  plot(cx - arx, cy);
  // The walk supplies a column pair and a row pair at a time, and the four combinations are the
  // mirrored points of the outline.
  EllipseWalk(cx, cy, arx, ary, [&](int64_t left, int64_t right, int64_t yu, int64_t yd) {
    plot(left, yd);
    plot(left, yu);
    plot(right, yd);
    plot(right, yu);
  });
}

void ContextDescriptor::FilledEllipse(int cx, int cy, int rx, int ry, unsigned rgb) {
  if (empty_ || pixels_ == nullptr) return;
  const int64_t arx = std::abs(int64_t{rx}), ary = std::abs(int64_t{ry});
  // The middle row is filled on its own, and the walk then adds one span below and one above the
  // centre per step.
  HLine(Saturated(cx - arx), Saturated(cx + arx), cy, rgb);
  EllipseWalk(cx, cy, arx, ary, [&](int64_t left, int64_t right, int64_t yu, int64_t yd) {
    HLine(Saturated(left), Saturated(right), Saturated(yd), rgb);
    HLine(Saturated(left), Saturated(right), Saturated(yu), rgb);
  });
}

void ContextDescriptor::BlendBox(int x, int y, int width, int height, unsigned rgb, int alpha) {
  if (table_.BoxBlendFill == nullptr || empty_ || pixels_ == nullptr || width <= 0 || height <= 0) return;
  int64_t left = x, top = y, right = int64_t{x} + width - 1, bottom = int64_t{y} + height - 1;
  // Rejects a box that lies wholly outside before the edges are cut.
  if (left > clipRight_ || top > clipBottom_ || right < clipLeft_ || bottom < clipTop_) return;
  left = std::max<int64_t>(left, clipLeft_);
  top = std::max<int64_t>(top, clipTop_);
  right = std::min<int64_t>(right, clipRight_);
  bottom = std::min<int64_t>(bottom, clipBottom_);
  if (right < left || bottom < top) return;
  table_.BoxBlendFill(*this, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left + 1),
                      static_cast<int>(bottom - top + 1), rgb, std::clamp(alpha, 0, 255));
}

// Both ends are cut against both clip rectangles.
void ContextDescriptor::CopyLine(int x, int y, int count, int dx, int dy, ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (empty_ || d->empty_ || pixels_ == nullptr || d->pixels_ == nullptr || table_.RowCopy == nullptr || count <= 0)
    return;
  if (y < clipTop_ || y > clipBottom_ || dy < d->clipTop_ || dy > d->clipBottom_) return;
  int64_t sx = x, tx = dx, n = count;
  // Both rows lose the larger of the two overhangs. With both clip edges at 0, x = -2 and dx = -5
  // cut 5 columns, leaving source column 3 and target column 0.
  const int64_t cutLeft = std::max<int64_t>({0, clipLeft_ - sx, d->clipLeft_ - tx});
  sx += cutLeft;
  tx += cutLeft;
  n -= cutLeft;
  n = std::min({n, clipRight_ - sx + 1, d->clipRight_ - tx + 1});
  if (n <= 0) return;
  table_.RowCopy(*this, static_cast<int>(sx), y, static_cast<int>(n), static_cast<int>(tx), dy, d);
}

// Passes its arguments on without clipping or mapping. CopyAreaKeyed gives the same table function
// a native key, so the key must already be in that form here.
void ContextDescriptor::CopyLineKeyed(int x, int y, int count, int dx, int dy, unsigned key,
                                      ContextDescriptor* destination) {
  if (table_.RowCopyKeyed != nullptr)
    table_.RowCopyKeyed(*this, x, y, count, dx, dy, key, destination ? destination : this);
}

void ContextDescriptor::CopyPixel(uint8_t* destination, const uint8_t* source) {
  if (table_.PixelCopy != nullptr) table_.PixelCopy(destination, source);
}

void ContextDescriptor::MixPixel(uint8_t* destination, const uint8_t* source, int alpha) {
  // The weight is limited first, so the table function gets 0 to 255 here.
  if (table_.PixelBlend != nullptr) table_.PixelBlend(destination, source, std::clamp(alpha, 0, 255));
}

void ContextDescriptor::CopyPixelMasked(uint8_t* destination, const uint8_t* source, const uint8_t* mask) {
  if (table_.PixelCopyMasked != nullptr) table_.PixelCopyMasked(destination, source, mask);
}

}  // namespace Vek::Graphic
