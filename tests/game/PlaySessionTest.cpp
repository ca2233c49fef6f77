/*
 * Runs whole play sessions on a small known map and checks what they show, save, load and ask of
 * the rest of the game. The save tests build a good save with GoodSave, change values in its bytes
 * through SetAt and hand the result to ExpectRefused or to a new session. Offsets into those bytes
 * come from TileAt for the map and the kSaved constants for the record behind it. Positions count
 * screen cells: a tile is 4 cells wide and 2 high, so the start x of 20 is tile column 5, and a
 * figure 4 high stands at y 36 on floor row 20.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/EventQueue.h"
#include "platform/Errors.h"
#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/HostFiles.h"

using Game::CPlaySession;
using Game::SaveRecord;
namespace Tile = Game::Tile;

namespace {

// Where the values of the save record lie in a save file.
constexpr size_t Saved(size_t inRecord) { return CPlaySession::SaveRecordAt + inRecord; }
// Taken from the struct, so the tests that change a save follow the record if its fields move.
// SaveFileBytes reads by plain index instead and is the one that pins the order in the file.
constexpr size_t kSavedX = Saved(offsetof(SaveRecord, x)), kSavedY = Saved(offsetof(SaveRecord, y));
constexpr size_t kSavedAntiGravity = Saved(offsetof(SaveRecord, antiGravity));
constexpr size_t kSavedRedKey = Saved(offsetof(SaveRecord, redKey));
constexpr size_t kSavedBlueKey = Saved(offsetof(SaveRecord, blueKey));
constexpr size_t kSavedGreyKeys = Saved(offsetof(SaveRecord, greyKeys));
constexpr size_t kSavedHearts = Saved(offsetof(SaveRecord, hearts));
constexpr size_t kSavedWidth = Saved(offsetof(SaveRecord, width));
constexpr size_t kSavedHeight = Saved(offsetof(SaveRecord, height));
constexpr size_t kSavedGoldHearts = Saved(offsetof(SaveRecord, goldHearts));
constexpr size_t kSavedRadar = Saved(offsetof(SaveRecord, radar));

// The "App.ChangeState" texts queued while it lives.
class StateRequests : public IGlobalEventListener {
 public:
  // Registering yields the id that ProcessEvent compares with. The queue is emptied before the
  // listener is added, so requests left by earlier code do not land in texts.
  StateRequests() {
    id_ = EventQueue::Instance()->RegisterEvent("App.ChangeState");
    EventQueue::Instance()->ProcessEvents();
    EventQueue::Instance()->AddListener(this);
  }
  // The queue was given a plain pointer to this object, which must be taken back before the object
  // goes.
  ~StateRequests() override { EventQueue::Instance()->RemoveListener(this); }
  void ProcessEvent(const tGlobalEvent& event) override {
    if (event.Type == id_) texts.push_back(event.Text.CStr());
  }
  // Delivers what is still queued, then swaps the texts out, so a second call returns just the
  // requests made since the first.
  std::vector<std::string> Take() {
    EventQueue::Instance()->ProcessEvents();
    std::vector<std::string> out;
    out.swap(texts);
    return out;
  }
  std::vector<std::string> texts;

 private:
  int id_ = 0;
};

class PlaySessionTest : public GameTest::GameFixture {
 protected:
  // Two views of one folder: Path gives the name the session opens, Bytes reads the same file
  // through the host's path, apart from the code under test.
  std::string Path(const char* name) const { return folder.Windows(name); }
  std::string Bytes(const char* name) const { return TestFiles::ReadHostFile(folder.Host() + "/" + name); }
  // Copies the four bytes out because values in the file need not be aligned: the cells start at
  // byte 14.
  static int32_t At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  // A session on an empty map with a floor under the start.
  void Flatten(CPlaySession& s) {
    // This removes the hearts and keys too, while the session's totals keep the full map's counts.
    // A save made now with nothing collected would not load until LeaveTheRest has put hearts
    // back.
    s.Level().Fill(Tile::Empty);
    for (int i = 0; i < 400; ++i) s.Level().SetField(i, 20, Tile::Wall);
  }
  // Puts hearts and gold hearts on the tiles from row 30 on until the map
  // holds what the player has still to collect of the game's totals, as
  // the map of a game played to that point does.
  static void LeaveTheRest(CPlaySession& s) {
    Game::CLevel& level = s.Level();
    // Hearts already on the map are subtracted, so a test may place some by hand first. The
    // player's counts must be set before the call, since they decide how many are left to place.
    int hearts = s.totalHearts - s.Player()->hearts - level.Count(Tile::Heart);
    int goldHearts = s.totalGoldHearts - s.Player()->goldHearts - level.Count(Tile::GoldHeart);
    // Row 30 is index 12000, well below the floor and the figure. Taken tiles are passed over, so
    // nothing set earlier is overwritten.
    for (int i = 400 * 30; hearts > 0 || goldHearts > 0; ++i) {
      if (level.Field(i % 400, i / 400) != Tile::Empty) continue;
      // Gold hearts go down first. With 2 gold and 3 plain left, two tiles become gold and the
      // next three plain; goldHearts then runs below zero, which the loop's condition tolerates.
      level.SetField(i % 400, i / 400, goldHearts-- > 0 ? Tile::GoldHeart : (--hearts, Tile::Heart));
    }
  }
  // The bytes of a save the game can load: the figure standing at (20, 36)
  // on the floor of a flattened map that holds every heart still.
  std::string GoodSave() {
    CPlaySession s;
    Flatten(s);
    LeaveTheRest(s);
    s.Player()->y = 36;
    // Set by hand because no step has run to find the floor, and SaveGame refuses a figure that is
    // not standing.
    s.Player()->standing = true;
    EXPECT_TRUE(s.SaveGame(Path("good.dat")));
    return Bytes("good.dat");
  }
  static void SetAt(std::string& bytes, size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
  // The cells follow 4 bytes of name length and the 10 letters of the name, row by row. TileAt(5,
  // 19) is 14 + 4 * (5 + 7600) = 30434. A name of another length would shift this.
  static size_t TileAt(int x, int y) { return 14 + 4 * (static_cast<size_t>(x) + 400 * static_cast<size_t>(y)); }
  // The grey keys on the map a new game begins with.
  static int GreyKeysOfTheGame() { return CPlaySession().Level().Count(Tile::GreyKey); }
  // A new game offered the bytes as its save: it refuses them with one log
  // line and stays as built.
  void ExpectRefused(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(folder.WriteFile("bad.dat", bytes));
    // Opened before the session is built, so the single line expected below also covers the
    // building: a line logged there would fail the test.
    RasterTest::LogLines log;
    CPlaySession fresh;
    // A copy, because Cells() points into the live map that LoadGame might change.
    const std::vector<int> before(fresh.Level().Cells(), fresh.Level().Cells() + 400 * 400);
    EXPECT_FALSE(fresh.LoadGame(Path("bad.dat")));
    EXPECT_EQ(fresh.Player()->x, 20);
    EXPECT_EQ(fresh.Player()->y, 4);
    EXPECT_EQ(fresh.Player()->width, 3);
    EXPECT_EQ(fresh.Player()->hearts, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), fresh.Level().Cells())) << "the new game stays as built";
    EXPECT_EQ(log.Lines().size(), 1u);
  }

  Platform::Test::TempFolder folder;
};

TEST_F(PlaySessionTest, NewGameFromThePlayedMap) {
  CPlaySession s;
  Game::CLevel shipped;
  // Reads the map resource apart from the session, so the totals are compared with a count the
  // session had no part in.
  MemoryStream map = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(109), "WAVE");
  ASSERT_TRUE(shipped.Read(map, "map"));
  EXPECT_EQ(s.totalHearts, shipped.Count(Tile::Heart));
  EXPECT_EQ(s.totalGoldHearts, shipped.Count(Tile::GoldHeart));
  ASSERT_NE(s.Player(), nullptr);
  EXPECT_EQ(s.Player()->x, 20);
  EXPECT_EQ(s.Player()->y, 4);
  ASSERT_EQ(s.Objects().size(), 1u);
}

TEST_F(PlaySessionTest, StatusRowOfANewGame) {
  CPlaySession s;
  // Replaces the map's own totals so that the expected row is fixed text, whatever the shipped map
  // holds.
  s.totalHearts = 2000;
  s.totalGoldHearts = 10;
  GameTest::ScreenPage screen(16);
  s.Draw();
  const std::string text = "Hearts:    0/2000  Gold Hearts:  0/10   ";
  // Digits and letters have set pixels in black; blanks are all grey.
  for (size_t i = 0; i < 80; ++i) {
    // The text fills 40 cells; those from 40 to 79 have to be blank as well.
    const bool blank = i >= text.size() || text[i] == ' ';
    EXPECT_EQ(screen.CellColour(static_cast<int>(i), 24) == 8, blank) << i;
  }
}

TEST_F(PlaySessionTest, SaveFileBytes) {
  CPlaySession s;
  Flatten(s);
  // Placed before LeaveTheRest, which counts it as one of the gold hearts still to collect.
  s.Level().SetField(3, 2, Tile::GoldHeart);
  Game::CPlayer& p = *s.Player();
  p.standing = true;
  p.x = 123;
  p.y = 36;
  p.antiGravity = true;
  p.blueKey = true;
  p.greyKeys = 2;
  p.hearts = 17;
  p.height = 2;
  p.goldHearts = 3;
  p.radar = true;
  // Comes after the counts are set: with 17 hearts and 3 gold hearts held, it puts back that many
  // fewer. Otherwise the load further down would be refused.
  LeaveTheRest(s);
  ASSERT_TRUE(s.SaveGame(Path("save.dat")));
  const std::string bytes = Bytes("save.dat");
  // 14 bytes of name, 400 * 400 cells of 4 bytes and 13 record values of 4 bytes: 14 + 640000 +
  // 52.
  ASSERT_EQ(bytes.size(), 640066u);
  EXPECT_EQ(bytes.substr(0, 14), std::string("\x0a\0\0\0Level Name", 14));
  EXPECT_EQ(At(bytes, 14 + 4 * (3 + 400 * 2)), Tile::GoldHeart);
  // Among them are x and y in front, blueKey at index 6, greyKeys at 7, hearts at 8, then width 3,
  // height 2, goldHearts and radar. A changed order would break saves already written.
  const int32_t expected[13] = {123, 36, 1, 0, 0, 0, 1, 2, 17, 3, 2, 3, 1};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(At(bytes, CPlaySession::SaveRecordAt + 4 * i), expected[i]) << i;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"save.dat"}) << "nothing is left beside it";

  CPlaySession loaded;
  loaded.Level().SetSwitchState(false);
  ASSERT_TRUE(loaded.LoadGame(Path("save.dat")));
  EXPECT_EQ(loaded.Player()->x, 123);
  EXPECT_EQ(loaded.Player()->height, 2);
  EXPECT_TRUE(loaded.Player()->radar);
  EXPECT_EQ(loaded.Level().Field(3, 2), Tile::GoldHeart);
  EXPECT_EQ(loaded.totalHearts, CPlaySession().totalHearts) << "the totals stay those of the full map";
  // Loading sets the scroll without a step: 123 - 84 puts the figure at column 39 of the 80 on
  // screen.
  EXPECT_EQ(loaded.scrollX, 84);
}

TEST_F(PlaySessionTest, ShortOrOutOfRangeSavesAreRefused) {
  const std::string good = GoodSave();
  {
    // If the unchanged save were refused too, the refusals below would prove nothing about the
    // values they change.
    CPlaySession loaded;
    ASSERT_TRUE(loaded.LoadGame(Path("good.dat"))) << "the save the cases change loads";
  }
  struct Case {
    // Offset 0 is free for this use because it lies in the name's length, not in the record.
    size_t offset;  // 0: cut the file short instead
    int32_t value;
  };
  const CPlaySession shipped;
  // The cases lie just past the limits. The figure is 3 wide on a map of 1600 cells, so x 1598
  // would end at 1601, and y 797 with height 4 at 801 of 800. The largest and smallest integers
  // catch a range check that overflows when it adds.
  const int hearts = shipped.totalHearts, goldHearts = shipped.totalGoldHearts;
  const int greyKeys = CPlaySession().Level().Count(Tile::GreyKey);
  // Counts above what the map holds, positions that put the player's body
  // off the map, flags other than 0 and 1 (the upgrades, the keys, the
  // radar), sizes the player never has.
  const Case cases[] = {{0, 0},
                        {kSavedAntiGravity, 2},
                        {kSavedWidth, 0},
                        {kSavedHeight, 3},
                        {kSavedRedKey, 2},
                        {kSavedBlueKey, -1},
                        {kSavedRadar, 5},
                        {kSavedWidth, 4},
                        {kSavedX, -1},
                        {kSavedHearts, -4},
                        {kSavedHearts, hearts + 1},
                        {kSavedHearts, INT32_MAX},
                        {kSavedGoldHearts, -1},
                        {kSavedGoldHearts, goldHearts + 1},
                        {kSavedGreyKeys, -1},
                        {kSavedGreyKeys, greyKeys + 1},
                        {kSavedGreyKeys, INT32_MAX},
                        {kSavedX, 1598},
                        {kSavedY, 797},
                        {kSavedY, INT32_MIN}};
  for (const Case& c : cases) {
    std::string bytes = good;
    if (c.offset == 0)
      bytes.resize(kSavedRadar);  // the last value cut off
    else
      SetAt(bytes, c.offset, c.value);
    ExpectRefused(bytes, "offset " + std::to_string(c.offset) + " = " + std::to_string(c.value));
  }
  CPlaySession fresh;
  // A file that does not exist is a plain false as well.
  EXPECT_FALSE(fresh.LoadGame(Path("missing.dat")));
}

// A save whose record contradicts its own map would load a game that cannot
// go on or cannot be won: refused like a broken file.
TEST_F(PlaySessionTest, SavesAtOddsWithTheirMapAreRefused) {
  const std::string good = GoodSave();
  const CPlaySession shipped;
  struct Case {
    const char* what;
    // A plain function pointer, which a lambda can become only without captures; the totals are
    // therefore passed in as arguments.
    void (*change)(std::string& bytes, int hearts, int goldHearts);
  };
  // Each changed value is one the game could hold by itself; the refusal has to come from
  // comparing record and map. The figure covers cells x to x + 2 and y to y + height - 1: at y 38
  // and height 4 it reaches row 41, which is in floor row 20.
  const Case cases[] = {
      {"the figure inside the floor", [](std::string& b, int, int) { SetAt(b, kSavedY, 38); }},
      {"the figure's lower right cell in a wall",
       [](std::string& b, int, int) { SetAt(b, TileAt(5, 19), Tile::Wall); }},
      {"the figure's head in a horizontal pipe, unaligned",
       [](std::string& b, int, int) {
         // At x 22 the figure covers cells 22 to 24, so it reaches into column 6, where the pipe
         // is put at head height.
         SetAt(b, kSavedX, 22);
         SetAt(b, TileAt(6, 18), Tile::HorizontalPipe);
       }},
      {"the small figure on a conveyor",
       [](std::string& b, int, int) {
         // With height 2 at y 38 the figure fills tile row 19 alone, just where the conveyor goes.
         SetAt(b, kSavedY, 38);
         SetAt(b, kSavedHeight, 2);
         SetAt(b, TileAt(5, 19), Tile::ConveyorLeft);
       }},
      {"the figure in a tile without a look",
       [](std::string& b, int, int) { SetAt(b, TileAt(5, 18), Tile::Count + 1); }},
      {"a heart more on the map than the totals leave",
       [](std::string& b, int, int) { SetAt(b, TileAt(50, 10), Tile::Heart); }},
      {"a gold heart more on the map", [](std::string& b, int, int) { SetAt(b, TileAt(50, 10), Tile::GoldHeart); }},
      {"a heart gone from the map without being counted",
       [](std::string& b, int, int) {
         // Looks from row 30 on, where LeaveTheRest put the hearts. There is no end test: the loop
         // relies on the good save holding at least one heart there.
         for (size_t at = TileAt(0, 30);; at += 4) {
           int32_t code = 0;
           std::memcpy(&code, b.data() + at, 4);
           if (code != Tile::Heart) continue;
           SetAt(b, at, Tile::Empty);
           return;
         }
       }},
      {"every count at its maximum, the map still full",
       [](std::string& b, int hearts, int goldHearts) {
         // Held and lying hearts together would come to twice the totals.
         SetAt(b, kSavedHearts, hearts);
         SetAt(b, kSavedGoldHearts, goldHearts);
       }},
      {"the gold hearts at their maximum, the map still holding them",
       [](std::string& b, int, int goldHearts) { SetAt(b, kSavedGoldHearts, goldHearts); }},
      {"a grey key held, the map still holding every grey key of the game",
       [](std::string& b, int, int) {
         // The flattened map has no grey keys, so the game's full number is laid out first; the
         // one held then makes one too many.
         for (int i = 0; i < GreyKeysOfTheGame(); ++i) SetAt(b, TileAt(i, 50), Tile::GreyKey);
         SetAt(b, kSavedGreyKeys, 1);
       }},
      {"a grey key more on the map than the game's map holds",
       [](std::string& b, int, int) {
         // The <= lays one key more than the game has, with none held.
         for (int i = 0; i <= GreyKeysOfTheGame(); ++i) SetAt(b, TileAt(i, 50), Tile::GreyKey);
       }},
  };
  // Without grey keys in the game, the case that holds one would be refused by the plain range
  // check, and the load at the end would show nothing.
  ASSERT_GT(GreyKeysOfTheGame(), 0);
  for (const Case& c : cases) {
    std::string bytes = good;
    c.change(bytes, shipped.totalHearts, shipped.totalGoldHearts);
    ExpectRefused(bytes, c.what);
  }
  // Every grey key gone from the map may be held.
  std::string held = good;
  // Held and lying grey keys together are bounded from above but may fall short: the good save has
  // none of either and loads. Hearts have to match the totals exactly.
  SetAt(held, kSavedGreyKeys, GreyKeysOfTheGame());
  ASSERT_TRUE(folder.WriteFile("held.dat", held));
  CPlaySession loaded;
  EXPECT_TRUE(loaded.LoadGame(Path("held.dat")));
  EXPECT_EQ(loaded.Player()->greyKeys, GreyKeysOfTheGame());
}

// Tiles that let a step through in some state of the game (while climbing,
// with the switch the other way, in the phase the block is open) may hold the
// figure when it is saved; so may tiles it has not taken yet.
TEST_F(PlaySessionTest, AFigureMayBeSavedInTilesThatLetItThrough) {
  const std::string good = GoodSave();
  for (int code : {Tile::Ladder, Tile::WallLadder, Tile::SwitchDoorA, Tile::SwitchDoorB, Tile::OneWayPlatform,
                   Tile::Rope, Tile::Spikes, Tile::BackWall, Tile::UpliftField, Tile::TimedBlock1, Tile::TimedBlock3,
                   Tile::TimedPlatform2, Tile::RedKey, Tile::GreyKey, Tile::HeartRadar}) {
    SCOPED_TRACE(code);
    std::string bytes = good;
    // Rows 18 and 19 of column 5 are the whole body of a figure at (20, 36), so no part of it
    // stands in an empty tile.
    for (int j : {18, 19}) SetAt(bytes, TileAt(5, j), code);
    ASSERT_TRUE(folder.WriteFile("save.dat", bytes));
    CPlaySession loaded;
    ASSERT_TRUE(loaded.LoadGame(Path("save.dat")));
    EXPECT_EQ(loaded.Player()->y, 36);
    // Loading does not pick up a key or radar under the figure; the tile is still there
    // afterwards.
    EXPECT_EQ(loaded.Level().Field(5, 19), code);
  }
}

TEST_F(PlaySessionTest, ASaveAtTheEdgesOfEveryRangeLoads) {
  CPlaySession s;
  Flatten(s);
  const int greyKeys = CPlaySession().Level().Count(Tile::GreyKey);
  Game::CPlayer& p = *s.Player();
  p.standing = true;
  // The last places where the body fits: 1597 + 3 = 1600 and 796 + 4 = 800. With everything
  // collected the emptied map already agrees with the counts, so LeaveTheRest is not needed.
  p.x = 1600 - 3;
  p.y = 800 - 4;
  p.hearts = s.totalHearts;
  p.goldHearts = s.totalGoldHearts;
  p.greyKeys = greyKeys;
  ASSERT_TRUE(s.SaveGame(Path("save.dat")));
  CPlaySession loaded;
  ASSERT_TRUE(loaded.LoadGame(Path("save.dat")));
  EXPECT_EQ(loaded.Player()->hearts, s.totalHearts);
  EXPECT_EQ(loaded.Player()->goldHearts, s.totalGoldHearts);
  EXPECT_EQ(loaded.Player()->greyKeys, greyKeys);
  EXPECT_EQ(loaded.Player()->x, 1597);
  EXPECT_EQ(loaded.Player()->y, 796);
}

TEST_F(PlaySessionTest, AutomaticSaveWaitsForTheGroundAndReportsAFailure) {
  for (bool writable : {true, false}) {
    CPlaySession s;
    Flatten(s);
    s.savePath = writable ? Path("save.dat") : folder.Windows("no/such/folder/save.dat");
    s.Player()->x = 20;
    // Six cells above standing height, so the first step cannot land and the request must stay
    // open.
    s.Player()->y = 30;
    s.Player()->saveRequest = true;
    s.Step();
    EXPECT_TRUE(s.Player()->saveRequest) << "still falling";
    for (int i = 0; i < 10 && s.Player()->saveRequest; ++i) s.Step();
    EXPECT_FALSE(s.Player()->saveRequest);
    EXPECT_EQ(s.Level().Message(), writable ? "Game saved!" : "Game not saved!");
    // A tick would have taken the message to 99, so it was set after the step's tick, if there was
    // one.
    EXPECT_EQ(s.Level().MessageTicks(), 100);
    // In the second pass this is still the file of the first: the failed save went to another
    // path.
    EXPECT_EQ(Bytes("save.dat").size(), 640066u);
  }
  CPlaySession s;
  s.Player()->standing = false;
  EXPECT_FALSE(s.SaveGame(Path("other.dat"))) << "only while standing";
  EXPECT_TRUE(Bytes("other.dat").empty());
}

TEST_F(PlaySessionTest, ASaveThatFailsKeepsThePreviousSave) {
  CPlaySession s;
  Flatten(s);
  s.Player()->standing = true;
  // Saving succeeds although the emptied map holds no hearts to match; that comparison belongs to
  // loading.
  s.Player()->hearts = 5;
  ASSERT_TRUE(s.SaveGame(Path("save.dat")));
  // Set after the first save, which has to succeed, so that the fault meets the second.
  Platform::Faults::Fail("CreateFileW", ERROR_ACCESS_DENIED);  // the new file cannot be made
  s.Player()->hearts = 6;
  EXPECT_FALSE(s.SaveGame(Path("save.dat")));
  EXPECT_EQ(At(Bytes("save.dat"), kSavedHearts), 5);
}

TEST_F(PlaySessionTest, DeathRespawnsWithTheDeathSound) {
  CPlaySession s;
  Flatten(s);
  // Column 10 is below x 40. The small figure falls from y 30 into the spikes, and the loop stops
  // at the first sound, so later steps cannot move it from the start again.
  s.Level().SetField(10, 19, Tile::Spikes);
  Game::CPlayer& p = *s.Player();
  p.x = 40;
  p.y = 30;
  p.height = 2;
  for (int i = 0; i < 10 && sounds.played.empty(); ++i) s.Step();
  EXPECT_EQ(sounds.played, std::vector<int>{GameTest::kDeath});
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.height, 2) << "a small player stays small";
  EXPECT_FALSE(p.dead);
}

TEST_F(PlaySessionTest, ScrollClampsWinAndEscape) {
  StateRequests requests;
  CPlaySession s;
  Flatten(s);
  // Keeps the game unwon while the scroll is checked: the player holds no heart yet.
  s.totalHearts = 1;
  s.Player()->x = 10;
  s.Step();
  EXPECT_EQ(s.scrollX, 0);
  s.Player()->x = 1590;
  s.Player()->y = 790;
  s.Step();
  // The limits are the map less the view: 1600 - 80 columns and 800 - 24 rows, the 25th row being
  // the status row.
  EXPECT_EQ(s.scrollX, 1520);
  EXPECT_EQ(s.scrollY, 776);
  EXPECT_TRUE(requests.Take().empty());
  keys.pressed = {Game::Key::Escape};
  s.Player()->hearts = 1;
  // Now 1 of 1 hearts and 0 of 0 gold hearts are held, so one step both wins and sees Escape. The
  // win is asked for first.
  s.totalGoldHearts = 0;
  s.Step();
  EXPECT_EQ(requests.Take(), (std::vector<std::string>{"GSDone", "GSMenu"}));
  EXPECT_TRUE(keys.pressed.empty()) << "the session took the press";
}

TEST_F(PlaySessionTest, RadarCountsHeartsAroundThePlayer) {
  CPlaySession s;
  Flatten(s);
  s.Player()->radar = true;
  s.Player()->x = 0;
  s.Player()->y = 0;
  // Seen from tile (0, 0), this heart at 20 across and 12 down is the farthest that counts. The
  // next two, at 21 across and 13 down, are one tile too far, so with the one at (5, 5) the result
  // is 2.
  s.Level().SetField(20, 12, Tile::Heart);
  s.Level().SetField(21, 0, Tile::GoldHeart);
  s.Level().SetField(0, 13, Tile::Heart);
  s.Player()->y = 0;
  s.Level().SetField(5, 5, Tile::GoldHeart);
  s.Step();
  EXPECT_EQ(s.heartsNearby, 2);
}

// The player's touch (closer than half the two sizes) removes a catchable
// object; inert objects and objects out of reach stay.
TEST_F(PlaySessionTest, ThePlayersTouchRemovesCatchableObjects) {
  struct Sized : Game::CGameObject {
    int Size() const override { return 4; }
  };
  struct Case {
    const char* what;
    int type, dx;  // dx: cells right of the player
    bool removed;
  } cases[] = {
      {"catchable within reach", Game::CGameObject::CatchableType, 1, true},
      {"catchable out of reach", Game::CGameObject::CatchableType, 2, false},
      {"inert within reach", Game::CGameObject::InertType, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPlaySession s;
    Flatten(s);
    auto* object = new Sized;
    object->type = c.type;
    object->x = s.Player()->x + c.dx;
    object->y = s.Player()->y;
    // The session's list takes the object over, so the test does not delete it.
    s.Objects().push_back(object);
    s.Step();
    EXPECT_EQ(s.Objects().size(), c.removed ? 1u : 2u);
    EXPECT_EQ(s.Objects()[0], s.Player());
  }
}

TEST_F(PlaySessionTest, ACopyOwnsItsOwnObjects) {
  auto original = std::make_unique<CPlaySession>();
  original->Player()->hearts = 9;
  CPlaySession copy(*original);
  // Player() must lead to the copied figure; a pointer copied as it was would still lead into the
  // original.
  EXPECT_NE(copy.Player(), original->Player());
  EXPECT_EQ(copy.Player()->hearts, 9);
  EXPECT_EQ(copy.Objects().size(), 1u);
  EXPECT_EQ(copy.Objects()[0], copy.Player());
  original.reset();
  copy.Step();  // the original's objects are gone; the copy's are its own
}

}  // namespace
