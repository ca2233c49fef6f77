// The rows of a picture that changed, as the display collects them for the
// host: spans in order, apart from each other, however they were added; and
// the record of the source rows a copy into a picture read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/internal/Display.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;

Spans SpansOf(const Platform::Display::ChangedRows& rows) {
  Spans spans;
  for (const auto& span : rows.Spans()) spans.emplace_back(span.top, span.bottom);
  return spans;
}

TEST(ChangedRows, SpansStayInOrderAndApartHoweverTheyAreAdded) {
  const struct {
    const char* what;
    Spans added;
    Spans kept;
  } cases[] = {
      {"rows one after the other join", {{0, 1}, {1, 2}, {2, 3}}, {{0, 3}}},
      {"rows with a gap stay apart", {{0, 1}, {2, 3}}, {{0, 1}, {2, 3}}},
      {"an earlier span goes first", {{10, 12}, {2, 4}}, {{2, 4}, {10, 12}}},
      {"a span between two joins both", {{0, 2}, {5, 7}, {2, 5}}, {{0, 7}}},
      {"a span over several swallows them", {{1, 2}, {4, 5}, {7, 8}, {9, 10}, {0, 8}}, {{0, 8}, {9, 10}}},
      {"a span inside another changes nothing", {{0, 10}, {3, 4}}, {{0, 10}}},
      {"an empty span is no change", {{3, 3}, {5, 4}}, {}},
  };
  for (const auto& c : cases) {
    Platform::Display::ChangedRows rows;
    for (const auto& [top, bottom] : c.added) rows.Add(top, bottom);
    EXPECT_EQ(SpansOf(rows), c.kept) << c.what;
    EXPECT_EQ(rows.Empty(), c.kept.empty()) << c.what;
  }
}

}  // namespace

namespace {

using Platform::Display::CopiedRows;

// A record of what a copy read answers, for each source row the next copy
// reads, how much of it is as it was read: all of an unchanged row, up to
// the first byte that differs wherever that lies (in the blocks the
// comparison takes at a time or in the bytes they leave over), and none of a
// row it does not know. It keeps the bytes that changed for the copy after,
// or leaves that to the copy.
TEST(CopiedRows, AnswerHowMuchOfEachRowIsAsTheLastCopyReadIt) {
  constexpr std::size_t kBytes = 205;  // three blocks of 64, then 13 bytes
  const std::vector<std::uint8_t> how{1, 2, 3};
  std::vector<std::uint8_t> first(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) first[i] = static_cast<std::uint8_t>(i * 29 + 3);
  for (std::size_t changedAt : {0, 1, 7, 8, 15, 16, 31, 32, 63, 64, 65, 127, 128, 191, 192, 196, 200, 204, 205}) {
    SCOPED_TRACE(changedAt);
    CopiedRows copied;
    EXPECT_FALSE(copied.Begin(how, 7, 2, kBytes));
    EXPECT_EQ(copied.Same(0, first.data()), 0u) << "a row never read";
    EXPECT_EQ(copied.Same(1, first.data(), false), 0u);
    std::memcpy(copied.Kept(1), first.data(), kBytes);  // kept by the copy itself
    copied.End(7);
    std::vector<std::uint8_t> next = first;
    if (changedAt < kBytes) next[changedAt] ^= 0x40;
    ASSERT_TRUE(copied.Begin(how, 7, 2, kBytes));
    EXPECT_EQ(copied.Same(0, next.data()), changedAt);
    EXPECT_EQ(copied.Same(1, next.data(), false), changedAt);
    EXPECT_EQ(std::vector<std::uint8_t>(copied.Kept(0), copied.Kept(0) + kBytes), next) << "kept for the next copy";
    EXPECT_EQ(std::vector<std::uint8_t>(copied.Kept(1), copied.Kept(1) + kBytes), first) << "left to the copy";
    copied.End(7);
    ASSERT_TRUE(copied.Begin(how, 7, 2, kBytes));
    EXPECT_EQ(copied.Same(0, next.data()), kBytes);
    EXPECT_EQ(copied.Same(1, first.data()), kBytes);
    EXPECT_EQ(copied.Same(2, first.data()), 0u) << "a row beyond the copy's";
    EXPECT_EQ(copied.Kept(2), nullptr);
    EXPECT_EQ(copied.Kept(-1), nullptr);
  }
}

// The record serves a copy made as the last one was, into the picture as
// that copy left it; otherwise every row counts as new.
TEST(CopiedRows, ServeOnlyACopyMadeTheSameWayIntoThePictureAsItWasLeft) {
  const std::vector<std::uint8_t> how{1, 2, 3}, otherHow{1, 2, 4};
  const std::vector<std::uint8_t> row(40, 9);
  const struct {
    const char* what;
    std::vector<std::uint8_t> how;
    std::uint64_t version;
    int rows;
    std::size_t rowBytes;
    bool forget;
    bool serves;
  } cases[] = {
      {"the same copy", how, 4, 3, 40, false, true},
      {"described otherwise", otherHow, 4, 3, 40, false, false},
      {"the picture changed since", how, 5, 3, 40, false, false},
      {"other rows", how, 4, 2, 40, false, false},
      {"rows of another size", how, 4, 3, 32, false, false},
      {"the record forgotten", how, 4, 3, 40, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CopiedRows copied;
    copied.Begin(how, 4, 3, 40);
    for (int y = 0; y < 3; ++y) copied.Same(y, row.data());
    copied.End(4);
    if (c.forget) copied.Forget();
    EXPECT_EQ(copied.Begin(c.how, c.version, c.rows, c.rowBytes), c.serves);
    EXPECT_EQ(copied.Same(0, row.data()), c.serves ? c.rowBytes : 0u);
  }
}

}  // namespace
