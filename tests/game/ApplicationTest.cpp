// The application on the headless host: start-up, the states by name, the
// logic step's ESC rule, the full-screen bands, the glyph image following
// the page depth, and the states handing over to each other through the
// frame's event queue.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/CloneFactory.h"
#include "core/EventQueue.h"
#include "game/Game.h"
#include "gui/GUIComponentDisplayer.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Display.h"
#include "platform/testing/Script.h"
#include "platform/testing/TempFolder.h"
#include "tests/game/GameTestSupport.h"

namespace {

using Game::Key::Escape;
using Game::Key::Space;
using GameTest::ScriptedKeys;

// The application with the window made; keys and sounds of the test.
class TestGame : public CQuillon {
 public:
  ~TestGame() override {
    Exit();
    if (GetHWND() != nullptr && IsWindow(GetHWND())) DestroyWindow(GetHWND());
  }
};

// A state that takes no key and draws one white cell at (0, 0).
class MarkState : public Game::GameState {
 public:
  ICloneAble* Clone() override { return new MarkState(*this); }
  void Display(Game::StatePage*) override { Game::Screen().PutChar(0, 0, 219, 15, 0); }
  void UpdateFixed() override { ++steps; }
  int steps = 0;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.Init());
    Game::SetKeys(&keys);
    Game::SetSounds(&sounds);
  }
  void TearDown() override {
    Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
    Game::SetKeys(nullptr);
    Game::SetSounds(nullptr);
  }
  IGameState<Game::StatePage>* Top() { return app.States().empty() ? nullptr : app.States().back(); }
  // One logic step as the main loop makes it: the queued global events
  // first, then the step.
  void Step() {
    RDGameStateManager<Game::StatePage>::Dispatch bracket(app);
    EventQueue::Instance()->ProcessEvents();
    app.UpdateFixed();
  }
  void Press(int key) {
    keys.pressed.insert(key);
    Step();
    keys.pressed.erase(key);
  }
  void DrainMessages() {
    MSG msg;
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
      DispatchMessageA(&msg);
    }
  }

  TestGame app;
  ScriptedKeys keys;
  GameTest::RecordingSounds sounds;
};

TEST_F(ApplicationTest, StartsInTheMenuOnAWindowPageWithTheGameSettings) {
  char caption[64] = {};
  GetWindowTextA(app.GetHWND(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Pelvora DX");
  Vek::Graphic::GFXPage* page = app.GetPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Width(), 640);
  EXPECT_EQ(page->Height(), 300);
  EXPECT_EQ(Game::Screen().Font().GetDepth(), page->Depth());
  EXPECT_EQ(app.Settings().GetVarI("fs_resx"), 640);
  EXPECT_EQ(app.Settings().GetVarI("fs_resy"), 480);
  EXPECT_FLOAT_EQ(app.Settings().GetVarF("frametime"), 50000.0f);
  ASSERT_EQ(app.States().size(), 1u);
  EXPECT_NE(dynamic_cast<Game::CGSMenu*>(Top()), nullptr);
  EXPECT_EQ(Top()->ClassName, Vek::string("GSMenu"));
  // The end of the run pops every state; the second end finds nothing.
  app.Exit();
  EXPECT_TRUE(app.States().empty());
  app.Exit();
}

TEST(GameStates, AreCreatedByTheirNames) {
  Game::RegisterStates();
  struct Case {
    const char* name;
    bool (*isOfClass)(ICloneAble*);
  };
  const Case cases[] = {
      {"GSMenu", [](ICloneAble* s) { return dynamic_cast<Game::CGSMenu*>(s) != nullptr; }},
      {"GSGame", [](ICloneAble* s) { return dynamic_cast<Game::CGSGame*>(s) != nullptr; }},
      {"GSEdit", [](ICloneAble* s) { return dynamic_cast<Game::CGSEdit*>(s) != nullptr; }},
      {"GSDone", [](ICloneAble* s) { return dynamic_cast<Game::CGSDone*>(s) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ICloneAble* made = CloneFactory::Instance().CreateInstance(Vek::string(c.name));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(c.isOfClass(made));
    EXPECT_EQ(made->ClassName, Vek::string(c.name));
    ICloneAble* copy = made->Clone();
    EXPECT_TRUE(c.isOfClass(copy));
    EXPECT_EQ(copy->ClassName, Vek::string(c.name));
    delete copy;
    delete made;
  }
}

TEST_F(ApplicationTest, EscapeNoStateTakesClosesTheWindow) {
  app.Exit();
  auto* mark = new MarkState();
  app.PushState(mark);
  Press(Escape);
  EXPECT_EQ(mark->steps, 1);
  DrainMessages();
  EXPECT_FALSE(IsWindow(app.GetHWND()));
}

TEST_F(ApplicationTest, EscapeInTheMenuAsksForTheEndThroughTheQueue) {
  Press(Escape);
  // The menu took the press: the window stays until the queued event is
  // carried out at the next step.
  DrainMessages();
  EXPECT_TRUE(IsWindow(app.GetHWND()));
  Step();
  DrainMessages();
  EXPECT_FALSE(IsWindow(app.GetHWND()));
}

TEST_F(ApplicationTest, NoStepRunsWhileTheConsoleIsOpen) {
  app.Exit();
  auto* mark = new MarkState();
  app.PushState(mark);
  app.ToggleConsole();
  Press(Escape);
  EXPECT_EQ(mark->steps, 0);
  DrainMessages();
  EXPECT_TRUE(IsWindow(app.GetHWND()));
  app.ToggleConsole();
}

TEST_F(ApplicationTest, TheMenuGameAndEditorHandOverThroughTheQueue) {
  struct Move {
    int key;
    const char* next;
  };
  // SPACE starts the game, ESC returns to the menu, E opens the editor, ESC
  // returns again.
  const Move moves[] = {{Space, "GSGame"}, {Escape, "GSMenu"}, {Game::Key::E, "GSEdit"}, {Escape, "GSMenu"}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.next);
    Press(m.key);
    Step();
    ASSERT_EQ(app.States().size(), 1u);
    EXPECT_EQ(Top()->ClassName, Vek::string(m.next));
  }
  // Every new menu plays the menu sound.
  EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), Game::SoundId().menu),
            Game::SoundId().menu != 0 ? 2 : 0);
  EXPECT_TRUE(IsWindow(app.GetHWND()));
}

TEST_F(ApplicationTest, HoldingSpaceOnTheEndScreenMakesANewMenuAtOnce) {
  app.Exit();
  Game::SoundId().menu = GameTest::kMenu;
  app.PushState(static_cast<Game::CGSDone*>(Game::CGSDone::Create()));
  keys.held.insert(Space);
  keys.pressed.insert(Space);
  Step();
  ASSERT_EQ(app.States().size(), 1u);
  EXPECT_EQ(Top()->ClassName, Vek::string("GSMenu"));
  EXPECT_EQ(sounds.played, std::vector<int>{GameTest::kMenu});
  // The new menu took the pending press: it starts no game.
  Step();
  EXPECT_EQ(Top()->ClassName, Vek::string("GSMenu"));
}

TEST_F(ApplicationTest, FullScreenPageShowsTheTextScreenBetweenBlackBands) {
  app.Exit();
  app.PushState(new MarkState());
  RasterTest::BufferPage page(640, 480, 16, 0xFF);
  app.DisplayFrame(&page);
  const unsigned black = page.MapColor(0);
  const unsigned white = page.MapColor(0xFFFFFF);
  for (int y : {0, 89, 390, 479}) EXPECT_EQ(page.GetPixel(320, y), black) << "row " << y;
  EXPECT_EQ(page.GetPixel(0, 90), white);
  EXPECT_EQ(page.GetPixel(0, 89), black);
  EXPECT_NE(page.GetPixel(100, 200), black);  // the states' own area is theirs
  EXPECT_EQ(page.OffsetY, 0);
}

TEST_F(ApplicationTest, MapRowsAboveAndBelowTheTextScreenShowInTheBands) {
  // The map reaches one text row above the screen and two below it; the
  // bands are black before the states draw, so those rows show in them.
  class Overdraw : public MarkState {
   public:
    void Display(Game::StatePage*) override {
      for (int row : {-1, 25, 26}) Game::Screen().PutChar(0, row, 219, 15, 0);
    }
  };
  app.Exit();
  app.PushState(new Overdraw());
  RasterTest::BufferPage page(640, 480, 16, 0xFF);
  app.DisplayFrame(&page);
  const unsigned black = page.MapColor(0), white = page.MapColor(0xFFFFFF);
  for (int y : {78, 89, 390, 401, 402, 413}) EXPECT_EQ(page.GetPixel(3, y), white) << "row " << y;
  // Where nothing drew, the bands stay black.
  for (int y : {0, 77, 414, 479}) EXPECT_EQ(page.GetPixel(3, y), black) << "row " << y;
  EXPECT_EQ(page.GetPixel(20, 400), black);
}

TEST_F(ApplicationTest, WindowPageHasNoBands) {
  app.Exit();
  app.PushState(new MarkState());
  RasterTest::BufferPage page(640, 300, 16, 0xFF);
  app.DisplayFrame(&page);
  EXPECT_EQ(page.GetPixel(0, 0), page.MapColor(0xFFFFFF));
  EXPECT_NE(page.GetPixel(320, 50), page.MapColor(0));
}

TEST_F(ApplicationTest, AfterADisplayChangeEveryColourShowsOnThePage) {
  // A glyph image of another depth than the page gives wrong colours; the
  // display change brings it back to the page's depth.
  Game::Screen().ConvertFont(15);
  app.SendEvent("rondel", RondelEvent::DisplayChanged, 16, 0, 0, 0);
  Vek::Graphic::GFXPage* page = app.GetPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Game::Screen().Font().GetDepth(), page->Depth());
  Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
  for (int c = 0; c < 16; ++c) {
    app.PutChar(c, 0, 219, static_cast<unsigned char>(c), 0);
    EXPECT_EQ(page->GetPixel(c * 8 + 3, 5), page->MapColor(Game::CTextScreen::Colours[c] & 0xFFFFFF)) << c;
  }
  app.PrintString(0, 1, "AB", 15, 4);
  app.FillArea(0, 2, 2, 1, 32, 0, 4);
  EXPECT_EQ(page->GetPixel(8 + 0, 2 * 12 + 3), page->MapColor(0x830000));
}

// The frames of the main loop reach the host only when they show something
// new: passes that draw the same screen again present nothing, a pass that
// changes one cell presents once, and a window that comes back on the
// screen presents its picture whole.
class CellState : public MarkState {
 public:
  void Display(Game::StatePage*) override {
    ++displays;
    Game::Screen().FillArea(0, 0, Game::CTextScreen::Columns, Game::CTextScreen::Rows, 32, 7, 0);
    Game::Screen().PutChar(10, 5, glyph, 15, 0);
  }
  // A logic step shows the glyph asked for.
  void UpdateFixed() override {
    MarkState::UpdateFixed();
    glyph = next;
  }
  unsigned char glyph = 32;  // blank, as the rest of the screen
  unsigned char next = 32;
  int displays = 0;
};

class FramesTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    app.Exit();
    app.PushState(cell);
    // The first frames show the screen; what was painted meanwhile is shown too.
    for (int i = 0; i < 3; ++i) app.RunPass();
  }
  // The pictures the host was given so far.
  size_t Presents() { return Platform::Test::HostPictures().size(); }
  // The rows the host was last given, as "top-bottom" pieces.
  std::string LastRows() {
    const auto pictures = Platform::Test::HostPictures();
    if (pictures.empty()) return "none";
    std::string rows;
    for (const auto& r : pictures.back().rows)
      rows += (rows.empty() ? "" : " ") + std::to_string(r.top) + "-" + std::to_string(r.bottom);
    return rows;
  }
  // The window's picture as the layer holds it, 0x00RRGGBB rows top-down.
  std::vector<std::uint32_t> Picture() {
    std::vector<std::uint32_t> pixels;
    HDC dc = GetDC(app.GetHWND());
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 640; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
      }
    ReleaseDC(app.GetHWND(), dc);
    return pixels;
  }
  CellState* cell = new CellState();
};

TEST_F(FramesTest, APassThatDrawsNothingNewPresentsNothing) {
  const auto before = Presents();
  for (int i = 0; i < 5; ++i) app.RunPass();
  EXPECT_EQ(Presents(), before);
}

TEST_F(FramesTest, APassThatChangesOneCellPresentsOnce) {
  const auto before = Presents();
  cell->next = 219;  // a full block
  // The pass's logic step changes the cell and the pass draws it; the next
  // one's paint presents it, and the host gets the cell's rows alone.
  Platform::VirtualClock::AdvanceMilliseconds(60);
  for (int i = 0; i < 5; ++i) app.RunPass();
  EXPECT_EQ(Presents(), before + 1);
  EXPECT_EQ(LastRows(), "60-72");
  HDC dc = GetDC(app.GetHWND());
  for (int row = 60; row < 72; ++row)
    for (int x = 80; x < 88; ++x) EXPECT_EQ(GetPixel(dc, x, row), RGB(255, 255, 255)) << x << "," << row;
  ReleaseDC(app.GetHWND(), dc);
  EXPECT_EQ(Platform::Test::HostShows(app.GetHWND()), Picture()) << "the display, given the cell's rows, shows it all";
}

TEST_F(FramesTest, AWindowShownAgainPresentsItsPictureWhole) {
  HWND hwnd = app.GetHWND();
  using Platform::Test::WindowChange;
  const struct {
    const char* how;
    void (*away)(HWND);
    void (*back)(HWND);
  } cases[] = {
      {"minimised and restored by the machine",
       [](HWND w) { Platform::Test::ScriptWindowChange(w, WindowChange::Minimised); },
       [](HWND w) { Platform::Test::ScriptWindowChange(w, WindowChange::Restored); }},
      {"hidden and shown", [](HWND w) { ShowWindow(w, SW_HIDE); }, [](HWND w) { ShowWindow(w, SW_SHOW); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.away(hwnd);
    for (int i = 0; i < 3; ++i) app.RunPass();
    const auto before = Presents();
    c.back(hwnd);
    for (int i = 0; i < 5; ++i) app.RunPass();
    EXPECT_EQ(Presents(), before + 1);
    EXPECT_EQ(LastRows(), "0-300");
    EXPECT_EQ(Platform::Test::HostShows(hwnd), Picture());
  }
}

// The game's pictures change only with its logic steps: a pass that ran
// none leaves the window page as the last frame left it, as long as nothing
// drew over that frame nor may draw over this one (the console, the cursor
// image, user-interface components, the application's own cells) and the
// page is the same one. The cases run in this order, each on what the one
// before left.
TEST_F(FramesTest, APassWithoutAStepDrawsTheScreenOnlyWhenItMayHaveChanged) {
  Vek::Graphic::Image cursor(4, 4, 16);
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  std::unique_ptr<ICloneAble> made(displayer->CreateInstance("Component"));
  auto* component = dynamic_cast<GUI::Component*>(made.get());
  ASSERT_NE(component, nullptr);
  const struct Case {
    const char* what;
    std::function<void()> change;  // before the pass
    bool drawn;
  } cases[] = {
      {"nothing", nullptr, false},
      {"a logic step", [] { Platform::VirtualClock::AdvanceMilliseconds(60); }, true},
      {"nothing after the step", nullptr, false},
      {"the console opened", [&] { app.ToggleConsole(); }, true},
      {"the console open", nullptr, true},
      {"the console closed", [&] { app.ToggleConsole(); }, true},
      {"nothing after the console", nullptr, false},
      {"the cursor image shown", [&] { app.SetCursorImage(&cursor, 0, 0); }, true},
      {"the cursor image hidden", [&] { app.SetCursorImage(nullptr, 0, 0); }, true},
      {"a component shown", [&] { displayer->AddComponent(component); }, true},
      {"the component gone", [&] { displayer->RemoveComponent(component); }, true},
      {"nothing after the component", nullptr, false},
      {"a cell the application put", [&] { app.PutChar(0, 0, 219, 15, 0); }, true},
      {"full screen", [&] { app.ToggleFullscreen(); }, true},
      {"nothing in full screen", nullptr, true},
      {"windowed again", [&] { app.ToggleFullscreen(); }, true},
      {"nothing, windowed", nullptr, false},
      {"a state pushed", [&] { app.PushState(new MarkState()); }, true},
      {"nothing with it on top", nullptr, false},
      {"the state popped", [&] { app.PopState(); }, true},
      {"nothing after the pop", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.change) c.change();
    const int displays = cell->displays;
    app.RunPass();
    EXPECT_EQ(cell->displays, displays + (c.drawn ? 1 : 0));
  }
  EXPECT_EQ(app.GetPage(), app.WindowPage());
}

// A state whose picture follows from its glyph.
class KeyedCellState : public CellState, public Game::KeyedPicture {
 public:
  std::uint64_t PictureKey() const override { return glyph; }
};

// A logic step draws the screen again only when it may have changed what a
// stacked state draws: when every state's picture follows from a key, steps
// that keep the keys leave the window page as the last frame left it.
TEST_F(FramesTest, AStepDrawsTheScreenAgainOnlyWhenAPictureKeyChanged) {
  app.Exit();
  auto* keyed = new KeyedCellState();
  app.PushState(keyed);
  app.RunPass();
  app.RunPass();
  const struct Case {
    const char* what;
    std::function<void()> change;  // before the step
    int drawn;
  } cases[] = {
      {"a step that keeps the key", nullptr, 0},
      {"a step that changes the key", [&] { keyed->next = 219; }, 1},
      {"a step after it", nullptr, 0},
      {"a state over it without a key", [&] { app.PushState(new CellState()); }, 1},
      {"a step with that state stacked", nullptr, 1},
      {"the state without a key gone", [&] { app.PopState(); }, 1},
      {"a step without it", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.change) c.change();
    const int displays = keyed->displays;
    Platform::VirtualClock::AdvanceMilliseconds(60);
    app.RunPass();
    EXPECT_EQ(keyed->displays, displays + c.drawn);
  }
  // What the changed key drew reached the window, and nothing after it did.
  app.RunPass();
  const std::vector<std::uint32_t> shown = Picture();
  EXPECT_EQ(shown[static_cast<size_t>(5 * 12 + 3) * 640 + 10 * 8 + 3], 0xFFFFFFu);
  EXPECT_EQ(shown[static_cast<size_t>(3) * 640 + 3], 0u);
}

TEST_F(ApplicationTest, OutputEventsGoToTheTopState) {
  class Taker : public MarkState {
   public:
    bool HandleGUIEvent(const GUI::OutputEvent&) override {
      ++events;
      return true;
    }
    int events = 0;
  };
  auto* taker = new Taker();
  app.PushState(taker);
  alignas(16) unsigned char storage[256] = {};
  const auto& event = *reinterpret_cast<const GUI::OutputEvent*>(storage);
  EXPECT_FALSE(app.HandleEvent(event));
  EXPECT_EQ(taker->events, 1);
}

TEST(MenuState, OnlyTheFirstRequestCarriesTheStateToPop) {
  struct Recorder : IGlobalEventListener {
    void ProcessEvent(const tGlobalEvent& event) override { events.push_back(event); }
    std::vector<tGlobalEvent> events;
  } recorder;
  IEventQueue* queue = EventQueue::Instance();
  queue->AddListener(&recorder);
  Game::CGSMenu menu;
  menu.RequestChangeState("GSGame");
  menu.RequestChangeState("GSEdit");
  queue->ProcessEvents();
  queue->RemoveListener(&recorder);
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_TRUE(menu.RequestFlag);
  EXPECT_EQ(recorder.events[0].Type, queue->RegisterEvent("App.ChangeState"));
  EXPECT_EQ(recorder.events[0].Text, Vek::string("GSGame"));
  const auto address = reinterpret_cast<std::uintptr_t>(static_cast<IGameState<Game::StatePage>*>(&menu));
  ASSERT_EQ(recorder.events[0].Params.count(Vek::string("PopState")), 1u);
  EXPECT_EQ(recorder.events[0].Params.at(Vek::string("PopState")), Vek::string(std::to_string(address).c_str()));
  EXPECT_EQ(recorder.events[1].Text, Vek::string("GSEdit"));
  EXPECT_TRUE(recorder.events[1].Params.empty());
}

TEST(PlayState, LoadGameParameterReadsTheSave) {
  Platform::Test::TempFolder folder;
  const std::string path = folder.Windows("save.dat");
  {
    Game::CPlaySession saved;
    saved.Player()->x = 123;
    saved.Player()->y = 56;
    saved.Player()->standing = true;
    ASSERT_TRUE(saved.SaveGame(path));
  }
  // The same save cut short, which the game refuses.
  std::string bytes;
  {
    std::ifstream in(folder.Host() + "/save.dat", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes.resize(bytes.size() - 4);
  ASSERT_TRUE(folder.WriteFile("cut.dat", bytes));
  struct Case {
    const char* value;
    const char* file;
    int x;
    const char* message;  // in the game's message line
  };
  for (const Case& c : {Case{"1", "save.dat", 123, ""}, Case{"0", "save.dat", 20, ""}, Case{"", "save.dat", 20, ""},
                        Case{"1", "cut.dat", 20, "Game not loaded!"}, Case{"1", "missing.dat", 20, "Game not loaded!"},
                        Case{"0", "cut.dat", 20, ""}}) {
    SCOPED_TRACE(std::string(c.value) + " " + c.file);
    Game::CGSGame state;
    state.Session().savePath = folder.Windows(c.file);
    if (*c.value != 0) state.Parameters[Vek::string("LoadGame")] = Vek::string(c.value);
    state.Init();
    EXPECT_EQ(state.Session().Player()->x, c.x);
    EXPECT_EQ(state.Session().Level().Message(), c.message);
  }
  std::ifstream in(folder.Host() + "/cut.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "the refused file stays as it was";
}

TEST_F(ApplicationTest, TheDisplayerDrawsOverAFrameWithoutChangingItWhenItHasNoComponents) {
  app.Exit();
  app.PushState(new MarkState());
  RasterTest::BufferPage hooked(640, 300, 16, 0x5A);
  app.UpdateFrame(0.05f);
  app.DisplayFrame(&hooked);
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  EXPECT_EQ(displayer->GetTargetPage(), &hooked);
  displayer->SetTargetPage(nullptr);

  // The same frame drawn by the states alone.
  RasterTest::BufferPage plain(640, 300, 16, 0x5A);
  Game::Screen().SetPage(&plain);
  app.DisplayStates(&plain);
  Game::Screen().SetPage(nullptr);
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 640; ++x) differing += hooked.GetPixel(x, y) != plain.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(hooked.GetPixel(0, 0), hooked.MapColor(0xFFFFFF));
}

TEST_F(ApplicationTest, WhatTheDisplayerSendsReachesTheTopState) {
  class Taker : public MarkState {
   public:
    bool HandleGUIEvent(const GUI::OutputEvent& event) override {
      types.push_back(event.type);
      return true;
    }
    std::vector<std::uint32_t> types;
  };
  auto* taker = new Taker();
  app.PushState(taker);
  GUI::OutputEvent event;
  event.type = 7;
  GUIComponentDisplayer::Instance()->SendEvent(event);
  EXPECT_EQ(taker->types, std::vector<std::uint32_t>{7});
}

TEST(ApplicationLifetime, AGoneApplicationHearsNoMoreOfTheDisplayer) {
  {
    TestGame app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.Init());  // a second start adds no second listener
  }
  GUI::OutputEvent event;
  event.type = 3;
  GUIComponentDisplayer::Instance()->SendEvent(event);  // must not reach the destroyed application
  Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
}

}  // namespace
