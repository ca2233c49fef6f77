/*
 * Answers timer commands from one shared state, measured in counter ticks or, without a counter,
 * in seconds of the millisecond clock. PerformanceTimer sets the state up on first use and hands
 * the command to CounterCommand or FallbackCommand, which keep separate fields. A nonzero stop or
 * stopTime marks the timer as stopped and then stands in for the clock, except for Start and
 * AbsoluteTime. Start moves the base forward by the stopped interval, so application time carries
 * on where it stood.
 */
#include "core/Timer.h"

#include <cstdint>

#include "core/internal/Timer.h"
#include "platform/Windows.h"

PerformanceTimerState& ThePerformanceTimer() {
  static PerformanceTimerState state;
  return state;
}

namespace {

using TimerState = PerformanceTimerState;

TimerState& State() { return ThePerformanceTimer(); }

void Initialise(TimerState& s) {
  s.initialised = true;
  // systemMask & (~systemMask + 1) keeps the lowest set bit: a mask of 12 (binary 1100) gives 4.
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  // Without readable masks the thread stays unpinned.
  if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && systemMask != 0)
    SetThreadAffinityMask(GetCurrentThread(), systemMask & (~systemMask + 1));
  Sleep(1);
  LARGE_INTEGER frequency{};
  s.counterAvailable = QueryPerformanceFrequency(&frequency);
  if (s.counterAvailable) s.ticksPerSecond = frequency.QuadPart;
}

bool ReadsTheClock(int command) {
  return command == PerformanceTimerCommand::Start || command == PerformanceTimerCommand::AbsoluteTime;
}

std::int64_t CounterNow(TimerState& s, int command) {
  if (s.stop != 0 && !ReadsTheClock(command)) return s.stop;
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  // While last is still 0 the first reading seeds it, so a first ElapsedTime answers 0 instead of
  // the counter's whole value.
  if (s.last == 0) s.last = count.QuadPart;
  return count.QuadPart;
}

double ClockSeconds() { return static_cast<double>(timeGetTime()) * 0.001; }

double FallbackNow(const TimerState& s, int command) {
  if (s.stopTime != 0.0 && !ReadsTheClock(command)) return s.stopTime;
  return ClockSeconds();
}

double CounterCommand(TimerState& s, int command) {
  namespace C = PerformanceTimerCommand;
  const double perSecond = static_cast<double>(s.ticksPerSecond);
  auto seconds = [perSecond](std::int64_t ticks) { return static_cast<double>(ticks) / perSecond; };
  switch (command) {
    case C::Reset: s.base = s.last = CounterNow(s, command); return 0.0;
    case C::Start: {
      const std::int64_t now = CounterNow(s, command);
      // With base 100, stop 400 and now 600 the base becomes 300: application time is 300 ticks
      // both at the stop and at the restart.
      if (s.stop != 0) s.base += now - s.stop;
      s.stop = 0;
      s.last = now;
      return 0.0;
    }
    // A second Stop reads the old stop value back, so the first stopping point holds.
    case C::Stop: s.stop = s.last = CounterNow(s, command); return 0.0;
    case C::Advance:
      // last stays put, so the next ElapsedTime reports the added tenth as its step.
      if (s.stop != 0) s.stop += s.ticksPerSecond / 10;
      return 0.0;
    case C::AbsoluteTime: return seconds(CounterNow(s, command) - s.zero);
    case C::ApplicationTime: return seconds(CounterNow(s, command) - s.base);
    case C::ElapsedTime: {
      const std::int64_t now = CounterNow(s, command);
      const double elapsed = seconds(now - s.last);
      s.last = now;
      return elapsed;
    }
    case C::SetZeroPoint: s.zero = CounterNow(s, command); return 0.0;
    default: return -1.0;
  }
}

double FallbackCommand(TimerState& s, int command) {
  namespace C = PerformanceTimerCommand;
  switch (command) {
    case C::Reset: s.baseTime = s.lastTime = FallbackNow(s, command); return 0.0;
    case C::Start: {
      const double now = FallbackNow(s, command);
      if (s.stopTime != 0.0) s.baseTime += now - s.stopTime;
      s.stopTime = 0.0;
      s.lastTime = now;
      return 0.0;
    }
    // Unlike in CounterCommand, the last time stays, so the next ElapsedTime still answers the
    // time up to the stop.
    case C::Stop: s.stopTime = FallbackNow(s, command); return 0.0;
    case C::Advance:
      if (s.stopTime != 0.0) s.stopTime += static_cast<double>(0.1f);
      return 0.0;
    case C::AbsoluteTime: return ClockSeconds();
    case C::ApplicationTime: return FallbackNow(s, command) - s.baseTime;
    case C::ElapsedTime: {
      const double now = FallbackNow(s, command);
      const double elapsed = now - s.lastTime;
      s.lastTime = now;
      return elapsed;
    }
    default:  // Reinitialise, SetZeroPoint and unknown commands
      return -1.0;
  }
}

}  // namespace

double PerformanceTimer(int command) {
  TimerState& s = State();
  // Initialise leaves bases and stop marks alone, so Reinitialise resets no times.
  if (!s.initialised || command == PerformanceTimerCommand::Reinitialise) Initialise(s);
  return s.counterAvailable ? CounterCommand(s, command) : FallbackCommand(s, command);
}
