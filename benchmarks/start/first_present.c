// Preloaded into a program on the SDL host (LD_PRELOAD), ends it right after
// its Nth SDL_RenderPresent (N from PELVORA_BENCH_PRESENT, default 1), so
// the time from its start to its exit is the time to that presented frame.
// With PELVORA_BENCH_TRACE set it only writes to standard error when each
// present and each of SDL's slow starting calls (subsystems, window,
// renderer, audio device) began and ended, in milliseconds since the
// program's start: where the time to the first frame goes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static double started;

__attribute__((constructor)) static void Start(void) { started = Now(); }

static int Tracing(void) { return getenv("PELVORA_BENCH_TRACE") != NULL; }

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

static void Trace(const char* what, unsigned detail, double from) {
  if (Tracing()) fprintf(stderr, "%-22s %#6x %8.1f ms .. %8.1f ms\n", what, detail, from - started, Now() - started);
}

int SDL_InitSubSystem(unsigned flags) {
  const double from = Now();
  const int result = ((int (*)(unsigned))Real("SDL_InitSubSystem"))(flags);
  Trace("SDL_InitSubSystem", flags, from);
  return result;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
  const double from = Now();
  void* result = ((void* (*)(const char*, int, int, int, int, unsigned))Real("SDL_CreateWindow"))(title, x, y, w, h,
                                                                                                  flags);
  Trace("SDL_CreateWindow", flags, from);
  return result;
}

void* SDL_CreateRenderer(void* window, int index, unsigned flags) {
  const double from = Now();
  void* result = ((void* (*)(void*, int, unsigned))Real("SDL_CreateRenderer"))(window, index, flags);
  Trace("SDL_CreateRenderer", flags, from);
  return result;
}

unsigned SDL_OpenAudioDevice(const char* device, int capture, const void* want, void* have, int changes) {
  const double from = Now();
  const unsigned result = ((unsigned (*)(const char*, int, const void*, void*, int))Real(
      "SDL_OpenAudioDevice"))(device, capture, want, have, changes);
  Trace("SDL_OpenAudioDevice", result, from);
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = NULL;
  static int presents = 0;
  if (real == NULL) *(void**)&real = Real("SDL_RenderPresent");
  const double from = Now();
  real(renderer);
  ++presents;
  if (Tracing()) {
    Trace("SDL_RenderPresent", (unsigned)presents, from);
    return;
  }
  const char* wanted = getenv("PELVORA_BENCH_PRESENT");
  if (presents >= (wanted != NULL && atoi(wanted) > 0 ? atoi(wanted) : 1)) _exit(0);
}
