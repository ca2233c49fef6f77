// A moving object of the game: its cell position and one-cell steps that the
// map tests first.
#pragma once

namespace Game {

class CLevel;

class CGameObject {
 public:
  // The kinds of object the play session's contact rule tells apart.
  static constexpr int InertType = 0;  // the base's: the rule passes it by
  static constexpr int PlayerType = 1;
  static constexpr int CatchableType = 2;  // dies when the player touches it

  CGameObject() = default;
  CGameObject(const CGameObject&) = default;
  CGameObject& operator=(const CGameObject&) = default;
  virtual ~CGameObject() = default;

  virtual void Display(int scrollX, int scrollY);
  virtual void Update(CLevel& level);
  // The diameter used by the contact rule.
  virtual int Size() const { return 0; }
  // One step of a body of width by height cells; exactly one probe strip is
  // tested, in the order right, left, down, up.
  virtual bool Move(CLevel& level, int dx, int dy, int width, int height);
  virtual CGameObject* Copy() const { return new CGameObject(*this); }

  int type = InertType;
  int x = 0;
  int y = 0;
  bool dead = false;
};

}  // namespace Game
