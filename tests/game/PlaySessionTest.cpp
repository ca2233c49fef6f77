#include <gtest/gtest.h>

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

using Game::CPlaySession;
namespace Tile = Game::Tile;

namespace {

// The "App.ChangeState" texts queued while it lives.
class StateRequests : public IGlobalEventListener {
 public:
  StateRequests() {
    id_ = EventQueue::Instance()->RegisterEvent("App.ChangeState");
    EventQueue::Instance()->ProcessEvents();
    EventQueue::Instance()->AddListener(this);
  }
  ~StateRequests() override { EventQueue::Instance()->RemoveListener(this); }
  void ProcessEvent(const tGlobalEvent& event) override {
    if (event.Type == id_) texts.push_back(event.Text.CStr());
  }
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
  std::string Path(const char* name) const { return folder.Windows(name); }
  std::string Bytes(const char* name) const {
    std::ifstream in(folder.Host() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int32_t At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  // A session on an empty map with a floor under the start.
  void Flatten(CPlaySession& s) {
    s.Level().Fill(Tile::Empty);
    for (int i = 0; i < 400; ++i) s.Level().SetField(i, 20, Tile::Wall);
  }

  Platform::Test::TempFolder folder;
};

}  // namespace

TEST_F(PlaySessionTest, NewGameFromThePlayedMap) {
  CPlaySession s;
  Game::CLevel shipped;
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
  s.totalHearts = 2000;
  s.totalGoldHearts = 10;
  GameTest::ScreenPage screen(16);
  s.Draw();
  const std::string text = "Hearts:    0/2000  Gold Hearts:  0/10   ";
  // Digits and letters have set pixels in black; blanks are all grey.
  for (size_t i = 0; i < 80; ++i) {
    const bool blank = i >= text.size() || text[i] == ' ';
    EXPECT_EQ(screen.CellColour(static_cast<int>(i), 24) == 8, blank) << i;
  }
}

TEST_F(PlaySessionTest, SaveFileBytes) {
  CPlaySession s;
  Flatten(s);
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
  ASSERT_TRUE(s.SaveGame(Path("save.dat")));
  const std::string bytes = Bytes("save.dat");
  ASSERT_EQ(bytes.size(), 640066u);
  EXPECT_EQ(bytes.substr(0, 14), std::string("\x0a\0\0\0Level Name", 14));
  EXPECT_EQ(At(bytes, 14 + 4 * (3 + 400 * 2)), Tile::GoldHeart);
  const int32_t expected[13] = {123, 36, 1, 0, 0, 0, 1, 2, 17, 3, 2, 3, 1};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(At(bytes, 640014 + 4 * i), expected[i]) << i;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"save.dat"}) << "nothing is left beside it";

  CPlaySession loaded;
  loaded.Level().SetSwitchState(false);
  ASSERT_TRUE(loaded.LoadGame(Path("save.dat")));
  EXPECT_EQ(loaded.Player()->x, 123);
  EXPECT_EQ(loaded.Player()->height, 2);
  EXPECT_TRUE(loaded.Player()->radar);
  EXPECT_EQ(loaded.Level().Field(3, 2), Tile::GoldHeart);
  EXPECT_EQ(loaded.totalHearts, CPlaySession().totalHearts) << "the totals stay those of the full map";
  EXPECT_EQ(loaded.scrollX, 84);
}

TEST_F(PlaySessionTest, ShortOrOutOfRangeSavesAreRefused) {
  CPlaySession s;
  Flatten(s);
  s.Player()->standing = true;
  ASSERT_TRUE(s.SaveGame(Path("save.dat")));
  const std::string good = Bytes("save.dat");
  struct Case {
    size_t offset;  // 0: cut the file short instead
    int32_t value;
  };
  const CPlaySession shipped;
  const int hearts = shipped.totalHearts, goldHearts = shipped.totalGoldHearts;
  const int greyKeys = CPlaySession().Level().Count(Tile::GreyKey);
  // Counts above what the map holds, positions that put the player's body
  // off the map, flags other than 0 and 1, sizes the player never has.
  const Case cases[] = {{0, 0},           {640022, 2},         {640050, 0},           {640054, 3},
                        {640014, -1},     {640046, -4},        {640046, hearts + 1},  {640046, INT32_MAX},
                        {640058, -1},     {640058, goldHearts + 1}, {640042, -1},     {640042, greyKeys + 1},
                        {640042, INT32_MAX}, {640014, 1598},   {640018, 797},         {640018, INT32_MIN}};
  for (const Case& c : cases) {
    std::string bytes = good;
    if (c.offset == 0)
      bytes.resize(640014 + 12 * 4);
    else
      std::memcpy(bytes.data() + c.offset, &c.value, 4);
    ASSERT_TRUE(folder.WriteFile("bad.dat", bytes));
    RasterTest::LogLines log;
    CPlaySession fresh;
    const std::vector<int> before(fresh.Level().Cells(), fresh.Level().Cells() + 400 * 400);
    EXPECT_FALSE(fresh.LoadGame(Path("bad.dat"))) << c.offset;
    EXPECT_EQ(fresh.Player()->x, 20);
    EXPECT_EQ(fresh.Player()->width, 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), fresh.Level().Cells())) << "the new game stays as built";
    EXPECT_EQ(log.Lines().size(), 1u) << c.offset;
  }
  CPlaySession fresh;
  EXPECT_FALSE(fresh.LoadGame(Path("missing.dat")));
}

TEST_F(PlaySessionTest, ASaveAtTheEdgesOfEveryRangeLoads) {
  CPlaySession s;
  Flatten(s);
  const int greyKeys = CPlaySession().Level().Count(Tile::GreyKey);
  Game::CPlayer& p = *s.Player();
  p.standing = true;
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
    s.Player()->y = 30;
    s.Player()->saveRequest = true;
    s.Step();
    EXPECT_TRUE(s.Player()->saveRequest) << "still falling";
    for (int i = 0; i < 10 && s.Player()->saveRequest; ++i) s.Step();
    EXPECT_FALSE(s.Player()->saveRequest);
    EXPECT_EQ(s.Level().Message(), writable ? "Game saved!" : "Game not saved!");
    EXPECT_EQ(s.Level().MessageTicks(), 100);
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
  s.Player()->hearts = 5;
  ASSERT_TRUE(s.SaveGame(Path("save.dat")));
  Platform::Faults::Fail("CreateFileW", ERROR_ACCESS_DENIED);  // the new file cannot be made
  s.Player()->hearts = 6;
  EXPECT_FALSE(s.SaveGame(Path("save.dat")));
  EXPECT_EQ(At(Bytes("save.dat"), 640046), 5);
}

TEST_F(PlaySessionTest, DeathRespawnsWithTheDeathSound) {
  CPlaySession s;
  Flatten(s);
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
  s.totalHearts = 1;
  s.Player()->x = 10;
  s.Step();
  EXPECT_EQ(s.scrollX, 0);
  s.Player()->x = 1590;
  s.Player()->y = 790;
  s.Step();
  EXPECT_EQ(s.scrollX, 1520);
  EXPECT_EQ(s.scrollY, 776);
  EXPECT_TRUE(requests.Take().empty());
  keys.pressed = {Game::Key::Escape};
  s.Player()->hearts = 1;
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
  s.Level().SetField(20, 12, Tile::Heart);
  s.Level().SetField(21, 0, Tile::GoldHeart);
  s.Level().SetField(0, 13, Tile::Heart);
  s.Player()->y = 0;
  s.Level().SetField(5, 5, Tile::GoldHeart);
  s.Step();
  EXPECT_EQ(s.heartsNearby, 2);
}

TEST_F(PlaySessionTest, ACopyOwnsItsOwnObjects) {
  auto original = std::make_unique<CPlaySession>();
  original->Player()->hearts = 9;
  CPlaySession copy(*original);
  EXPECT_NE(copy.Player(), original->Player());
  EXPECT_EQ(copy.Player()->hearts, 9);
  EXPECT_EQ(copy.Objects().size(), 1u);
  EXPECT_EQ(copy.Objects()[0], copy.Player());
  original.reset();
  copy.Step();  // the original's objects are gone; the copy's are its own
}
