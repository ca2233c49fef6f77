// The game as its executable runs it, on the host PELVORA_HOST names, with
// its main loop's passes told to the frame benchmark's record
// (present_log.c, preloaded) as each one begins. The loop is the 2D frame's
// own: Start, then RunPass until the frame quits, then what Run does after
// its loop.
#include <dlfcn.h>

#include "core/Environment.h"
#include "game/Quillon.h"
#include "platform/Start.h"

int main() {
  static CQuillon game;
  if (!Platform::Start()) return 1;
  // Without the record preloaded the passes go untold.
  auto* pass = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "PelvoraBenchPass"));
  if (!game.Start()) return 1;
  while (!game.IsQuitting()) {
    if (pass != nullptr) pass();
    if (!game.RunPass()) break;
  }
  game.Exit();
  game.Shutdown();
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  env->RemoveService("Application");
  env->RemoveService("GUI");
  return 0;
}
