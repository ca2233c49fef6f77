// What the level editor edits: the map shown without a player, scrolled with
// the arrow keys, painted with the left mouse button, picked with the right,
// the brush chosen with keypad plus and minus, saved with F2 into a level
// file.
#pragma once

#include <string>

#include "game/Level.h"

namespace Game {

class CEditSession {
 public:
  // Reads "levels\level1.dat" of the application folder, or keeps the
  // placeholder map.
  CEditSession();
  explicit CEditSession(const std::string& path);

  static std::string LevelPath(int number);
  // One logic step. In full-screen mode the text screen stands 90 pixel rows
  // lower on the page, and the mouse is mapped into it.
  void Step(bool fullScreen);
  void Draw();
  // Replaces the level file whole, making its folder when missing; false,
  // with "Level not saved!" on the screen, when it could not be written.
  bool Save();

  CLevel& Level() { return level_; }
  int scrollX = 0;
  int scrollY = 0;
  int brush = Tile::Wall;
  int mouseX = 0;
  int mouseY = 0;
  int levelNumber = 1;
  std::string path;

 private:
  void Load();
  CLevel level_;
};

}  // namespace Game
