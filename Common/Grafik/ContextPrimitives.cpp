// The per-depth members of the raster context's primitive table.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Common/Grafik/ColorMath.h"
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/PixelPacking.h"
#include "core/Debug.h"

namespace Vek::Graphic {

namespace {

using C = ContextDescriptor;

// Does no range check: y has to be a row of the context. The cast widens y before the
// multiplication.
uint8_t* Row(const C& c, int y) { return c.Data() + static_cast<ptrdiff_t>(y) * c.Pitch(); }
uint8_t* At(const C& c, int x, int y, int bytes) { return Row(c, y) + static_cast<ptrdiff_t>(x) * bytes; }

// Native pixels of the byte-sized depths, read and written by address.
template <int Bytes>
uint32_t LoadPixel(const uint8_t* p) {
  if constexpr (Bytes == 1)
    return *p;
  else if constexpr (Bytes == 2)
    return Load16(p);
  else if constexpr (Bytes == 3)
    return Load24(p);
  else
    return Load32(p);
}
template <int Bytes>
void StorePixel(uint8_t* p, uint32_t v) {
  // Three-byte pixels get their own store, since a four-byte one would spill into the next pixel.
  if constexpr (Bytes == 1)
    *p = static_cast<uint8_t>(v);
  else if constexpr (Bytes == 2)
    Store16(p, v);
  else if constexpr (Bytes == 3)
    Store24(p, v);
  else
    Store32(p, v);
}

// Colour fields of a depth: shifts and widths of red, green and blue.
struct Layout {
  // Position of each field's lowest bit, in the order red, green, blue.
  int shift[3];
  int bits[3];
};
// Bit 15 belongs to no field. MixFields keeps the destination's, MixWidened clears it.
constexpr Layout k555{{10, 5, 0}, {5, 5, 5}};
constexpr Layout k565{{11, 5, 0}, {5, 6, 5}};
// Serves 24 and 32 bits; at 32 bits the top byte lies outside the fields.
constexpr Layout k888{{16, 8, 0}, {8, 8, 8}};

// (d * (255 - w) + s * w) / 255 in each field; the bits outside the fields
// keep the destination's.
template <const Layout& L>
uint32_t MixFields(uint32_t d, uint32_t s, uint32_t w) {
  // w must be 0 to 255, or 255 - w wraps around. Weight 0 gives back d and 255 gives the fields of
  // s exactly. With d = 0, s = 31 and w = 128 a five-bit field becomes 31 * 128 / 255 = 15.
  uint32_t out = d;
  for (int i = 0; i < 3; ++i) {
    const uint32_t mask = ((1u << L.bits[i]) - 1) << L.shift[i];
    const uint32_t df = (d & mask) >> L.shift[i], sf = (s & mask) >> L.shift[i];
    out = (out & ~mask) | (((df * (255 - w) + sf * w) / 255) << L.shift[i]);
  }
  return out;
}

// The same on fields widened to 8 bits, packed back by their top bits.
template <const Layout& L>
uint32_t MixWidened(uint32_t d, uint32_t s, uint32_t w) {
  // Starts from 0, so bits outside the fields come out clear, unlike in MixFields.
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t max = (1u << L.bits[i]) - 1;
    // A five-bit 16 widens to 16 * 255 / 31 = 131, and 131 >> 3 is 16 again, so a pixel mixed at
    // weight 0 or 255 keeps its field values.
    const uint32_t df = ((d >> L.shift[i]) & max) * 255 / max, sf = ((s >> L.shift[i]) & max) * 255 / max;
    const uint32_t mixed = (w * sf + (255 - w) * df) / 255;
    out |= (mixed >> (8 - L.bits[i])) << L.shift[i];
  }
  return out;
}

// Everything but 15 and 16 falls through to k888, so this is meant for direct-colour depths alone.
template <int Depth>
constexpr const Layout& LayoutOf() {
  if constexpr (Depth == 15)
    return k555;
  else if constexpr (Depth == 16)
    return k565;
  else
    return k888;
}
template <int Depth>
constexpr int BytesOf() {
  // Plain division would give one byte for depth 15, whose pixels take two.
  return Depth == 15 ? 2 : Depth / 8;
}

// ---- 0 PixelPut, 2 PixelGet ----

void PutBit(C& c, int x, int y, unsigned v) {
  uint8_t& b = Row(c, y)[x >> 3];
  // The leftmost pixel is the top bit: x = 10 lands in byte 1 with mask 0x80 >> 2 = 0x20.
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  b = static_cast<uint8_t>(v != 0 ? (b | bit) : (b & ~bit));
}
void Put2Bits(C& c, int x, int y, unsigned v) {
  uint8_t& b = Row(c, y)[x >> 2];
  // The leftmost pixel takes the top two bits: x = 5 is in byte 1 at shift 2 * (3 - 1) = 4.
  const int shift = 2 * (3 - (x & 3));
  b = static_cast<uint8_t>((b & ~(3 << shift)) | (v & 3) << shift);
}
void PutNibble(C& c, int x, int y, unsigned v) {
  uint8_t& b = Row(c, y)[x >> 1];
  // Even columns are the high nibble. The neighbouring pixel's nibble is kept in both cases.
  b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F)) : static_cast<uint8_t>((v << 4) | (b & 0x0F));
}
template <int Bytes>
void PutBytes(C& c, int x, int y, unsigned v) {
  StorePixel<Bytes>(At(c, x, y, Bytes), v);
}

// Uses the same bit order as the put functions above. The default case reads a whole byte, so it
// is right only for depth 8.
unsigned IndexOf(const C& c, int x, int y) {
  const uint8_t* row = Row(c, y);
  switch (c.Depth()) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (2 * (3 - (x & 3)))) & 3;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return row[x];
  }
}
unsigned GetIndexed(const C& c, int x, int y) {
  const unsigned i = IndexOf(c, x, y);
  const ::Palette& p = c.Palette();
  // Packed as 0xRRGGBB: red 1, green 2, blue 3 gives 0x010203.
  return static_cast<unsigned>(p.Red(i)) << 16 | static_cast<unsigned>(p.Green(i)) << 8 | p.Blue(i);
}
// PixelGet answers with RGB while PixelPut takes a native pixel, so at this depth a value read
// here needs MapColor before it can be put back.
unsigned Get555(const C& c, int x, int y) { return Color555ToRGB(static_cast<uint16_t>(Load16(At(c, x, y, 2)))); }
unsigned Get565(const C& c, int x, int y) { return Color565ToRGB(static_cast<uint16_t>(Load16(At(c, x, y, 2)))); }
unsigned Get24(const C& c, int x, int y) { return Load24(At(c, x, y, 3)); }
// The whole 32-bit value is returned, top byte included.
unsigned Get32(const C& c, int x, int y) { return Load32(At(c, x, y, 4)); }

// ---- 1 SpanFill ----

// Depths 1 and 2: the pixels of partly covered bytes alone, whole bytes at once.
template <int Bits>
void SpanSubByte(C& c, int x1, int x2, int y, unsigned rgb) {
  constexpr int perByte = 8 / Bits;
  const unsigned v = c.MapColor(rgb);
  auto alone = [&](int x) { c.Primitives().PixelPut(c, x, y, v); };
  // A span inside one byte ends here; otherwise the two trimming loops below would run past each
  // other's end.
  if (x1 / perByte == x2 / perByte) {
    for (int x = x1; x <= x2; ++x) alone(x);
    return;
  }
  // With one bit per pixel, a span from 3 to 20 puts 3 to 7 singly, then 20 down to 16, which
  // leaves 8 to 15 as one whole byte.
  for (; x1 % perByte != 0; ++x1) alone(x1);
  if (x2 % perByte != perByte - 1)
    for (; x2 % perByte != perByte - 1; --x2) alone(x2);
  // After trimming, x2 lies below x1 when no whole byte remains, as for a span from 7 to 8.
  if (x2 > x1) {
    // Repeats the pixel across the byte: a two-bit value of 2 becomes 2 * 0x55 = 0xAA.
    const unsigned whole = Bits == 1 ? ((v & 1) ? 0xFF : 0x00) : (v & 3) * 0x55;
    FillBytes(Row(c, y) + x1 / perByte, static_cast<unsigned>(x2 - x1 + 1) / perByte, whole);
  }
}
void SpanNibbles(C& c, int x1, int x2, int y, unsigned rgb) {
  const unsigned v = c.MapColor(rgb) & 0x0F;
  // Trims the ends to whole bytes: 3 to 8 puts 3 and 8 singly and fills 4 to 7 as two bytes.
  if (x1 & 1) PutNibble(c, x1++, y, v);
  // The x1 < x2 test leaves a single remaining even pixel to the last branch, which a span from 3
  // to 4 reaches with x1 = x2 = 4.
  if (x1 < x2 && !(x2 & 1)) PutNibble(c, x2--, y, v);
  if (x1 < x2)
    FillBytes(Row(c, y) + x1 / 2, static_cast<unsigned>(x2 - x1 + 1) / 2, v * 0x11);
  else if (x1 == x2)
    PutNibble(c, x1, y, v);  // one pixel left over between the ends
}
void SpanBytes(C& c, int x1, int x2, int y, unsigned rgb) {
  FillBytes(Row(c, y) + x1, static_cast<unsigned>(x2 - x1 + 1), c.MapColor(rgb));
}
void Span16(C& c, int x1, int x2, int y, unsigned rgb) {
  // The length is in bytes and both ends are inclusive: 2 to 4 gives 2 * 2 + 2 = 6 bytes for three
  // pixels.
  FillPixels16(At(c, x1, y, 2), 2u * static_cast<unsigned>(x2 - x1) + 2, c.MapColor(rgb));
}
void Span24(C& c, int x1, int x2, int y, unsigned rgb) {
  FillPixels24(At(c, x1, y, 3), 3u * static_cast<unsigned>(x2 - x1 + 1), c.MapColor(rgb));
}
void Span32(C& c, int x1, int x2, int y, unsigned rgb) {
  FillPixels32(At(c, x1, y, 4), 4u * static_cast<unsigned>(x2 - x1) + 4, c.MapColor(rgb));
}

// ---- 3 PixelCopy, 4 PixelBlend, 5 PixelCopyMasked ----

template <int Bytes>
void CopyOne(uint8_t* d, const uint8_t* s) {
  std::memcpy(d, s, Bytes);
}
template <int Depth>
void BlendOne(uint8_t* d, const uint8_t* s, int alpha) {
  // alpha is clamped below because MixFields needs a weight from 0 to 255.
  constexpr int bytes = BytesOf<Depth>();
  StorePixel<bytes>(d, MixFields<LayoutOf<Depth>()>(LoadPixel<bytes>(d), LoadPixel<bytes>(s),
                                                    static_cast<uint32_t>(std::clamp(alpha, 0, 255))));
}
template <int Bytes>
void CopyOneMasked(uint8_t* d, const uint8_t* s, const uint8_t* m) {
  // The mask only switches here: a value of 1 copies the pixel as fully as 255 does.
  if (*m != 0) std::memcpy(d, s, Bytes);
}

// ---- 6 AreaBlend ----

void AreaBlendGeneric(C& c, int x, int y, int width, int height, int dx, int dy, int alpha, C* destination) {
  // A null destination means the context blends onto itself; the other area and row functions
  // follow the same convention.
  C* d = destination != nullptr ? destination : &c;
  if (!c.MatchFormat(*d)) return;
  if (c.Empty() || alpha <= 0) return;
  // Full opacity is a plain copy, so only alphas from 1 to 254 take the slow path through GetPixel
  // and PutPixel.
  if (alpha >= 255) {
    c.CopyArea(x, y, width, height, dx, dy, d);
    return;
  }
  C::ClippedArea a;
  if (!c.ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  for (int i = 0; i < a.height; ++i)
    for (int j = 0; j < a.width; ++j) {
      // Source and target are blended as colours and not as raw pixels, which is what lets this
      // version serve the indexed depths too.
      const unsigned s = c.GetPixel(a.x + j, a.y + i), t = d->GetPixel(a.dx + j, a.dy + i);
      d->PutPixel(a.dx + j, a.dy + i, BlendColor(s, t, alpha));
    }
}

template <int Depth>
void AreaBlendDepth(C& c, int x, int y, int width, int height, int dx, int dy, int alpha, C* destination) {
  constexpr int bytes = BytesOf<Depth>();
  C* d = destination != nullptr ? destination : &c;
  // Nothing is converted here: contexts of different depths leave the destination untouched. The
  // shared depth is what allows one byte size for both addresses.
  if (c.Empty() || d->Depth() != c.Depth()) return;
  C::ClippedArea a;
  if (!c.ClipArea(*d, x, y, width, height, dx, dy, a)) return;
  alpha = std::clamp(alpha, 0, 255);
  for (int i = 0; i < a.height; ++i) {
    const uint8_t* s = At(c, a.x, a.y + i, bytes);
    uint8_t* t = At(*d, a.dx, a.dy + i, bytes);
    for (int j = 0; j < a.width; ++j) BlendOne<Depth>(t + j * bytes, s + j * bytes, alpha);
  }
}

// ---- 7 AreaBlendMasked ----

uint32_t Weight(int alpha, uint32_t m) { return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) * m / 255; }

void AreaBlendMaskedNibbles(C& c, int x, int y, int width, int height, int dx, int dy, int alpha, C* mask,
                            C* destination) {
  // The area is used as given, without clipping, so it must already fit the context, the mask and
  // the destination. The two masked versions that follow expect the same.
  C* d = destination != nullptr ? destination : &c;
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j) {
      const uint32_t w = Weight(alpha, mask->GetDirectPixel(x + j, y + i));
      if (w == 0) continue;
      // Weight reaches 255 only with alpha at 255 or more and a mask value of 255. The raw index
      // is then copied without a detour through the palette.
      if (w >= 255) {
        d->PutDirectPixel(dx + j, dy + i, c.GetDirectPixel(x + j, y + i));
        continue;
      }
      // Indices cannot be mixed as colours, so both pixels go through their palettes to RGB, and
      // MapColor turns the mix back into a pixel of the destination.
      const uint32_t mixed = MixWidened<k888>(d->GetPixel(dx + j, dy + i), c.GetPixel(x + j, y + i), w);
      d->PutDirectPixel(dx + j, dy + i, d->MapColor(mixed));
    }
}

void AreaBlendMaskedIndices(C& c, int x, int y, int width, int height, int dx, int dy, int alpha, C* mask,
                            C* destination) {
  C* d = destination != nullptr ? destination : &c;
  for (int i = 0; i < height; ++i) {
    const uint8_t* s = At(c, x, y + i, 1);
    const uint8_t* m = At(*mask, x, y + i, 1);
    uint8_t* t = At(*d, dx, dy + i, 1);
    for (int j = 0; j < width; ++j) {
      // Alpha and mask multiply: alpha 128 with mask 200 gives 128 * 200 / 255 = 100.
      const uint32_t w = Weight(alpha, m[j]);
      if (w == 0) continue;
      // The index numbers themselves are mixed and no palette is consulted: 10 under 20 at weight
      // 100 gives (155 * 10 + 100 * 20) / 255 = 13.
      t[j] = w >= 255 ? s[j] : static_cast<uint8_t>(((255 - w) * t[j] + w * s[j]) / 255);
    }
  }
}

template <int Depth>
void AreaBlendMaskedDepth(C& c, int x, int y, int width, int height, int dx, int dy, int alpha, C* mask,
                          C* destination) {
  constexpr int bytes = BytesOf<Depth>();
  C* d = destination != nullptr ? destination : &c;
  for (int i = 0; i < height; ++i) {
    const uint8_t* s = At(c, x, y + i, bytes);
    const uint8_t* m = At(*mask, x, y + i, 1);
    uint8_t* t = At(*d, dx, dy + i, bytes);
    for (int j = 0; j < width; ++j) {
      if (m[j] == 0) continue;
      const uint32_t w = Weight(alpha, m[j]);
      uint8_t* tp = t + j * bytes;
      const uint32_t dv = LoadPixel<bytes>(tp), sv = LoadPixel<bytes>(s + j * bytes);
      // The two-byte depths mix in widened fields, which also clears bit 15 at depth 15; the wider
      // ones keep the destination's bits outside the fields.
      if constexpr (Depth == 15 || Depth == 16)
        StorePixel<bytes>(tp, MixWidened<LayoutOf<Depth>()>(dv, sv, w));
      else
        StorePixel<bytes>(tp, MixFields<k888>(dv, sv, w));
    }
  }
}

// ---- 8 AreaScaleBlendMasked ----

template <int Depth>
void AreaScaleBlendMaskedDepth(C& c, int, int, int sourceWidth, int sourceHeight, int dx, int dy, int destinationWidth,
                               int destinationHeight, int alpha, C* mask, C* destination) {
  constexpr int bytes = BytesOf<Depth>();
  C* d = destination != nullptr ? destination : &c;
  // The same source position indexes both context and mask, so the mask must have one byte per
  // pixel and the context's exact size.
  if (mask == nullptr || mask->Depth() != 8 || mask->Width() != c.Width() || mask->Height() != c.Height()) return;
  if (!c.MatchFormat(*d) || c.Empty()) return;
  // MatchFormat may have changed the context's depth, and with it the primitive table. This
  // instance can only address pixels of its own depth, so it hands over; with a null entry nothing
  // is drawn.
  if (c.Depth() != Depth) {
    // Converted to another depth: its own member carries on.
    if (auto other = c.Primitives().AreaScaleBlendMasked; other != nullptr)
      other(c, 0, 0, sourceWidth, sourceHeight, dx, dy, destinationWidth, destinationHeight, alpha, mask, d);
    return;
  }
  if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0) return;
  const float fx = static_cast<float>(destinationWidth) / static_cast<float>(sourceWidth);
  const float fy = static_cast<float>(destinationHeight) / static_cast<float>(sourceHeight);
  // Source step per destination pixel in 16.16 fixed point. Scaling 100 columns to 200 gives 65536
  // / 2 = 32768, so each source column is read twice. The cap bounds the step at extreme
  // reductions.
  const int64_t sx = static_cast<int64_t>(std::min(65536.0f / fx, 2.0e9f));
  const int64_t sy = static_cast<int64_t>(std::min(65536.0f / fy, 2.0e9f));
  const int64_t top = std::max<int64_t>(dy, d->ClipTop());
  const int64_t bottom = std::min<int64_t>(d->ClipBottom(), int64_t{dy} + destinationHeight - 1);
  const int64_t left = std::max<int64_t>(dx, d->ClipLeft());
  const int64_t right = std::min<int64_t>(d->ClipRight(), int64_t{dx} + destinationWidth - 1);
  // Rows cut off by the clip still advance the source: dy = -10 with the clip at 0 and a step of
  // 32768 starts at 327680, which is source row 5.
  int64_t v = dy < d->ClipTop() ? (d->ClipTop() - int64_t{dy}) * sy : 0;
  for (int64_t ty = top; ty <= bottom; ++ty, v += sy) {
    int64_t u = dx < d->ClipLeft() ? (d->ClipLeft() - int64_t{dx}) * sx : 0;
    const int64_t srcY = v >> 16;
    // The source position never decreases, so once it passes the last row no later row can be
    // valid; columns are treated the same way below.
    if (srcY >= c.Height()) break;
    for (int64_t tx = left; tx <= right; ++tx, u += sx) {
      const int64_t srcX = u >> 16;
      if (srcX >= c.Width()) break;
      const uint32_t w = Weight(alpha, *At(*mask, static_cast<int>(srcX), static_cast<int>(srcY), 1));
      if (w == 0) continue;
      uint8_t* tp = At(*d, static_cast<int>(tx), static_cast<int>(ty), bytes);
      const uint32_t sv = LoadPixel<bytes>(At(c, static_cast<int>(srcX), static_cast<int>(srcY), bytes));
      StorePixel<bytes>(tp, MixFields<LayoutOf<Depth>()>(LoadPixel<bytes>(tp), sv, w));
    }
  }
}

// ---- 9 AreaBlendKeyed ----

template <int Depth>
void AreaBlendKeyedDepth(C& c, int x, int y, int width, int height, int dx, int dy, int alpha, unsigned key,
                         C* destination) {
  constexpr int bytes = BytesOf<Depth>();
  C* d = destination != nullptr ? destination : &c;
  // The key comes as RGB and is mapped once, then compared with whole raw pixels, including bits
  // outside the colour fields. The area must already be clipped.
  const uint32_t native = c.MapColor(key);
  const uint32_t w = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  for (int i = 0; i < height; ++i) {
    const uint8_t* s = At(c, x, y + i, bytes);
    uint8_t* t = At(*d, dx, dy + i, bytes);
    for (int j = 0; j < width; ++j) {
      const uint32_t sv = LoadPixel<bytes>(s + j * bytes);
      if (sv == native) continue;
      uint8_t* tp = t + j * bytes;
      // At full weight the two-byte depths store the source pixel whole, bit 15 included;
      // MixFields would have kept the destination's.
      if ((Depth == 15 || Depth == 16) && w == 255)
        StorePixel<bytes>(tp, sv);
      else
        StorePixel<bytes>(tp, MixFields<LayoutOf<Depth>()>(LoadPixel<bytes>(tp), sv, w));
    }
  }
}

// ---- 10 BoxBlendFill ----

void BoxBlend16(C& c, int x, int y, int width, int height, unsigned rgb, int alpha) {
  // PixelBlend takes its source by address, so the colour is laid out once as a native pixel.
  // Taking the blend from the table gives the 555 or 565 version as the depth requires.
  uint8_t colour[2];
  Store16(colour, c.MapColor(rgb));
  const auto blend = c.Primitives().PixelBlend;
  for (int i = 0; i < height; ++i) {
    uint8_t* t = At(c, x, y + i, 2);
    for (int j = 0; j < width; ++j) blend(t + 2 * j, colour, alpha);
  }
}

// ---- 11 RowCopy, 12 RowCopyKeyed ----

// Pixel by pixel rows go right to left when the destination lies further right in
// the same row, so an overlap reads each source pixel before it is written.
template <typename Each>
void KeyedWalk(const C& c, int x, int y, int count, int dx, int dy, const C* d, Each each) {
  // Four pixels from x = 0 to dx = 2 run 3, 2, 1, 0; forwards, column 2 would be overwritten
  // before it is read.
  if (d == &c && y == dy && dx > x)
    for (int j = count - 1; j >= 0; --j) each(j);
  else
    for (int j = 0; j < count; ++j) each(j);
}

// Pixel by pixel through the raw accessors.
void RowCopyDirect(C& c, int x, int y, int count, int dx, int dy, C* destination) {
  C* d = destination != nullptr ? destination : &c;
  // Raw values are moved without colour mapping, so both contexts need the same depth, and
  // differing palettes change the colours seen.
  KeyedWalk(c, x, y, count, dx, dy, d, [&](int j) { d->PutDirectPixel(dx + j, dy, c.GetDirectPixel(x + j, y)); });
}

// Equal parity moves whole bytes, with a lone first pixel (both x odd) in
// a low nibble and a lone last pixel in a high nibble; unequal parity goes
// nibble by nibble.
void RowCopyNibbles(C& c, int x, int y, int count, int dx, int dy, C* destination) {
  C* d = destination != nullptr ? destination : &c;
  if (count <= 0) return;
  // With unequal parity each pixel changes its half of the byte, which a block move cannot do.
  if ((x & 1) != (dx & 1)) {
    RowCopyDirect(c, x, y, count, dx, dy, d);
    return;
  }
  const uint8_t* s = Row(c, y);
  const int first = x & 1;
  // For x = 3, dx = 5 and count = 6, pixel 3 is the lone first one, pixels 4 to 7 are two whole
  // bytes, and pixel 8 is the lone last one.
  const int wholeBytes = (count - first) / 2;
  const bool last = (count - first) % 2 != 0;
  // The lone nibbles are read before the block move can reach them.
  const unsigned head = s[x >> 1] & 0x0F;
  const unsigned tail = s[(x + count - 1) >> 1] >> 4;
  std::memmove(Row(*d, dy) + ((dx + first) >> 1), s + ((x + first) >> 1), static_cast<size_t>(wholeBytes));
  // Goes through PutNibble so that the neighbour outside the copied range keeps its half of the
  // byte.
  if (first) PutNibble(*d, dx, dy, head);
  if (last) PutNibble(*d, dx + count - 1, dy, tail);
}

template <int Bytes>
void RowCopyBytes(C& c, int x, int y, int count, int dx, int dy, C* destination) {
  C* d = destination != nullptr ? destination : &c;
  // memmove copes with overlap in the same row. count must not be negative, as it would turn into
  // a huge size.
  std::memmove(At(*d, dx, dy, Bytes), At(c, x, y, Bytes), static_cast<size_t>(count) * Bytes);
}

void RowCopyKeyedNibbles(C& c, int x, int y, int count, int dx, int dy, unsigned key, C* destination) {
  C* d = destination != nullptr ? destination : &c;
  const uint8_t* s = Row(c, y);
  KeyedWalk(c, x, y, count, dx, dy, d, [&](int j) {
    const int sx = x + j;
    const unsigned v = (sx & 1) ? s[sx >> 1] & 0x0F : s[sx >> 1] >> 4;
    // The key is a raw index here, not an RGB colour as in AreaBlendKeyed. A key above 15 matches
    // no pixel, so all are copied.
    if (v != key) PutNibble(*d, dx + j, dy, v);
  });
}

template <int Bytes>
void RowCopyKeyedBytes(C& c, int x, int y, int count, int dx, int dy, unsigned key, C* destination) {
  C* d = destination != nullptr ? destination : &c;
  const uint8_t* s = At(c, x, y, Bytes);
  uint8_t* t = At(*d, dx, dy, Bytes);
  KeyedWalk(c, x, y, count, dx, dy, d, [&](int j) {
    const uint32_t v = LoadPixel<Bytes>(s + j * Bytes);
    // The key is compared unmapped with the native pixel, so the caller has to pass it in this
    // depth's form.
    if (v != key) StorePixel<Bytes>(t + j * Bytes, v);
  });
}

// ---- the tables ----

using P = ContextPrimitives;

// The entries of a depth of several pixels a byte: its own put and span, the
// indices read as they are, rows copied pixel by pixel.
void SubBytePixels(P& t, decltype(P::PixelPut) put, decltype(P::SpanFill) span) {
  // Entries not set here stay as TableOf left them, null for the single-pixel copies and blends.
  t.PixelPut = put;
  t.SpanFill = span;
  t.PixelGet = GetIndexed;
  t.RowCopy = RowCopyDirect;
}

// The entries of a depth whose pixels fill whole bytes, Bytes of them.
template <int Bytes>
void WholeBytePixels(P& t) {
  t.PixelPut = PutBytes<Bytes>;
  t.PixelCopy = CopyOne<Bytes>;
  t.PixelCopyMasked = CopyOneMasked<Bytes>;
  t.RowCopy = RowCopyBytes<Bytes>;
  t.RowCopyKeyed = RowCopyKeyedBytes<Bytes>;
}

// The entries of a direct-colour depth: whole-byte pixels, mixes of its
// colour fields, and its own span, read and scaled blend (null for none).
template <int Depth, int Bytes>
void DirectColourPixels(P& t, decltype(P::SpanFill) span, decltype(P::PixelGet) get,
                        decltype(P::AreaScaleBlendMasked) scaleBlend) {
  // Comes first to lay the whole-byte base; the lines below add the entries that depend on the
  // colour fields.
  WholeBytePixels<Bytes>(t);
  t.SpanFill = span;
  t.PixelGet = get;
  t.PixelBlend = BlendOne<Depth>;
  t.AreaBlend = AreaBlendDepth<Depth>;
  t.AreaBlendMasked = AreaBlendMaskedDepth<Depth>;
  t.AreaScaleBlendMasked = scaleBlend;
  t.AreaBlendKeyed = AreaBlendKeyedDepth<Depth>;
}

// Starts with every entry null, and null means the depth lacks that primitive, so callers have to
// test for it as AreaScaleBlendMaskedDepth does.
ContextPrimitives TableOf(int depth) {
  ContextPrimitives t{};
  // Set ahead of the switch as the fallback: indexed depths keep it, direct-colour depths replace
  // it. An unknown depth ends up with this entry alone.
  t.AreaBlend = AreaBlendGeneric;
  switch (depth) {
    case 1: SubBytePixels(t, PutBit, SpanSubByte<1>); break;
    case 2: SubBytePixels(t, Put2Bits, SpanSubByte<2>); break;
    case 4:
      SubBytePixels(t, PutNibble, SpanNibbles);
      t.AreaBlendMasked = AreaBlendMaskedNibbles;
      // Has to follow SubBytePixels, which would otherwise put the slower pixel-by-pixel copy
      // back.
      t.RowCopy = RowCopyNibbles;
      t.RowCopyKeyed = RowCopyKeyedNibbles;
      break;
    case 8:
      WholeBytePixels<1>(t);
      t.SpanFill = SpanBytes;
      t.PixelGet = GetIndexed;
      t.AreaBlendMasked = AreaBlendMaskedIndices;
      break;
    case 15:
      DirectColourPixels<15, 2>(t, Span16, Get555, AreaScaleBlendMaskedDepth<15>);
      t.BoxBlendFill = BoxBlend16;
      break;
    case 16:
      // Depth 16 has no scaled masked blend, hence the null entry.
      DirectColourPixels<16, 2>(t, Span16, Get565, nullptr);
      t.BoxBlendFill = BoxBlend16;
      break;
    case 24: DirectColourPixels<24, 3>(t, Span24, Get24, AreaScaleBlendMaskedDepth<24>); break;
    case 32: DirectColourPixels<32, 4>(t, Span32, Get32, AreaScaleBlendMaskedDepth<32>); break;
    default: break;
  }
  return t;
}

}  // namespace

// Needs depth_ and width_ to be set already. It also recomputes the pitch from the width, so a
// context whose rows lie further apart must set its own pitch afterwards.
void ContextDescriptor::SetupDepthFunctions() {
  table_ = TableOf(depth_);
  const int format = FormatFromDepth(depth_);
  // An unknown depth leaves pitch and line size as they were.
  if (format == 0) {
    LogToViewer("ContextDescriptor: unknown depth %d", depth_);
    return;
  }
  pitch_ = LineSizeOf(format, width_);
  lineSize_ = pitch_;
}

}  // namespace Vek::Graphic
