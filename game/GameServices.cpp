#include "game/GameServices.h"

namespace Game {
namespace {

class NoKeys : public IKeys {
 public:
  bool KeyPressed(int) override { return false; }
  bool ReleasedKeyPressed(int) override { return false; }
  bool ShiftPressed() override { return false; }
  int MouseButtons() override { return 0; }
  int MouseX() override { return 0; }
  int MouseY() override { return 0; }
};

class NoSounds : public ISounds {
 public:
  bool Play(int) override { return false; }
};

// The services the game's code reaches: the ones set, else those that do
// nothing.
struct Services {
  NoKeys noKeys;
  NoSounds noSounds;
  IKeys* keys = &noKeys;
  ISounds* sounds = &noSounds;
};

Services& Current() {
  static Services* services = new Services();  // never destroyed: the application sets them back as it goes
  return *services;
}

}  // namespace

IKeys& Keys() { return *Current().keys; }
void SetKeys(IKeys* keys) { Current().keys = keys != nullptr ? keys : &Current().noKeys; }
ISounds& Sounds() { return *Current().sounds; }
void SetSounds(ISounds* sounds) { Current().sounds = sounds != nullptr ? sounds : &Current().noSounds; }

SoundIds& SoundId() {
  static SoundIds ids;
  return ids;
}

void PlaySound(int id) {
  if (id != 0) Sounds().Play(id);
}

}  // namespace Game

#include "core/EventQueue.h"

namespace Game {

void QueueChangeState(const char* target) { EventQueue::Instance()->QueueEvent("App.ChangeState", target, 0, 0, 0, 0); }

void QueueShutDown() { EventQueue::Instance()->QueueEvent("App.ShutDown", 0, 0, 0, 0); }

}  // namespace Game
