#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/HostFiles.h"

using Game::CEditSession;
namespace Key = Game::Key;
namespace Tile = Game::Tile;

namespace {

class EditorTest : public GameTest::GameFixture {
 protected:
  std::string Bytes(const std::string& name) const { return TestFiles::ReadHostFile(folder.Host() + "/" + name); }
  // F2 in the editor, which saves the level.
  void PressF2(CEditSession& edit) {
    keys.pressed = {Key::F2};
    edit.Step(false);
  }
  // The level of the levels folder, as an editor of the placeholder map saves
  // it with one field changed.
  void SaveLevelWith(const std::string& path, int x, int y, int tile) {
    ASSERT_TRUE(folder.MakeFolder("levels"));
    CEditSession edit(path);
    edit.Level().SetField(x, y, tile);
    PressF2(edit);
  }
  Platform::Test::TempFolder folder;
};

TEST_F(EditorTest, WithoutALevelFileThePlaceholderMapShows) {
  CEditSession edit(folder.Windows("levels/level1.dat"));
  EXPECT_EQ(edit.Level().Count(Tile::Wall), 20);
  EXPECT_EQ(edit.Level().Field(7, 4), Tile::Heart);
  EXPECT_EQ(edit.brush, Tile::Wall);
}

TEST_F(EditorTest, PaintPickAndCycleTheBrush) {
  CEditSession edit(folder.Windows("level.dat"));
  keys.buttons = 1;
  keys.mouseX = 9 * 8 + 3;
  keys.mouseY = 5 * 12 + 11;
  edit.Step(false);
  EXPECT_EQ(edit.Level().Field(2, 2), Tile::Wall);
  EXPECT_EQ(edit.mouseX, 9);
  EXPECT_EQ(edit.mouseY, 5);
  keys.buttons = 2;
  keys.mouseY = 9 * 12;  // tile (2, 4)
  edit.Level().SetField(2, 4, Tile::GreyDoor);
  edit.Step(false);
  EXPECT_EQ(edit.brush, Tile::GreyDoor);
  keys.buttons = 3;
  keys.mouseY = 5 * 12;
  edit.Step(false);
  EXPECT_EQ(edit.brush, Tile::GreyDoor) << "painted first, then picked";
  keys.buttons = 0;
  edit.brush = Tile::Empty;
  keys.pressed = {Key::PadMinus};
  edit.Step(false);
  EXPECT_EQ(edit.brush, Tile::BrushCount - 1);
  keys.pressed = {Key::PadPlus};
  edit.Step(false);
  EXPECT_EQ(edit.brush, Tile::Empty);
}

// Keypad plus steps the brush through every tile of the table and then the
// three codes after them, which have no look, back to empty space.
TEST_F(EditorTest, TheBrushStepsThroughEveryTile) {
  CEditSession edit(folder.Windows("level.dat"));
  edit.brush = Tile::Empty;
  std::vector<int> codes;
  do {
    codes.push_back(edit.brush);
    keys.pressed = {Key::PadPlus};
    edit.Step(false);
  } while (edit.brush != Tile::Empty && codes.size() <= 1000);
  ASSERT_EQ(codes.size(), static_cast<size_t>(Tile::Count + 3));
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], static_cast<int>(i));
}

TEST_F(EditorTest, FullScreenMapsTheMouseIntoTheTextScreen) {
  CEditSession edit(folder.Windows("level.dat"));
  keys.mouseX = 16;
  keys.mouseY = 90 + 24;
  edit.Step(true);
  EXPECT_EQ(edit.mouseX, 2);
  EXPECT_EQ(edit.mouseY, 2);
  keys.mouseY = 10;  // in the top band
  keys.buttons = 1;
  edit.Level().SetField(0, 0, Tile::BackWall);
  edit.Step(true);
  EXPECT_LT(edit.mouseY, 0);
  EXPECT_EQ(edit.Level().Field(0, 0), Tile::BackWall);
}

TEST_F(EditorTest, ScrollingStopsAtTheEdges) {
  CEditSession edit(folder.Windows("level.dat"));
  keys.held = {Key::Right, Key::Down};
  for (int i = 0; i < 500; ++i) edit.Step(false);
  EXPECT_EQ(edit.scrollX, 1520);
  EXPECT_EQ(edit.scrollY, 776);
  keys.held = {Key::Left};
  edit.Step(false);
  EXPECT_EQ(edit.scrollX, 1516);
}

TEST_F(EditorTest, F2WritesTheLevelFileAndANewEditorReadsIt) {
  const std::string path = folder.Windows("levels/level1.dat");
  ASSERT_NO_FATAL_FAILURE(SaveLevelWith(path, 10, 10, Tile::HeartRadar));
  const std::string bytes = Bytes("levels/level1.dat");
  ASSERT_EQ(bytes.size(), 640014u);
  EXPECT_EQ(bytes.substr(0, 14), std::string("\x0a\0\0\0Level Name", 14));
  CEditSession again(path);
  EXPECT_EQ(again.Level().Field(10, 10), Tile::HeartRadar);
}

TEST_F(EditorTest, F2MakesAMissingLevelsFolder) {
  CEditSession edit(folder.Windows("levels\\level1.dat"));
  edit.Level().SetField(3, 3, Tile::Rope);
  PressF2(edit);
  EXPECT_EQ(Bytes("levels/level1.dat").size(), 640014u);
  EXPECT_EQ(edit.Level().MessageTicks(), 0) << "a save that worked shows nothing";
  EXPECT_EQ(CEditSession(folder.Windows("levels/level1.dat")).Level().Field(3, 3), Tile::Rope);
}

TEST_F(EditorTest, APaintedMapWithCodesWithoutALookSurvivesF2) {
  const std::string path = folder.Windows("levels/level1.dat");
  {
    CEditSession edit(path);
    keys.buttons = 1;
    // The brush's codes after the last with a name.
    for (int code : {Tile::Count, Tile::Count + 1, Tile::Count + 2}) {
      edit.brush = code;
      keys.mouseX = (code - Tile::Count) * 4 * 8;  // tiles (0, 0), (1, 0), (2, 0)
      edit.Step(false);
    }
    keys.buttons = 0;
    PressF2(edit);
  }
  CEditSession again(path);
  EXPECT_EQ(again.Level().Field(0, 0), Tile::Count);
  EXPECT_EQ(again.Level().Field(1, 0), Tile::Count + 1);
  EXPECT_EQ(again.Level().Field(2, 0), Tile::Count + 2);
  EXPECT_EQ(again.Level().Field(7, 4), Tile::Heart) << "the rest of the map is the one saved";
}

// A level file cut short gives the editor the cells it holds over the
// placeholder map; F2 then writes them back with the rest, so nothing that
// was in the file is lost.
TEST_F(EditorTest, ACutLevelFileKeepsItsCellsAndF2WritesThemBack) {
  ASSERT_TRUE(folder.MakeFolder("levels"));
  // The name, then the first ten rows of tiles, all ropes.
  std::string bytes("\x0a\0\0\0Level Name", 14);
  for (int i = 0; i < 400 * 10; ++i) bytes += std::string("\x0c\0\0\0", 4);
  ASSERT_EQ(Tile::Rope, 12);
  ASSERT_TRUE(folder.WriteFile("levels/level1.dat", bytes));
  const std::string path = folder.Windows("levels/level1.dat");
  CEditSession edit(path);
  EXPECT_EQ(edit.Level().Count(Tile::Rope), 400 * 10);
  EXPECT_EQ(edit.Level().Field(399, 9), Tile::Rope);
  EXPECT_EQ(edit.Level().Field(7, 4), Tile::Rope);
  EXPECT_EQ(edit.Level().Count(Tile::Wall), 10) << "the placeholder's walls below the cut stay";
  EXPECT_EQ(edit.Level().Field(15, 15), Tile::Wall);

  PressF2(edit);
  const std::string saved = Bytes("levels/level1.dat");
  ASSERT_EQ(saved.size(), 640014u);
  EXPECT_EQ(saved.substr(0, bytes.size()), bytes);
  CEditSession again(path);
  EXPECT_EQ(again.Level().Count(Tile::Rope), 400 * 10);
  EXPECT_EQ(again.Level().Field(15, 15), Tile::Wall);
}

TEST_F(EditorTest, AFailedSaveKeepsTheFileBeforeAndSaysSo) {
  struct Case {
    const char* call;
    int skip;  // calls that still succeed
  };
  // The level file cannot be made, breaks off after its name, is not flushed,
  // or cannot be renamed into place.
  const Case cases[] = {{"CreateFileW", 0}, {"WriteFile", 2}, {"WholeFileSync", 0}, {"WholeFileRename", 0}};
  const std::string path = folder.Windows("levels/level1.dat");
  ASSERT_NO_FATAL_FAILURE(SaveLevelWith(path, 5, 5, Tile::GoldHeart));
  const std::string before = Bytes("levels/level1.dat");
  ASSERT_EQ(before.size(), 640014u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    CEditSession edit(path);
    edit.Level().Fill(Tile::Wall);
    Platform::Faults::Fail(c.call, ERROR_ACCESS_DENIED, 1, c.skip);
    PressF2(edit);
    Platform::Faults::ClearAll();
    EXPECT_EQ(Bytes("levels/level1.dat"), before);
    EXPECT_EQ(folder.Names("levels"), std::vector<std::string>{"level1.dat"}) << "nothing is left beside it";
    EXPECT_EQ(edit.Level().Message(), "Level not saved!");
    EXPECT_EQ(edit.Level().MessageTicks(), 100);
  }
}

TEST_F(EditorTest, AFailedSaveShowsOnTheScreen) {
  GameTest::ScreenPage screen(16);
  // The application folder itself is missing: the levels folder cannot be made.
  CEditSession edit(folder.Windows("gone/levels/level1.dat"));
  PressF2(edit);
  EXPECT_FALSE(std::filesystem::exists(folder.Host() + "/gone"));
  edit.Draw();
  const int column = (80 - 16) / 2;  // "Level not saved!" centred on row 3
  int drawn = 0;
  for (int c = column; c < column + 16; ++c) drawn += screen.CellColour(c, 3) == 0 ? 0 : 1;
  EXPECT_GT(drawn, 8) << "the message's letters stand on row 3";
  EXPECT_EQ(edit.Level().Message(), "Level not saved!");
}

TEST_F(EditorTest, ClicksOutsideTheTextScreenPaintAndPickNothing) {
  struct Case {
    int mouseX, mouseY;
    bool fullScreen;
    int scrollY;
  };
  // Page rows 78 to 89 (the cell row above the screen) at scroll 0 and with
  // the map scrolled down, the row below it, and beyond the right edge.
  const Case cases[] = {{8, 78, true, 0},  {8, 89, true, 0},     {8, 89, true, 2},    {8, 90 + 300, true, 0},
                        {8, 479, true, 0}, {640, 100, false, 0}, {700, 150, true, 0}, {-1, 10, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mouseX << "," << c.mouseY << (c.fullScreen ? " full" : " window"));
    CEditSession edit(folder.Windows("level.dat"));
    edit.scrollY = c.scrollY;
    edit.Level().Fill(Tile::BackWall);
    edit.brush = Tile::Wall;
    keys.mouseX = c.mouseX;
    keys.mouseY = c.mouseY;
    keys.buttons = 1;
    edit.Step(c.fullScreen);
    EXPECT_EQ(edit.Level().Count(Tile::BackWall), 400 * 400) << "nothing painted";
    keys.buttons = 2;
    edit.Step(c.fullScreen);
    EXPECT_EQ(edit.brush, Tile::Wall) << "nothing picked";
  }
  // Just inside, the click paints.
  CEditSession edit(folder.Windows("level.dat"));
  edit.Level().Fill(Tile::BackWall);
  keys.mouseX = 8;
  keys.mouseY = 90;
  keys.buttons = 1;
  edit.Step(true);
  EXPECT_EQ(edit.Level().Field(0, 0), Tile::Wall);
}

TEST_F(EditorTest, PositionTextAndEscape) {
  GameTest::ScreenPage screen(16);
  CEditSession edit(folder.Windows("level.dat"));
  keys.mouseX = 9 * 8;
  keys.mouseY = 5 * 12;
  edit.Step(false);
  edit.Draw();
  // "002,002": the zeros and twos are drawn in grey on black.
  for (int c = 0; c < 7; ++c) EXPECT_EQ(screen.CellColour(c, 24), -1) << c;
  EXPECT_EQ(screen.CellColour(3, 24), -1);
}

TEST(TitleScreens, PulseColourCycles) {
  const int expected[16] = {15, 15, 15, 15, 12, 12, 12, 12, 4, 4, 4, 4, 12, 12, 12, 12};
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Game::PulseColour(i), expected[i % 16]);
}

TEST_F(EditorTest, MenuKeys) {
  struct Requests : Game::CMenuScreen {
    void RequestChangeState(const char* target) override { asked.push_back(target); }
    std::vector<std::string> asked;
  };
  keys.pressed = {Key::Space};
  Requests menu;
  EXPECT_TRUE(keys.pressed.empty()) << "a pending SPACE is taken";
  EXPECT_EQ(sounds.played, std::vector<int>{GameTest::kMenu});
  keys.pressed = {Key::Space, Key::E};
  menu.Step();
  EXPECT_EQ(menu.asked, std::vector<std::string>{"GSGame"});
  menu.asked.clear();
  menu.saveExists = false;
  keys.pressed = {Key::L};
  menu.Step();
  EXPECT_TRUE(menu.asked.empty());
  menu.saveExists = true;
  keys.pressed = {Key::L};
  menu.Step();
  EXPECT_EQ(menu.asked, std::vector<std::string>{"GSGame( LoadGame=1 )"});

  Game::CDoneScreen done;
  keys.held = {Key::Space};
  EXPECT_TRUE(done.Step());
  keys.held.clear();
  EXPECT_FALSE(done.Step());
  EXPECT_EQ(done.counter, 2);
}

// The frame loop draws the menu and the end screen again only when their
// picture keys change: pictures of equal keys are the same bytes, and
// pictures of different keys differ.
TEST_F(EditorTest, MenuAndEndScreenPicturesFollowFromTheirKeys) {
  GameTest::ScreenPage screen(16);
  std::map<std::uint32_t, std::vector<std::uint8_t>> pictures;
  std::set<std::vector<std::uint8_t>> distinct;
  // Draws on a page that holds other bytes each time, so that whatever the
  // screen leaves undrawn shows.
  auto check = [&](std::uint32_t key, auto&& draw, const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<std::uint8_t>& bytes = screen.page.Bytes();
    std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(distinct.size() * 37 + pictures.size() + 1));
    draw();
    auto [at, added] = pictures.emplace(key, bytes);
    if (added)
      distinct.insert(bytes);
    else
      EXPECT_TRUE(at->second == bytes) << "key " << key;
  };
  for (int counter : {0, 1, 3, 4, 7, 8, 11, 12, 15, 16, 33, 47, 60, 767}) {
    for (bool saved : {false, true}) {
      Game::CMenuScreen menu;
      menu.saveExists = saved;
      menu.counter = counter;
      check(
          menu.PictureKey(), [&] { menu.Draw(); }, "menu " + std::to_string(saved) + " " + std::to_string(counter));
    }
    Game::CDoneScreen done;
    done.counter = counter;
    check(
        done.PictureKey(), [&] { done.Draw(); }, "end screen " + std::to_string(counter));
  }
  // Three pulse colours (12 in two phases) on each of the three screens.
  EXPECT_EQ(pictures.size(), 9u);
  EXPECT_EQ(distinct.size(), pictures.size());
}

TEST_F(EditorTest, MenuBannerAndLoadLine) {
  GameTest::ScreenPage screen(16);
  Game::CMenuScreen menu;
  menu.saveExists = false;
  menu.Draw();
  EXPECT_EQ(screen.CellColour(21, 4), 15) << "P's solid top row in white";
  EXPECT_EQ(screen.CellColour(30, 20), 0) << "no load line";
  menu.saveExists = true;
  menu.counter = 9;
  menu.Draw();
  EXPECT_EQ(screen.CellColour(21, 4), 4);
  EXPECT_EQ(screen.CellColour(30, 20), -1);
}

}  // namespace
