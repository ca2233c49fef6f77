// The figure the user steers: 3 cells wide, 4 tall (2 when small).
#pragma once

#include "game/GameObject.h"
#include "game/TileCodes.h"

namespace Game {

// Carries the figure's state between updates: motion flags, abilities, collected things and body
// size. Step passes the current width and height to Move, so a change of size counts from the next
// step on. A set pipe flag makes Update travel instead of walking, climbing or falling.
class CPlayer : public CGameObject {
 public:
  CPlayer();
  CPlayer(const CPlayer&) = default;
  CPlayer& operator=(const CPlayer&) = default;
  ~CPlayer() override;

  void Display(int scrollX, int scrollY) override;
  void Update(CLevel& level) override;
  CGameObject* Copy() const override { return new CPlayer(*this); }

  bool Step(CLevel& level, int dx, int dy) { return Move(level, dx, dy, width, height); }
  bool InPipe() const { return pipeDown || pipeUp || pipeLeft || pipeRight; }
  // Falling raises the arms too, being neither standing nor climbing.
  bool ArmsUp() const { return onRope || jumping || uplift || (!standing && !climbing); }
  // The keys held of a key tile's kind: 0 or 1 of a coloured key, the count
  // of grey keys; 0 for any other tile.
  int KeysOf(int keyTile) const {
    switch (keyTile) {
      case Tile::RedKey: return redKey ? 1 : 0;
      case Tile::GreenKey: return greenKey ? 1 : 0;
      case Tile::BlueKey: return blueKey ? 1 : 0;
      case Tile::GreyKey: return greyKeys;
      default: return 0;
    }
  }

  bool jumping = false;
  bool standing = false;
  // Cells the present jump may still rise.
  int jumpStepsLeft = 0;
  bool climbing = false;
  bool onRope = false;
  bool pipeDown = false;
  bool pipeUp = false;
  bool pipeLeft = false;
  bool pipeRight = false;
  bool uplift = false;
  bool pipesEnabled = false;
  bool antiGravity = false;
  bool radar = false;
  int hearts = 0;
  int goldHearts = 0;
  bool redKey = false;
  bool greenKey = false;
  bool blueKey = false;
  int greyKeys = 0;
  // Tile row where the vertical pipe was entered; PipeTravel measures its distance from here.
  int pipeStartRow = 0;
  bool pipeLeaving = false;
  int pipeTargetColumn = 0;
  int width = 3;
  int height = 4;
  bool saveRequest = false;

 private:
  void TestKeys();
  void PipeTravel(CLevel& level);
  void SearchPipeTarget(CLevel& level, int start, int direction);
  // The body fits one tile column: x = 5 covers cells 5 to 7, while x = 6 reaches into the next.
  bool Aligned() const { return x % 4 == 0 || x % 4 == 1; }
  bool CanEnterPipe() const { return !onRope && !jumping && standing && pipesEnabled; }
  void Up(CLevel& level);
  void Down(CLevel& level);
  void Sideways(CLevel& level);
};

}  // namespace Game
