// Area copies between raster contexts: the plain row copy and its effect
// variants (additive, blended, masked, keyed, run lists, scaled, rotated,
// mirrored).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "Common/Grafik/ColorMath.h"
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/PixelPacking.h"
#include "core/Debug.h"

namespace Vek::Graphic {

namespace {

// Each of the four bytes of a + b, capped at 255.
uint32_t AddSaturated(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Each byte is summed on its own, so a carry cannot reach the next channel: 200 + 100 gives
    // 300, which is stored as 255.
    const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    out |= std::min<uint32_t>(sum, 255) << shift;
  }
  return out;
}

// A mask must be an 8-bit context of exactly the source's size, because the copies index it with
// source coordinates.
bool IsMask(const ContextDescriptor* mask, const ContextDescriptor& source) {
  return mask != nullptr && mask->Depth() == 8 && mask->Data() != nullptr && mask->Width() == source.Width() &&
         mask->Height() == source.Height();
}

// A float turned into a 64-bit integer without leaving its range.
int64_t Truncated(float v) {
  // NaN is the one value that differs from itself. It has to go first, since clamp would let it
  // through and converting it to an integer is undefined.
  if (!(v == v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -4.0e12f, 4.0e12f));
}

}  // namespace

// Cuts the rectangle first against this context's clip rectangle and then against the
// destination's, moving the source and target corners together so that the pixel pairs stay the
// same. It answers false when nothing is left, and area is filled in only when it answers true.
bool ContextDescriptor::ClipArea(const ContextDescriptor& destination, int x, int y, int width, int height, int dx,
                                 int dy, ClippedArea& area) const {
  const ContextDescriptor& d = destination;
  if (empty_ || d.empty_ || pixels_ == nullptr || d.pixels_ == nullptr || width <= 0 || height <= 0) return false;
  // The sums run in 64 bits because x + width or dx + width may exceed an int.
  int64_t sx = x, sy = y, w = width, h = height, tx = dx, ty = dy;
  if (sx > clipRight_ || sy > clipBottom_ || sx + w <= clipLeft_ || sy + h <= clipTop_) return false;
  // Columns cut on the left also shift the target. With a clip edge of 0, x = -5, width 20 and dx
  // = 10 become x = 0, width 15 and dx = 15.
  if (sx < clipLeft_) {
    w -= clipLeft_ - sx;
    tx += clipLeft_ - sx;
    sx = clipLeft_;
  }
  if (sy < clipTop_) {
    h -= clipTop_ - sy;
    ty += clipTop_ - sy;
    sy = clipTop_;
  }
  // Clip edges are inclusive, hence the + 1.
  w = std::min(w, clipRight_ - sx + 1);
  h = std::min(h, clipBottom_ - sy + 1);
  if (tx > d.clipRight_ || ty > d.clipBottom_ || tx + w <= d.clipLeft_ || ty + h <= d.clipTop_) return false;
  // The same cut seen from the target: a target corner 3 columns left of the destination's clip
  // edge moves the source 3 columns to the right and takes 3 off the width.
  if (tx < d.clipLeft_) {
    sx += d.clipLeft_ - tx;
    w -= d.clipLeft_ - tx;
    tx = d.clipLeft_;
  }
  if (ty < d.clipTop_) {
    sy += d.clipTop_ - ty;
    h -= d.clipTop_ - ty;
    ty = d.clipTop_;
  }
  w = std::min(w, d.clipRight_ - tx + 1);
  h = std::min(h, d.clipBottom_ - ty + 1);
  // A clip rectangle may be inverted, for example in a view that begins beyond its page, and then
  // the cuts above leave a width or height of zero or less.
  if (w <= 0 || h <= 0) return false;
  area = {static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(w),
          static_cast<int>(h),  static_cast<int>(tx), static_cast<int>(ty)};
  return true;
}

// Converts this context, the source, in place to the destination's format. The change outlasts the
// copy that asked for it, so later calls see the new format, depth and function table. Equal
// formats cost nothing.
bool ContextDescriptor::MatchFormat(const ContextDescriptor& destination) {
  if (format_ == destination.format_) return true;
  if (offsetView_) {
    // Only the clip rectangle of an offset page view lies on the page:
    // take an owned copy of it before converting the whole area.
    const ContextDescriptor copy(*this);
    if (copy.pixels_ == nullptr) return false;
    // The clip rectangle is saved before CopyOf, which resets it to the whole area through
    // CreateData.
    const int left = clipLeft_, top = clipTop_, right = clipRight_, bottom = clipBottom_;
    CopyOf(copy);
    if (pixels_ == nullptr) return false;
    clipLeft_ = left;
    clipTop_ = top;
    clipRight_ = right;
    clipBottom_ = bottom;
  }
  if (!ConvertSelfTo(destination.format_, 0, false, 0, 0, 0, 0, 0, 0)) return false;
  // The depth and the function table still belong to the old format until this call brings them in
  // line.
  AfterConversion();
  return true;
}

bool ContextDescriptor::MatchFormatLogged(const ContextDescriptor& destination) {
  if (format_ == destination.format_) return true;
  // Logged before the conversion, while format_ still holds the old value.
  LogToViewer("ContextDescriptor::CopyArea  Format not matching  (%d != %d)", format_, destination.format_);
  if (!MatchFormat(destination)) {
    LogToViewer("CopyArea: ConvertSelfTo failed");
    return false;
  }
  LogToViewer("CopyArea - %x (%d,%d) Converted To %d!", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
              width_, height_, depth_);
  return true;
}

// Copies row by row through the format's row function after matching formats and clipping. A null
// destination means a copy within this context, as in most of the methods below.
void ContextDescriptor::CopyArea(int x, int y, int width, int height, int dx, int dy, ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (format_ != d->format_ && !MatchFormat(*d)) {
    LogToViewer("CopyArea: ConvertSelfTo failed");
    LogToViewer("Format not matching  (%d != %d)", format_, d->format_);
    return;
  }
  ClippedArea a;
  // Read after the format match, since a conversion sets up the function table anew.
  const auto rowCopy = table_.RowCopy;
  if (rowCopy == nullptr || !ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  for (int i = 0; i < a.height; ++i) rowCopy(*this, a.x, a.y + i, a.width, a.dx, a.dy + i, d);
}

// Common body of the three additive copies. It goes pixel by pixel through GetPixel and PutPixel,
// so the sum is formed on 32-bit colours whatever the storage format, and PutPixel maps the result
// back.
void ContextDescriptor::SaturatingAdd(int x, int y, int width, int height, int dx, int dy, bool keyed, unsigned key,
                                      unsigned modulation, ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (!MatchFormatLogged(*d)) return;
  ClippedArea a;
  if (!ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  // Mapped after the format match, because MapColor depends on the current depth.
  const unsigned nativeKey = MapColor(key);
  for (int i = 0; i < a.height; ++i)
    for (int j = 0; j < a.width; ++j) {
      uint32_t s = GetPixel(a.x + j, a.y + i);
      // The source pixel is mapped as well, so both sides of the comparison carry the same
      // rounding of the native format.
      if (keyed && MapColor(s) == nativeKey) continue;
      // Modulation follows the key test; a tinted pixel would no longer equal the key.
      if (modulation != 0xFFFFFFFFu) s = ModulateColor(s, modulation);
      d->PutPixel(a.dx + j, a.dy + i, AddSaturated(s, d->GetPixel(a.dx + j, a.dy + i)));
    }
}

void ContextDescriptor::CopyAreaAdd(int x, int y, int width, int height, int dx, int dy,
                                    ContextDescriptor* destination) {
  // White as modulation stands for no modulation, and with keyed false the key value is never
  // compared.
  SaturatingAdd(x, y, width, height, dx, dy, false, 0, 0xFFFFFFFFu, destination);
}

void ContextDescriptor::CopyAreaAddKeyed(int x, int y, int width, int height, int dx, int dy, unsigned key,
                                         ContextDescriptor* destination) {
  SaturatingAdd(x, y, width, height, dx, dy, true, key, 0xFFFFFFFFu, destination);
}

void ContextDescriptor::CopyAreaAddKeyedModulated(int x, int y, int width, int height, int dx, int dy, unsigned key,
                                                  unsigned modulation, ContextDescriptor* destination) {
  SaturatingAdd(x, y, width, height, dx, dy, true, key, modulation, destination);
}

void ContextDescriptor::CopyAreaBlend(int x, int y, int width, int height, int dx, int dy, int alpha,
                                      ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  // An alpha of zero or less returns before the format match, so an invisible copy does not
  // convert the source.
  if (alpha <= 0 || !MatchFormat(*d) || table_.AreaBlend == nullptr) return;
  // The table function receives the caller's rectangle as given, while the masked and keyed blends
  // below hand over a clipped one.
  table_.AreaBlend(*this, x, y, width, height, dx, dy, std::min(alpha, 255), d);
}

void ContextDescriptor::CopyAreaMasked(int x, int y, int width, int height, int dx, int dy, int alpha,
                                       ContextDescriptor* mask, ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  // The mask is compared with this context before any conversion, so a missing or unsuitable mask
  // leaves the source as it was.
  if (!IsMask(mask, *this) || alpha <= 0 || !MatchFormat(*d)) return;
  ClippedArea a;
  if (table_.AreaBlendMasked == nullptr || !ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  table_.AreaBlendMasked(*this, a.x, a.y, a.width, a.height, a.dx, a.dy, std::min(alpha, 255), mask, d);
}

void ContextDescriptor::CopyAreaMaskedModulated(int x, int y, int width, int height, int dx, int dy, int alpha,
                                                unsigned, ContextDescriptor* mask, ContextDescriptor* destination) {
  CopyAreaMasked(x, y, width, height, dx, dy, alpha, mask, destination);
}

void ContextDescriptor::CopyAreaBlendKeyed(int x, int y, int width, int height, int dx, int dy, int alpha, unsigned key,
                                           ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  // The format match comes first here, so the source is converted even when alpha is zero or less.
  if (!MatchFormat(*d) || empty_ || alpha <= 0) return;
  ClippedArea a;
  if (table_.AreaBlendKeyed == nullptr || !ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  table_.AreaBlendKeyed(*this, a.x, a.y, a.width, a.height, a.dx, a.dy, std::min(alpha, 255), key, d);
}

void ContextDescriptor::CopyAreaModulated(int x, int y, int width, int height, int dx, int dy, unsigned modulation,
                                          ContextDescriptor* destination) {
  // White would leave each colour unchanged, so the faster row copy takes over.
  if (modulation == 0xFFFFFFFFu) {
    CopyArea(x, y, width, height, dx, dy, destination);
    return;
  }
  ContextDescriptor* d = destination != nullptr ? destination : this;
  ClippedArea a;
  if (!ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  // Reading and writing through GetPixel and PutPixel translates between formats on the way, so
  // this path needs no conversion and the source keeps its own format.
  for (int i = 0; i < a.height; ++i)
    for (int j = 0; j < a.width; ++j)
      d->PutPixel(a.dx + j, a.dy + i, ModulateColor(GetPixel(a.x + j, a.y + i), modulation));
}

void ContextDescriptor::CopyAreaKeyed(int x, int y, int width, int height, int dx, int dy, unsigned key,
                                      ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (!MatchFormat(*d)) return;
  // The row function compares raw pixel values, so the key is mapped once, after the conversion,
  // to the form the pixels have by then.
  const unsigned nativeKey = MapColor(key);
  ClippedArea a;
  const auto rowCopy = table_.RowCopyKeyed;
  if (rowCopy == nullptr || !ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  for (int i = 0; i < a.height; ++i) rowCopy(*this, a.x, a.y + i, a.width, a.dx, a.dy + i, nativeKey, d);
}

void ContextDescriptor::CopyAreaAlpha(int x, int y, int width, int height, int dx, int dy,
                                      ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  // Two different formats with the same pixel size are left unconverted, so that a source with
  // alpha still has its alpha for the loop below. After a conversion the formats are equal and the
  // rows are simply copied.
  if (format_ != d->format_ && BytesPerPixel() != d->BytesPerPixel() && !MatchFormatLogged(*d)) return;
  ClippedArea a;
  if (!ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  if (HasAlpha(format_) && format_ != d->format_) {
    for (int i = 0; i < a.height; ++i)
      for (int j = 0; j < a.width; ++j) {
        // The top byte of the colour is the pixel's own weight: 0 leaves the target alone, 255
        // replaces it, and values between go through the mix in BlendPixel.
        const uint32_t s = GetPixelRGB(a.x + j, a.y + i);
        d->BlendPixel(a.dx + j, a.dy + i, s & 0xFFFFFF, static_cast<int>(s >> 24));
      }
    return;
  }
  if (table_.RowCopy == nullptr) return;
  // Reached when the formats are equal or the source format has no alpha.
  for (int i = 0; i < a.height; ++i) table_.RowCopy(*this, a.x, a.y + i, a.width, a.dx, a.dy + i, d);
}

// Walks the rows of a run list that the clipped area covers. For each run
// piece inside the area op(kind, source x, source y, destination x,
// destination y, count) is called. The walk ends with the list's bytes.
template <typename Op>
void ContextDescriptor::Compressed(const ClippedArea& a, const uint8_t* runList, unsigned runListSize, Op op) {
  size_t at = 0;
  // Each row opens with its length in bytes, 16 bits with the low byte first. The bytes 0x2C 0x01
  // announce 300 bytes. It answers false when fewer than two bytes remain.
  auto rowBytes = [&](size_t& count) {
    if (at + 2 > runListSize) return false;
    count = static_cast<size_t>(runList[at]) | static_cast<size_t>(runList[at + 1]) << 8;
    at += 2;
    // A row that claims more bytes than the list still has is shortened to the rest, which keeps
    // the reads below inside the list.
    if (count > runListSize - at) count = runListSize - at;
    return true;
  };
  size_t count = 0;
  // Run list rows count from row 0 of the context, so the rows above the area are passed over by
  // their lengths without looking at their runs.
  for (int row = 0; row < a.y; ++row) {
    if (!rowBytes(count)) return;
    at += count;
  }
  for (int i = 0; i < a.height; ++i) {
    if (!rowBytes(count)) return;
    const size_t end = at + count;
    int64_t column = 0;
    const int64_t stop = int64_t{a.x} + a.width;
    for (; at < end && column < stop; ++at) {
      // One byte per run: the top two bits are the kind, the low six the length. 0x45 is kind 1
      // over 5 pixels.
      const uint8_t run = runList[at];
      int64_t length = run & 0x3F;
      // Length 0 stands for the whole context width, as in 0x80, a full row of kind 2; six bits
      // alone reach only 63.
      if (length == 0) length = width_;
      // The run is cut to the area's columns. With the area starting at column 4, a run over
      // columns 0 to 5 yields from = 4 and to = 6, so two pixels are handed on, at the area's
      // first target column.
      const int64_t from = std::max<int64_t>(column, a.x), to = std::min<int64_t>(column + length, stop);
      if (to > from)
        op(run >> 6, static_cast<int>(from), a.y + i, static_cast<int>(a.dx + (from - a.x)), a.dy + i,
           static_cast<int>(to - from));
      column += length;
    }
    // The loop may stop at the area's right edge with runs left over; the next row's length sits
    // behind them.
    at = end;
  }
}

// Kind 0 runs are copied, kind 1 runs are blended with the weights in alpha, or copied if there is
// no alpha context, and runs of the other kinds leave the destination untouched.
void ContextDescriptor::CopyAreaCompressed(int x, int y, int width, int height, int dx, int dy, const uint8_t* runList,
                                           unsigned runListSize, ContextDescriptor* alpha,
                                           ContextDescriptor* destination) {
  if (runList == nullptr) return;
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (format_ != d->format_ && !MatchFormat(*d)) {
    LogToViewer("ContextDescriptor::CopyAreaCompressed Conversion from %d to %d failed", format_, d->format_);
    return;
  }
  ClippedArea a;
  // Below 8 bits a pixel has no byte address of its own, which the byte-wise run copy needs.
  if (depth_ < 8 || !ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  const int bytes = BytesPerPixel();
  // Taken after the conversion, so that it fits the format both contexts now share.
  const auto blend = table_.PixelBlend;
  Compressed(a, runList, runListSize, [&](int kind, int sx, int sy, int tx, int ty, int n) {
    uint8_t* t = d->PixelAddress(tx, ty);
    const uint8_t* s = PixelAddress(sx, sy);
    if (kind == 0 || (kind == 1 && alpha == nullptr)) {
      // Source and target may be the same context and overlap within a row, which memcpy does not
      // allow.
      std::memmove(t, s, static_cast<size_t>(n) * static_cast<size_t>(bytes));
    } else if (kind == 1 && blend != nullptr) {
      // The alpha context is read at source coordinates. Its raw value is limited to 255 because a
      // context deeper than 8 bits can return more, and a position outside its clip rectangle
      // reads as 0.
      for (int j = 0; j < n; ++j)
        blend(t + j * bytes, s + j * bytes, std::min<int>(static_cast<int>(alpha->GetDirectPixel(sx + j, sy)), 255));
    }
  });
}

// Modulated form of the run list copy. It works on 32-bit colours through GetPixel and BlendPixel,
// so the formats may differ and nothing is converted.
void ContextDescriptor::CopyAreaCompressedModulated(int x, int y, int width, int height, int dx, int dy,
                                                    unsigned modulation, const uint8_t* runList, unsigned runListSize,
                                                    ContextDescriptor* alpha, ContextDescriptor* destination) {
  if (modulation == 0xFFFFFFFFu) {
    CopyAreaCompressed(x, y, width, height, dx, dy, runList, runListSize, alpha, destination);
    return;
  }
  if (runList == nullptr) return;
  ContextDescriptor* d = destination != nullptr ? destination : this;
  ClippedArea a;
  if (!ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  Compressed(a, runList, runListSize, [&](int kind, int sx, int sy, int tx, int ty, int n) {
    // Kind 2 draws nothing. Other runs take their weight from the alpha context, or 255 without
    // one, which makes BlendPixel write the colour outright.
    if (kind == 2) return;
    for (int j = 0; j < n; ++j) {
      const int weight = alpha != nullptr ? static_cast<int>(alpha->GetDirectPixel(sx + j, sy)) : 255;
      d->BlendPixel(tx + j, ty, ModulateColor(modulation, GetPixel(sx + j, sy)), weight);
    }
  });
}

// Paints one colour through this context, whose 8-bit pixels serve as coverage rather than as
// colours. For that reason the formats are not matched, and a destination has to be given.
void ContextDescriptor::CopyAreaColorMask(int x, int y, int width, int height, int dx, int dy, unsigned rgb,
                                          ContextDescriptor* destination) {
  if (destination == nullptr || depth_ != 8 || empty_) return;
  ContextDescriptor* d = destination;
  // The blend comes from the destination's table, because both its operands are pixels in the
  // destination's format.
  const auto blend = d->table_.PixelBlend;
  ClippedArea a;
  if (blend == nullptr || !ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  // The blends of 15 to 32 bits all mix (colour * a + pixel * (255 - a)) / 255
  // per field, and keep the top byte of a 32-bit pixel.
  uint8_t colour[4];
  // The colour is laid out once as a single destination pixel, and the loop passes that same pixel
  // as the source for each target.
  Store32(colour, d->MapColor(rgb));
  const int bytes = d->BytesPerPixel();
  for (int i = 0; i < a.height; ++i) {
    const uint8_t* coverage = PixelAddress(a.x, a.y + i);
    uint8_t* t = d->PixelAddress(a.dx, a.dy + i);
    for (int j = 0; j < a.width; ++j) blend(t + j * bytes, colour, coverage[j]);
  }
}

// Writes the modulated source colour together with a computed top byte instead of mixing it with
// what the destination holds; masked-out pixels are skipped.
void ContextDescriptor::CopyAreaMaskedAlpha(int x, int y, int width, int height, int dx, int dy, int alpha,
                                            unsigned modulation, ContextDescriptor* mask,
                                            ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (!IsMask(mask, *this) || width <= 0 || height <= 0) return;
  // The area is not clipped, but only pixels inside the destination's clip
  // rectangle are written: the walk keeps to those.
  const int64_t firstI = std::max<int64_t>(0, int64_t{d->clipTop_} - dy);
  const int64_t lastI = std::min<int64_t>(height - 1, int64_t{d->clipBottom_} - dy);
  const int64_t firstJ = std::max<int64_t>(0, int64_t{d->clipLeft_} - dx);
  const int64_t lastJ = std::min<int64_t>(width - 1, int64_t{d->clipRight_} - dx);
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  for (int64_t i = firstI; i <= lastI; ++i)
    for (int64_t j = firstJ; j <= lastJ; ++j) {
      const int sx = static_cast<int>(x + j), sy = static_cast<int>(y + i);
      // Positions outside the mask read as 0 and are skipped, which also takes care of an area
      // reaching beyond the source.
      const uint32_t m = mask->GetDirectPixel(sx, sy);
      if (m == 0) continue;
      const uint32_t modulated = ModulateColor(GetPixel(sx, sy), modulation);
      // The three weights multiply with a division after each step: a = 255, m = 128 and a colour
      // alpha of 128 give 128 and then 128 * 128 / 255 = 64.
      const uint32_t top = a * m / 255 * (modulated >> 24) / 255;
      d->PutPixel(static_cast<int>(dx + j), static_cast<int>(dy + i), top << 24 | (modulated & 0xFFFFFF));
    }
}

// The mirrored area is clipped as a whole: destination pixel (dx + j, dy + i)
// shows source pixel (x + width - 1 - j, y + i) (rows reversed for Y), and
// only pairs inside both clip rectangles are copied. Source and destination
// may be the same area: the source is read from a copy then.
void ContextDescriptor::CopyAreaMirrorX(int x, int y, int width, int height, int dx, int dy,
                                        ContextDescriptor* destination) {
  Mirrored(true, x, y, width, height, dx, dy, destination);
}

void ContextDescriptor::CopyAreaMirrorY(int x, int y, int width, int height, int dx, int dy,
                                        ContextDescriptor* destination) {
  Mirrored(false, x, y, width, height, dx, dy, destination);
}

// Common body of both mirror copies; columns chooses whether columns or rows are reversed. It
// solves all clip conditions for the loop counters beforehand, so the inner loop runs without
// tests.
void ContextDescriptor::Mirrored(bool columns, int x, int y, int width, int height, int dx, int dy,
                                 ContextDescriptor* destination) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (!MatchFormat(*d) || empty_ || d->empty_ || table_.PixelCopy == nullptr || width <= 0 || height <= 0) return;
  // Source column of target column j: x + j, or lastX - j mirrored; rows likewise.
  const int64_t lastX = int64_t{x} + width - 1, lastY = int64_t{y} + height - 1;
  // Mirrored, the source column lastX - j must not pass clipRight_, so j starts at lastX -
  // clipRight_. With x = 0, width 10 and a right clip edge of 7, j starts at 2, because columns 9
  // and 8 may not be read.
  const int64_t firstJ = std::max<int64_t>(
      {0, int64_t{d->clipLeft_} - dx, columns ? lastX - clipRight_ : clipLeft_ - int64_t{x}});
  const int64_t lastJ = std::min<int64_t>(
      {width - 1, int64_t{d->clipRight_} - dx, columns ? lastX - clipLeft_ : clipRight_ - int64_t{x}});
  // Reversed rows follow the same rule with lastY and clipBottom_; otherwise the rows run straight
  // from y.
  const int64_t firstI = std::max<int64_t>(
      {0, int64_t{d->clipTop_} - dy, columns ? clipTop_ - int64_t{y} : lastY - clipBottom_});
  const int64_t lastI = std::min<int64_t>(
      {height - 1, int64_t{d->clipBottom_} - dy, columns ? clipBottom_ - int64_t{y} : lastY - clipTop_});
  if (firstJ > lastJ || firstI > lastI) return;
  // Two different contexts get an empty placeholder here, so the cost of a full copy arises only
  // when a context is mirrored onto itself.
  const ContextDescriptor copy = d == this ? *this : ContextDescriptor();
  const ContextDescriptor& s = d == this ? copy : *this;
  for (int64_t i = firstI; i <= lastI; ++i)
    for (int64_t j = firstJ; j <= lastJ; ++j)
      table_.PixelCopy(d->PixelAddress(static_cast<int>(dx + j), static_cast<int>(dy + i)),
                       s.PixelAddress(static_cast<int>(columns ? lastX - j : x + j),
                                      static_cast<int>(columns ? y + i : lastY - i)));
}

// Scaled copies: op(source x, source y, destination x, destination y) for
// every destination pixel of the rectangle inside its clip rectangle whose
// source lies inside this context.
template <typename Op>
void ContextDescriptor::Scaled(int sourceWidth, int sourceHeight, int dx, int dy, int destinationWidth,
                               int destinationHeight, ContextDescriptor* destination, Op op) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (!MatchFormat(*d) || empty_ || d->empty_ || pixels_ == nullptr || d->pixels_ == nullptr) return;
  if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0) return;
  // Source step per target pixel in 16.16 fixed point. Stretching 50 columns to 100 gives 65536 /
  // 2 = 32768, half a source pixel, so each source column shows twice.
  const int64_t sx = Truncated(65536.0f / (static_cast<float>(destinationWidth) / static_cast<float>(sourceWidth)));
  const int64_t sy = Truncated(65536.0f / (static_cast<float>(destinationHeight) / static_cast<float>(sourceHeight)));
  const int64_t top = std::max<int64_t>(dy, d->clipTop_);
  const int64_t bottom = std::min<int64_t>(d->clipBottom_, int64_t{dy} + destinationHeight - 1);
  const int64_t left = std::max<int64_t>(dx, d->clipLeft_);
  const int64_t right = std::min<int64_t>(d->clipRight_, int64_t{dx} + destinationWidth - 1);
  // Rows cut off at the top still advance the source position. With dy = -10, a clip top of 0 and
  // a step of 32768, v starts at 327680, which is source row 5.
  int64_t v = dy < d->clipTop_ ? (d->clipTop_ - int64_t{dy}) * sy : 0;
  for (int64_t ty = top; ty <= bottom; ++ty, v += sy) {
    const int64_t srcY = v >> 16;
    // The step is not negative, so once the source row passes the end, the later ones do too. The
    // same holds for the columns below.
    if (srcY >= height_) break;
    int64_t u = dx < d->clipLeft_ ? (d->clipLeft_ - int64_t{dx}) * sx : 0;
    for (int64_t tx = left; tx <= right; ++tx, u += sx) {
      const int64_t srcX = u >> 16;
      if (srcX >= width_) break;
      op(static_cast<int>(srcX), static_cast<int>(srcY), static_cast<int>(tx), static_cast<int>(ty), d);
    }
  }
}

void ContextDescriptor::CopyAreaScaled(int, int, int sourceWidth, int sourceHeight, int dx, int dy,
                                       int destinationWidth, int destinationHeight, ContextDescriptor* destination) {
  Scaled(sourceWidth, sourceHeight, dx, dy, destinationWidth, destinationHeight, destination,
         [this](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
           // The coordinates arrive already limited by Scaled, to the destination's clip rectangle
           // and to the source's size.
           if (table_.PixelCopy != nullptr) table_.PixelCopy(d->PixelAddress(tx, ty), PixelAddress(sx, sy));
         });
}

void ContextDescriptor::CopyAreaScaledKeyed(int, int, int sourceWidth, int sourceHeight, int dx, int dy,
                                            int destinationWidth, int destinationHeight, unsigned key,
                                            ContextDescriptor* destination) {
  // The key is mapped after the conversion on the way in.
  Scaled(sourceWidth, sourceHeight, dx, dy, destinationWidth, destinationHeight, destination,
         [this, key](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
           // A row of a single pixel lets the keyed row function do the comparison and the copy.
           if (table_.RowCopyKeyed != nullptr) table_.RowCopyKeyed(*this, sx, sy, 1, tx, ty, MapColor(key), d);
         });
}

void ContextDescriptor::CopyAreaScaledMasked(int x, int y, int sourceWidth, int sourceHeight, int dx, int dy,
                                             int destinationWidth, int destinationHeight, int alpha,
                                             ContextDescriptor* mask, ContextDescriptor* destination) {
  // The arguments go on as given, except that a null destination becomes this context. Without a
  // table function nothing is drawn.
  if (table_.AreaScaleBlendMasked != nullptr)
    table_.AreaScaleBlendMasked(*this, x, y, sourceWidth, sourceHeight, dx, dy, destinationWidth, destinationHeight,
                                alpha, mask, destination != nullptr ? destination : this);
}

// Rotated copies: op(source x, source y, destination x, destination y) for
// every destination pixel of the turned box whose source lies inside this
// context. The centre of this context lands on (cx, cy).
template <typename Op>
void ContextDescriptor::Rotated(int cx, int cy, float angle, float scaleX, float scaleY, ContextDescriptor* destination,
                                Op op) {
  ContextDescriptor* d = destination != nullptr ? destination : this;
  if (!MatchFormat(*d) || empty_ || d->empty_ || pixels_ == nullptr || d->pixels_ == nullptr) return;
  // A zero scale would divide by zero in the steps below, and infinite or NaN input would spoil
  // them all.
  if (!std::isfinite(angle) || !std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0.0f || scaleY == 0.0f)
    return;
  // Degrees become radians with the sign turned. On rows that run downwards, an angle of 90 puts
  // the source's right side at the top, a counterclockwise turn.
  const float theta = static_cast<float>(-angle * std::numbers::pi / 180.0);
  const float s = std::sin(theta), c = std::cos(theta);
  const float hw = static_cast<float>(width_) * 0.5f, hh = static_cast<float>(height_) * 0.5f;
  // Half the width of the upright box around the turned picture, rounded up and at least 1. A
  // context of 100 by 50 at angle 0 and scale 2 gives 100 here and 50 for ey. The absolute values
  // keep the box valid for negative scales, which mirror the picture.
  const int64_t ex = std::max<int64_t>(1,
                                       Truncated(std::ceil(std::fabs(hw * c * scaleX) + std::fabs(hh * s * scaleY))));
  const int64_t ey = std::max<int64_t>(1,
                                       Truncated(std::ceil(std::fabs(hw * s * scaleX) + std::fabs(hh * c * scaleY))));
  const int64_t left = std::max<int64_t>(cx - ex, d->clipLeft_), right = std::min<int64_t>(cx + ex, d->clipRight_);
  const int64_t top = std::max<int64_t>(cy - ey, d->clipTop_), bottom = std::min<int64_t>(cy + ey, d->clipBottom_);
  if (left > right || top > bottom) return;
  // The walk goes backwards, from target to source, so that the target gets no holes. colX and
  // colY are the 16.16 source steps for one target column, rowX and rowY those for one row, and
  // both divide by the scale. At angle 90 and scale 1, colY is 65536 and rowX -65536.
  const int64_t colX = Truncated(c * 65536.0f / scaleX), colY = Truncated(-s * 65536.0f / scaleY);
  const int64_t rowX = Truncated(s * 65536.0f / scaleX), rowY = Truncated(c * 65536.0f / scaleY);
  // Chosen so that the target point (cx, cy) falls on the middle of the source, apart from
  // rounding.
  const int64_t startX = Truncated(hw * 65536.0f) - Truncated(static_cast<float>(rowX) * static_cast<float>(cy) +
                                                              static_cast<float>(colX) * static_cast<float>(cx));
  const int64_t startY = Truncated(hh * 65536.0f) - Truncated(static_cast<float>(rowY) * static_cast<float>(cy) +
                                                              static_cast<float>(colY) * static_cast<float>(cx));
  for (int64_t ty = top; ty <= bottom; ++ty) {
    // Worked out anew for each row from the starting point, so only the steps within a row are
    // added up.
    int64_t u = startX + rowX * ty + colX * left, v = startY + rowY * ty + colY * left;
    for (int64_t tx = left; tx <= right; ++tx, u += colX, v += colY) {
      const int64_t sx = u >> 16, sy = v >> 16;
      // The loop goes on instead of stopping, because a line through the turned box can enter the
      // source later. The shift above rounds down, so a position just left of column 0 becomes -1
      // and is rejected here.
      if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
      op(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(tx), static_cast<int>(ty), d);
    }
  }
}

void ContextDescriptor::CopyAreaRotated(int cx, int cy, float angle, float scaleX, float scaleY,
                                        ContextDescriptor* destination) {
  Rotated(cx, cy, angle, scaleX, scaleY, destination, [this](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
    if (table_.PixelCopy != nullptr) table_.PixelCopy(d->PixelAddress(tx, ty), PixelAddress(sx, sy));
  });
}

void ContextDescriptor::CopyAreaRotatedKeyed(int cx, int cy, float angle, float scaleX, float scaleY, unsigned key,
                                             ContextDescriptor* destination) {
  Rotated(cx, cy, angle, scaleX, scaleY, destination,
          [this, key](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
            // Both sides are native values. The key is mapped inside the callback, which runs only
            // after Rotated has matched the formats.
            if (table_.PixelCopy != nullptr && GetDirectPixel(sx, sy) != MapColor(key))
              table_.PixelCopy(d->PixelAddress(tx, ty), PixelAddress(sx, sy));
          });
}

void ContextDescriptor::CopyAreaRotatedBlend(int cx, int cy, float angle, float scaleX, float scaleY, int alpha,
                                             ContextDescriptor* destination) {
  // The pixel blend gets its weight in the range 0 to 255; an alpha of zero or less is still
  // walked, with weight 0.
  const int a = std::clamp(alpha, 0, 255);
  Rotated(cx, cy, angle, scaleX, scaleY, destination, [this, a](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
    if (table_.PixelBlend != nullptr) table_.PixelBlend(d->PixelAddress(tx, ty), PixelAddress(sx, sy), a);
  });
}

void ContextDescriptor::CopyAreaRotatedAddKeyed(int cx, int cy, float angle, float scaleX, float scaleY, unsigned key,
                                                ContextDescriptor* destination) {
  // White modulation returns each source colour unchanged.
  CopyAreaRotatedAddKeyedModulated(cx, cy, angle, scaleX, scaleY, key, 0xFFFFFFFFu, destination);
}

void ContextDescriptor::CopyAreaRotatedAddKeyedModulated(int cx, int cy, float angle, float scaleX, float scaleY,
                                                         unsigned key, unsigned modulation,
                                                         ContextDescriptor* destination) {
  Rotated(cx, cy, angle, scaleX, scaleY, destination,
          [this, key, modulation](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
            // The key is tested on the stored pixel, before modulation changes the colour.
            if (GetDirectPixel(sx, sy) == MapColor(key)) return;
            const uint32_t s = ModulateColor(GetPixel(sx, sy), modulation);
            d->PutPixel(tx, ty, AddSaturated(s, d->GetPixel(tx, ty)));
          });
}

void ContextDescriptor::CopyAreaRotatedMasked(int cx, int cy, float angle, float scaleX, float scaleY, int alpha,
                                              ContextDescriptor* mask, ContextDescriptor* destination) {
  CopyAreaRotatedMaskedModulated(cx, cy, angle, scaleX, scaleY, alpha, 0xFFFFFFFFu, mask, destination);
}

void ContextDescriptor::CopyAreaRotatedMaskedModulated(int cx, int cy, float angle, float scaleX, float scaleY,
                                                       int alpha, unsigned modulation, ContextDescriptor* mask,
                                                       ContextDescriptor* destination) {
  // Checked before Rotated, so a call that cannot draw does not convert the source either.
  if (alpha <= 0 || !IsMask(mask, *this)) return;
  const uint32_t a = static_cast<uint32_t>(std::min(alpha, 255));
  Rotated(cx, cy, angle, scaleX, scaleY, destination,
          [this, a, modulation, mask](int sx, int sy, int tx, int ty, ContextDescriptor* d) {
            // Mask byte and alpha combine into one weight: 128 and 128 give 16384 / 255 = 64. Both
            // are at most 255, so the weight is too.
            const uint32_t w = a * mask->GetDirectPixel(sx, sy) / 255;
            if (w == 0) return;
            const uint32_t s = ModulateColor(GetPixel(sx, sy), modulation);
            // Full weight writes the colour with its top byte, while the mix in BlendPixel keeps
            // only red, green and blue.
            if (w >= 255)
              d->PutPixel(tx, ty, s);
            else
              d->BlendPixel(tx, ty, s, static_cast<int>(w));
          });
}

}  // namespace Vek::Graphic
