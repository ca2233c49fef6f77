// The game executable: the one application object, built before main runs,
// on the host the layer starts (PELVORA_HOST, else the real one).
#include "game/Quillon.h"
#include "platform/Start.h"
#include "platform/host/ScriptedRun.h"

namespace {
CQuillon g_game;
}  // namespace

int main() {
  if (!Platform::Start()) return 1;
  // On the headless host an input script may drive the run (PELVORA_SCRIPT).
  if (!Platform::ScriptedRun::Begin()) return 1;
  return RunGame(g_game);
}
