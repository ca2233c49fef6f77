// The four states of the game on the frame's state stack: the title menu,
// the play state, the level editor and the end screen. Each is a thin state
// around the session or screen that holds its rules; the class registry
// creates them by the names "GSMenu", "GSGame", "GSEdit" and "GSDone".
#pragma once

#include <cstdint>

#include "Common/Grafik/GFXPage.h"
#include "game/EditSession.h"
#include "game/PlaySession.h"
#include "game/TitleScreens.h"
#include "shell/GameState.h"

namespace Game {

using StatePage = Vek::Graphic::GFXPage;
using GameState = RDGameState<StatePage>;

// A state whose whole picture follows from a key: while its key stays, a
// logic step leaves what the state draws as it was.
class KeyedPicture {
 public:
  virtual std::uint64_t PictureKey() const = 0;

 protected:
  ~KeyedPicture() = default;
};

class CGSGame : public GameState {
 public:
  static ICloneAble* Create();
  CGSGame();
  ICloneAble* Clone() override;
  // With the parameter "LoadGame" = "1", the saved game is loaded; when it
  // cannot be, the new game shows "Game not loaded!".
  void Init() override;
  void Display(StatePage* page) override;
  void UpdateFixed() override;
  CPlaySession& Session() { return session_; }

 private:
  CPlaySession session_;
};

class CGSMenu : public GameState, public CMenuScreen, public KeyedPicture {
 public:
  static ICloneAble* Create();
  CGSMenu();
  ICloneAble* Clone() override;
  void Display(StatePage* page) override;
  void UpdateFixed() override;
  std::uint64_t PictureKey() const override { return CMenuScreen::PictureKey(); }
  // "App.ChangeState" with the target; the first request of the state also
  // carries the parameter "PopState" with the state's address.
  void RequestChangeState(const char* target) override;
};

class CGSDone : public GameState, public KeyedPicture {
 public:
  static ICloneAble* Create();
  CGSDone();
  ICloneAble* Clone() override;
  void Display(StatePage* page) override;
  // SPACE held replaces the end screen by a new menu at once.
  void UpdateFixed() override;
  std::uint64_t PictureKey() const override { return screen_.PictureKey(); }
  CDoneScreen& Screen() { return screen_; }

 private:
  CDoneScreen screen_;
};

class CGSEdit : public GameState {
 public:
  static ICloneAble* Create();
  CGSEdit();
  ICloneAble* Clone() override;
  void Display(StatePage* page) override;
  void UpdateFixed() override;
  CEditSession& Session() { return session_; }

 private:
  CEditSession session_;
};

// Registers the four states with the class registry (as the program's
// start does); the registry may have been emptied since.
void RegisterStates();

}  // namespace Game
