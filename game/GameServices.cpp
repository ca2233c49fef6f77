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

NoKeys g_noKeys;
NoSounds g_noSounds;
IKeys* g_keys = &g_noKeys;
ISounds* g_sounds = &g_noSounds;

}  // namespace

IKeys& Keys() { return *g_keys; }
void SetKeys(IKeys* keys) { g_keys = keys != nullptr ? keys : &g_noKeys; }
ISounds& Sounds() { return *g_sounds; }
void SetSounds(ISounds* sounds) { g_sounds = sounds != nullptr ? sounds : &g_noSounds; }

SoundIds& SoundId() {
  static SoundIds ids;
  return ids;
}

void PlaySound(int id) {
  if (id != 0) g_sounds->Play(id);
}

}  // namespace Game

#include "core/EventQueue.h"

namespace Game {

void QueueChangeState(const char* target) {
  EventQueue::Instance()->QueueEvent("App.ChangeState", target, 0, 0, 0, 0);
}

void QueueShutDown() { EventQueue::Instance()->QueueEvent("App.ShutDown", 0, 0, 0, 0); }

}  // namespace Game
