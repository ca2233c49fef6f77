// The game executable: the one application object, built before main runs,
// on the host the layer starts (PELVORA_HOST, else the real one).
#include "game/Quillon.h"
#include "platform/Start.h"

namespace {
CQuillon g_game;
}  // namespace

int main() {
  // On the headless host the start also begins the run an input script
  // drives (PELVORA_SCRIPT).
  if (!Platform::Start()) return 1;
  return RunGame(g_game);
}
