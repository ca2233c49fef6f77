#include "game/EditSession.h"

#include <cstdio>

#include "core/AppPath.h"
#include "core/FileStream.h"
#include "game/GameServices.h"
#include "game/TextScreen.h"
#include "game/WholeFile.h"

namespace Game {

namespace {
constexpr int kFullScreenBand = 90;
}  // namespace

CEditSession::CEditSession() : CEditSession(LevelPath(1)) {}

CEditSession::CEditSession(const std::string& levelPath) : path(levelPath) { Load(); }

std::string CEditSession::LevelPath(int number) { return Misc::AppFilePath("levels\\level%d.dat", number).CStr(); }

void CEditSession::Load() {
  Vek::IO::FileStream file(path.c_str(), 1);
  if (!file.IsOpen()) return;
  level_.Read(file, path.c_str());
  file.Close();
}

bool CEditSession::Save() {
  // A first save makes the "levels" folder; a failed one says so on screen.
  const bool saved = MakeParentFolder(path) &&
                     Vek::IO::ReplaceFileWhole(Vek::string(path.c_str()),
                                               [this](IIOStream& file) { return level_.Write(file); });
  if (!saved) level_.SetMessage("Level not saved!");
  return saved;
}

void CEditSession::Step(bool fullScreen) {
  IKeys& keys = Keys();
  const int buttons = keys.MouseButtons();
  const int y = keys.MouseY() - (fullScreen ? kFullScreenBand : 0);
  const int x = keys.MouseX();
  // Cells of pixels left of or above the screen round down, so they stay
  // off the screen.
  const int cellX = x >= 0 ? x / CTextScreen::CellWidth : -1 - (-x - 1) / CTextScreen::CellWidth;
  const int cellY = y >= 0 ? y / CTextScreen::CellHeight : -1 - (-y - 1) / CTextScreen::CellHeight;
  // Only a click on the text screen paints or picks: a cell beside it (a
  // full-screen band, right of the window's page) would reach a tile off
  // screen, since the divisions below truncate -1 to 0.
  const bool onScreen = cellX >= 0 && cellX < CTextScreen::Columns && cellY >= 0 && cellY < CTextScreen::Rows;
  if (onScreen && (buttons & 1) != 0) level_.SetField((scrollX + cellX) / 4, (scrollY + cellY) / 2, brush);
  if (onScreen && (buttons & 2) != 0) brush = level_.Field((scrollX + cellX) / 4, (scrollY + cellY) / 2);
  mouseX = cellX;
  mouseY = cellY;
  level_.Tick();
  if (keys.KeyPressed(Key::Left) && scrollX > 0) scrollX -= 4;
  if (keys.KeyPressed(Key::Right) && scrollX < level_.Width() * 4 - 80) scrollX += 4;
  if (keys.KeyPressed(Key::Up) && scrollY > 0) scrollY -= 2;
  if (keys.KeyPressed(Key::Down) && scrollY < level_.Height() * 2 - 24) scrollY += 2;
  if (keys.ReleasedKeyPressed(Key::F2)) Save();
  if (keys.ReleasedKeyPressed(Key::PadPlus)) brush = (brush + 1) % Tile::BrushCount;
  if (keys.ReleasedKeyPressed(Key::PadMinus)) brush = (brush + Tile::BrushCount - 1) % Tile::BrushCount;
  if (keys.ReleasedKeyPressed(Key::Escape)) QueueChangeState("GSMenu");
}

void CEditSession::Draw() {
  level_.Display(scrollX, scrollY);
  level_.DrawTile(brush, mouseX, mouseY);
  char text[32];
  std::snprintf(text, sizeof text, "%03d,%03d", (scrollX + mouseX) / 4, (scrollY + mouseY) / 2);
  Screen().PrintString(0, 24, text, 8, 0);
}

}  // namespace Game
