/*
 * Moves an object by asking the level about the strip of cells it would enter, and changes its
 * position only when the level agrees.
 */
#include "game/GameObject.h"

#include "game/Level.h"

namespace Game {

void CGameObject::Display(int, int) {}
void CGameObject::Update(CLevel&) {}

bool CGameObject::Move(CLevel& level, int dx, int dy, int width, int height) {
  bool passes = true;
  // A body 3 wide at x 10 going right probes column 13.
  if (dx > 0)
    passes = level.CanMove(this, x + width, y, 1, height, 1, 0);
  else if (dx < 0)
    passes = level.CanMove(this, x - 1, y, 1, height, -1, 0);
  else if (dy > 0)
    passes = level.CanMove(this, x, y + height, width, 1, 0, 1);
  else if (dy < 0)
    passes = level.CanMove(this, x, y - 1, width, 1, 0, -1);
  if (!passes) return false;
  x += dx;
  y += dy;
  return true;
}

}  // namespace Game
