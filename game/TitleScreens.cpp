/*
 * Runs and paints the title menu and the end screen on the shared text screen. Step advances a
 * counter and reacts to keys, Draw repaints everything, and PictureKey condenses what Draw depends
 * on into one number. PulseColour turns the counter into the banner colour, so the picture changes
 * every fourth step. Anything new that Draw comes to depend on has to enter PictureKey as well.
 */
#include "game/TitleScreens.h"

#include "core/FileStream.h"
#include "game/GameServices.h"
#include "game/PlaySession.h"
#include "game/TextScreen.h"

namespace Game {

namespace {

struct Letter {
  char name;
  const char* rows[5];
};

constexpr Letter kLetters[] = {
    {'P', {"###", "# #", "###", "#  ", "#  "}}, {'E', {"###", "#  ", "## ", "#  ", "###"}},
    {'L', {"#  ", "#  ", "#  ", "#  ", "###"}}, {'V', {"# #", "# #", "# #", "# #", " # "}},
    {'O', {" # ", "# #", "# #", "# #", " # "}}, {'R', {"## ", "# #", "## ", "# #", "# #"}},
    {'A', {" # ", "# #", "###", "# #", "# #"}}, {'D', {"## ", "# #", "# #", "# #", "## "}},
    {'X', {"# #", "# #", " # ", "# #", "# #"}}, {'N', {"## ", "# #", "# #", "# #", "# #"}},
};

// The glyph of each banner row: solid at the top, light at the bottom, on a
// double line.
constexpr unsigned char kRowGlyphs[5] = {219, 178, 177, 176, 205};

void ClearScreen() { Screen().FillArea(0, 0, CTextScreen::Columns, CTextScreen::Rows, 32, 8, 0); }

}  // namespace

// The counter must not be negative, or the index falls before the table. Counter 9 gives 9 / 4 =
// 2, colour 4; counter 16 starts again at 15.
int PulseColour(int counter) {
  static constexpr int kColours[4] = {15, 12, 4, 12};
  return kColours[(counter % 16) / 4];
}

// A character without an entry in kLetters draws nothing but still takes its four columns.
void DrawBanner(int column, const char* word, int colour) {
  for (int i = 0; word[i] != 0; ++i, column += 4)
    for (const Letter& letter : kLetters) {
      if (letter.name != word[i]) continue;
      for (int row = 0; row < 5; ++row)
        for (int c = 0; c < 3; ++c)
          if (letter.rows[row][c] == '#')
            Screen().PutChar(column + c, 4 + row, kRowGlyphs[row], static_cast<unsigned char>(colour), 0);
    }
}

CMenuScreen::CMenuScreen() {
  PlaySound(SoundId().menu);
  // Opening the file is the test for a save. It is made once, here, so a menu that already exists
  // does not notice a later save.
  Vek::IO::FileStream save(CPlaySession::SavePath().c_str(), 1);
  saveExists = save.IsOpen();
  save.Close();
  // The result is dropped on purpose: a pending press left in place would start the game in the
  // first Step.
  Keys().ReleasedKeyPressed(Key::Space);
}

void CMenuScreen::RequestChangeState(const char* target) { QueueChangeState(target); }

void CMenuScreen::Step() {
  IKeys& keys = Keys();
  // 768 is 48 times the 16-step colour cycle, so the wrap to 0 causes no jump in the pulse.
  counter = (counter + 1) % 768;
  if (keys.ReleasedKeyPressed(Key::Space)) {
    RequestChangeState("GSGame");
    return;
  }
  // SPACE was tested before and returned, so at most one of the two game starts is queued per
  // step.
  if (saveExists && keys.ReleasedKeyPressed(Key::L)) {
    RequestChangeState("GSGame( LoadGame=1 )");
    return;
  }
  if (keys.ReleasedKeyPressed(Key::E)) RequestChangeState("GSEdit");
  if (keys.ReleasedKeyPressed(Key::Escape)) QueueShutDown();
}

// The kind of screen, then what of it changes.
std::uint32_t CMenuScreen::PictureKey() const {
  // The colour is at most 15 and stays clear of the save flag in bit 8: with a save and counter 0
  // the key is 65536 + 256 + 15 = 65807.
  return 1u << 16 | (saveExists ? 1u : 0u) << 8 | static_cast<std::uint32_t>(PulseColour(counter));
}

void CMenuScreen::Draw() {
  ClearScreen();
  DrawBanner(21, "PELVORADX", PulseColour(counter));
  CTextScreen& s = Screen();
  s.PrintString(22, 12, "Written by Oskel \"Vantaris\" Brellmacher", 7, 0);
  s.PrintString(4, 14, "Collect all the hearts to please your love. Make sure you find the three", 8, 0);
  s.PrintString(4, 15, "keys to open doors. Switches will toggle the switch stones, ladders need", 8, 0);
  s.PrintString(4, 16, "to be climbed, conveyors to be crossed and many more obstacles await you.", 8, 0);
  s.PrintString(24, 18, "Press SPACE to play, ESCAPE to quit", 8, 0);
  if (saveExists) s.PrintString(28, 20, "Press L to load the saved game", 8, 0);
  s.PrintString(12, 22, "Press ALT-Enter to toggle fullscreen/windowed mode", 8, 0);
}

bool CDoneScreen::Step() {
  counter = (counter + 1) % 768;
  if (Keys().KeyPressed(Key::Space)) return true;
  if (Keys().ReleasedKeyPressed(Key::Escape)) QueueShutDown();
  return false;
}

std::uint32_t CDoneScreen::PictureKey() const { return 2u << 16 | static_cast<std::uint32_t>(PulseColour(counter)); }

void CDoneScreen::Draw() {
  ClearScreen();
  DrawBanner(31, "DONE", PulseColour(counter));
  CTextScreen& s = Screen();
  s.PrintString(17, 12, "You must truly be in love to endure that much!", 7, 0);
  s.PrintString(4, 14, "How long did it take you to get all those hearts?", 8, 0);
  s.PrintString(4, 15, "You just wasted that much time on this silly little game!", 8, 0);
  s.PrintString(35, 18, "Well done!", 10, 0);
  s.PrintString(27, 22, "Press SPACE to continue", 8, 0);
}

}  // namespace Game
