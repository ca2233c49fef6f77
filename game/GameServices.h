// What the game's rules need of the input and sound services: the few key,
// mouse and playback calls, behind small interfaces that the application
// points at the real services once they exist. Without one the game hears
// no keys and plays nothing.
#pragma once

namespace Game {

class IKeys {
 public:
  virtual ~IKeys() = default;
  // Held now.
  virtual bool KeyPressed(int button) = 0;
  // Pressed since the last query: true once per press, consuming it.
  virtual bool ReleasedKeyPressed(int button) = 0;
  virtual bool ShiftPressed() = 0;
  // Bit 1 left, bit 2 right.
  virtual int MouseButtons() = 0;
  // Pixels of the text screen.
  virtual int MouseX() = 0;
  virtual int MouseY() = 0;
};

class ISounds {
 public:
  virtual ~ISounds() = default;
  // From the start, on a free channel at volume 100; id 0 plays nothing.
  virtual bool Play(int id) = 0;
};

// Ids of the game's sounds; 0 where a sound did not load.
struct SoundIds {
  int pickup = 0;
  int menu = 0;
  int jump = 0;
  int death = 0;
};

IKeys& Keys();
// Null returns to the silent default.
void SetKeys(IKeys* keys);
ISounds& Sounds();
void SetSounds(ISounds* sounds);
SoundIds& SoundId();
void PlaySound(int id);

// Key numbers the game reads.
namespace Key {
constexpr int Escape = 1;
constexpr int Digit1 = 2;
constexpr int R = 19;
constexpr int E = 18;
constexpr int P = 25;
constexpr int A = 30;
constexpr int S = 31;
constexpr int K = 37;
constexpr int L = 38;
constexpr int Space = 57;
constexpr int F2 = 60;
constexpr int PadMinus = 74;
constexpr int PadPlus = 78;
constexpr int Up = 200;
constexpr int Left = 203;
constexpr int Right = 205;
constexpr int Down = 208;
}  // namespace Key

}  // namespace Game

namespace Game {
// "App.ChangeState" with the target state's text, and "App.ShutDown", on the
// global event queue.
void QueueChangeState(const char* target);
void QueueShutDown();
}  // namespace Game
