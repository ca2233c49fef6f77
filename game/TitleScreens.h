// The title menu and the end screen: their banners of block letters, texts
// and keys.
#pragma once

#include <cstdint>

namespace Game {

// Colour of both banners: 15, 12, 4, 12, four steps each.
int PulseColour(int counter);
// Block letters of the game's alphabet (the letters of the two banners), 3
// cells wide and 5 rows tall on rows 4 to 8, one blank column between them.
void DrawBanner(int column, const char* word, int colour);

class CMenuScreen {
 public:
  // Plays the menu sound, looks for the save file, and takes a SPACE press
  // still pending from the screen before.
  CMenuScreen();
  CMenuScreen(const CMenuScreen&) = default;
  // One logic step: SPACE asks for the game, L (with a save) for the saved
  // game, E for the editor, ESC for the end of the program.
  void Step();
  void Draw();
  // What Draw shows follows from this alone: two equal keys draw the same
  // cells.
  std::uint32_t PictureKey() const;
  // Queues the change to the named state.
  virtual void RequestChangeState(const char* target);
  virtual ~CMenuScreen() = default;

  int counter = 0;
  bool saveExists = false;
};

class CDoneScreen {
 public:
  // One logic step; true when SPACE is held and a new menu should replace
  // the end screen.
  bool Step();
  void Draw();
  // What Draw shows follows from this alone (and differs from every menu's).
  std::uint32_t PictureKey() const;

  int counter = 0;
};

}  // namespace Game
