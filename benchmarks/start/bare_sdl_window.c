// The bare program the game's start is measured against: SDL's video, a
// window of the game's size with a renderer as the SDL host makes it, one
// streaming texture of the window's picture, one present.
#include "bare_window.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  BareWindow w;
  if (!OpenBareWindow(&w)) return 1;
  ShowBarePicture(&w);
  CloseBareWindow(&w);
  return 0;
}
