// The frame clock's state, for tests of it (not installed).
#pragma once

// Puts the timer back to its state at program start (uninitialised, all
// readings 0), as a new process finds it.
void ResetPerformanceTimer();
