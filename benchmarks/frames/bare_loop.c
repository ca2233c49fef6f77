// The bare SDL program the game's frames are measured against: the bare
// window of the start benchmark (start/bare_window.h), and a loop that
// changes the picture, uploads all of it and presents it, every frame (the
// present waits for the display where the renderer can) or, with the
// argument 20, twenty times a second. It polls SDL's events each frame and
// ends when SDL asks it to quit (SIGTERM).
#include <time.h>

#include "../start/bare_window.h"

int main(int argc, char** argv) {
  const int rate = argc > 1 ? atoi(argv[1]) : 0;
  BareWindow w;
  if (!OpenBareWindow(&w)) return 1;
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (uint32_t frame = 0;; ++frame) {
    SDL_Event event;
    int quit = 0;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) quit = 1;
    if (quit) break;
    // Each frame is a new picture: one of its pixels changes.
    w.pixels[(frame % 300) * 640 + frame % 640] = frame | 0x808080u;
    ShowBarePicture(&w);
    if (rate > 0) {
      next.tv_nsec += 1000000000L / rate;
      if (next.tv_nsec >= 1000000000L) {
        next.tv_nsec -= 1000000000L;
        ++next.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
  }
  CloseBareWindow(&w);
  return 0;
}
