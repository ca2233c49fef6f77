// The bare SDL program the game's frames are measured against: the bare
// window of the start benchmark (start/bare_window.h), and a loop that
// changes the picture, uploads all of it and presents it, every frame (the
// present waits for the display where the renderer can) or, with a rate as
// its argument, that many times a second, sleeping in between. It polls
// SDL's events each frame and ends when SDL asks it to quit (SIGTERM).
//
//   bench-frames-bare [RATE [audio]]
//
// With "audio" it also opens SDL's audio device in the game's format (44.1
// kHz, 16-bit stereo, buffers of 512 samples, queued from the main thread)
// and keeps it fed: each frame queues what the device plays until two
// frames later, so the queue never runs dry between two wakes.
#include <string.h>
#include <time.h>

#include "../start/bare_window.h"

enum { kAudioRate = 44100, kAudioFrameBytes = 4 };

static SDL_AudioDeviceID OpenBareAudio(void) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want;
  SDL_memset(&want, 0, sizeof want);
  want.freq = kAudioRate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 512;
  SDL_AudioSpec have;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

// Tops the queue up to `lead` bytes of quiet sound.
static void FeedBareAudio(SDL_AudioDeviceID device, Uint32 lead) {
  static unsigned char quiet[kAudioRate * kAudioFrameBytes];
  const Uint32 queued = SDL_GetQueuedAudioSize(device);
  if (queued >= lead) return;
  Uint32 bytes = (lead - queued) & ~(Uint32)(kAudioFrameBytes - 1);
  if (bytes > sizeof quiet) bytes = sizeof quiet;
  SDL_QueueAudio(device, quiet, bytes);
}

int main(int argc, char** argv) {
  const int rate = argc > 1 ? atoi(argv[1]) : 0;
  const int audio = argc > 2 && strcmp(argv[2], "audio") == 0;
  BareWindow w;
  if (!OpenBareWindow(&w)) return 1;
  SDL_AudioDeviceID device = 0;
  if (audio && (device = OpenBareAudio()) == 0) return 1;
  // Two frames of sound (at every frame, a sixtieth of a second each).
  const Uint32 lead = (Uint32)(2 * kAudioRate / (rate > 0 ? rate : 60)) * kAudioFrameBytes;
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (uint32_t frame = 0;; ++frame) {
    SDL_Event event;
    int quit = 0;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) quit = 1;
    if (quit) break;
    if (device != 0) FeedBareAudio(device, lead);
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
  if (device != 0) SDL_CloseAudioDevice(device);
  CloseBareWindow(&w);
  return 0;
}
