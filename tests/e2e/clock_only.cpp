// A program that only reads the time, as a tool that needs no display does:
// the clocks, the calendar and Sleep answer from the real machine, and SDL's
// video is never started for it (the host starts only at Platform::Start).
// Exit code 0 when both hold; the reason on stderr otherwise.
#include <SDL.h>

#include <cstdio>

#include "platform/Windows.h"

int main() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  LARGE_INTEGER frequency{};
  LARGE_INTEGER before{};
  LARGE_INTEGER after{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&before);
  const DWORD ticks = GetTickCount();
  const DWORD mmTicks = timeGetTime();
  Sleep(60);
  QueryPerformanceCounter(&after);
  const DWORD slept = GetTickCount() - ticks;
  const DWORD mmSlept = timeGetTime() - mmTicks;

  int failures = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "reading the clock started SDL's video\n");
    ++failures;
  }
  // The real clock, not a virtual one that only moves when told to: a real
  // sleep of 60 ms moves it, and the calendar is not the virtual 2024-01-01.
  if (slept < 50 || mmSlept < 50) {
    std::fprintf(stderr, "a sleep of 60 ms moved the clock by %lu ms (%lu ms)\n", static_cast<unsigned long>(slept),
                 static_cast<unsigned long>(mmSlept));
    ++failures;
  }
  const double counted = static_cast<double>(after.QuadPart - before.QuadPart) /
                         static_cast<double>(frequency.QuadPart);
  if (frequency.QuadPart <= 0 || counted < 0.05) {
    std::fprintf(stderr, "the performance counter moved by %.3f s over a sleep of 60 ms\n", counted);
    ++failures;
  }
  if (now.wYear < 2025) {
    std::fprintf(stderr, "the calendar answers the year %u\n", static_cast<unsigned>(now.wYear));
    ++failures;
  }
  if (failures == 0) std::printf("the clock reads the real machine; SDL's video is not started\n");
  return failures == 0 ? 0 : 1;
}
