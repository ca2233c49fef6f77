// The keys the automated player holds: the game's player reads the held
// bits of the current route step through them.
#pragma once

#include <cstdint>

#include "game/GameServices.h"
#include "tools/route/Route.h"

namespace Tools {

// Keys that report the held bits of the current step and nothing else.
class HeldKeys : public Game::IKeys {
 public:
  bool KeyPressed(int button) override;
  bool ReleasedKeyPressed(int) override { return false; }
  bool ShiftPressed() override { return false; }
  int MouseButtons() override { return 0; }
  int MouseX() override { return 0; }
  int MouseY() override { return 0; }
  std::uint8_t held = 0;
};

// Keys installed for as long as the object lives.
class KeysInstalled {
 public:
  explicit KeysInstalled(HeldKeys& keys) { Game::SetKeys(&keys); }
  ~KeysInstalled() { Game::SetKeys(nullptr); }
  KeysInstalled(const KeysInstalled&) = delete;
  KeysInstalled& operator=(const KeysInstalled&) = delete;
};

}  // namespace Tools
