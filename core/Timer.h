// The process-wide frame clock.
#pragma once

// Commands of PerformanceTimer; they convert to the int it takes.
namespace PerformanceTimerCommand {
enum : int {
  Reset = 0,            // application and elapsed time restart at now
  Start = 1,            // leave the stopped state, not counting the stopped interval
  Stop = 2,             // stand still at now
  Advance = 3,          // move a stopped timer a tenth of a second forward
  AbsoluteTime = 4,     // seconds since the zero point (fallback: the millisecond clock)
  ApplicationTime = 5,  // seconds since the last reset, less stopped intervals
  ElapsedTime = 6,      // seconds since the previous elapsed-time request
  Reinitialise = 7,     // pick the clock and pin the thread again
  SetZeroPoint = 8,     // absolute time 0 becomes now
};
}  // namespace PerformanceTimerCommand

// Carries out one command and answers a time in seconds (-1.0 for an unknown
// command, for Reinitialise, and for SetZeroPoint without the performance
// counter). Measures with the performance counter, or the millisecond clock
// where there is none. The first call pins the calling thread to the lowest
// processor of the system. One state for the whole process; main thread only.
double PerformanceTimer(int command);
