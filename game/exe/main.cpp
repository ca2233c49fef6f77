// The game executable. Until the application class exists it says what it
// would start.
#include "game/Game.h"

#include <cstdio>

int main() {
  std::printf("Pelvora DX: the game is not assembled yet; the libraries are built.\n");
  return 0;
}
