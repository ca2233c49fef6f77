/*
 * Moves the figure once per update and draws it from text characters. Update handles the test
 * keys, then either continues a pipe travel and returns, or runs climbing, jumping, sideways
 * motion, falling, conveyors, uplift, closing blocks and rope in that order. The order matters:
 * flags set by one stage switch later ones off, and standing, found by the falling stage, is what
 * the next update's jumps and pipe entries test. Positions count cells; a map tile is 4 cells wide
 * and 2 high, hence the divisions by 4 and 2.
 */
#include "game/Player.h"

#include "game/GameServices.h"
#include "game/Level.h"
#include "game/TextScreen.h"

namespace Game {

namespace {

bool IsLadder(int code) { return code == Tile::Ladder || code == Tile::WallLadder; }

// Fixed places of the digit keys 1 to 9.
constexpr int kPlaces[9][2] = {{220, 10},  {400, 116}, {828, 356},  {996, 382}, {528, 290},
                               {128, 352}, {604, 390}, {1276, 268}, {404, 686}};

}  // namespace

CPlayer::CPlayer() { type = PlayerType; }
CPlayer::~CPlayer() = default;

void CPlayer::TestKeys() {
  IKeys& keys = Keys();
  for (int i = 0; i < 9; ++i)
    if (keys.KeyPressed(Key::Digit1 + i)) {
      x = kPlaces[i][0];
      y = kPlaces[i][1];
    }
  if (keys.KeyPressed(Key::K)) redKey = greenKey = blueKey = true;
  if (keys.KeyPressed(Key::P)) pipesEnabled = true;
  if (keys.KeyPressed(Key::A)) antiGravity = true;
  if (keys.ReleasedKeyPressed(Key::S)) {
    if (height == 4) {
      height = 2;
    } else if (height == 2) {
      height = 4;
      // Growing lifts the top so that the feet stay put: y = 10 with height 2 and y = 8 with
      // height 4 both end just above cell 12.
      y -= 2;
    }
  }
  if (keys.ReleasedKeyPressed(Key::R)) radar = true;
}

// Scans the row of the figure's top in three stages: out of the pipe at c, across the gap, then
// through the next pipe to the first column past it. With pipes in columns 5 to 6 and 10 to 12, a
// scan rightwards from 5 gives 13.
void CPlayer::SearchPipeTarget(CLevel& level, int c, int direction) {
  const int row = y / 2;
  const int stop = direction < 0 ? 0 : CLevel::MapWidth - 1;
  // Tested before c moves, so a scan never steps past the map's first or last column.
  auto atStop = [&] { return c == stop; };
  while (level.Field(c, row) == Tile::HorizontalPipe) {
    if (atStop()) return;
    c += direction;
  }
  while (level.Field(c, row) != Tile::HorizontalPipe) {
    if (atStop()) return;
    c += direction;
  }
  while (level.Field(c, row) == Tile::HorizontalPipe) {
    if (atStop()) {
      pipeTargetColumn = c;
      return;
    }
    c += direction;
  }
  pipeTargetColumn = c;
}

void CPlayer::PipeTravel(CLevel& level) {
  const int column = x / 4;
  if (pipeDown) {
    y += 2;
    // Leaving begins once the feet are past the pipe and the head is three rows below its start;
    // otherwise a short entry pipe would pass for the exit. From start row 4 that is y = 14, as 15
    // / 2 = 7. The travel then ends with a pipe tile right above the head.
    if (!pipeLeaving) {
      if (level.Field(column, (y + height) / 2) == Tile::VerticalPipe) return;
      if ((y + 1) / 2 >= pipeStartRow + 3) pipeLeaving = true;
    } else if (level.Field(column, (y - 1) / 2) == Tile::VerticalPipe &&
               level.Field(column, y / 2) != Tile::VerticalPipe && (y - 1) / 2 > pipeStartRow + 1) {
      pipeDown = false;
      return;
    }
    // A travel that finds no end stops at the map's bottom edge.
    if (y + height >= CLevel::MapHeight * 2) {
      y = CLevel::MapHeight * 2 - height;
      pipeDown = false;
    }
  } else if (pipeUp) {
    y -= 2;
    // The mirror of the way down: here the exit is a pipe tile right beneath the feet.
    if (!pipeLeaving) {
      if (level.Field(column, (y + height - 1) / 2) == Tile::VerticalPipe) return;
      if ((y - 1) / 2 < pipeStartRow - 2) pipeLeaving = true;
    } else if (level.Field(column, (y + height) / 2) == Tile::VerticalPipe &&
               level.Field(column, (y + height - 1) / 2) != Tile::VerticalPipe && (y - 1) / 2 < pipeStartRow - 4) {
      pipeUp = false;
      return;
    }
    if (y <= 0) {
      y = 0;
      pipeUp = false;
    }
  } else if (pipeLeft) {
    x -= 2;
    // Steps of 2 cells cannot skip a column 4 cells wide, so the target is always met on the way.
    if (x / 4 == pipeTargetColumn) {
      // The pipe lies to the right of the target column, and offset 1 sets the 3 cells of the body
      // flush against it. Travelling right, offset 0 does the same.
      x = 4 * pipeTargetColumn + 1;
      pipeLeft = false;
    } else if (x <= 0) {
      x = 0;
      pipeLeft = false;
    }
  } else if (pipeRight) {
    x += 2;
    if (x / 4 == pipeTargetColumn) {
      x = 4 * pipeTargetColumn;
      pipeRight = false;
    } else if (x + width >= CLevel::MapWidth * 4) {
      x = CLevel::MapWidth * 4 - width;
      pipeRight = false;
    }
  }
}

void CPlayer::Up(CLevel& level) {
  const int column = x / 4;
  if (!climbing) {
    if (CanEnterPipe() && Aligned() && level.Field(column, (y - 1) / 2) == Tile::VerticalPipe) {
      // Only marks the entry; the movement starts with the next update, which finds InPipe true.
      pipeUp = true;
      pipeLeaving = false;
      pipeStartRow = (y - 1) / 2;
    }
    if (Aligned() && IsLadder(level.Field(column, (y + 1) / 2))) {
      climbing = true;
      jumping = false;
      if (!Step(level, 0, -1)) climbing = false;
    }
  } else if (y % 2 != 0) {
    // An odd y lies between two tile rows, so this step completes the row before the ladder is
    // tested again. Climbing ends when the feet have left the ladder or a WallLadder lies beneath
    // them.
    Step(level, 0, -1);
    if (!IsLadder(level.Field(column, (y + height - 1) / 2)) ||
        level.Field(column, (y + height) / 2) == Tile::WallLadder)
      climbing = false;
  } else if (IsLadder(level.Field(column, (y + height - 1) / 2))) {
    jumping = false;
    Step(level, 0, -1);
  }
}

void CPlayer::Down(CLevel& level) {
  const int column = x / 4;
  if (!climbing) {
    if (CanEnterPipe() && Aligned() && level.Field(column, (y + height) / 2) == Tile::VerticalPipe) {
      pipeDown = true;
      pipeLeaving = false;
      pipeStartRow = (y + height) / 2;
    }
    if (onRope) {
      // With the rope released, the falling stage of this same update can already move the figure
      // down.
      onRope = false;
    } else if (Aligned() && IsLadder(level.Field(column, (y + height) / 2))) {
      climbing = true;
      jumping = false;
      Step(level, 0, 1);
    }
  } else if (y % 2 != 0) {
    Step(level, 0, 1);
    // From y = 9 with height 4 the step leads to y = 10, and row 7 beneath the feet must be a
    // Ladder for climbing to go on.
    if (level.Field(column, (y + height) / 2) != Tile::Ladder) climbing = false;
  } else {
    Step(level, 0, 1);
  }
}

void CPlayer::Sideways(CLevel& level) {
  IKeys& keys = Keys();
  bool moved = false, tried = false;
  // Every tile row the body touches must be pipe: at y = 8 these are rows 4 and 5 for height 4,
  // but only row 4 for height 2.
  auto pipeRun = [&](int c) {
    for (int r = y / 2; r <= (y + height - 1) / 2; ++r)
      if (level.Field(c, r) != Tile::HorizontalPipe) return false;
    return true;
  };
  if (keys.KeyPressed(Key::Left)) {
    if (CanEnterPipe() && x % 4 == 0 && pipeRun((x - 1) / 4)) {
      pipeLeft = true;
      SearchPipeTarget(level, (x - 1) / 4, -1);
    }
    if (!pipeLeft) {
      moved = Step(level, -1, 0);
      tried = true;
    }
  }
  if (keys.KeyPressed(Key::Right)) {
    if (CanEnterPipe() && x % 4 == 1 && pipeRun((x + width) / 4)) {
      pipeRight = true;
      SearchPipeTarget(level, (x + width) / 4, 1);
    }
    if (!pipeRight) {
      moved = Step(level, 1, 0);
      tried = true;
    }
  }
  // After a real move the rope holds only if it still covers both the left and right cell of the
  // top row; a blocked step changes nothing.
  if (tried && moved && onRope)
    onRope = level.Field(x / 4, y / 2) == Tile::Rope && level.Field((x + 2) / 4, y / 2) == Tile::Rope;
}

void CPlayer::Update(CLevel& level) {
  IKeys& keys = Keys();
  // With Shift held the position changes directly, without Step, and the rest of the update is
  // skipped.
  if (keys.ShiftPressed()) {
    if (keys.KeyPressed(Key::Right)) x += 10;
    if (keys.KeyPressed(Key::Left)) x -= 10;
    if (keys.KeyPressed(Key::Up)) y -= 10;
    if (keys.KeyPressed(Key::Down)) y += 10;
    return;
  }
  TestKeys();
  if (InPipe()) {
    PipeTravel(level);
    return;
  }
  const bool space = keys.KeyPressed(Key::Space);
  // Letting go of Space cuts the jump short, so its height depends on how long the key is held.
  if (!space && jumping) {
    jumping = false;
    jumpStepsLeft = 0;
  }
  if (keys.KeyPressed(Key::Up)) Up(level);
  if (space) {
    if (!jumping && (standing || climbing)) {
      climbing = onRope = false;
      jumping = true;
      standing = false;
      jumpStepsLeft = height == 4 ? 8 : 4;
    }
  } else if (keys.KeyPressed(Key::Down)) {
    Down(level);
  }
  if (jumping) {
    if (Step(level, 0, -1)) {
      // The last step up clears jumping, so the falling stage runs in the same update and takes
      // the figure down again by one cell if nothing holds it.
      if (--jumpStepsLeft <= 0) {
        jumping = false;
        jumpStepsLeft = 0;
      }
    } else {
      jumping = false;
      jumpStepsLeft = 0;
    }
  }
  if (!climbing) Sideways(level);
  // Falls one cell per update; a blocked step is what counts as standing. On a rope the stage is
  // skipped and standing keeps its value, which allows a jump from there.
  if (!jumping && !climbing && !onRope && !uplift) standing = !Step(level, 0, 1);
  if (standing) {
    for (int c = x / 4; c <= (x + 2) / 4; ++c) {
      const int code = level.Field(c, (y + height) / 2);
      if (code == Tile::ConveyorRight || code == Tile::ConveyorLeft) {
        Step(level, code == Tile::ConveyorRight ? 1 : -1, 0);
        // The leftmost conveyor under the feet decides, so two opposite ones never both push.
        break;
      }
    }
  }
  if (antiGravity) {
    // Every column under the body must be an uplift field at the feet; one other tile ends the
    // uplift, and falling resumes with the next update.
    bool field = true;
    for (int c = x / 4; c <= (x + 2) / 4; ++c)
      field = field && level.Field(c, (y + height - 1) / 2) == Tile::UpliftField;
    if (field) {
      uplift = true;
      jumping = false;
      Step(level, 0, -1);
    } else {
      uplift = false;
    }
  }
  // Checked after all movement, so it is the final position that a closed block kills.
  const int phase = level.Phase();
  for (int c = x / 4; c <= (x + width - 1) / 4 && !dead; ++c)
    for (int r = y / 2; r <= (y + height - 1) / 2; ++r)
      if (Tile::BlockClosed(level.Field(c, r), phase)) dead = true;
  // A figure that has just dropped from the rope is no longer standing, so it is not caught again
  // here.
  if (standing && !onRope && level.Field(x / 4, y / 2) == Tile::Rope && level.Field((x + 2) / 4, y / 2) == Tile::Rope)
    onRope = true;
}

void CPlayer::Display(int scrollX, int scrollY) {
  const int X = x - scrollX, Y = y - scrollY;
  CTextScreen& screen = Screen();
  auto row = [&](int r, int a, int b, int c) {
    // A 0 leaves the cell as it is, so the background shows beside the figure.
    if (a != 0) screen.PutChar(X, Y + r, static_cast<uint8_t>(a), 15, 0);
    if (b != 0) screen.PutChar(X + 1, Y + r, static_cast<uint8_t>(b), 15, 0);
    if (c != 0) screen.PutChar(X + 2, Y + r, static_cast<uint8_t>(c), 15, 0);
  };
  if (height == 2) {
    row(0, 92, 79, 47);
    row(1, 218, 193, 191);
    return;
  }
  if (ArmsUp()) {
    row(0, 179, 79, 179);
    row(1, 192, 197, 217);
  } else {
    row(0, 0, 79, 0);
    row(1, 196, 197, 196);
  }
  row(2, 0, 179, 0);
  if (ArmsUp() && jumping)
    row(3, 196, 193, 196);
  else
    row(3, 218, 193, 191);
}

}  // namespace Game
