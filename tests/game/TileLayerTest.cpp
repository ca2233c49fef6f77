/*
 * Small int grids, 4 by 3 or 3 by 2, check how a tile layer treats coordinates outside its map,
 * how it folds them back in, and what survives a change of size.
 */
#include <gtest/gtest.h>

#include "game/TileLayer2D.h"

using Vek::Gamebase::TileLayer2D;

TEST(TileLayer2D, OutsideReadsTheDefaultAndIgnoresWrites) {
  TileLayer2D<int> grid;
  grid.SetDefault(7);
  grid.Init(4, 3);
  EXPECT_EQ(grid.Field(3, 2), 7);
  grid.SetField(1, 2, 5);
  EXPECT_EQ(grid.Cells()[1 + 4 * 2], 5);
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}}) {
    grid.SetField(x, y, 9);
    grid.Field(x, y) = 9;  // the scratch cell, not the map
    EXPECT_EQ(grid.Field(x, y), 7);
  }
  // Eleven cells still hold 7 and one holds 5, 82 in all, so no outside write reached the map.
  int sum = 0;
  for (size_t i = 0; i < grid.CellCount(); ++i) sum += grid.Cells()[i];
  EXPECT_EQ(sum, 11 * 7 + 5);
}

TEST(TileLayer2D, ClampsBeforeWrapping) {
  TileLayer2D<int> grid;
  grid.Init(4, 3);
  // Only the low end of x is clamped: -5 becomes 0, while 9 still wraps to 9 - 2 * 4 = 1.
  grid.SetClamp(false, true, false, false);
  grid.SetWrap(true, true);
  int x = -5, y = -1;
  grid.AdjustCoords(x, y);
  EXPECT_EQ(x, 0);  // clamped, so nothing left to wrap
  EXPECT_EQ(y, 2);
  x = 9;
  y = 7;
  grid.AdjustCoords(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  grid.SetClamp(true, true, true, true);
  x = 100;
  y = -100;
  grid.AdjustCoords(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 0);
}

TEST(TileLayer2D, ResizeKeepsTheOverlapAndRefusesTooManyCells) {
  TileLayer2D<int> grid;
  grid.Init(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) grid.SetField(x, y, 1 + x + 10 * y);
  grid.SetDefault(-1);
  grid.Resize(2, 4);
  EXPECT_EQ(grid.Width(), 2);
  EXPECT_EQ(grid.Height(), 4);
  EXPECT_EQ(grid.Field(1, 1), 12);
  EXPECT_EQ(grid.Field(0, 3), -1);
  grid.Resize(0, 5);
  EXPECT_EQ(grid.Width(), 2);
  // This asks for 2^30 cells and leaves an empty map, where even (0, 0) is outside.
  grid.Init(1 << 15, 1 << 15);
  EXPECT_EQ(grid.CellCount(), 0u);
  EXPECT_EQ(grid.Field(0, 0), -1);
}
