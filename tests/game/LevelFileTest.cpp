#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/MemoryStream.h"
#include "core/ResourceStream.h"
#include "game/Level.h"
#include "platform/Resource.h"
#include "tests/game/GameTestSupport.h"
#include "tests/grafik/RasterTestSupport.h"
#include "tests/support/RefusingStreams.h"

using Game::CLevel;
namespace Tile = Game::Tile;

namespace {

std::string LevelBytes(const std::string& name, int fill, size_t cellBytes = CLevel::CellBytes) {
  std::string bytes(4, '\0');
  const uint32_t n = static_cast<uint32_t>(name.size());
  std::memcpy(bytes.data(), &n, 4);
  bytes += name;
  std::string cells(CLevel::CellBytes, '\0');
  for (size_t i = 0; i < CLevel::CellBytes / 4; ++i) std::memcpy(cells.data() + 4 * i, &fill, 4);
  return bytes + cells.substr(0, cellBytes);
}

bool Read(CLevel& level, const std::string& bytes) {
  MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
  return level.Read(stream, "test");
}

}  // namespace

TEST(LevelFile, PlaceholderMap) {
  CLevel level;
  EXPECT_EQ(level.Width(), 400);
  EXPECT_EQ(level.Count(Tile::Wall), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(level.Field(i, i), Tile::Wall);
  EXPECT_EQ(level.Field(7, 4), Tile::Heart);
  EXPECT_EQ(level.Count(Tile::Heart), 1);
}

TEST(LevelFile, WritesTheNameAndTheCellsInMemoryOrder) {
  CLevel level;
  level.SetField(5, 1, Tile::GoldHeart);
  ByteBuffer buffer;
  MemoryStream out(buffer, 2);
  ASSERT_TRUE(level.Write(out));
  ASSERT_EQ(buffer.Size(), 640014u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 14), std::string("\x0a\0\0\0Level Name", 14));
  int32_t code = 0;
  std::memcpy(&code, buffer.Data() + 14 + 4 * (5 + 400 * 1), 4);
  EXPECT_EQ(code, Tile::GoldHeart);

  CLevel back;
  MemoryStream in(buffer, 1);
  ASSERT_TRUE(back.Read(in, "test"));
  EXPECT_EQ(std::memcmp(back.Cells(), level.Cells(), CLevel::CellBytes), 0);

  // A stream that takes only part of the level, or none of it, is told.
  TestStreams::ExpectRefusedEverywhere([&](IIOStream& to) { return level.Write(to); });
}

TEST(LevelFile, ALongerNameIsSkipped) {
  CLevel level;
  EXPECT_TRUE(Read(level, LevelBytes(std::string(300, 'x'), Tile::BackWall)));
  EXPECT_EQ(level.Count(Tile::BackWall), 400 * 400);
}

// A file shorter than the format gives the whole cells it holds; the rest of
// the map stays as it was, and a log line tells of the cut.
TEST(LevelFile, AFileShorterThanTheFormatGivesTheCellsItHoldsWithALogLine) {
  const std::string full = LevelBytes("Level Name", Tile::Ladder);
  struct Case {
    const char* what;
    std::string bytes;
    int cells;  // the cells that take the file's code
  };
  const Case cases[] = {
      {"one byte short", full.substr(0, full.size() - 1), 400 * 400 - 1},
      {"half the map", full.substr(0, 14 + CLevel::CellBytes / 2), 400 * 400 / 2},
      {"a cell and a half", full.substr(0, 14 + 6), 1},
      {"cut inside the name", full.substr(0, 9), 0},
      {"cut inside the name's length", std::string("\x01\0", 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RasterTest::LogLines log;
    CLevel level;
    level.Fill(Tile::BackWall);
    EXPECT_FALSE(Read(level, c.bytes));
    EXPECT_EQ(level.Count(Tile::Ladder), c.cells);
    EXPECT_EQ(level.Count(Tile::BackWall), 400 * 400 - c.cells) << "the rest stays as it was";
    if (c.cells > 0) EXPECT_EQ(level.Field((c.cells - 1) % 400, (c.cells - 1) / 400), Tile::Ladder);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Level test"), std::string::npos) << log.Lines()[0];
  }
}

TEST(LevelFile, EveryCodeTheFormatHoldsReads) {
  // The codes after the last tile up to the brush's last have no look;
  // negative and larger codes draw nothing and block, but the map keeps them.
  for (int code : {0, Tile::Count - 1, Tile::Count, Tile::Count + 1, Tile::BrushCount - 1, -1, -5, Tile::BrushCount,
                   INT32_MIN, INT32_MAX}) {
    RasterTest::LogLines log;
    CLevel level;
    EXPECT_TRUE(Read(level, LevelBytes("Level Name", code))) << code;
    EXPECT_EQ(level.Count(code), 400 * 400) << code;
    EXPECT_TRUE(log.Lines().empty()) << code;
  }
}

TEST(LevelFile, TheShippedMapReads) {
  MemoryStream map = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(109), "WAVE");
  ASSERT_EQ(map.GetSize(), 640014u);
  CLevel level;
  EXPECT_TRUE(level.Read(map, "resource 109"));
  EXPECT_GT(level.Count(Tile::Heart), 0);
  EXPECT_GT(level.Count(Tile::GoldHeart), 0);
}

TEST(LevelFile, TickWrapsAndMessagesExpire) {
  CLevel level;
  level.SetCounter(767);
  level.SetMessage("Red Key collected!");
  level.Tick();
  EXPECT_EQ(level.Counter(), 0);
  EXPECT_EQ(level.MessageTicks(), 99);
  for (int i = 0; i < 200; ++i) level.Tick();
  EXPECT_EQ(level.MessageTicks(), 0);
}

TEST(LevelFile, CodesWithoutALookShowTheBackground) {
  GameTest::ScreenPage screen(16);
  CLevel level;
  level.Fill(Tile::Empty);
  // The brush's codes after the last with a name, and codes beyond any.
  const int codes[] = {Tile::Count, Tile::Count + 1, Tile::Count + 2, -1, Tile::BrushCount, INT32_MIN};
  for (int i = 0; i < 6; ++i) level.SetField(i, 0, codes[i]);
  level.SetField(6, 0, Tile::Wall);
  level.Display(0, 0);
  for (int i = 0; i < 6; ++i)
    for (int cell = 0; cell < 8; ++cell)
      EXPECT_EQ(screen.CellColour(4 * i + cell % 4, cell / 4), 3) << "code " << codes[i] << " cell " << cell;
  EXPECT_EQ(screen.CellColour(24, 0), 4) << "a wall beside them shows";
}

// A tile whose look is missing would show the cells beneath it: every tile
// draws at least one cell over a background that no look uses, in both
// frames of the animations, in every quarter of the timed tiles' phases and
// with the switch either way.
TEST(LevelFile, EveryTileDrawsItsLook) {
  GameTest::ScreenPage screen(16);
  CLevel level;
  constexpr uint8_t kBeneath = 5;
  for (int code = 0; code < Tile::Count; ++code)
    for (int counter : {0, 4, 16, 20, 32, 36, 48, 52})
      for (bool switched : {false, true}) {
        level.SetCounter(counter);
        level.SetSwitchState(switched);
        Game::Screen().FillArea(0, 0, 4, 2, 32, 0, kBeneath);
        level.DrawTile(code, 0, 0);
        int drawn = 0;
        for (int cell = 0; cell < 8; ++cell) drawn += screen.CellColour(cell % 4, cell / 4) != kBeneath ? 1 : 0;
        EXPECT_GT(drawn, 0) << Tile::Of(code).name << " (code " << code << ") at counter " << counter << ", switch "
                            << switched;
      }
}
