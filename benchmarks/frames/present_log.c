// Preloaded into the programs the frame benchmark runs (LD_PRELOAD), keeps
// the time of each SDL_RenderPresent and whether it showed a new picture:
// whether an SDL_UpdateTexture since the present before changed any pixel of
// what the texture held (each texture's pixels are kept here to tell). The
// game's loop tells each pass it begins (PelvoraBenchPass), and SIGUSR1
// marks a moment, with the processor time spent here so far, so the runner
// can cut the record into its phases and take that time off the program's.
// At the exit the record goes to the file PELVORA_BENCH_LOG names, a line
// each: "present NS NEW", "pass NS", "mark NS HERE_NS" (monotonic clock).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct {
  int x, y, w, h;
} Rect;

static uint64_t Clock(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

enum { kPresents = 1 << 18, kPasses = 1 << 19, kMarks = 256, kTextures = 8 };
static uint64_t presentAt[kPresents];
static unsigned char presentNew[kPresents];
static unsigned presents;
static uint64_t passAt[kPasses];
static unsigned passes;
static uint64_t markAt[kMarks], markHere[kMarks];
static atomic_uint marks;
static atomic_uint_least64_t hereNs;  // processor time spent keeping the pictures
static int changedSincePresent;

// The pixels each texture holds, as far as uploads told.
static struct {
  SDL_Texture* texture;
  int width, height;
  uint32_t* pixels;
} kept[kTextures];

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

static void Mark(int signal) {
  (void)signal;
  const unsigned i = atomic_fetch_add(&marks, 1);
  if (i >= kMarks) return;
  markAt[i] = Clock(CLOCK_MONOTONIC);
  markHere[i] = atomic_load(&hereNs);
}

__attribute__((constructor)) static void Start(void) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = Mark;
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, NULL);
}

__attribute__((destructor)) static void Write(void) {
  const char* name = getenv("PELVORA_BENCH_LOG");
  FILE* out = name != NULL ? fopen(name, "w") : NULL;
  if (out == NULL) return;
  for (unsigned i = 0; i < presents && i < kPresents; ++i)
    fprintf(out, "present %llu %d\n", (unsigned long long)presentAt[i], presentNew[i]);
  for (unsigned i = 0; i < passes && i < kPasses; ++i) fprintf(out, "pass %llu\n", (unsigned long long)passAt[i]);
  const unsigned m = atomic_load(&marks);
  for (unsigned i = 0; i < m && i < kMarks; ++i)
    fprintf(out, "mark %llu %llu\n", (unsigned long long)markAt[i], (unsigned long long)markHere[i]);
  fclose(out);
}

void PelvoraBenchPass(void) {
  if (passes < kPasses) passAt[passes] = Clock(CLOCK_MONOTONIC);
  ++passes;
}

int SDL_UpdateTexture(SDL_Texture* texture, const Rect* rect, const void* pixels, int pitch) {
  static int (*real)(SDL_Texture*, const Rect*, const void*, int) = NULL;
  if (real == NULL) *(void**)&real = Real("SDL_UpdateTexture");
  const int result = real(texture, rect, pixels, pitch);
  const uint64_t from = Clock(CLOCK_THREAD_CPUTIME_ID);
  int slot = -1;
  for (int i = 0; i < kTextures && slot < 0; ++i)
    if (kept[i].texture == texture) slot = i;
  for (int i = 0; i < kTextures && slot < 0; ++i)
    if (kept[i].texture == NULL) slot = i;
  int width = 0, height = 0;
  static int (*query)(SDL_Texture*, uint32_t*, int*, int*, int*) = NULL;
  if (query == NULL) *(void**)&query = Real("SDL_QueryTexture");
  if (result == 0 && slot >= 0 && query(texture, NULL, NULL, &width, &height) == 0) {
    if (kept[slot].texture != texture || kept[slot].width != width || kept[slot].height != height) {
      free(kept[slot].pixels);
      kept[slot].texture = texture;
      kept[slot].width = width;
      kept[slot].height = height;
      kept[slot].pixels = calloc((size_t)width * (size_t)height, 4);
      changedSincePresent = 1;
    }
    const Rect whole = {0, 0, width, height};
    const Rect* r = rect != NULL ? rect : &whole;
    for (int y = 0; y < r->h && kept[slot].pixels != NULL; ++y) {
      uint32_t* row = kept[slot].pixels + (size_t)(r->y + y) * (size_t)width + r->x;
      const void* source = (const unsigned char*)pixels + (size_t)y * (size_t)pitch;
      if (memcmp(row, source, (size_t)r->w * 4) != 0) {
        memcpy(row, source, (size_t)r->w * 4);
        changedSincePresent = 1;
      }
    }
  } else {
    changedSincePresent = 1;
  }
  atomic_fetch_add(&hereNs, Clock(CLOCK_THREAD_CPUTIME_ID) - from);
  return result;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
  static void (*real)(SDL_Texture*) = NULL;
  if (real == NULL) *(void**)&real = Real("SDL_DestroyTexture");
  for (int i = 0; i < kTextures; ++i)
    if (kept[i].texture == texture) {
      free(kept[i].pixels);
      kept[i].texture = NULL;
      kept[i].pixels = NULL;
    }
  real(texture);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = NULL;
  if (real == NULL) *(void**)&real = Real("SDL_RenderPresent");
  real(renderer);
  if (presents < kPresents) {
    presentAt[presents] = Clock(CLOCK_MONOTONIC);
    presentNew[presents] = (unsigned char)changedSincePresent;
  }
  ++presents;
  changedSincePresent = 0;
}
