// The rows of a picture that changed, as the display collects them for the
// host: spans in order, apart from each other, however they were added.
#include "platform/internal/Display.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
