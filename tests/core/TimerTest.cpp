/*
 * Drives the timer's command function against a virtual clock, so that each expected time is exact
 * and no test really sleeps. A test issues commands, moves the clock with Wait between them and
 * compares the seconds that come back. The timer keeps its state in one global object, and the
 * first command after a fresh state initialises it, which costs one Sleep(1). The second fixture
 * takes the performance counter away, which sends the same commands through the millisecond
 * fallback, whose answers differ in several cases.
 */
#include "core/internal/Timer.h"

#include <gtest/gtest.h>

#include "core/Core.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"

namespace {

using Platform::VirtualClock;
namespace Cmd = PerformanceTimerCommand;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VirtualClock::Reset();
    // The state outlives a test, so it is replaced here; otherwise a test would inherit the pin,
    // the base and the stop of the one before.
    ThePerformanceTimer() = PerformanceTimerState();
  }
  static void Wait(std::uint64_t ms) { VirtualClock::AdvanceMilliseconds(ms); }
};

TEST_F(TimerTest, FirstElapsedRequestAnswersZero) {
  EXPECT_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.0);
  // A reading uses up the time it reports: 0.25 after this wait, then 0 because the clock has not
  // moved since.
  Wait(250);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.25);
  EXPECT_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.0);
}

TEST_F(TimerTest, ElapsedMeasuresFromTheFirstReadingOfAnyCommand) {
  const double start = PerformanceTimer(Cmd::AbsoluteTime);
  EXPECT_DOUBLE_EQ(start, 1.001);  // 1 s of uptime plus the Sleep(1) of the initialisation
  Wait(40);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.04);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::AbsoluteTime), 1.041);
}

TEST_F(TimerTest, FirstCallPinsTheThreadToTheLowestSystemProcessor) {
  // 0xC is binary 1100, whose lowest set bit is 0x4; 0x30 further down gives 0x10 in the same way.
  VirtualClock::SetAffinityMasks(0xC, 0xC);
  PerformanceTimer(Cmd::AbsoluteTime);
  EXPECT_EQ(VirtualClock::ThreadAffinityMask(), 0x4u);
  EXPECT_EQ(VirtualClock::SleepCalls(), 1);
  PerformanceTimer(Cmd::AbsoluteTime);
  EXPECT_EQ(VirtualClock::ThreadAffinityCalls(), 1);  // only once

  VirtualClock::SetAffinityMasks(0x30, 0x30);
  // Reinitialise repeats the pin and the sleep, and answers -1.0 although it did its work.
  EXPECT_EQ(PerformanceTimer(Cmd::Reinitialise), -1.0);
  EXPECT_EQ(VirtualClock::ThreadAffinityMask(), 0x10u);
  EXPECT_EQ(VirtualClock::SleepCalls(), 2);
}

// The lowest processor of the machine is taken even when the process may
// not run there (started under `taskset`, say): the pin is refused and the
// timer runs unpinned.
TEST_F(TimerTest, APinOutsideTheProcessorsOfTheProcessLeavesTheThreadUnpinned) {
  // The first mask is the process's and the second the machine's. The lowest bit of 0xF is 0x1,
  // which 0xC lacks, so one attempt is counted and the thread's mask stays 0.
  VirtualClock::SetAffinityMasks(0xC, 0xF);
  PerformanceTimer(Cmd::AbsoluteTime);
  EXPECT_EQ(VirtualClock::ThreadAffinityCalls(), 1);
  EXPECT_EQ(VirtualClock::ThreadAffinityMask(), 0u);
  Wait(100);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.1);
}

TEST_F(TimerTest, UnreadableMasksLeaveTheThreadUnpinned) {
  VirtualClock::SetAffinityReadable(false);
  PerformanceTimer(Cmd::ElapsedTime);
  EXPECT_EQ(VirtualClock::ThreadAffinityCalls(), 0);
  Wait(100);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.1);
}

TEST_F(TimerTest, StopAndAdvanceMoveApplicationTimeByTenths) {
  PerformanceTimer(Cmd::Reset);
  Wait(500);
  // This reading moves the last reading to 0.5 s, so the stopped timer has nothing left to report
  // until Advance adds to it: three steps of 0.1 give 0.3 elapsed and 0.5 + 0.3 = 0.8 of
  // application time.
  PerformanceTimer(Cmd::ElapsedTime);
  PerformanceTimer(Cmd::Stop);
  Wait(2000);  // does not count
  EXPECT_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.0);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PerformanceTimer(Cmd::Advance), 0.0);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.3);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.8);

  PerformanceTimer(Cmd::Start);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.8);
  Wait(100);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.9);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.1);
}

TEST_F(TimerTest, SecondStopChangesNothingAndAbsoluteTimeRuns) {
  PerformanceTimer(Cmd::Reset);
  PerformanceTimer(Cmd::Stop);
  const double absolute = PerformanceTimer(Cmd::AbsoluteTime);
  Wait(300);
  // If this second Stop took the time again, the application time would become 0.3 instead of
  // staying 0.
  PerformanceTimer(Cmd::Stop);
  EXPECT_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.0);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::AbsoluteTime) - absolute, 0.3);
}

TEST_F(TimerTest, ResetWhileStoppedCountsFromTheStart) {
  PerformanceTimer(Cmd::Reset);
  Wait(700);
  PerformanceTimer(Cmd::Stop);
  Wait(100);
  // Reset moves the base but does not set the timer going: the 100 ms that follow are not counted,
  // and only the 200 ms after Start are.
  PerformanceTimer(Cmd::Reset);
  EXPECT_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.0);
  Wait(100);
  EXPECT_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.0);
  PerformanceTimer(Cmd::Start);
  Wait(200);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.2);
}

TEST_F(TimerTest, StartOnARunningTimerOnlyMovesLast) {
  PerformanceTimer(Cmd::Reset);
  Wait(400);
  PerformanceTimer(Cmd::Start);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.4);
  EXPECT_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.0);
}

TEST_F(TimerTest, AdvanceOnARunningTimerDoesNothing) {
  PerformanceTimer(Cmd::Reset);
  Wait(100);
  EXPECT_EQ(PerformanceTimer(Cmd::Advance), 0.0);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.1);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.1);
  Wait(100);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.1);  // still running
}

TEST_F(TimerTest, ZeroPointMovesOnlyAbsoluteTime) {
  PerformanceTimer(Cmd::Reset);
  Wait(500);
  // Only the origin of absolute time moves. Application and elapsed time still count from the
  // Reset, hence 0.5 + 0.25 = 0.75 for both.
  EXPECT_EQ(PerformanceTimer(Cmd::SetZeroPoint), 0.0);
  EXPECT_EQ(PerformanceTimer(Cmd::AbsoluteTime), 0.0);
  Wait(250);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::AbsoluteTime), 0.25);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ApplicationTime), 0.75);
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.75);
}

TEST_F(TimerTest, UnknownCommandsAnswerMinusOne) {
  for (int command : {9, -1, 100}) EXPECT_EQ(PerformanceTimer(command), -1.0) << command;
  // Without the counter SetZeroPoint is answered like an unknown command. The Reinitialise is
  // needed because the clock in use is chosen at initialisation.
  VirtualClock::SetCounterAvailable(false);
  PerformanceTimer(Cmd::Reinitialise);
  for (int command : {9, -1, int{Cmd::SetZeroPoint}}) EXPECT_EQ(PerformanceTimer(command), -1.0) << command;
}

class FallbackTimerTest : public TimerTest {
 protected:
  void SetUp() override {
    TimerTest::SetUp();
    // Must come before the first command, whose initialisation then settles on the millisecond
    // clock.
    VirtualClock::SetCounterAvailable(false);
  }
};

TEST_F(FallbackTimerTest, FirstElapsedRequestAnswersTheMillisecondClock) {
  // Unlike the counter path, the fallback measures the first elapsed time from zero, so it reports
  // the whole uptime of 1.001 s.
  EXPECT_DOUBLE_EQ(PerformanceTimer(Cmd::ElapsedTime), 1.001);
  Wait(20);
  EXPECT_NEAR(PerformanceTimer(Cmd::ElapsedTime), 0.02, 1e-9);
  EXPECT_NEAR(PerformanceTimer(Cmd::AbsoluteTime), 1.021, 1e-9);
}

TEST_F(FallbackTimerTest, ElapsedAfterStopMeasuresUpToTheStop) {
  PerformanceTimer(Cmd::ElapsedTime);
  Wait(300);
  PerformanceTimer(Cmd::Stop);
  Wait(500);
  EXPECT_NEAR(PerformanceTimer(Cmd::ElapsedTime), 0.3, 1e-9);
  EXPECT_EQ(PerformanceTimer(Cmd::ElapsedTime), 0.0);
  PerformanceTimer(Cmd::Advance);
  // The fallback advances by 0.1 in single precision, which is this value as a double. It lies
  // about 1.5e-9 from 0.1, so the tolerance of 1e-9 tells the two apart.
  EXPECT_NEAR(PerformanceTimer(Cmd::ElapsedTime), 0.10000000149011612, 1e-9);
}

TEST_F(FallbackTimerTest, MillisecondClockWrapsAt32Bits) {
  // The low 32 bits hold 1500 ms, and the Sleep(1) of the initialisation makes it 1501.
  VirtualClock::SetUptimeMilliseconds(0x100000000ull + 1500);
  EXPECT_NEAR(PerformanceTimer(Cmd::AbsoluteTime), 1.501, 1e-9);
}

TEST_F(FallbackTimerTest, ReinitialiseSwitchesToTheCounterAndBack) {
  PerformanceTimer(Cmd::Reset);
  Wait(100);
  VirtualClock::SetCounterAvailable(true);
  PerformanceTimer(Cmd::Reinitialise);
  // An answer of 0.0 shows that the counter is in use, since the fallback answers -1.0 to this
  // command.
  EXPECT_EQ(PerformanceTimer(Cmd::SetZeroPoint), 0.0);
  EXPECT_EQ(PerformanceTimer(Cmd::AbsoluteTime), 0.0);
  VirtualClock::SetCounterAvailable(false);
  // The expected 0.102 s is the wait of 100 ms plus the Sleep(1) of each of the two
  // reinitialisations.
  PerformanceTimer(Cmd::Reinitialise);
  // the fallback's own values were kept: base from the reset before the switch
  EXPECT_NEAR(PerformanceTimer(Cmd::ApplicationTime), 0.102, 1e-9);
}

}  // namespace
