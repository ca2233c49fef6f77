// The frame clock's state (core/Timer.h): from program start uninitialised,
// all readings 0, as tests put it back (not installed).
#pragma once

#include <cstdint>

#include "platform/Types.h"

struct PerformanceTimerState {
  bool initialised = false;
  BOOL counterAvailable = FALSE;
  std::int64_t ticksPerSecond = 0;
  // counter path, in ticks; a stop reading of 0 means running
  std::int64_t stop = 0;
  std::int64_t last = 0;
  std::int64_t base = 0;
  std::int64_t zero = 0;
  // fallback path, in seconds; a stop time of 0 means running
  double stopTime = 0.0;
  double lastTime = 0.0;
  double baseTime = 0.0;
};

PerformanceTimerState& ThePerformanceTimer();
