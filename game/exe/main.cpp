// The game executable: the one application object, made as main begins, on
// the host the layer starts (PELVORA_HOST, else the real one).
#include "game/Quillon.h"
#include "platform/Start.h"

int main() {
  // Made before the layer starts; destroyed at exit, after main returns.
  static CQuillon game;
  // On the headless host the start also begins the run an input script
  // drives (PELVORA_SCRIPT).
  if (!Platform::Start()) return 1;
  return RunGame(game);
}
