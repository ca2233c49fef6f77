// Every (source, target) pair of the pixel conversions, each with and without
// the colour key and with and without a replacement colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Common/Grafik/Image.h"

using Vek::Graphic::ImageData;
using F = ImageData;  // the pixel-format names of the table

namespace {

// The three source pixels of every case: the key colour (red), another colour
// (blue) and a third pixel (white; transparent white for A1R5G5B5, white with
// alpha 0x40 for A8R8G8B8, index 2 for P8 and P4, index 1 for P1).
constexpr unsigned kKey = 0xFF0000;
// Packs to 0x03E2 in the five-bit formats (31 << 5 | 2), to 0x07E2 in R5G6B5, to 0x00F1 in
// A4R4G4B4 and to its low byte 0x10 in A8. Its top byte is 0, so replaced pixels come out with
// alpha 0 in the targets that have alpha. The variants without a replacement pass 0.
constexpr unsigned kReplacement = 0x00FF10;

// Writes raw pixel x of row 0. The P4 and P1 cases OR the value in and cannot clear bits, so they
// need a buffer that is still zero there and one call per pixel. The indices 0, 1, 1 in P1 give
// the byte 0x60; 0, 1, 2 in P4 give 0x01, 0x20.
void PutRaw(ImageData& d, int x, uint32_t v) {
  uint8_t* row = d.Data();
  switch (d.ImageFormat()) {
    case ImageData::P8:
    case ImageData::A8: row[x] = static_cast<uint8_t>(v); break;
    case ImageData::R8G8B8: Vek::Graphic::Store24(row + 3 * x, v); break;
    case ImageData::X8R8G8B8:
    case ImageData::A8R8G8B8: Vek::Graphic::Store32(row + 4 * x, v); break;
    case ImageData::P4: row[x / 2] |= static_cast<uint8_t>((x & 1) ? v : v << 4); break;
    case ImageData::P1: row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8)); break;
    case ImageData::P2: break;  // no operation reads these pixels
    default: Vek::Graphic::Store16(row + 2 * x, v); break;
  }
}

std::vector<uint32_t> SourcePixels(int format) {
  switch (format) {
    case ImageData::P8:
    case ImageData::P4: return {0, 1, 2};
    case ImageData::P1: return {0, 1, 1};
    case ImageData::A1R5G5B5: return {0xFC00, 0x801F, 0x7FFF};
    case ImageData::X1R5G5B5: return {0x7C00, 0x001F, 0x7FFF};
    case ImageData::R5G6B5: return {0xF800, 0x001F, 0xFFFF};
    case ImageData::R8G8B8: return {0xFF0000, 0x0000FF, 0xFFFFFF};
    // The 0xAB in the top byte is noise: the key has to match on the low 24 bits alone, and the
    // expected A8R8G8B8 pixel has alpha 0xFF, not 0xAB.
    case ImageData::X8R8G8B8: return {0xABFF0000, 0x000000FF, 0x00FFFFFF};
    case ImageData::A8R8G8B8: return {0x80FF0000, 0xFF0000FF, 0x40FFFFFF};
    case ImageData::A8: return {0xFF, 0x00, 0x40};
    default: return {1, 2, 3};
  }
}

ImageData MakeSource(int format) {
  ImageData source;
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(source.CreateData(3, 1, format));
  std::vector<uint32_t> pixels = SourcePixels(format);
  for (int x = 0; x < 3; ++x) PutRaw(source, x, pixels[x]);
  // An indexed source meets the key through the palette: index 0 is red, the key colour. A
  // two-entry palette has no entry 2, hence the check.
  if (source.HasPalette()) {
    source.Palette().SetColor(0, 0xFF, 0, 0);
    source.Palette().SetColor(1, 0, 0, 0xFF);
    if (source.Palette().Entries() > 2) source.Palette().SetColor(2, 0xFF, 0xFF, 0xFF);
  }
  return source;
}

using Pixels = std::vector<uint32_t>;

// The expected values are raw pixels in the target's format, as ImageData::GetPixel returns them:
// red in X1R5G5B5 is 0x7C00, not 0xFF0000.
struct Case {
  int source;
  int target;
  Pixels plain;          // no key, no replacement
  Pixels replaced;       // no key, with replacement
  Pixels keyed;          // key, no replacement
  Pixels keyedReplaced;  // key and replacement
};

// For pairs whose result is the same in all four variants, so neither useKey nor a replacement may
// change a pixel.
Case Same(int s, int t, Pixels all) { return {s, t, all, all, all, all}; }

// Rules whose key applies only with useKey: no key gives the plain pixels.
Case Keyed(int s, int t, Pixels plain, Pixels keyed, Pixels keyedReplaced) {
  // Without useKey a replacement must have no effect, so the plain pixels fill the replaced slot
  // as well.
  return {s, t, plain, plain, keyed, keyedReplaced};
}

// Rules whose key applies always: the replacement decides.
Case Always(int s, int t, Pixels plain, Pixels replaced) { return {s, t, plain, replaced, plain, replaced}; }

// How to read a row: P8 to A1R5G5B5 gives opaque red 0xFC00; with the key the alpha bit goes,
// leaving 0x7C00; with a replacement as well it is 0x03E2. A leading 0xEE in an X8R8G8B8 pixel is
// the value the test filled the target with. From A1R5G5B5 to R5G6B5 a replacement also stands in
// for the transparent third pixel.
const std::vector<Case>& Cases() {
  // Static, so the list is built once and the returned reference stays valid for each caller.
  static const std::vector<Case> cases = {
      Keyed(F::P8, F::A1R5G5B5, {0xFC00, 0x801F, 0xFFFF}, {0x7C00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Same(F::P8, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}),
      Same(F::P8, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}),
      Same(F::P8, F::R8G8B8, {0xFF0000, 0x0000FF, 0xFFFFFF}),
      Same(F::P8, F::X8R8G8B8, {0xEEFF0000, 0xEE0000FF, 0xEEFFFFFF}),  // the fourth byte is left alone
      Keyed(F::P8, F::A8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}, {0x00FF0000, 0xFF0000FF, 0xFFFFFFFF},
            {0x0000FF10, 0xFF0000FF, 0xFFFFFFFF}),
      Keyed(F::A1R5G5B5, F::A1R5G5B5, {0xFC00, 0x801F, 0x7FFF}, {0xFC00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Always(F::A1R5G5B5, F::X1R5G5B5, {0xFC00, 0x801F, 0x7FFF}, {0x03E2, 0x801F, 0x7FFF}),
      Always(F::A1R5G5B5, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}, {0x07E2, 0x001F, 0x07E2}),
      Keyed(F::A1R5G5B5, F::A8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0x00FFFFFF}, {0x00FF0000, 0xFF0000FF, 0x00FFFFFF},
            {0x0000FF10, 0xFF0000FF, 0x00FFFFFF}),
      Keyed(F::X1R5G5B5, F::A1R5G5B5, {0xFC00, 0x801F, 0xFFFF}, {0x7C00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Keyed(F::X1R5G5B5, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}, {0x7C00, 0x001F, 0x7FFF}, {0x03E2, 0x001F, 0x7FFF}),
      Same(F::X1R5G5B5, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}),
      Same(F::X1R5G5B5, F::R8G8B8, {0xFF0000, 0x0000FF, 0xFFFFFF}),
      Keyed(F::X1R5G5B5, F::X8R8G8B8, {0xEEFF0000, 0xEE0000FF, 0xEEFFFFFF}, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF},
            {0x0000FF10, 0xFF0000FF, 0xFFFFFFFF}),
      Keyed(F::X1R5G5B5, F::A8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}, {0x00FF0000, 0xFF0000FF, 0xFFFFFFFF},
            {0x0000FF10, 0xFF0000FF, 0xFFFFFFFF}),
      Same(F::X1R5G5B5, F::A4R4G4B4, {0xFF00, 0xF00F, 0xFFFF}),
      Keyed(F::R5G6B5, F::A1R5G5B5, {0xFC00, 0x801F, 0xFFFF}, {0x7C00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Same(F::R5G6B5, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}),
      Always(F::R8G8B8, F::A1R5G5B5, {0x7C00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Same(F::R8G8B8, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}),
      Same(F::R8G8B8, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}),
      Same(F::R8G8B8, F::X8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}),
      Keyed(F::R8G8B8, F::A8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}, {0x00FF0000, 0xFF0000FF, 0xFFFFFFFF},
            {0x0000FF10, 0xFF0000FF, 0xFFFFFFFF}),
      Keyed(F::X8R8G8B8, F::A1R5G5B5, {0xFC00, 0x801F, 0xFFFF}, {0x7C00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Same(F::X8R8G8B8, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}),
      Same(F::X8R8G8B8, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}),
      Same(F::X8R8G8B8, F::R8G8B8, {0xFF0000, 0x0000FF, 0xFFFFFF}),
      Keyed(F::X8R8G8B8, F::A8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}, {0x00FF0000, 0xFF0000FF, 0xFFFFFFFF},
            {0x0000FF10, 0xFF0000FF, 0xFFFFFFFF}),
      Keyed(F::X8R8G8B8, F::A8, {0xFF, 0xFF, 0xFF}, {0x00, 0xFF, 0xFF}, {0x10, 0xFF, 0xFF}),
      Keyed(F::X8R8G8B8, F::A4R4G4B4, {0xFF00, 0xF00F, 0xFFFF}, {0x0F00, 0xF00F, 0xFFFF}, {0x00F1, 0xF00F, 0xFFFF}),
      Keyed(F::A8R8G8B8, F::A1R5G5B5, {0xFC00, 0x801F, 0xFFFF}, {0x7C00, 0x801F, 0xFFFF}, {0x03E2, 0x801F, 0xFFFF}),
      Keyed(F::A8R8G8B8, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}, {0x0000, 0x001F, 0x7FFF}, {0x03E2, 0x001F, 0x7FFF}),
      Same(F::A8R8G8B8, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}),
      Same(F::A8R8G8B8, F::R8G8B8, {0xFF0000, 0x0000FF, 0xFFFFFF}),
      Keyed(F::A8R8G8B8, F::A8R8G8B8, {0x80FF0000, 0xFF0000FF, 0x40FFFFFF}, {0x00FF0000, 0xFF0000FF, 0x40FFFFFF},
            {0x0000FF10, 0xFF0000FF, 0x40FFFFFF}),
      Keyed(F::A8R8G8B8, F::A8, {0x80, 0xFF, 0x40}, {0x00, 0xFF, 0x40}, {0x10, 0xFF, 0x40}),
      Same(F::A8R8G8B8, F::A4R4G4B4, {0x8F00, 0xF00F, 0x4FFF}),
      Same(F::A8, F::X1R5G5B5, {0x7FFF, 0x0000, 0x7FFF}),
      Same(F::A8, F::R5G6B5, {0xF81F, 0x0000, 0xF81F}),
      Same(F::A8, F::A8R8G8B8, {0xFFFFFFFF, 0x00FFFFFF, 0x40FFFFFF}),
      Same(F::A8, F::A8, {0xFF, 0x00, 0x40}),
      Same(F::P4, F::P8, {0, 1, 2}),
      Same(F::P4, F::X1R5G5B5, {0x7C00, 0x001F, 0x7FFF}),
      Same(F::P4, F::R5G6B5, {0xF800, 0x001F, 0xFFFF}),
      Same(F::P4, F::R8G8B8, {0xFF0000, 0x0000FF, 0xFFFFFF}),
      Same(F::P4, F::X8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}),
      Same(F::P1, F::P8, {0, 1, 1}),
      Same(F::P1, F::X1R5G5B5, {0x7C00, 0x001F, 0x001F}),
      Same(F::P1, F::R5G6B5, {0xF800, 0x001F, 0x001F}),
      Same(F::P1, F::R8G8B8, {0xFF0000, 0x0000FF, 0x0000FF}),
      Same(F::P1, F::X8R8G8B8, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF}),
  };
  return cases;
}

// GoogleTest finds this overload by the parameter's type and uses it to describe a failing case
// instead of dumping the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.source << " to " << c.target; }

class ConversionTable : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionTable, PixelsKeyAndReplacement) {
  const Case& c = GetParam();
  const ImageData source = MakeSource(c.source);
  struct Variant {
    bool useKey;
    unsigned replacement;
    const Pixels* expected;
    const char* name;
  };
  // kKey is passed in all four variants; only useKey and the replacement differ. That is how the
  // pairs built by Always can still replace red when useKey is false.
  const Variant variants[] = {{false, 0, &c.plain, "plain"},
                              {false, kReplacement, &c.replaced, "replacement"},
                              {true, 0, &c.keyed, "key"},
                              {true, kReplacement, &c.keyedReplaced, "key and replacement"}};
  for (const Variant& v : variants) {
    ImageData target;
    ASSERT_TRUE(target.CreateData(3, 1, c.target));
    // The fill makes bytes that a rule does not write visible in the expected values.
    std::memset(target.Data(), 0xEE, static_cast<size_t>(target.DataSize()));
    ASSERT_TRUE(source.ConvertInto(&target, v.useKey, kKey, 0, 0, 0, 0, v.replacement)) << v.name;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.GetPixel(x, 0), (*v.expected)[x]) << v.name << ", pixel " << x;
  }
}

// The name is the pair's format numbers, so a pair may stand in Cases() only once: GoogleTest does
// not accept two tests of the same name in a suite.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return "From" + std::to_string(info.param.source) + "To" + std::to_string(info.param.target);
}

// The prefix makes this suite AllPairs/ConversionTable; the plain tests below form a separate
// suite, ConversionTable.
INSTANTIATE_TEST_SUITE_P(AllPairs, ConversionTable, ::testing::ValuesIn(Cases()), CaseName);

// Pairs without a rule fail and leave the target as it was.
TEST(ConversionTable, MissingPairsLeaveTheTarget) {
  struct Missing {
    int source, target;
    bool useKey;
  };
  // Equal formats appear here only with useKey set: 4, 5 and 6 have no keyed rule to themselves.
  const Missing missing[] = {{4, 7, false}, {4, 4, true}, {9, 3, false},  {13, 1, false}, {1, 8, false},
                             {5, 5, true},  {6, 6, true}, {11, 7, false}, {12, 2, false}, {8, 5, false}};
  for (const Missing& m : missing) {
    ImageData source = MakeSource(m.source);
    ImageData target;
    ASSERT_TRUE(target.CreateData(3, 1, m.target));
    std::memset(target.Data(), 0xEE, static_cast<size_t>(target.DataSize()));
    EXPECT_FALSE(source.ConvertInto(&target, m.useKey, kKey, 0, 0, 0, 0, 0)) << m.source << " to " << m.target;
    // The whole buffer is checked, not just the three pixels, so a conversion that gives up
    // halfway fails as well.
    for (int i = 0; i < target.DataSize(); ++i) ASSERT_EQ(target.Data()[i], 0xEE);
  }
}

// The table lists every pair of the rules: nothing else converts.
TEST(ConversionTable, CoversEveryRule) {
  int rules = 0;
  // Tries 16 * 15 pairs and compares only the return value, so the sources need no pixels.
  for (int s = 0; s <= 15; ++s) {
    for (int t = 1; t <= 15; ++t) {
      ImageData source;
      ImageData target;
      ASSERT_TRUE(source.CreateData(3, 1, s));
      ASSERT_TRUE(target.CreateData(3, 1, t));
      bool listed = false;
      for (const Case& c : Cases()) listed = listed || (c.source == s && c.target == t);
      // With the key, equal formats need a rule too.
      EXPECT_EQ(source.ConvertInto(&target, true, kKey, 0, 0, 0, 0, 0), listed) << s << " to " << t;
      rules += listed;
    }
  }
  // The loops count a listed pair once, however often it stands in Cases(). The two numbers
  // therefore differ if a pair is listed twice or uses a format outside the loops' ranges.
  EXPECT_EQ(rules, static_cast<int>(Cases().size()));
}

}  // namespace
