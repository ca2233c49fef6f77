// Rows of pixels widened to the display's 0x00RRGGBB pixels: every 16-bit
// pixel value, at every start offset and row length the wide loops and their
// tails meet, equals the widening of that one pixel; rows shown at twice
// their width and rows of indices through the table of pairs show the same
// pixels as the plain widening.
#include "platform/internal/PixelRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Platform::Pixels::Layout;

struct RowsCase {
  const char* name;
  Layout layout;
  std::uint32_t (*one)(std::uint32_t);
};

class PixelRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(PixelRows, EveryValueWidensAsItsOwnPixel) {
  const RowsCase c = GetParam();
  std::vector<std::uint8_t> row(2 * 65536 + 1);
  for (std::uint32_t v = 0; v < 65536; ++v) {
    const std::uint16_t p = static_cast<std::uint16_t>(v);
    std::memcpy(row.data() + 1 + 2 * v, &p, 2);  // one byte in: rows need not be aligned
  }
  std::vector<std::uint32_t> out(65536 + 1, 0xDEADBEEF);
  Platform::Pixels::ExpandRow(c.layout, row.data() + 1, out.data(), 65536);
  for (std::uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(out[v], c.one(v)) << "pixel value " << v;
  EXPECT_EQ(out[65536], 0xDEADBEEFu) << "written past the row";
}

// The same through the widening of changed pixels, against kept bytes that
// differ from every pixel of the row.
TEST_P(PixelRows, EveryChangedValueWidensAsItsOwnPixel) {
  const RowsCase c = GetParam();
  std::vector<std::uint8_t> row(2 * 65536 + 1), kept(2 * 65536 + 1);
  for (std::uint32_t v = 0; v < 65536; ++v) {
    const std::uint16_t p = static_cast<std::uint16_t>(v), other = static_cast<std::uint16_t>(~v);
    std::memcpy(row.data() + 1 + 2 * v, &p, 2);
    std::memcpy(kept.data() + 2 * v, &other, 2);
  }
  std::vector<std::uint32_t> out(65536 + 1, 0xDEADBEEF);
  ASSERT_TRUE(Platform::Pixels::ExpandChangedRow(c.layout, row.data() + 1, out.data(), 65536, kept.data()));
  for (std::uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(out[v], c.one(v)) << "pixel value " << v;
  EXPECT_EQ(out[65536], 0xDEADBEEFu) << "written past the row";
  EXPECT_EQ(0, std::memcmp(kept.data(), row.data() + 1, 2 * 65536)) << "the row's bytes are not kept";
}

TEST_P(PixelRows, ShortRowsAndTailsWriteTheirPixelsOnly) {
  const RowsCase c = GetParam();
  for (int start = 0; start < 9; ++start)
    for (int count = 0; count <= 40; ++count) {
      std::vector<std::uint8_t> row(2 * 64);
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 37 + 11);
      std::vector<std::uint32_t> out(64, 0xDEADBEEF);
      Platform::Pixels::ExpandRow(c.layout, row.data() + 2 * start, out.data() + start, count);
      for (int x = 0; x < 64; ++x) {
        std::uint16_t p;
        std::memcpy(&p, row.data() + 2 * x, 2);
        const bool inside = x >= start && x < start + count;
        ASSERT_EQ(out[x], inside ? c.one(p) : 0xDEADBEEFu) << "start " << start << " count " << count << " x " << x;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelRows,
    ::testing::Values(RowsCase{"X1R5G5B5", Layout::X1R5G5B5,
                               [](std::uint32_t p) { return Platform::Pixels::From555(p & 0x7FFF); }},
                      RowsCase{"R5G6B5", Layout::R5G6B5, [](std::uint32_t p) { return Platform::Pixels::From565(p); }}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

// A row shown at twice its width, of every layout: each pixel as ExpandRow
// widens it, twice, at every start offset and length the wide loops and
// their tails meet, and nothing written beyond the row.
TEST(PixelRowsDoubled, EachPixelShowsTwiceAsItWidens) {
  struct RowsCase {
    Layout layout;
    int bytes;
  } cases[] = {
      {Layout::Indexed8, 1}, {Layout::X1R5G5B5, 2}, {Layout::R5G6B5, 2}, {Layout::B8G8R8, 3}, {Layout::X8R8G8B8, 4}};
  std::uint32_t colours[256];
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = (i * 0x9E3779B9u) & 0xFFFFFF;
  for (const RowsCase& c : cases)
    for (int start = 0; start < 5; ++start)
      for (int count = 0; count <= 40; ++count) {
        std::vector<std::uint8_t> row(static_cast<size_t>(c.bytes) * 48);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 151 + 7);
        const std::uint8_t* first = row.data() + c.bytes * start;
        std::vector<std::uint32_t> once(static_cast<size_t>(count) + 1),
            twice(2 * static_cast<size_t>(count) + 8, 0xDEADBEEF);
        Platform::Pixels::ExpandRow(c.layout, first, once.data(), count, colours);
        Platform::Pixels::ExpandRowDoubled(c.layout, first, twice.data() + 3, count, colours);
        for (int x = 0; x < 2 * count + 8; ++x) {
          const int shown = x - 3;
          const bool inside = shown >= 0 && shown < 2 * count;
          ASSERT_EQ(twice[static_cast<size_t>(x)], inside ? once[static_cast<size_t>(shown / 2)] : 0xDEADBEEFu)
              << "layout " << static_cast<int>(c.layout) << " start " << start << " count " << count << " x " << x;
        }
      }
}

// A row widened with a place to keep its bytes shows what it shows without
// one, and leaves there a copy of the bytes it read and nothing beyond them,
// in every layout and through the tables of indices (both ways), at every
// start and length the wide loops, the blocks and their tails meet.
TEST(PixelRowsKept, KeepTheBytesTheyReadAsTheyWiden) {
  struct RowsCase {
    Layout layout;
    int bytes;
  } cases[] = {
      {Layout::Indexed8, 1}, {Layout::X1R5G5B5, 2}, {Layout::R5G6B5, 2}, {Layout::B8G8R8, 3}, {Layout::X8R8G8B8, 4}};
  std::uint32_t colours[256];
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = (i * 0x9E3779B9u) & 0xFFFFFF;
  using Way = Platform::Pixels::IndexedPairs::Way;
  Platform::Pixels::IndexedPairs fastest(Way::Fastest), pairs(Way::Pairs);
  fastest.Use(colours);
  pairs.Use(colours);
  for (const RowsCase& c : cases)
    for (const Platform::Pixels::IndexedPairs* tables :
         {static_cast<Platform::Pixels::IndexedPairs*>(nullptr), &fastest, &pairs}) {
      const bool throughPairs = tables != nullptr;
      if (throughPairs && c.layout != Layout::Indexed8) continue;
      for (int start = 0; start < 5; ++start)
        for (int count : {0, 1, 3, 7, 8, 15, 16, 17, 31, 33, 63, 64, 65, 100, 255, 256, 257, 300}) {
          std::vector<std::uint8_t> row(static_cast<size_t>(c.bytes) * 320);
          for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 151 + 7);
          const std::uint8_t* first = row.data() + c.bytes * start;
          const size_t rowBytes = static_cast<size_t>(c.bytes) * static_cast<size_t>(count);
          std::vector<std::uint32_t> plain(static_cast<size_t>(count) + 1, 0xDEADBEEF), kept(plain);
          std::vector<std::uint8_t> keep(rowBytes + 16, 0xEE);
          Platform::Pixels::ExpandRow(c.layout, first, plain.data(), count, colours);
          if (throughPairs)
            tables->ExpandRow(first, kept.data(), count, keep.data() + 3);
          else
            Platform::Pixels::ExpandRow(c.layout, first, kept.data(), count, colours, keep.data() + 3);
          const auto what = ::testing::Message() << "layout " << static_cast<int>(c.layout)
                                                 << (tables == &fastest ? " fastest"
                                                     : tables == &pairs ? " pairs"
                                                                        : "")
                                                 << " start " << start << " count " << count;
          ASSERT_EQ(kept, plain) << what;
          ASSERT_EQ(std::vector<std::uint8_t>(keep.begin() + 3,
                                              keep.begin() + 3 + static_cast<std::ptrdiff_t>(rowBytes)),
                    std::vector<std::uint8_t>(first, first + rowBytes))
              << what;
          for (size_t i : {size_t{0}, size_t{1}, size_t{2}, rowBytes + 3, rowBytes + 15})
            ASSERT_EQ(keep[i], 0xEE) << what << " at " << i;
        }
    }
}

// Rows of indices through the tables, either way, show what one index at a
// time through the colours shows, at every start and length; new colours
// make new tables, and the colours taken before come back.
TEST(PixelRowsIndexedPairs, ShowTheColoursOfTheirIndices) {
  std::vector<std::uint8_t> row(300);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 89 + i / 7);
  std::uint32_t first[256], second[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    first[i] = (i * 0x010203u) & 0xFFFFFF;
    second[i] = 0xFFFFFF - first[i];
  }
  for (const auto way : {Platform::Pixels::IndexedPairs::Way::Fastest, Platform::Pixels::IndexedPairs::Way::Pairs}) {
    Platform::Pixels::IndexedPairs pairs(way);
    for (const std::uint32_t* colours : {first, second, first}) {
      pairs.Use(colours);
      for (int start = 0; start < 5; ++start)
        for (int count : {0, 1, 2, 3, 4, 5, 7, 8, 63, 64, 65, 255, 256, 290}) {
          std::vector<std::uint32_t> expected(300, 0xDEADBEEF), out(300, 0xDEADBEEF);
          Platform::Pixels::ExpandRow(Layout::Indexed8, row.data() + start, expected.data() + start, count, colours);
          pairs.ExpandRow(row.data() + start, out.data() + start, count);
          ASSERT_EQ(out, expected) << "way " << static_cast<int>(way) << " start " << start << " count " << count;
        }
    }
  }
}

}  // namespace

// A 16-bit row widened against the bytes kept of it when it was last
// widened: the picture shows the row as a plain widening of it does, the
// kept bytes become the row's, nothing beyond the row is written, and the
// answer tells whether any pixel differed; with one pixel changed at every
// place, with none and with all, at every start and length the wide loops
// and their tails meet.
TEST(PixelRowsChanged, WidenWhatDiffersFromTheKeptBytes) {
  for (const Layout layout : {Layout::X1R5G5B5, Layout::R5G6B5})
    for (int start = 0; start < 3; ++start)
      for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 320}) {
        std::vector<std::uint8_t> before(2 * 330), row(2 * 330);
        for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 151 + 7);
        // -2: none changed; -1: all changed; else the one pixel changed.
        for (int changed = -2; changed < count; ++changed) {
          row = before;
          for (int x = 0; x < count; ++x)
            if (changed == -1 || x == changed) row[static_cast<size_t>(2 * (start + x))] ^= 0x21;
          const std::uint8_t* last = before.data() + 2 * start;
          const std::uint8_t* first = row.data() + 2 * start;
          std::vector<std::uint32_t> picture(static_cast<size_t>(count) + 2, 0xDEADBEEF), expected(picture);
          Platform::Pixels::ExpandRow(layout, last, picture.data() + 1, count);
          Platform::Pixels::ExpandRow(layout, first, expected.data() + 1, count);
          std::vector<std::uint8_t> kept(2 * static_cast<size_t>(count) + 2, 0xEE);
          std::memcpy(kept.data() + 1, last, 2 * static_cast<size_t>(count));
          const bool any = Platform::Pixels::ExpandChangedRow(layout, first, picture.data() + 1, count,
                                                              kept.data() + 1);
          const auto what = ::testing::Message() << "layout " << static_cast<int>(layout) << " start " << start
                                                 << " count " << count << " changed " << changed;
          ASSERT_EQ(any, changed != -2 && count > 0) << what;
          ASSERT_EQ(picture, expected) << what;
          ASSERT_EQ(std::vector<std::uint8_t>(kept.begin() + 1, kept.end() - 1),
                    std::vector<std::uint8_t>(first, first + 2 * count))
              << what;
          ASSERT_EQ(kept.front(), 0xEE) << what;
          ASSERT_EQ(kept.back(), 0xEE) << what;
        }
      }
}
