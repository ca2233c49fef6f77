/*
 * Checks the per-depth table of drawing routines against a slow reference that works one pixel at
 * a time. A Fixture starts with two equal copies of the same bytes: the context `c`, which the
 * table's routines change, and `ref`, which the reference helpers change. An Op carries both
 * versions of one operation; the main test runs one on `c`, the other on `ref`, and compares whole
 * buffers, so a stray write beside the span or in row padding fails too. Further tests pin which
 * table entries are null, the packed pitch, the colours of packed fields and the kept top byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Common/Grafik/Image.h"

using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::ContextPrimitives;
using Vek::Graphic::ImageData;

namespace {

constexpr int kDepths[] = {1, 2, 4, 8, 15, 16, 24, 32};
// The odd width makes rows end inside a byte at the small depths: 37 one-bit pixels fill four
// bytes and five bits of a fifth.
constexpr int kWidth = 37, kHeight = 4;

// ---- the reference: one pixel at a time, straight from the bit layout ----

int BitsOf(int depth) { return depth == 15 ? 16 : depth; }

// Returns the raw pixel, not a colour. Below 8 bits the leftmost pixel sits in the highest bits:
// at depth 2, x = 5 is in byte 1 with shift 8 - 2 * 2 = 4. From 8 bits up the bytes are joined
// lowest first, so depth 15 also returns its spare bit 15.
uint32_t RefGet(const std::vector<uint8_t>& b, int pitch, int depth, int x, int y) {
  const uint8_t* row = b.data() + y * pitch;
  const int bits = BitsOf(depth);
  if (bits < 8) {
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    return (row[x / perByte] >> shift) & ((1u << bits) - 1);
  }
  uint32_t v = 0;
  for (int i = 0; i < bits / 8; ++i) v |= static_cast<uint32_t>(row[x * bits / 8 + i]) << (8 * i);
  return v;
}

void RefPut(std::vector<uint8_t>& b, int pitch, int depth, int x, int y, uint32_t v) {
  uint8_t* row = b.data() + y * pitch;
  const int bits = BitsOf(depth);
  if (bits < 8) {
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    const uint32_t mask = ((1u << bits) - 1) << shift;
    uint8_t& byte = row[x / perByte];
    byte = static_cast<uint8_t>((byte & ~mask) | ((v << shift) & mask));
    return;
  }
  for (int i = 0; i < bits / 8; ++i) row[x * bits / 8 + i] = static_cast<uint8_t>(v >> (8 * i));
}

// 0xRRGGBB of a raw pixel.
uint32_t RefRgb(const ContextDescriptor& c, uint32_t v) {
  // Each packed field is scaled to 0..255 and truncated, so 31 gives 255 and 16 gives 16 * 255 /
  // 31 = 131. At 32 bits the value is returned whole, so PixelGet is expected to keep the fourth
  // byte.
  switch (c.Depth()) {
    case 15: return ((v >> 10) & 31) * 255 / 31 << 16 | ((v >> 5) & 31) * 255 / 31 << 8 | (v & 31) * 255 / 31;
    case 16: return ((v >> 11) & 31) * 255 / 31 << 16 | ((v >> 5) & 63) * 255 / 63 << 8 | (v & 31) * 255 / 31;
    case 24:
    case 32: return v;
    default: {
      const ::Palette& p = c.Palette();
      return static_cast<uint32_t>(p.Red(v)) << 16 | static_cast<uint32_t>(p.Green(v)) << 8 | p.Blue(v);
    }
  }
}

// Field-wise (d * (255 - a) + s * a) / 255; the 32-bit top byte kept.
uint32_t RefBlend(int depth, uint32_t d, uint32_t s, int a) {
  struct F {
    int shift, bits;
  };
  std::vector<F> fields;
  if (depth == 15)
    fields = {{10, 5}, {5, 5}, {0, 5}};
  else if (depth == 16)
    fields = {{11, 5}, {5, 6}, {0, 5}};
  else
    fields = {{16, 8}, {8, 8}, {0, 8}};
  // Starting from d keeps the bits that no field covers: bit 15 at depth 15 and the top byte at
  // depth 32.
  uint32_t out = d;
  for (F f : fields) {
    const uint32_t m = (1u << f.bits) - 1;
    const uint32_t df = (d >> f.shift) & m, sf = (s >> f.shift) & m;
    // The division truncates: a 5-bit field going from 0 to 31 with a = 128 gives 3968 / 255 = 15.
    // With a = 0 the result is d's field, with a = 255 exactly s's.
    out = (out & ~(m << f.shift)) | (((df * (255 - a) + sf * a) / 255) << f.shift);
  }
  return out;
}

// A context of the depth over pseudo-random bytes, with a palette of
// distinct colours for the indexed depths.
struct Fixture {
  explicit Fixture(int depth, uint32_t seed = 1) {
    EXPECT_TRUE(c.CreateData(kWidth, kHeight, ImageData::FormatFromDepth(depth)));
    // Entry 2 becomes (14, 253, 26), which is the 0x0EFD1A that Colour returns. The casts let red
    // and blue wrap, but green, 255 - i, differs for each of up to 256 entries.
    for (int i = 0; i < c.Palette().Entries(); ++i)
      c.Palette().SetColor(static_cast<unsigned>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i * 13));
    uint32_t x = seed;
    for (int i = 0; i < c.DataSize(); ++i) {
      x = x * 1103515245u + 12345u;
      c.Data()[i] = static_cast<uint8_t>(x >> 16);
    }
    ref.assign(c.Data(), c.Data() + c.DataSize());
  }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(c.Data(), c.Data() + c.DataSize()); }
  uint32_t Get(int x, int y) const { return RefGet(ref, c.Pitch(), c.Depth(), x, y); }
  void Put(int x, int y, uint32_t v) { RefPut(ref, c.Pitch(), c.Depth(), x, y, v); }
  // Depth 32 is split off because shifting a 32-bit 1 by 32 is undefined. Depth 15 gives 0xFFFF,
  // since BitsOf counts its full 16 bits.
  uint32_t Max() const { return c.Depth() >= 32 ? 0xFFFFFFFFu : (1u << BitsOf(c.Depth())) - 1; }

  ContextDescriptor c;
  std::vector<uint8_t> ref;
};

// One operation run through the table and through the reference. The
// reference ops see a snapshot (before) so row copies behave as moves.
struct Op {
  std::string name;
  std::function<bool(const ContextDescriptor&)> present;
  std::function<void(Fixture&)> run;
  std::function<void(Fixture&, const std::vector<uint8_t>& before)> ref;
};

uint32_t Colour(int depth) { return depth <= 8 ? 0x0EFD1A /* palette entry 2 */ : 0xA5C3E7; }

std::vector<Op> Ops() {
  std::vector<Op> ops;
  auto always = [](const ContextDescriptor&) { return true; };
  // Spans that start and end on every kind of boundary.
  const int spans[][2] = {{0, 36}, {1, 9}, {2, 5}, {1, 4}, {3, 3}, {2, 2}, {5, 6}, {7, 8}, {8, 15}, {9, 30}, {0, 0}};
  // The lambdas run after this function has returned, so they capture their coordinates by value;
  // a captured reference would dangle.
  for (auto s : spans) {
    const int x1 = s[0], x2 = s[1];
    ops.push_back({"SpanFill " + std::to_string(x1) + ".." + std::to_string(x2), always,
                   [=](Fixture& f) { f.c.Primitives().SpanFill(f.c, x1, x2, 1, Colour(f.c.Depth())); },
                   [=](Fixture& f, const std::vector<uint8_t>&) {
                     // x2 is the last pixel filled, so {3, 3} fills one pixel. SpanFill is given
                     // 0xRRGGBB, while Put needs the raw pixel, hence MapColor here.
                     for (int x = x1; x <= x2; ++x) f.Put(x, 1, f.c.MapColor(Colour(f.c.Depth())));
                   }});
  }
  // PixelPut takes a raw pixel. Masking with Max() keeps it in range: 0x12345 becomes 1 at depth
  // 1, 5 at depth 4 and 0x2345 at depths 15 and 16.
  for (int x : {0, 1, 2, 3, 7, 8, 36}) {
    ops.push_back({"PixelPut " + std::to_string(x), always,
                   [=](Fixture& f) { f.c.Primitives().PixelPut(f.c, x, 2, 0x12345u & f.Max()); },
                   [=](Fixture& f, const std::vector<uint8_t>&) { f.Put(x, 2, 0x12345u & f.Max()); }});
  }
  // Row copies: to other rows, within a row both ways (overlapping), every parity.
  struct Copy {
    int x, y, count, dx, dy;
  };
  // {1, 2, 9, 2, 2} moves pixels 1..9 to 2..10 of the same row. A plain left-to-right loop would
  // overwrite pixel 2 before reading it and smear pixel 1 along the row; {2, 2, 9, 1, 2} overlaps
  // the other way.
  const Copy copies[] = {{0, 0, 37, 0, 3}, {1, 0, 4, 2, 1},  {1, 0, 4, 3, 1},  {2, 1, 7, 4, 2},
                         {3, 2, 1, 0, 0},  {0, 1, 20, 5, 1}, {5, 1, 20, 0, 1}, {1, 2, 9, 2, 2},
                         {2, 2, 9, 1, 2},  {4, 3, 5, 4, 0},  {1, 0, 5, 3, 0},  {3, 0, 6, 1, 0}};
  for (Copy k : copies) {
    const std::string where = std::to_string(k.x) + "," + std::to_string(k.y) + " x" + std::to_string(k.count) +
                              " -> " + std::to_string(k.dx) + "," + std::to_string(k.dy);
    ops.push_back({"RowCopy " + where, [](const ContextDescriptor& c) { return c.Primitives().RowCopy != nullptr; },
                   [=](Fixture& f) { f.c.Primitives().RowCopy(f.c, k.x, k.y, k.count, k.dx, k.dy, &f.c); },
                   [=](Fixture& f, const std::vector<uint8_t>& before) {
                     // The sources come from the snapshot because Put changes ref during the loop,
                     // and an overlapping copy would read pixels it had just written.
                     for (int j = 0; j < k.count; ++j)
                       f.Put(k.dx + j, k.dy, RefGet(before, f.c.Pitch(), f.c.Depth(), k.x + j, k.y));
                   }});
    ops.push_back({"RowCopyKeyed " + where,
                   [](const ContextDescriptor& c) { return c.Primitives().RowCopyKeyed != nullptr; },
                   [=](Fixture& f) {
                     // ref still holds the starting bytes while run executes, so this is the same
                     // key the reference later takes from before. As the key is the first source
                     // pixel, at least that one is skipped; with a count of 1 nothing is written.
                     const uint32_t key = f.Get(k.x, k.y);
                     f.c.Primitives().RowCopyKeyed(f.c, k.x, k.y, k.count, k.dx, k.dy, key, &f.c);
                   },
                   [=](Fixture& f, const std::vector<uint8_t>& before) {
                     const uint32_t key = RefGet(before, f.c.Pitch(), f.c.Depth(), k.x, k.y);
                     for (int j = 0; j < k.count; ++j) {
                       const uint32_t v = RefGet(before, f.c.Pitch(), f.c.Depth(), k.x + j, k.y);
                       if (v != key) f.Put(k.dx + j, k.dy, v);
                     }
                   }});
  }
  for (int alpha : {0, 1, 100, 128, 254, 255}) {
    ops.push_back({"PixelBlend " + std::to_string(alpha),
                   [](const ContextDescriptor& c) { return c.Primitives().PixelBlend != nullptr; },
                   [=](Fixture& f) {
                     for (int x = 0; x < kWidth; ++x)
                       f.c.Primitives().PixelBlend(f.c.PixelAddress(x, 0), f.c.PixelAddress(x, 1), alpha);
                   },
                   [=](Fixture& f, const std::vector<uint8_t>&) {
                     for (int x = 0; x < kWidth; ++x)
                       f.Put(x, 0, RefBlend(f.c.Depth(), f.Get(x, 0), f.Get(x, 1), alpha));
                   }});
    ops.push_back({"BoxBlendFill " + std::to_string(alpha),
                   [](const ContextDescriptor& c) { return c.Primitives().BoxBlendFill != nullptr; },
                   [=](Fixture& f) { f.c.Primitives().BoxBlendFill(f.c, 3, 1, 30, 2, 0x80FF40, alpha); },
                   [=](Fixture& f, const std::vector<uint8_t>&) {
                     // 30 and 2 are a width and a height: the box covers x 3..32 and y 1..2.
                     for (int y = 1; y < 3; ++y)
                       for (int x = 3; x < 33; ++x)
                         f.Put(x, y, RefBlend(f.c.Depth(), f.Get(x, y), f.c.MapColor(0x80FF40), alpha));
                   }});
  }
  ops.push_back({"PixelCopy", [](const ContextDescriptor& c) { return c.Primitives().PixelCopy != nullptr; },
                 [](Fixture& f) {
                   for (int x = 0; x < kWidth; ++x)
                     f.c.Primitives().PixelCopy(f.c.PixelAddress(x, 3), f.c.PixelAddress(x, 0));
                 },
                 [](Fixture& f, const std::vector<uint8_t>&) {
                   for (int x = 0; x < kWidth; ++x) f.Put(x, 3, f.Get(x, 0));
                 }});
  ops.push_back({"PixelCopyMasked",
                 [](const ContextDescriptor& c) { return c.Primitives().PixelCopyMasked != nullptr; },
                 [](Fixture& f) {
                   for (int x = 0; x < kWidth; ++x) {
                     // Zero skips the pixel and any other value must copy it whole, so the mask
                     // runs through 1, 2, 4, 5 and on to 35 rather than a single "on" value.
                     const uint8_t mask = static_cast<uint8_t>(x % 3 == 0 ? 0 : x);
                     f.c.Primitives().PixelCopyMasked(f.c.PixelAddress(x, 3), f.c.PixelAddress(x, 0), &mask);
                   }
                 },
                 [](Fixture& f, const std::vector<uint8_t>&) {
                   for (int x = 0; x < kWidth; ++x)
                     if (x % 3 != 0) f.Put(x, 3, f.Get(x, 0));
                 }});
  return ops;
}

TEST(ContextPrimitives, EveryDepthMatchesThePerPixelReference) {
  for (int depth : kDepths) {
    for (const Op& op : Ops()) {
      Fixture f(depth);
      if (!op.present(f.c)) continue;
      // The snapshot has to be taken before run changes the context. The reference can follow run,
      // since it works on ref and the snapshot.
      const std::vector<uint8_t> before = f.Bytes();
      op.run(f);
      op.ref(f, before);
      EXPECT_EQ(f.Bytes(), f.ref) << "depth " << depth << ": " << op.name;
    }
    // PixelGet of every pixel against the reference colour.
    Fixture f(depth);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(f.c.Primitives().PixelGet(f.c, x, y), RefRgb(f.c, f.Get(x, y))) << depth << " " << x << "," << y;
  }
}

TEST(ContextPrimitives, TableByDepth) {
  struct Row {
    int depth;
    const char* present;  // entries 0..12: 1 present, 0 null
  };
  // The digits follow the order of `all` below. At depths 24 and 32 only entry 10, BoxBlendFill,
  // is null; at 16 only entry 8, AreaScaleBlendMasked; depth 12 has nothing but entry 6,
  // AreaBlend.
  const Row rows[] = {{1, "1110001000010"},  {2, "1110001000010"},  {4, "1110001100011"},
                      {8, "1111011100011"},  {15, "1111111111111"}, {16, "1111111101111"},
                      {24, "1111111111011"}, {32, "1111111111011"}, {12, "0000001000000"}};
  for (const Row& r : rows) {
    ContextDescriptor c;
    // Null pixel data is enough here: the table's pointers are compared with null, and none of its
    // routines is called.
    c.SetData(4, 1, 0, ImageData::FormatFromDepth(r.depth), nullptr);
    const void* entries[13];
    const ContextPrimitives& t = c.Primitives();
    const void* all[] = {reinterpret_cast<const void*>(t.PixelPut),
                         reinterpret_cast<const void*>(t.SpanFill),
                         reinterpret_cast<const void*>(t.PixelGet),
                         reinterpret_cast<const void*>(t.PixelCopy),
                         reinterpret_cast<const void*>(t.PixelBlend),
                         reinterpret_cast<const void*>(t.PixelCopyMasked),
                         reinterpret_cast<const void*>(t.AreaBlend),
                         reinterpret_cast<const void*>(t.AreaBlendMasked),
                         reinterpret_cast<const void*>(t.AreaScaleBlendMasked),
                         reinterpret_cast<const void*>(t.AreaBlendKeyed),
                         reinterpret_cast<const void*>(t.BoxBlendFill),
                         reinterpret_cast<const void*>(t.RowCopy),
                         reinterpret_cast<const void*>(t.RowCopyKeyed)};
    std::memcpy(entries, all, sizeof entries);
    std::string got;
    for (const void* e : entries) got += e != nullptr ? '1' : '0';
    EXPECT_EQ(got, r.present) << "depth " << r.depth;
  }
}

TEST(ContextPrimitives, PackedPitchFollowsTheDepth) {
  // The pitch is nine pixels rounded up to whole bytes and no further: at depth 2 they take 18
  // bits, so 3 bytes; at depth 15 they take two bytes each, so 18.
  const int widths[][2] = {{1, 2}, {2, 3}, {4, 5}, {8, 9}, {15, 18}, {16, 18}, {24, 27}, {32, 36}};
  for (auto w : widths) {
    ContextDescriptor c;
    ASSERT_TRUE(c.CreateData(9, 2, ImageData::FormatFromDepth(w[0]), 64));
    EXPECT_EQ(c.Pitch(), w[1]) << w[0];
    EXPECT_EQ(c.LineSize(), w[1]) << w[0];
  }
}

TEST(ContextPrimitives, PixelGetOfPackedFields) {
  ContextDescriptor c15, c16;
  ASSERT_TRUE(c15.CreateData(1, 1, ImageData::X1R5G5B5));
  ASSERT_TRUE(c16.CreateData(1, 1, ImageData::R5G6B5));
  // PutDirectPixel stores the raw value, while GetPixel returns 0xRRGGBB: a five-bit 31 and a
  // six-bit 63 both scale to 255.
  c15.PutDirectPixel(0, 0, 0x7FFF);
  c16.PutDirectPixel(0, 0, 0x07E0);
  EXPECT_EQ(c15.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(c16.GetPixel(0, 0), 0x00FF00u);
}

TEST(ContextPrimitives, Blend32KeepsTheTopByte) {
  uint32_t d = 0xAA102030, s = 0x55F0E0D0;
  ContextDescriptor c;
  c.SetData(1, 1, 0, ImageData::X8R8G8B8, &d);
  uint32_t before = d;
  c.Primitives().PixelBlend(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&s), 0);
  EXPECT_EQ(d, before);
  // Full alpha takes the three colour bytes of s, but the top byte stays 0xAA instead of becoming
  // 0x55.
  c.Primitives().PixelBlend(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&s), 255);
  EXPECT_EQ(d, 0xAAF0E0D0u);
}

}  // namespace
