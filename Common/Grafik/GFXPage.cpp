/*
 * Implements drawing on a block of pixels that a derived page supplies, for depths from 1 to 32
 * bits. SetSize fixes depth, pitch and clip rectangle, and the drawing methods then find a pixel
 * through the pitch. Coordinates get the page's offset unless marked absolute, and writes are held
 * to the clip rectangle. Horizontal lines and boxes meet in FillRow, which uses the fill functions
 * at the top; other shapes go pixel by pixel. Anything that alters pixels or layout calls
 * PixelsChanged, so that a page can tell whether it was touched since it was last shown.
 */
#include "Common/Grafik/GFXPage.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "Common/Grafik/PixelPacking.h"
#include "Common/Grafik/RasterWalk.h"
#include "core/Debug.h"

using Vek::Graphic::Store16;
using Vek::Graphic::Store32;

void FillBytes(void* destination, unsigned count, unsigned value) {
  std::memset(destination, static_cast<int>(value & 0xFF), count);
}

// Its loop is short enough that where it falls against the processor's
// 32-byte fetch blocks decides its speed (a third more time across a
// boundary): the start on a 64-byte line keeps that placement the same
// whatever code the linker puts before it.
__attribute__((aligned(64))) void FillPixels16(void* destination, unsigned byteCount, unsigned colour) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const unsigned pixels = byteCount / 2;
  // The colour is doubled so that one 32-bit store writes two pixels: 0x7C00 becomes 0x7C007C00.
  // An odd last pixel is stored alone; of 5 pixels it sits at byte 8.
  const uint32_t pair = (colour & 0xFFFF) | (colour & 0xFFFF) << 16;
  for (unsigned i = 0; i < pixels / 2; ++i) Store32(d + 4 * i, pair);
  if (pixels & 1) Store16(d + 4 * (pixels / 2), colour);
}

void FillPixels24(void* destination, unsigned byteCount, unsigned colour) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint32_t b = colour & 0xFF, g = (colour >> 8) & 0xFF, r = (colour >> 16) & 0xFF;
  // Four 24-bit pixels fill exactly three 32-bit words, so the pattern repeats every 12 bytes.
  // Seven pixels, 21 bytes, take one such block and then three single stores.
  const uint32_t w0 = b | g << 8 | r << 16 | b << 24;
  const uint32_t w1 = g | r << 8 | b << 16 | g << 24;
  const uint32_t w2 = r | b << 8 | g << 16 | r << 24;
  while (byteCount >= 12) {
    Store32(d, w0);
    Store32(d + 4, w1);
    Store32(d + 8, w2);
    d += 12;
    byteCount -= 12;
  }
  for (unsigned i = 0; i < (byteCount + 2) / 3; ++i) Vek::Graphic::Store24(d + 3 * i, colour);
}

// Counts whole pixels only; a remainder below 4 bytes is not written.
void FillPixels32(void* destination, unsigned byteCount, unsigned colour) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  for (unsigned i = 0; i < byteCount / 4; ++i) Store32(d + 4 * i, colour);
}

namespace Vek::Graphic {

// A new page has no pixels, and the drawing methods return early on the null pointer until a
// derived class supplies some.
GFXPage::GFXPage()
    : OffsetX(0),
      OffsetY(0),
      pixels_(nullptr),
      depth_(0),
      formatFlags_(0),
      width_(0),
      height_(0),
      pitch_(0),
      clipLeft_(0),
      clipTop_(0),
      clipRight_(0),
      clipBottom_(0) {}

GFXPage::~GFXPage() { Reset(); }

// One counter serves the whole process, so numbers differ between pages and threads. Counting
// starts at 1. Relaxed order is enough because only uniqueness matters, not the order of other
// memory accesses.
uint64_t GFXPage::Serial::Next() {
  static std::atomic<uint64_t> made{0};
  return made.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GFXPage::SetPalette(const ::Palette&) {}
void GFXPage::GetPalette(::Palette&) {}
// Empty for pages that need no preparation around drawing; the windowed page inherits both.
void GFXPage::GFXBegin() {}
void GFXPage::GFXEnd() {}

// Only forgets the pixels and does not free them: their memory belongs to the derived class, which
// must release it itself. The drawing offset is kept.
bool GFXPage::Reset() {
  PixelsChanged();
  depth_ = 0;
  formatFlags_ = 0;
  width_ = height_ = pitch_ = 0;
  clipLeft_ = clipTop_ = clipRight_ = clipBottom_ = 0;
  pixels_ = nullptr;
  return true;
}

// Sets the layout without allocating or moving pixels, so the caller must supply memory that fits
// it. The clip rectangle goes back to the whole page.
bool GFXPage::SetSize(unsigned width, int height, unsigned depth) {
  PixelsChanged();
  depth_ = static_cast<uint8_t>(depth);
  width_ = static_cast<int>(width);
  height_ = height;
  const int64_t w = width;
  int64_t pitch = pitch_;
  switch (depth_) {
    case 1: pitch = (w + 7) / 8; break;
    case 2: pitch = (w + 3) / 4; break;
    case 4: pitch = (w + 1) / 2; break;
    case 8: pitch = w; break;
    case 15:
    case 16: pitch = 2 * w; break;
    case 24: pitch = 3 * w; break;
    case 32: pitch = 4 * w; break;
    default: break;
  }
  // Rows are padded to a multiple of 4 bytes, as a DIB section lays them out: 10 pixels of 24 bits
  // take 30 bytes and get a pitch of 32.
  pitch_ = static_cast<int>((pitch + 3) & ~int64_t{3});
  clipLeft_ = 0;
  clipTop_ = 0;
  clipRight_ = width_ - 1;
  clipBottom_ = height_ - 1;
  return true;
}

// Call it after SetSize, which would set the depth again. Exactly Is555 turns the page to depth
// 15, and colours are packed as 5-5-5 from then on.
void GFXPage::SetFormatFlags(unsigned flags) {
  PixelsChanged();
  formatFlags_ = flags;
  if (flags == Is555) depth_ = 15;
}

// Four times -1 restores the whole page. Otherwise the corners may come in either order and are
// held to the page: on a width of 100, x from 150 to -20 becomes 0..99. FillRow depends on the
// rectangle staying inside the page, since it checks nothing else before writing.
void GFXPage::SetClipRect(int x1, int y1, int x2, int y2) {
  PixelsChanged();
  if (x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1) {
    clipLeft_ = 0;
    clipTop_ = 0;
    clipRight_ = width_ - 1;
    clipBottom_ = height_ - 1;
    return;
  }
  auto clampTo = [](int v, int size) { return std::max(0, std::min(v, size - 1)); };
  clipLeft_ = clampTo(std::min(x1, x2), width_);
  clipRight_ = clampTo(std::max(x1, x2), width_);
  clipTop_ = clampTo(std::min(y1, y2), height_);
  clipBottom_ = clampTo(std::max(y1, y2), height_);
}

// Paletted depths give 0, because a colour there is an index that cannot be computed from RGB
// alone.
unsigned GFXPage::MapColor(unsigned rgb) const {
  switch (depth_) {
    case 15: return Pack555(rgb);
    case 16: return Pack565(rgb);
    case 24:
    case 32: return rgb;
    default: return 0;
  }
}

// Takes full 8-bit channels and drops their low bits: red 255, green 128, blue 0 give 0xFC00 at
// depth 16 and 0x7E00 at depth 15.
unsigned GFXPage::PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
  switch (depth_) {
    case 15: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case 16: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case 24: return static_cast<unsigned>(r) << 16 | g << 8 | b;
    case 32: return static_cast<unsigned>(a) << 24 | static_cast<unsigned>(r) << 16 | g << 8 | b;
    default: return 0;
  }
}

// Here 15 and 16 bit channels are already reduced to their field, so they are masked and not
// shifted: red 31 gives 0xF800 at depth 16, where PackColor would give 0x1800.
unsigned GFXPage::PackChannels(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
  switch (depth_) {
    case 15: return (r & 0x1F) << 10 | (g & 0x1F) << 5 | (b & 0x1F);
    case 16: return (r & 0x1F) << 11 | (g & 0x3F) << 5 | (b & 0x1F);
    default: return PackColor(r, g, b, a);
  }
}

// An absolute position skips the offset but is still clipped. The sums are 64-bit, so a large
// offset cannot wrap a far point back into view.
void GFXPage::PutPixel(int x, int y, unsigned colour, bool absolute) {
  const int64_t px = absolute ? x : int64_t{x} + OffsetX;
  const int64_t py = absolute ? y : int64_t{y} + OffsetY;
  if (pixels_ == nullptr) return;
  if (px < clipLeft_ || py < clipTop_ || px > clipRight_ || py > clipBottom_) return;
  // Called after the clip test, so a pixel that is not drawn does not count as a change.
  PixelsChanged();
  uint8_t* row = pixels_ + static_cast<ptrdiff_t>(py) * pitch_;
  switch (depth_) {
    case 1: {
      // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under mask 0x20.
      uint8_t bit = static_cast<uint8_t>(0x80 >> (px & 7));
      if (colour != 0)
        row[px >> 3] |= bit;
      else
        row[px >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4: {
      uint8_t& byte = row[px >> 1];
      const uint8_t nibble = colour & 0x0F;
      // Even columns use the high nibble, odd ones the low; the other half of the byte is
      // preserved.
      byte = (px & 1) ? static_cast<uint8_t>((byte & 0xF0) | nibble)
                      : static_cast<uint8_t>((byte & 0x0F) | nibble << 4);
      break;
    }
    case 8: row[px] = static_cast<uint8_t>(colour); break;
    case 15:
    case 16: Store16(row + 2 * px, colour); break;
    case 24:
      // Two bytes and then one, since a 32-bit store would also overwrite the first byte of the
      // next pixel.
      Store16(row + 3 * px, colour);
      row[3 * px + 2] = static_cast<uint8_t>(colour >> 16);
      break;
    case 32: Store32(row + 4 * px, colour); break;
    default: LogToViewer("GFXPage::PutPixel unsupported depth %d\n", depth_); break;
  }
}

// Bounded by the page and not by the clip rectangle, so pixels outside the clip can be read.
// Outside the page, or without pixels, the answer is 0, which is also a valid colour.
unsigned GFXPage::GetPixel(int x, int y) const {
  const int64_t px = int64_t{x} + OffsetX;
  const int64_t py = int64_t{y} + OffsetY;
  if (px < 0 || py < 0 || px >= width_ || py >= height_ || pixels_ == nullptr) return 0;
  const uint8_t* row = pixels_ + static_cast<ptrdiff_t>(py) * pitch_;
  switch (depth_) {
    case 1: return (row[px >> 3] >> (7 - (px & 7))) & 1;
    case 4: return (px & 1) ? row[px >> 1] & 0x0F : row[px >> 1] >> 4;
    case 8: return row[px];
    case 15:
    case 16: return Load16(row + 2 * px);
    case 24: return Load24(row + 3 * px);
    case 32: return Load32(row + 4 * px);
    default: LogToViewer("GFXPage::GetPixel unsupported depth %d\n", depth_); return 0;
  }
}

// Expects page coordinates with a <= b and pixels present; HLine and Box see to that. After
// clipping, both ends lie on the page, so the row can be written without further tests.
void GFXPage::FillRow(int a, int b, int y, unsigned colour) {
  if (b < clipLeft_ || y < clipTop_ || a > clipRight_ || y > clipBottom_) return;
  a = std::max(a, clipLeft_);
  b = std::min(b, clipRight_);
  PixelsChanged();
  if (a == b) {
    PutPagePixel(a, y, colour);
    return;
  }
  uint8_t* row = pixels_ + static_cast<ptrdiff_t>(y) * pitch_;
  switch (depth_) {
    case 1: {
      // Needed when both ends share a byte: for 2..5 the general way would get first byte 1 and
      // end byte 0, and its edge loops would paint 0..7.
      if (a >> 3 == b >> 3) {
        for (int x = a; x <= b; ++x) PutPagePixel(x, y, colour);
        break;
      }
      // Example 3..20: the first whole byte is 1 and the end is 2, so pixels 3..7 and 16..20 are
      // set singly and byte 1 is filled at once.
      const int firstByte = (a + 7) >> 3;  // first byte wholly inside a..b
      const int endByte = (b + 1) >> 3;    // one past the last such byte
      for (int x = a; x < firstByte * 8; ++x) PutPagePixel(x, y, colour);
      for (int x = endByte * 8; x <= b; ++x) PutPagePixel(x, y, colour);
      if (endByte > firstByte)
        FillBytes(row + firstByte, static_cast<unsigned>(endByte - firstByte), (colour & 1) ? 0xFF : 0x00);
      break;
    }
    case 4:
      // Odd starts and even ends are set singly so that whole bytes remain: for 3..8, pixels 3 and
      // 8 go alone and bytes 2 and 3 are filled. Multiplying by 0x11 puts the colour in both
      // nibbles, 5 becoming 0x55.
      if (a & 1) PutPagePixel(a++, y, colour);
      if (a < b && !(b & 1)) PutPagePixel(b--, y, colour);
      if (a < b)
        FillBytes(row + a / 2, static_cast<unsigned>(b - a + 1) / 2, (colour & 0x0F) * 0x11);
      else if (a == b)
        PutPagePixel(a, y, colour);  // an odd start right before the end
      break;
    case 8: FillBytes(row + a, static_cast<unsigned>(b - a + 1), colour); break;
    case 15:
    case 16: FillPixels16(row + 2 * static_cast<ptrdiff_t>(a), 2u * static_cast<unsigned>(b - a + 1), colour); break;
    case 24: FillPixels24(row + 3 * static_cast<ptrdiff_t>(a), 3u * static_cast<unsigned>(b - a + 1), colour); break;
    case 32: FillPixels32(row + 4 * static_cast<ptrdiff_t>(a), 4u * static_cast<unsigned>(b - a) + 4, colour); break;
    default: LogToViewer("GFXPage::HLine unsupported depth %d\n", depth_); break;
  }
}

namespace {

// A coordinate after the offset, held inside what an int can carry: anything
// this far out lies outside every clip rectangle.
int Shifted(int v, int offset, bool absolute) {
  if (absolute) return v;
  // Two shifted coordinates differ by at most 1073741823 + 1073741824, which is exactly INT32_MAX,
  // so the int differences taken in ClippedLine still fit.
  return static_cast<int>(std::clamp<int64_t>(int64_t{v} + offset, INT32_MIN / 2, INT32_MAX / 2));
}

// The corners of a box, or the ends of a line, after the offset.
void ShiftCorners(int& x1, int& y1, int& x2, int& y2, int offsetX, int offsetY, bool absolute) {
  x1 = Shifted(x1, offsetX, absolute);
  x2 = Shifted(x2, offsetX, absolute);
  y1 = Shifted(y1, offsetY, absolute);
  y2 = Shifted(y2, offsetY, absolute);
}

}  // namespace

void GFXPage::HLine(int x1, int x2, int y, unsigned colour, bool absolute) {
  if (pixels_ == nullptr) return;
  x1 = Shifted(x1, OffsetX, absolute);
  x2 = Shifted(x2, OffsetX, absolute);
  y = Shifted(y, OffsetY, absolute);
  FillRow(std::min(x1, x2), std::max(x1, x2), y, colour);
}

void GFXPage::Box(int x1, int y1, int x2, int y2, unsigned colour, bool absolute) {
  if (pixels_ == nullptr) return;
  ShiftCorners(x1, y1, x2, y2, OffsetX, OffsetY, absolute);
  const int a = std::min(x1, x2), b = std::max(x1, x2);
  // Rows are clipped before the loop, so a box far larger than the page costs only its visible
  // rows. Columns are clipped in FillRow.
  const int top = std::max(std::min(y1, y2), clipTop_);
  const int bottom = std::min(std::max(y1, y2), clipBottom_);
  for (int y = top; y <= bottom; ++y) FillRow(a, b, y, colour);
}

// Tests each point of the walk against the clip rectangle, so the points outside are walked too.
// ClippedLine cuts the line first and suits ends far away.
void GFXPage::Line(int x1, int y1, int x2, int y2, unsigned colour, bool absolute) {
  if (pixels_ == nullptr) return;
  const int64_t x = absolute ? x1 : int64_t{x1} + OffsetX;
  const int64_t y = absolute ? y1 : int64_t{y1} + OffsetY;
  const int64_t ex = absolute ? x2 : int64_t{x2} + OffsetX;
  const int64_t ey = absolute ? y2 : int64_t{y2} + OffsetY;
  LineWalk(x, y, ex, ey, [&](int64_t px, int64_t py) {
    if (px >= clipLeft_ && px <= clipRight_ && py >= clipTop_ && py <= clipBottom_)
      PutPagePixel(static_cast<int>(px), static_cast<int>(py), colour);
  });
}

// One bit per side: 1 below, 2 above, 8 right, 4 left, and 0 inside. With a clip of 0..99 both
// ways, the point (120, -5) gets 8 + 2 = 10.
uint8_t GFXPage::OutCode(int x, int y) const {
  uint8_t code = 0;
  if (y > clipBottom_)
    code |= 1;
  else if (y < clipTop_)
    code |= 2;
  if (x > clipRight_)
    code |= 8;
  else if (x < clipLeft_)
    code |= 4;
  return code;
}

// Moves one outside end at a time onto a clip edge until both are inside or both lie beyond the
// same side. With a clip of 0..99, the line from (-10, 20) to (50, 80) has its start cut at x = 0,
// where y is 20 + 60 * 10 / 60 = 30.
void GFXPage::ClippedLine(int x1, int y1, int x2, int y2, unsigned colour, bool absolute) {
  if (pixels_ == nullptr) return;
  ShiftCorners(x1, y1, x2, y2, OffsetX, OffsetY, absolute);
  uint8_t c1 = OutCode(x1, y1), c2 = OutCode(x2, y2);
  for (;;) {
    if ((c1 | c2) == 0) {
      Line(x1, y1, x2, y2, colour, true);
      return;
    }
    // Passing this test means the ends share no side. The divisions below depend on it: one end
    // lies beyond the chosen edge and the other does not, so their difference is never 0.
    if (c1 & c2) return;
    const uint8_t code = c1 != 0 ? c1 : c2;
    int64_t x, y;
    if (code & 1) {
      y = clipBottom_;
      x = x1 + int64_t{x2 - x1} * (clipBottom_ - y1) / (y2 - y1);
    } else if (code & 2) {
      y = clipTop_;
      x = x1 + int64_t{x2 - x1} * (clipTop_ - y1) / (y2 - y1);
    } else if (code & 8) {
      x = clipRight_;
      y = y1 + int64_t{y2 - y1} * (clipRight_ - x1) / (x2 - x1);
    } else {
      x = clipLeft_;
      y = y1 + int64_t{y2 - y1} * (clipLeft_ - x1) / (x2 - x1);
    }
    // The codes cannot be equal here, as equal nonzero codes would have returned above, so this
    // picks the right end.
    if (code == c1) {
      x1 = static_cast<int>(x);
      y1 = static_cast<int>(y);
      c1 = OutCode(x1, y1);
    } else {
      x2 = static_cast<int>(x);
      y2 = static_cast<int>(y);
      c2 = OutCode(x2, y2);
    }
  }
}

// The offset is added once here and the sides are drawn as absolute, otherwise it would be applied
// twice.
void GFXPage::Rectangle(int x1, int y1, int x2, int y2, unsigned colour) {
  const int left = Shifted(std::min(x1, x2), OffsetX, false), right = Shifted(std::max(x1, x2), OffsetX, false);
  const int top = Shifted(std::min(y1, y2), OffsetY, false), bottom = Shifted(std::max(y1, y2), OffsetY, false);
  HLine(left, right, top, colour, true);
  HLine(left, right, bottom, colour, true);
  Line(left, top, left, bottom, colour, true);
  Line(right, top, right, bottom, colour, true);
}

// Positions are passed on without the offset, which PutPixel and HLine add themselves. Each step
// yields two rows and a left and right end, drawn as two spans when filled or as four points when
// not.
void GFXPage::EllipseSteps(int64_t cx, int64_t cy, int64_t rx, int64_t ry, unsigned colour, bool filled) {
  auto plot = [&](int64_t px, int64_t py) { PutPixel(static_cast<int>(px), static_cast<int>(py), colour, false); };
  EllipseWalk(cx, cy, rx, ry, [&](int64_t left, int64_t right, int64_t yu, int64_t yd) {
    if (filled) {
      HLine(static_cast<int>(left), static_cast<int>(right), static_cast<int>(yd), colour, false);
      HLine(static_cast<int>(left), static_cast<int>(right), static_cast<int>(yu), colour, false);
    } else {
      plot(left, yd);
      plot(left, yu);
      plot(right, yd);
      plot(right, yu);
    }
  });
}

void GFXPage::Ellipse(int cx, int cy, int rx, int ry, unsigned colour) {
  // Computed in 64 bits like LargeEllipse: the 32-bit products overflow
  // for radii in the low thousands.
  LargeEllipse(cx, cy, rx, ry, colour);
}

void GFXPage::LargeEllipse(int cx, int cy, int rx, int ry, unsigned colour) {
  // The ends of the horizontal axis are plotted here, and EllipseSteps adds the rest. The 64-bit
  // sum avoids signed overflow for a large centre or radius.
  PutPixel(static_cast<int>(int64_t{cx} + rx), cy, colour, false);
  PutPixel(static_cast<int>(int64_t{cx} - rx), cy, colour, false);
  EllipseSteps(cx, cy, rx, ry, colour, false);
}

void GFXPage::FilledEllipse(int cx, int cy, int rx, int ry, unsigned colour) {
  // Fills the centre row across the whole horizontal axis; the spans of the other rows come from
  // EllipseSteps.
  HLine(static_cast<int>(int64_t{cx} - rx), static_cast<int>(int64_t{cx} + rx), cy, colour, false);
  EllipseSteps(cx, cy, rx, ry, colour, true);
}

namespace {

// Describes a 16-bit pixel format: the bits of each channel, the lowest bit of each as its single
// step, and the mask used after halving.
struct Fields {
  uint32_t mask[3];
  uint32_t unit[3];
  // Clears the bits that a right shift moves from one channel into the top of the next; for 5-6-5
  // these are bits 10 and 4.
  uint32_t halve;
};

constexpr Fields kFields555 = {{0x7C00, 0x03E0, 0x001F}, {0x0400, 0x0020, 0x0001}, 0x3DEF};
constexpr Fields kFields565 = {{0xF800, 0x07E0, 0x001F}, {0x0800, 0x0020, 0x0001}, 0x7BEF};

// The pixel a number of steps (64 at most) darker, each channel above 0
// losing a unit a step, or lighter, each channel below its full value gaining
// one.
uint32_t Stepped(uint32_t p, const Fields& f, unsigned steps, bool lighter) {
  // The widest channel has 6 bits and is at its limit after 63 steps, so capping at 64 changes no
  // result. Testing each channel before the step keeps it from borrowing from or carrying into its
  // neighbour: 0x0841 one step darker is 0x0020, and two steps darker is 0.
  for (unsigned round = 0; round < std::min(steps, 64u); ++round)
    for (int i = 0; i < 3; ++i) {
      if (lighter && (p & f.mask[i]) != f.mask[i]) p += f.unit[i];
      if (!lighter && (p & f.mask[i])) p -= f.unit[i];
    }
  return p;
}

}  // namespace

// Reading and writing both add the page's offset, so they meet the same pixel. Depths other than
// 15 and 16 are left alone.
void GFXPage::DarkenPixel(int x, int y, unsigned steps) {
  if (depth_ != 15 && depth_ != 16) return;
  PutPixel(x, y, Stepped(GetPixel(x, y), Is555Page() ? kFields555 : kFields565, steps, false), false);
}

void GFXPage::LightenPixel(int x, int y, unsigned steps) {
  if (depth_ != 15 && depth_ != 16) return;
  PutPixel(x, y, Stepped(GetPixel(x, y), Is555Page() ? kFields555 : kFields565, steps, true), false);
}

// Shifts all three channels at once and masks off what crossed over: on a 5-6-5 page, white 0xFFFF
// becomes 0x7BEF, that is 15, 31 and 15.
void GFXPage::HalvePixel(int x, int y) {
  if (depth_ != 15 && depth_ != 16) return;
  const Fields& f = Is555Page() ? kFields555 : kFields565;
  PutPixel(x, y, (GetPixel(x, y) >> 1) & f.halve, false);
}

}  // namespace Vek::Graphic
