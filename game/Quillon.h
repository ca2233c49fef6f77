// The game's application: the 2D frame with the game's start-up (glyph
// image, caption, icon, sounds, settings, the title menu as first state),
// its logic-step and frame hooks, and the text screen the states draw on.
#pragma once

#include <cstdint>
#include <vector>

#include "game/GameServices.h"
#include "game/TextScreen.h"
#include "shell/Rondel2d.h"

namespace Game {

// The input service of a frame, as the game reads keys and the mouse. No
// keys are held while the frame has no input service.
class FrameKeys : public IKeys {
 public:
  explicit FrameKeys(Rondel& frame) : frame_(frame) {}
  bool KeyPressed(int button) override;
  bool ReleasedKeyPressed(int button) override;
  bool ShiftPressed() override;
  int MouseButtons() override;
  int MouseX() override;
  int MouseY() override;

 private:
  Rondel& frame_;
};

// The process's sound service: from the start, on a free channel, volume 100.
class DeviceSounds : public ISounds {
 public:
  bool Play(int id) override;
};

}  // namespace Game

class CQuillon : public Rondel2d {
 public:
  static constexpr int ScreenWidth = 640;
  static constexpr int ScreenHeight = 300;
  static constexpr int FullscreenHeight = 480;
  // Rows of the black band above the text screen on the full-screen page.
  static constexpr int BandHeight = 90;

  CQuillon();
  ~CQuillon() override;

  // The application object (the one constructed first that still lives).
  static CQuillon* Instance();

  bool Init() override;
  void Exit() override;
  void UpdateFrame(float elapsed) override;
  void DisplayFrame(Vek::Graphic::GFXPage* page) override;
  void UpdateFixed() override;

  // Frame events: a display change converts the glyph image to the new page
  // depth. Never consumed.
  bool HandleEvent(const RondelEvent& event) override;
  // Passed to the top state. Never consumed.
  bool HandleEvent(const GUI::OutputEvent& event) override;

  // The text screen on the current page.
  void FillArea(int x, int y, int width, int height, unsigned char glyph, unsigned char foreground,
                unsigned char background);
  void PutChar(int x, int y, unsigned char glyph, unsigned char foreground, unsigned char background) {
    drawn_.held = false;
    Game::CTextScreen& screen = Game::Screen();
    screen.SetPage(GetPage());
    screen.PutChar(x, y, glyph, foreground, background);
  }
  void PrintString(int x, int y, const char* text, unsigned char foreground, unsigned char background);

 protected:
  // Another state on top draws another picture.
  void TopStateChanged() override {
    drawn_.held = false;
    Rondel2d::TopStateChanged();
  }

 private:
  void ConvertFontToPage();
  // Whether the frame drawn next may go over the page (the cursor image, the
  // console) or be drawn on it by others (user-interface components).
  bool Overdrawn() const;
  // Whether the page holds the last frame drawn, with nothing over it, and
  // no logic step ran since, or none that changed the key of a stacked
  // state's picture: the picture drawing the frame again would make.
  bool HoldsLastFrame(const Vek::Graphic::GFXPage* page);
  // The keys of the stacked states' pictures, bottom up, into `keys`; false
  // when a state's picture does not follow from a key (Game::KeyedPicture).
  bool StackedPictures(std::vector<std::uint64_t>& keys) const;

  // The last frame drawn: whether the window page still holds it alone, the
  // count of that page (PagesMade), the logic steps run before it, the
  // states stacked (a new top state ends the hold), and whether their
  // pictures followed from keys, with those keys.
  struct DrawnFrame {
    bool held = false;
    std::uint64_t page = 0;
    std::uint64_t steps = 0;
    size_t states = 0;
    bool keyed = false;
    std::vector<std::uint64_t> pictures;
  };
  DrawnFrame drawn_;
  std::vector<std::uint64_t> pictures_;  // the keys now, beside drawn_'s

  Game::FrameKeys keys_{*this};
  Game::DeviceSounds sounds_;
};

// Runs the application's main loop; 0 whatever the loop returned.
int RunGame(CQuillon& app);
