#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/AppPath.h"
#include "core/CloneFactory.h"
#include "core/Environment.h"
#include "core/EventQueue.h"
#include "core/FileStream.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Display.h"
#include "tests/core/ViewerLog.h"
#include "tests/shell/FrameSupport.h"

namespace {

using ShellTest::FrameTest;
using ShellTest::TestFrame;

std::vector<UINT> MessagesOf(const Platform::Test::MessageCapture& capture, HWND hwnd) {
  std::vector<UINT> messages;
  for (const auto& m : capture.Messages()) {
    if (m.hwnd == hwnd) messages.push_back(m.message);
  }
  return messages;
}

// True when `wanted` appears in `all` in this order (other messages may lie
// between them).
bool InOrder(const std::vector<UINT>& all, const std::vector<UINT>& wanted) {
  auto it = all.begin();
  for (UINT m : wanted) {
    it = std::find(it, all.end(), m);
    if (it == all.end()) return false;
    ++it;
  }
  return true;
}

int CountSteps(TestFrame& frame, int passes, unsigned advanceMs) {
  const int before = frame.fixedSteps;
  for (int i = 0; i < passes; ++i) {
    Platform::VirtualClock::AdvanceMilliseconds(advanceMs);
    frame.RunPass();
  }
  return frame.fixedSteps - before;
}

// Start-up: the window, its messages, the services and the splash.

TEST_F(FrameTest, StartUpOpensTheWindowInTheMessageOrderAndShowsTheSplash) {
  TestFrame frame;
  Platform::Test::MessageCapture capture;
  ASSERT_TRUE(frame.Init());
  HWND hwnd = frame.GetHWND();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(FindWindowA("RondelClass", "Rondel"), hwnd);
  const std::vector<UINT> messages = MessagesOf(capture, hwnd);
  EXPECT_TRUE(
      InOrder(messages, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE}));
  EXPECT_TRUE(frame.IsActive());
  int cw = 0;
  int ch = 0;
  Platform::Windows::ClientSize(hwnd, cw, ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 300);
  // The splash: a black client area with the white "loading..." in its middle.
  const Platform::Test::PictureView surface = Platform::Test::WindowPicture(hwnd);
  ASSERT_FALSE(surface.pixels.empty());
  EXPECT_EQ(surface.pixels[0], 0u);
  const auto white = std::count(surface.pixels.begin(), surface.pixels.end(), 0xFFFFFFu);
  EXPECT_GT(white, 4);
  // The services the frame registers, and its settings.
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  EXPECT_EQ(env->GetService("Application"), static_cast<Vek::IService*>(&frame));
  EXPECT_NE(env->GetService("Window"), nullptr);
  EXPECT_NE(env->GetService("SubclassManager"), nullptr);
  EXPECT_EQ(env->GetService("Logger"), static_cast<Vek::IService*>(&frame.Logger()));
  EXPECT_EQ(static_cast<Ostra::IAppWindow*>(&frame.WindowService())->Handle(), hwnd);
  EXPECT_EQ(frame.Settings().GetVarI("resx"), 640);
  EXPECT_EQ(frame.Settings().GetVarI("windowed_resy"), 300);
  EXPECT_EQ(frame.Settings().GetVarI("maxupdates"), 20);
  ASSERT_NE(frame.WindowPage(), nullptr);
  EXPECT_EQ(frame.WindowPage()->Width(), 640);
  EXPECT_EQ(frame.PageDepth(), 16u);
  EXPECT_EQ(frame.Lines().front(), Vek::string("Rondel V1.01"));
}

TEST_F(FrameTest, EveryMessageOfTheWindowIsQueuedAsAFrameEventUntilItGoes) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.ProcessListenerQueues();  // no listener yet: nothing
  frame.EventProducer<RondelEvent>::AddListener(&frame);
  SendMessageA(frame.GetHWND(), WM_USER + 5, 7, 9);
  frame.ProcessListenerQueues();
  ASSERT_FALSE(frame.events.empty());
  const RondelEvent& e = frame.events.back();
  EXPECT_EQ(e.type, RondelEvent::WindowMessage);
  EXPECT_EQ(e.text, Vek::string("rondel"));
  EXPECT_EQ(e.p1, static_cast<std::intptr_t>(WM_USER + 5));
  EXPECT_EQ(e.p2, 7);
  EXPECT_EQ(e.p3, 9);
  DestroyWindow(frame.GetHWND());
  EXPECT_TRUE(frame.IsQuitting());
  EXPECT_EQ(frame.exits, 1);
  frame.ProcessListenerQueues();
  // WM_NCDESTROY is the last message queued.
  EXPECT_EQ(frame.events.back().p1, static_cast<std::intptr_t>(WM_NCDESTROY));
}

TEST_F(FrameTest, ASecondCreateKeepsTheWindowAndSetsUpNothingTwice) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  HWND hwnd = frame.GetHWND();
  const size_t lines = frame.Lines().size();
  ASSERT_TRUE(frame.Create(640, 300, 16, Rondel::FlagCaption));
  EXPECT_EQ(frame.GetHWND(), hwnd);
  EXPECT_EQ(frame.Lines().size(), lines);  // no second sound set-up line
}

TEST_F(FrameTest, FailuresOfTheWindowClassOrWindowEndTheStartWithoutAWindow) {
  for (const char* call : {"RegisterClassA", "CreateWindowExA"}) {
    Platform::Faults::Fail(call, 8);
    TestFrame frame;
    EXPECT_EQ(frame.Run(), 1) << call;
    EXPECT_EQ(frame.GetHWND(), nullptr);
    EXPECT_EQ(FindWindowA("RondelClass", nullptr), nullptr);
    Platform::Faults::ClearAll();
  }
}

TEST_F(FrameTest, APageThatCannotBeMadeDestroysTheWindow) {
  TestFrame frame;
  frame.depth = 3;  // no such page depth
  EXPECT_FALSE(frame.Create2d(640, 300, 3, Rondel::FlagCaption));
  EXPECT_EQ(frame.GetHWND(), nullptr);
  EXPECT_EQ(FindWindowA("RondelClass", nullptr), nullptr);
  EXPECT_EQ(frame.exits, 1);
}

// The window procedure.

TEST_F(FrameTest, OnlyAnActiveWindowThatIsNotMinimisedCountsAsActive) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  HWND hwnd = frame.GetHWND();
  struct Case {
    WORD state;
    WORD minimised;
    bool active;
  } cases[] = {{WA_ACTIVE, 0, true}, {WA_CLICKACTIVE, 0, true}, {WA_INACTIVE, 0, false}, {WA_ACTIVE, 1, false}};
  for (const Case& c : cases) {
    SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(c.state, c.minimised), 0);
    EXPECT_EQ(frame.IsActive(), c.active) << c.state << " " << c.minimised;
  }
}

TEST_F(FrameTest, SetCursorAnswersOverTheClientAreaAndHidesOnlyWhileActive) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  HWND hwnd = frame.GetHWND();
  EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT), 1);
  EXPECT_EQ(GetCursor(), frame.cursor_);
  frame.ShowCursor(false);
  EXPECT_TRUE((frame.Flags() & Rondel::FlagCursorHidden) != 0);
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT);
  EXPECT_EQ(GetCursor(), nullptr);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT);
  EXPECT_EQ(GetCursor(), frame.cursor_);
  frame.ShowCursor(true);
  EXPECT_FALSE((frame.Flags() & Rondel::FlagCursorHidden) != 0);
}

// The main loop on the virtual clock.

TEST_F(FrameTest, TheFirstPassRunsMaxUpdatesStepsThenOneStepPerFrameTime) {
  Platform::VirtualClock::SetUptimeMilliseconds(3600000);
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  EXPECT_EQ(CountSteps(frame, 1, 0), 20);  // the clock starts at 0: a whole uptime behind
  EXPECT_EQ(CountSteps(frame, 1, 10), 0);
  EXPECT_EQ(CountSteps(frame, 1, 30), 0);
  EXPECT_EQ(CountSteps(frame, 1, 20), 1);
  EXPECT_EQ(CountSteps(frame, 10, 50), 10);
  EXPECT_EQ(CountSteps(frame, 1, 2000), 20);  // a stall: the backlog is dropped
  EXPECT_EQ(CountSteps(frame, 1, 60), 1);
  EXPECT_EQ(frame.displays, 16);
}

TEST_F(FrameTest, TheStepClockSurvivesTheWrapOfTheTickCounter) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  Platform::VirtualClock::SetUptimeMilliseconds(0xFFFFFFFFull - 120);
  frame.RunPass();  // the backlog: steps run, then the clock restarts
  Platform::VirtualClock::AdvanceMilliseconds(1);
  EXPECT_EQ(CountSteps(frame, 6, 50), 6);  // across the wrap
  EXPECT_EQ(CountSteps(frame, 4, 50), 4);
}

// Passes whose frames show nothing new present nothing and wait instead, on
// a display that refreshes every 15 ms, until the next logic step (of 50 ms)
// is due, past the refreshes before it: no pass ends where it began, each
// ends on a step's time, and every step runs when it is due; across the wrap
// of the tick count too.
TEST_F(FrameTest, PassesThatShowNothingNewWaitForTheNextStep) {
  constexpr std::uint64_t kMs = 1000000, kRefresh = 15 * kMs;
  for (const std::uint64_t startMs : {std::uint64_t{1000}, std::uint64_t{0xFFFFFFFF} - 400}) {
    SCOPED_TRACE(startMs);
    Platform::VirtualClock::SetRefreshPeriod(0);
    Platform::VirtualClock::SetUptimeMilliseconds(startMs);
    TestFrame frame;
    ASSERT_TRUE(frame.Init());
    for (int i = 0; i < 3; ++i) frame.RunPass();  // the first frames are shown
    Platform::VirtualClock::SetRefreshPeriod(kRefresh);
    std::vector<std::uint64_t> steps;
    frame.onStep = [&steps](TestFrame&) { steps.push_back(Platform::VirtualClock::UptimeNanoseconds()); };
    const std::uint64_t start = Platform::VirtualClock::UptimeNanoseconds();
    std::uint64_t last = start;
    int passes = 0;
    while (last - start < 1000 * kMs && passes < 500) {
      ASSERT_TRUE(frame.RunPass());
      ++passes;
      const std::uint64_t now = Platform::VirtualClock::UptimeNanoseconds();
      ASSERT_GT(now, last) << "pass " << passes;
      const bool onStep = !steps.empty() && steps.back() == now;
      EXPECT_TRUE(onStep) << "pass " << passes << " ends at " << now << " ns";
      last = now;
    }
    ASSERT_GE(steps.size(), 19u);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 50 * kMs) << "step " << i;
    // A step each pass: 20 a second, where the refreshes alone are 67.
    EXPECT_LE(passes, 21);
  }
}

TEST_F(FrameTest, AnInactivePassRunsNoStepAndDrawsNothing) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.RunPass();
  Platform::Windows::LoseActivation(frame.GetHWND());
  ASSERT_FALSE(frame.IsActive());
  const int steps = frame.fixedSteps;
  const int displays = frame.displays;
  for (int i = 0; i < 3; ++i) {
    Platform::VirtualClock::AdvanceMilliseconds(500);
    EXPECT_TRUE(frame.RunPass());
  }
  EXPECT_EQ(frame.fixedSteps, steps);
  EXPECT_EQ(frame.displays, displays);
}

// A window that gets the focus back runs at once: the inactive pass that
// waits for a message ends on the activation, though the next input comes
// only much later, and the pass after it steps and draws.
TEST_F(FrameTest, AWindowThatIsActiveAgainRunsAtOnce) {
  using Platform::Test::WindowChange;
  constexpr int kUsageA = 0x04;
  const std::pair<WindowChange, WindowChange> changes[] = {
      {WindowChange::FocusLost, WindowChange::FocusGained},
      {WindowChange::Minimised, WindowChange::Restored},
  };
  for (const auto& [away, back] : changes) {
    SCOPED_TRACE(static_cast<int>(away));
    Platform::Test::ClearScript();
    TestFrame frame;
    ASSERT_TRUE(frame.Init());
    frame.RunPass();
    Platform::Test::ScriptWindowChange(frame.GetHWND(), away);
    CountSteps(frame, 1, 100);
    ASSERT_FALSE(frame.IsActive());
    Platform::Test::ScriptWindowChange(frame.GetHWND(), back, 3);
    Platform::Test::ScriptKey(frame.GetHWND(), kUsageA, true, 1000);
    // Inactive passes, each dispatching one message or waiting for one.
    int inactiveSteps = 0;
    for (int pass = 0; pass < 10 && !frame.IsActive(); ++pass) inactiveSteps += CountSteps(frame, 1, 100);
    EXPECT_EQ(inactiveSteps, 0);
    EXPECT_TRUE(frame.IsActive());
    EXPECT_EQ(Platform::Test::ScriptedEvents(), 1u) << "the game stood still until the key";
    const int displays = frame.displays;
    EXPECT_GT(CountSteps(frame, 1, 100), 0);
    EXPECT_GT(frame.displays, displays);
    Platform::Test::ClearScript();
  }
}

// A step that makes the steps longer ends its pass; the next step comes the
// new length after it, and none runs before: what the step clock is ahead of
// the tick count is a wait, not a backlog. Across the wrap of the tick count
// too.
TEST_F(FrameTest, AStepThatLengthensTheStepsIsFollowedOneNewLengthLater) {
  for (const std::uint64_t startMs : {std::uint64_t{3600000}, std::uint64_t{0xFFFFFFFF} - 130}) {
    SCOPED_TRACE(startMs);
    Platform::VirtualClock::SetUptimeMilliseconds(startMs);
    TestFrame frame;
    ASSERT_TRUE(frame.Init());
    frame.RunPass();  // the backlog: steps run, then the clock restarts
    EXPECT_EQ(CountSteps(frame, 1, 60), 1);
    frame.onStep = [](TestFrame& f) { f.Settings().SetVarF("frametime", 200000.0f); };
    EXPECT_EQ(CountSteps(frame, 1, 50), 1);  // the clock is now 140 ms ahead
    frame.onStep = nullptr;
    EXPECT_EQ(CountSteps(frame, 1, 100), 0);
    EXPECT_EQ(CountSteps(frame, 1, 100), 0);
    EXPECT_EQ(CountSteps(frame, 1, 150), 1);
    EXPECT_EQ(CountSteps(frame, 5, 200), 5);
  }
}

// Ten switches to full screen and back leave the window where it stood.
TEST_F(FrameTest, FullScreenRoundTripsPutTheWindowBackWhereItStood) {
  TestFrame frame;
  frame.fullscreenWidth = 640;
  frame.fullscreenHeight = 480;
  ASSERT_TRUE(frame.Init());
  HWND hwnd = frame.GetHWND();
  SetWindowPos(hwnd, nullptr, 37, 91, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT before{};
  GetWindowRect(hwnd, &before);
  for (int trip = 1; trip <= 10; ++trip) {
    SCOPED_TRACE(trip);
    ASSERT_TRUE(frame.ToggleFullscreen());
    frame.RunPass();
    ASSERT_TRUE(frame.ToggleFullscreen());
    frame.RunPass();
    RECT after{};
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
  }
}

TEST_F(FrameTest, DrawnFramesReachTheWindowThroughItsPaint) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.background = 0xFF0000;
  frame.RunPass();  // draws and invalidates
  frame.RunPass();  // the paint copies the page
  const Platform::Test::PictureView surface = Platform::Test::WindowPicture(frame.GetHWND());
  ASSERT_FALSE(surface.pixels.empty());
  EXPECT_EQ(surface.pixels[surface.pixels.size() / 2], 0xFF0000u);
  EXPECT_GE(frame.lastElapsed, 0.0f);
  EXPECT_LE(frame.lastElapsed, 10.0f);
}

// A program may draw into its window's DC beside the page: while it draws a
// frame (after the states drew, before the page is shown), or once the page
// was copied into the window by the paint. Either way the host gets one
// picture a frame, and it is the last one drawn.
namespace WindowDC {

// A white block in the top left corner of the window's picture.
void DrawMark(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  const RECT block{0, 0, 8, 8};
  FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(hwnd, dc);
}

WNDPROC framesProcedure = nullptr;

LRESULT CALLBACK MarkAfterPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(framesProcedure, hwnd, message, wParam, lParam);
  if (message == WM_PAINT) DrawMark(hwnd);
  return result;
}

// Each picture the host gets, and whether the mark was on it.
std::vector<bool> presentedMarks;

void RecordPresent(HWND window, bool fullscreen) {
  if (fullscreen) return;
  const Platform::Test::PictureView surface = Platform::Test::WindowPicture(window);
  presentedMarks.push_back(!surface.pixels.empty() && surface.pixels[0] == 0xFFFFFFu);
}

}  // namespace WindowDC

TEST_F(FrameTest, AFrameThatAlsoDrawsIntoTheWindowDCReachesTheHostOnce) {
  enum class Drawing { None, WhileTheFrameDraws, AfterThePaint };
  for (Drawing drawing : {Drawing::None, Drawing::WhileTheFrameDraws, Drawing::AfterThePaint}) {
    SCOPED_TRACE(static_cast<int>(drawing));
    TestFrame frame;
    ASSERT_TRUE(frame.Init());
    HWND hwnd = frame.GetHWND();
    if (drawing == Drawing::WhileTheFrameDraws) frame.onDisplay = [](TestFrame& f) { WindowDC::DrawMark(f.GetHWND()); };
    if (drawing == Drawing::AfterThePaint) {
      WindowDC::framesProcedure = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowDC::MarkAfterPaint)));
    }
    frame.RunPass();  // the first frame is drawn and waits for its paint
    WindowDC::presentedMarks.clear();
    Platform::Test::WatchPresents(&WindowDC::RecordPresent);
    constexpr int kFrames = 5;
    for (int i = 0; i < kFrames; ++i) frame.RunPass();
    Platform::Test::WatchPresents(nullptr);
    EXPECT_EQ(WindowDC::presentedMarks.size(), static_cast<size_t>(kFrames));
    // What was drawn after the page's copy shows; what the copy covered does not.
    const bool shown = drawing == Drawing::AfterThePaint;
    for (bool mark : WindowDC::presentedMarks) EXPECT_EQ(mark, shown);
  }
}

TEST_F(FrameTest, AQueuedShutDownEndsRunWithZeroAndExitRunsTwice) {
  TestFrame frame;
  frame.onStep = [](TestFrame& f) {
    if (f.fixedSteps == 25) EventQueue::Instance()->QueueEvent("App.ShutDown", 0, 0, 0, 0);
  };
  frame.onDisplay = [](TestFrame&) { Platform::VirtualClock::AdvanceMilliseconds(50); };
  Platform::Test::MessageCapture capture;
  EXPECT_EQ(frame.Run(), 0);
  EXPECT_EQ(frame.exits, 2);
  EXPECT_EQ(frame.fixedSteps, 26);  // the event is carried out at the start of the next step
  EXPECT_TRUE(frame.IsQuitting());
  EXPECT_EQ(frame.WindowPage(), nullptr);
  EXPECT_EQ(Vek::Service::Environment::Instance()->GetService("Application"), nullptr);
  // Shutdown: WM_CLOSE, then WM_DESTROY and WM_NCDESTROY; the quit follows.
  std::vector<UINT> all;
  for (const auto& m : capture.Messages()) all.push_back(m.message);
  EXPECT_TRUE(InOrder(all, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(FindWindowA("RondelClass", nullptr), nullptr);
  // The frame events of the window reached the application one step late.
  EXPECT_TRUE(std::any_of(frame.events.begin(), frame.events.end(), [](const RondelEvent& e) {
    return e.type == RondelEvent::WindowMessage && e.p1 == static_cast<std::intptr_t>(WM_CREATE);
  }));
  frame.Exit();  // a third call finds nothing either
  EXPECT_TRUE(frame.Shutdown());
}

// Display modes.

TEST_F(FrameTest, AltEnterSwitchesToFullScreenAndBackRestoringTheWindow) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.Settings().SetVarI("fs_resx", 640);
  frame.Settings().SetVarI("fs_resy", 480);
  frame.EventProducer<RondelEvent>::AddListener(&frame);
  HWND hwnd = frame.GetHWND();
  RECT before{};
  GetWindowRect(hwnd, &before);

  ASSERT_TRUE(frame.ToggleFullscreen());
  EXPECT_TRUE(frame.IsFullscreen());
  EXPECT_TRUE(Platform::Test::Fullscreen().active);
  EXPECT_EQ(frame.GetPage(), frame.FullscreenPage());
  EXPECT_EQ(frame.Settings().GetVarI("resx"), 640);
  EXPECT_EQ(frame.Settings().GetVarI("resy"), 480);
  EXPECT_EQ(frame.Settings().GetVarI("windowed_resy"), 300);
  ASSERT_FALSE(frame.events.empty());
  EXPECT_EQ(frame.events.back().type, RondelEvent::DisplayChanged);
  EXPECT_EQ(frame.events.back().p1, 16);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & static_cast<LONG>(WS_CAPTION), 0);
  frame.background = 0x00FF00;
  frame.RunPass();
  const auto& picture = Platform::Test::Fullscreen().picture;
  ASSERT_EQ(picture.width, 640);
  EXPECT_EQ(picture.pixels[picture.pixels.size() / 2], 0x00FF00u);

  ASSERT_TRUE(frame.ToggleFullscreen());
  EXPECT_FALSE(frame.IsFullscreen());
  EXPECT_FALSE(Platform::Test::Fullscreen().active);
  EXPECT_EQ(frame.GetPage(), frame.WindowPage());
  EXPECT_EQ(frame.Settings().GetVarI("resx"), 640);
  EXPECT_EQ(frame.Settings().GetVarI("resy"), 300);
  RECT after{};
  GetWindowRect(hwnd, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & static_cast<LONG>(WS_CAPTION), 0);
}

TEST_F(FrameTest, AFullScreenStartWhoseModeIsRefusedFallsBackToTheWindowPage) {
  // A frame of 640 by 480 asks for a mode every host offers; without it the
  // display refuses the switch.
  auto is640x480 = [](const Platform::Test::DisplayMode& m) { return m.width == 640 && m.height == 480; };
  auto offered = [&] {
    const auto modes = Platform::Test::FullscreenModes();
    return std::any_of(modes.begin(), modes.end(), is640x480);
  };
  ASSERT_TRUE(offered());
  auto modes = Platform::Test::FullscreenModes();
  std::erase_if(modes, is640x480);
  Platform::Test::SetFullscreenModes(modes);
  ASSERT_FALSE(offered());
  TestFrame frame;
  frame.height = 480;
  frame.flags = Rondel::FlagCaption | Rondel::FlagFullscreen;
  ASSERT_TRUE(frame.Init());
  EXPECT_FALSE(frame.IsFullscreen());
  EXPECT_FALSE(Platform::Test::Fullscreen().active);
  ASSERT_NE(frame.WindowPage(), nullptr);
  EXPECT_EQ(frame.GetPage(), frame.WindowPage());
  // The windowed page keeps the client size.
  EXPECT_EQ(frame.WindowPage()->Width(), 640);
  EXPECT_EQ(frame.WindowPage()->Height(), 480);
  frame.RunPass();
  EXPECT_GT(frame.displays, 0);
}

TEST_F(FrameTest, AFullScreenStartAtAnOfferedModeTakesIt) {
  // The counterpart of the refused mode above: the same frame with the mode
  // offered goes full-screen, so the fallback is the refusal's doing.
  TestFrame frame;
  frame.height = 480;
  frame.flags = Rondel::FlagCaption | Rondel::FlagFullscreen;
  ASSERT_TRUE(frame.Init());
  EXPECT_TRUE(frame.IsFullscreen());
  EXPECT_TRUE(Platform::Test::Fullscreen().active);
}

TEST_F(FrameTest, AFullScreenStartAt24BitsTriesThirtyTwoBits) {
  Platform::Test::SetFullscreenModes({{640, 300, 32}});
  TestFrame frame;
  frame.depth = 24;
  frame.flags = Rondel::FlagCaption | Rondel::FlagFullscreen;
  ASSERT_TRUE(frame.Init());
  EXPECT_TRUE(frame.IsFullscreen());
  EXPECT_EQ(frame.PageDepth(), 32u);
  ASSERT_TRUE(frame.ToggleFullscreen());  // back to the window, at the depth asked for
  EXPECT_EQ(frame.PageDepth(), 24u);
  EXPECT_EQ(frame.WindowPage()->Width(), 640);
  EXPECT_EQ(frame.WindowPage()->Height(), 300);
}

// What a display switch left: the mode shown, the page in use and the
// window's client area.
struct Shown {
  bool fullscreen;
  Platform::Test::DisplayMode mode;
  int pageWidth;
  int pageHeight;
  int clientWidth;
  int clientHeight;
  bool caption;

  static Shown Of(TestFrame& frame) {
    Shown s{frame.IsFullscreen(), Platform::Test::Fullscreen().mode, 0, 0, 0, 0, false};
    if (!Platform::Test::Fullscreen().active) s.mode = Platform::Test::DisplayMode{0, 0, 0};
    if (Vek::Graphic::GFXPage* page = frame.GetPage()) {
      s.pageWidth = page->Width();
      s.pageHeight = page->Height();
    }
    Platform::Windows::ClientSize(frame.GetHWND(), s.clientWidth, s.clientHeight);
    s.caption = (GetWindowLongA(frame.GetHWND(), GWL_STYLE) & static_cast<LONG>(WS_CAPTION)) != 0;
    return s;
  }
  bool operator==(const Shown& o) const {
    return fullscreen == o.fullscreen && mode.width == o.mode.width && mode.height == o.mode.height &&
           mode.depth == o.mode.depth && pageWidth == o.pageWidth && pageHeight == o.pageHeight &&
           (fullscreen || (clientWidth == o.clientWidth && clientHeight == o.clientHeight)) && caption == o.caption;
  }
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << (s.fullscreen ? "full screen " : "window ") << s.mode.width << "x" << s.mode.height << "x"
             << s.mode.depth << ", page " << s.pageWidth << "x" << s.pageHeight << ", client " << s.clientWidth << "x"
             << s.clientHeight << (s.caption ? ", caption" : "");
}

// A frame of the game's making: a 640 by 300 window page, and 640 by 480
// stored as the full-screen mode once the frame exists.
void MakeGameLike(TestFrame& frame, bool fullscreenStart) {
  frame.fullscreenWidth = 640;
  frame.fullscreenHeight = 480;
  if (fullscreenStart) frame.flags |= Rondel::FlagFullscreen;
}

const Shown kWindowOfThePage{false, {0, 0, 0}, 640, 300, 640, 300, true};
const Shown kAltEnterMode{true, {640, 480, 16}, 640, 480, 0, 0, false};

TEST_F(FrameTest, AFullScreenStartShowsTheModeAltEnterGives) {
  {
    TestFrame windowed;
    MakeGameLike(windowed, false);
    ASSERT_TRUE(windowed.Start());
    ASSERT_TRUE(windowed.ToggleFullscreen());
    EXPECT_EQ(Shown::Of(windowed), kAltEnterMode);
  }
  // Whether or not the display offers a mode of the window's size.
  for (bool offered : {false, true}) {
    SCOPED_TRACE(offered ? "640x300 offered" : "no 640x300 mode");
    Platform::Test::ResetDisplay();
    if (offered) {
      auto modes = Platform::Test::FullscreenModes();
      modes.push_back({640, 300, 16});
      Platform::Test::SetFullscreenModes(modes);
    }
    TestFrame frame;
    MakeGameLike(frame, true);
    ASSERT_TRUE(frame.Start());
    EXPECT_EQ(Shown::Of(frame), kAltEnterMode);
    ASSERT_FALSE(frame.events.empty());
    EXPECT_EQ(frame.events.back().type, RondelEvent::DisplayChanged);
    frame.RunPass();
    EXPECT_EQ(Platform::Test::Fullscreen().picture.height, 480);
    // Alt+Enter leaves it for a window whose client area is the page.
    ASSERT_TRUE(frame.ToggleFullscreen());
    EXPECT_EQ(Shown::Of(frame), kWindowOfThePage);
  }
}

TEST_F(FrameTest, AFullScreenStartThatFailsShowsThePageUnscaledInAWindow) {
  Platform::Faults::Fail("IDirectDraw::SetDisplayMode", static_cast<DWORD>(DDERR_INVALIDMODE),
                         Platform::Faults::kAlways);
  TestFrame frame;
  MakeGameLike(frame, true);
  ASSERT_TRUE(frame.Start());
  EXPECT_EQ(Shown::Of(frame), kWindowOfThePage);
  frame.RunPass();
  frame.RunPass();
  const Platform::Test::PictureView surface = Platform::Test::WindowPicture(frame.GetHWND());
  ASSERT_FALSE(surface.pixels.empty());
  EXPECT_EQ(surface.width, 640);
  EXPECT_EQ(surface.height, 300);
  // Once the display takes the mode, Alt+Enter goes there and back again.
  Platform::Faults::ClearAll();
  ASSERT_TRUE(frame.ToggleFullscreen());
  EXPECT_EQ(Shown::Of(frame), kAltEnterMode);
  ASSERT_TRUE(frame.ToggleFullscreen());
  EXPECT_EQ(Shown::Of(frame), kWindowOfThePage);
}

// Screenshots.

TEST_F(FrameTest, AScreenshotWritesTheNextDrawnFrameWithoutTheConsole) {
  const Vek::string file = Misc::AppFilePath("shot.igf");
  ShellTest::RemoveLayerFile(file);
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.background = 0x0000FF;
  frame.ToggleConsole();
  frame.Print("a console line");
  frame.SaveScreenshot(frame.AppFile("shot.igf").CStr());
  EXPECT_EQ(frame.ScreenshotName(), file);
  frame.RunPass();
  EXPECT_FALSE(frame.ScreenshotPending());
  Vek::Graphic::Image shot(file.CStr());
  ASSERT_EQ(shot.GetDepth(), frame.WindowPage()->Depth());
  EXPECT_EQ(shot.GetWidth(), 640u);
  EXPECT_EQ(shot.GetHeight(), 300u);
  const unsigned blue = frame.WindowPage()->MapColor(0x0000FF);
  for (unsigned y = 0; y < 300; y += 7) {
    for (unsigned x = 0; x < 640; x += 5) ASSERT_EQ(shot.GetPixel(x, y), blue) << x << "," << y;
  }
  // The page itself carries the overlay.
  bool overlay = false;
  for (int x = 4; x < 60 && !overlay; ++x) overlay = frame.WindowPage()->GetPixel(x, 8) != blue;
  EXPECT_TRUE(overlay);
  ShellTest::RemoveLayerFile(file);
}

// A screenshot the disk has no room for leaves the one before it as it was,
// and the failed save says so.
TEST_F(FrameTest, AScreenshotThatCannotBeWrittenKeepsTheOneBefore) {
  const Vek::string file = Misc::AppFilePath("shot.igf");
  ShellTest::RemoveLayerFile(file);
  auto bytes = [&file] {
    Vek::IO::FileStream in(file, 1);
    std::string read(in.IsOpen() ? static_cast<size_t>(in.GetSize()) : 0, '\0');
    read.resize(in.ReadBlock(read.data(), static_cast<std::uint32_t>(read.size())));
    return read;
  };
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.background = 0x0000FF;
  frame.SaveScreenshot(file.CStr());
  frame.RunPass();
  const std::string before = bytes();
  ASSERT_GT(before.size(), 640u * 300u * 2u);

  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  frame.background = 0xFF0000;
  frame.SaveScreenshot(file.CStr());
  Platform::Faults::Fail("WriteFile", ERROR_DISK_FULL, Platform::Faults::kAlways);
  frame.RunPass();
  Platform::Faults::ClearAll();
  EXPECT_FALSE(frame.ScreenshotPending());
  EXPECT_TRUE(bytes() == before) << "the shot before is kept whole";
  const std::vector<std::string> said = {"Fehler: Image.Save Could'nt save " + std::string(file.CStr()) + ".\n"};
  EXPECT_EQ(viewer.Lines(), said);
  ShellTest::RemoveLayerFile(file);
}

// Global events and states.

class NamedState : public RDGameState<Vek::Graphic::GFXPage> {
 public:
  ICloneAble* Clone() override { return new NamedState(*this); }
  void Display(Vek::Graphic::GFXPage*) override {}
};

ICloneAble* MakeNamedState() { return new NamedState(); }

TEST_F(FrameTest, ChangeStateTextsMakeRegisteredStatesWithTheirParameters) {
  CloneFactory::Instance().RegisterClass("GSTest", &MakeNamedState, true);
  TestFrame frame;
  IEventQueue* queue = EventQueue::Instance();
  struct Case {
    const char* text;
    std::map<Vek::string, Vek::string> parameters;
  } cases[] = {
      {"GSTest", {}},
      {"GSTest( LoadGame=1 )", {{"LoadGame", "1"}}},
      {"GSTest(a=1, b , =2,a=3)", {{"a", "3"}, {"", "2"}}},
      {"GSTest(x=1", {}},
  };
  for (const Case& c : cases) {
    queue->QueueEvent("App.ChangeState", c.text, 0, 0, 0, 0);
    queue->ProcessEvents();
    ASSERT_EQ(frame.States().size(), 1u) << c.text;
    EXPECT_EQ(frame.States().back()->ClassName, Vek::string("GSTest"));
    EXPECT_EQ(frame.States().back()->Parameters, c.parameters) << c.text;
  }
  queue->QueueEvent("App.ChangeState", "Missing(a=1)", 0, 0, 0, 0);
  queue->QueueEvent("App.PushState", "GSTest( LoadGame=1 )", 0, 0, 0, 0);  // the whole text is no class
  queue->ProcessEvents();
  EXPECT_EQ(frame.States().size(), 1u);
  queue->QueueEvent("App.PushState", "GSTest", 0, 0, 0, 0);
  queue->QueueEvent("App.PushState", 0, 0, 0, 0);
  queue->ProcessEvents();
  EXPECT_EQ(frame.States().size(), 2u);
  queue->QueueEvent("App.PopState", 0, 0, 0, 0);
  queue->QueueEvent("App.ChangeState", 0, 0, 0, 0);  // no text: pops only
  queue->ProcessEvents();
  EXPECT_TRUE(frame.States().empty());
  auto* direct = new NamedState();
  queue->QueueEvent("App.PushState", reinterpret_cast<std::intptr_t>(direct), 0, 0, 0);
  queue->ProcessEvents();
  EXPECT_EQ(frame.States().back(), direct);
}

TEST_F(FrameTest, NamedImagesAreOwnedByTheFrame) {
  TestFrame frame;
  auto* first = new Vek::Graphic::Image(2, 2, 16);
  frame.AddImage("a", first);
  frame.AddImage("a", first);  // the same object stays
  EXPECT_EQ(frame.Images().at("a"), first);
  frame.AddImage("a", new Vek::Graphic::Image(3, 3, 16));  // the old one is deleted
  EXPECT_EQ(frame.Images().at("a")->GetWidth(), 3u);
  frame.RemoveImage("missing");
  frame.RemoveImage("a");
  EXPECT_TRUE(frame.Images().empty());
  EXPECT_EQ(frame.LoadImage("no-such-image.igf"), nullptr);
}

// The command line.

TEST_F(FrameTest, CommandLinesSplitAtBlanksAndKeepQuotedParts) {
  TestFrame frame;
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"game \"two words\" end", {"game", "two words", "end"}},
      {"a \"\" b", {"a", "", "b"}},
      {"word\"quoted part\"", {"wordquoted part"}},
      {"  spaced\tout  ", {"spaced\tout"}},
      {"open\"", {"open"}},
      {"\"unclosed part", {"unclosed part"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    frame.ParseCommandLine(c.line);
    std::vector<std::string> got;
    for (const auto& a : frame.Arguments()) got.emplace_back(a.CStr());
    EXPECT_EQ(got, c.arguments) << c.line;
  }
  frame.ParseCommandLine("game -f /w -F - x");
  EXPECT_TRUE(frame.HasSwitch("f"));
  EXPECT_TRUE(frame.HasSwitch("w"));
  EXPECT_TRUE(frame.HasSwitch("F"));
  EXPECT_TRUE(frame.HasSwitch(""));  // the lone dash
  EXPECT_FALSE(frame.HasSwitch("x"));
  // Letter case counts: -F is not the switch f, nor -f the switch F.
  frame.ParseCommandLine("game -F");
  EXPECT_FALSE(frame.HasSwitch("f"));
  frame.ParseCommandLine("game -f");
  EXPECT_FALSE(frame.HasSwitch("F"));
}

// Destroys the frame it was given, once, when it hears of it: as a frame
// event queued or sent to it, or as a change of the frame's store.
class FrameDestroyer : public EventListener<RondelEvent> {
 public:
  FrameDestroyer(TestFrame*& frame, bool onQueue) : frame_(frame), onQueue_(onQueue) {}
  void QueueEvent(const RondelEvent& event) override {
    if (onQueue_) Destroy();
    EventListener<RondelEvent>::QueueEvent(event);
  }
  bool HandleEvent(const RondelEvent&) override {
    if (!onQueue_) Destroy();
    return false;
  }
  void OnChange(LocalRegistry::LocalRegistryEvent, const Vek::string&) { Destroy(); }
  void Destroy() {
    TestFrame* frame = frame_;
    frame_ = nullptr;
    delete frame;
  }

 private:
  TestFrame*& frame_;
  bool onQueue_;
};

// Whatever the frame calls out to may destroy it: the frame event of a
// window message, a console toggle, a console command that changes the
// store, the settings of a resize, the application's Exit at
// WM_DESTROY. The frame's code and its chains of window handlers touch
// nothing of it afterwards.
TEST_F(FrameTest, WhatTheFrameCallsMayDestroyIt) {
  struct Case {
    const char* what;
    bool onQueue;
    std::function<void(TestFrame&, FrameDestroyer&)> act;
  };
  auto resize = [](TestFrame& frame) { SendMessageA(frame.GetHWND(), WM_SIZE, 0, MAKELPARAM(320, 200)); };
  auto type = [](TestFrame& frame, const char* line) {
    frame.ToggleConsole();
    for (const char* c = line; *c; ++c) SendMessageA(frame.GetHWND(), WM_CHAR, static_cast<WPARAM>(*c), 0);
    SendMessageA(frame.GetHWND(), WM_CHAR, 13, 0);
  };
  const Case cases[] = {
      {"a window message's frame event", true,
       [](TestFrame& frame, FrameDestroyer& doom) {
         frame.EventProducer<RondelEvent>::AddListener(&doom);
         SendMessageA(frame.GetHWND(), WM_USER, 0, 0);
       }},
      {"the console toggle", false,
       [](TestFrame& frame, FrameDestroyer& doom) {
         frame.EventProducer<RondelEvent>::AddListener(&doom);
         frame.ToggleConsole();
       }},
      {"a console line that sets a variable", false,
       [&](TestFrame& frame, FrameDestroyer& doom) {
         frame.LocalRegistry::AddListener(LocalRegistry::Listener(&doom, &FrameDestroyer::OnChange));
         type(frame, "set a 5");
       }},
      {"a console line that erases one", false,
       [&](TestFrame& frame, FrameDestroyer& doom) {
         frame.SetVar("a", "1");
         frame.LocalRegistry::AddListener(LocalRegistry::Listener(&doom, &FrameDestroyer::OnChange));
         type(frame, "erase a");
       }},
      {"the application's Exit at WM_DESTROY", false,
       [](TestFrame& frame, FrameDestroyer& doom) {
         frame.onExit = [&doom](TestFrame&) { doom.Destroy(); };
         DestroyWindow(frame.GetHWND());
       }},
      {"a setting of a resize", false,
       [&](TestFrame& frame, FrameDestroyer& doom) {
         frame.MakeSizeable();
         frame.Settings().AddListener(LocalRegistry::Listener(&doom, &FrameDestroyer::OnChange));
         resize(frame);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* frame = new TestFrame();
    ASSERT_TRUE(frame->Init());
    FrameDestroyer doom(frame, c.onQueue);
    c.act(*frame, doom);
    EXPECT_EQ(frame, nullptr);
    delete frame;
    ShellTest::DrainMessages();
    // A frame destroyed inside its window's WM_DESTROY could not take its
    // window class away: the window still existed.
    UnregisterClassA("RondelClass", nullptr);
  }
}

TEST_F(FrameTest, ToggleConsoleSendsItsEventAndPausesTheLogic) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.EventProducer<RondelEvent>::AddListener(&frame);
  frame.RunPass();
  frame.Pause();
  frame.ToggleConsole();
  ASSERT_FALSE(frame.events.empty());
  EXPECT_EQ(frame.events.back().type, RondelEvent::ConsoleToggled);
  EXPECT_EQ(frame.events.back().p1, 1);
  EXPECT_EQ(CountSteps(frame, 3, 100), 0);
  EXPECT_EQ(frame.displays, 4);  // drawing goes on
  frame.ToggleConsole();
  EXPECT_EQ(frame.events.back().p1, 0);
  EXPECT_FALSE((frame.Flags() & Rondel::FlagPaused) != 0);  // closing resumes even after Pause
  EXPECT_GT(CountSteps(frame, 1, 100), 0);
}

}  // namespace
