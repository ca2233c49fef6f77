// Rows of 16-bit pixels widened to the display's 0x00RRGGBB pixels: every
// pixel value, at every start offset and row length the wide loops and their
// tails meet, equals the widening of that one pixel.
#include "platform/internal/PixelRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Platform::Pixels::Layout;

struct Case {
  const char* name;
  Layout layout;
  std::uint32_t (*one)(std::uint32_t);
};

class PixelRows : public ::testing::TestWithParam<Case> {};

TEST_P(PixelRows, EveryValueWidensAsItsOwnPixel) {
  const Case c = GetParam();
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

TEST_P(PixelRows, ShortRowsAndTailsWriteTheirPixelsOnly) {
  const Case c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Layouts, PixelRows,
                         ::testing::Values(Case{"X1R5G5B5", Layout::X1R5G5B5,
                                                [](std::uint32_t p) { return Platform::Pixels::From555(p & 0x7FFF); }},
                                           Case{"R5G6B5", Layout::R5G6B5,
                                                [](std::uint32_t p) { return Platform::Pixels::From565(p); }}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
