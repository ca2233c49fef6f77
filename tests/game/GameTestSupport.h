// Shared pieces of the game tests: scripted keys, recorded sounds, an empty
// map with helpers, and the text screen pointed at a page of its own.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/ResourceStream.h"
#include "game/Game.h"
#include "platform/Resource.h"
#include "tests/grafik/RasterTestSupport.h"

namespace GameTest {

class ScriptedKeys : public Game::IKeys {
 public:
  bool KeyPressed(int button) override { return held.count(button) != 0; }
  bool ReleasedKeyPressed(int button) override { return pressed.erase(button) != 0; }
  bool ShiftPressed() override { return shift; }
  int MouseButtons() override { return buttons; }
  int MouseX() override { return mouseX; }
  int MouseY() override { return mouseY; }

  std::set<int> held;
  std::set<int> pressed;
  bool shift = false;
  int buttons = 0, mouseX = 0, mouseY = 0;
};

class RecordingSounds : public Game::ISounds {
 public:
  bool Play(int id) override {
    played.push_back(id);
    return true;
  }
  std::vector<int> played;
};

constexpr int kPickup = 6;
constexpr int kDeath = 5;
constexpr int kMenu = 7;

// Keys and sounds of the test; the game's defaults come back afterwards.
class GameFixture : public ::testing::Test {
 protected:
  GameFixture() {
    Game::SetKeys(&keys);
    Game::SetSounds(&sounds);
    Game::SoundId() = {kPickup, kMenu, 0, kDeath};
    level.Fill(Game::Tile::Empty);
  }
  ~GameFixture() override {
    Game::SetKeys(nullptr);
    Game::SetSounds(nullptr);
    Game::SoundId() = {};
    Game::Screen().SetPage(nullptr);
  }
  // A floor of walls along a tile row.
  void Floor(int row, int code = Game::Tile::Wall) {
    for (int i = 0; i < Game::CLevel::MapWidth; ++i) level.SetField(i, row, code);
  }

  ScriptedKeys keys;
  RecordingSounds sounds;
  Game::CLevel level;
};

// The text screen on a page of the depth, with the shipped glyph image
// converted to it and an empty glyph cache.
class ScreenPage {
 public:
  explicit ScreenPage(unsigned depth, int width = 640, int height = 300) : page(width, height, depth) {
    MemoryStream font = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(110), "WAVE");
    Game::CTextScreen& screen = Game::Screen();
    screen.Font() = Vek::Graphic::Image(1, 1, 8, 0, 0);
    EXPECT_TRUE(screen.LoadFont(font));
    screen.ConvertFont(depth);
    screen.SetPage(&page);
    Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
  }
  ~ScreenPage() {
    Game::Screen().SetPage(nullptr);
    Game::CTextScreen::GlyphCache::Instance() = Game::CTextScreen::GlyphCache();
  }
  ScreenPage(const ScreenPage&) = delete;
  ScreenPage& operator=(const ScreenPage&) = delete;

  unsigned Pixel(int x, int y) const { return page.GetPixel(x, y); }
  // The colour number of a cell's pixel, or -1 when it is no palette colour.
  int ColourAt(int x, int y) const {
    for (int c = 0; c < 16; ++c)
      if (Pixel(x, y) == page.MapColor(Game::CTextScreen::Colours[c] & 0xFFFFFF)) return c;
    return -1;
  }
  // Every pixel of a cell in one colour: that colour, else -1.
  int CellColour(int column, int row) const {
    const int first = ColourAt(column * 8, row * 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 8; ++x)
        if (ColourAt(column * 8 + x, row * 12 + y) != first) return -1;
    return first;
  }

  RasterTest::BufferPage page;
};

}  // namespace GameTest
