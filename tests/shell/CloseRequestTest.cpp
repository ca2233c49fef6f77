// A close request from the machine ends the frame's run whenever it comes:
// at every pass of the message pump while the frame switches to full screen
// and back (Alt+Enter), loses and regains the focus, or is minimised and
// restored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/Reset.h"
#include "platform/testing/Script.h"
#include "tests/shell/FrameSupport.h"

namespace {

using Platform::Test::WindowChange;
using ShellTest::FrameTest;
using ShellTest::TestFrame;

constexpr int kUsageEnter = 40;
constexpr int kUsageLeftAlt = 226;
// Steps after which a frame whose close was lost is ended by the test.
constexpr int kStepLimit = 200;

// An event scripted for the frame's window, `pass` passes after the frame's
// third step.
struct Scripted {
  unsigned pass;
  std::function<void(HWND window, unsigned pass)> script;
};

Scripted Key(unsigned pass, int usage, bool down, bool alt = false) {
  return {pass, [=](HWND w, unsigned at) { Platform::Test::ScriptKey(w, usage, down, at, false, alt); }};
}

Scripted Change(unsigned pass, WindowChange change) {
  return {pass, [=](HWND w, unsigned at) { Platform::Test::ScriptWindowChange(w, change, at); }};
}

// Alt+Enter twice: Alt held around each Enter, so the frame's input finds it
// down when it reads the keys.
std::vector<Scripted> AltEnterTwice() {
  std::vector<Scripted> events;
  for (unsigned at : {0u, 50u}) {
    events.push_back(Key(at, kUsageLeftAlt, true));
    events.push_back(Key(at + 10, kUsageEnter, true, true));
    events.push_back(Key(at + 20, kUsageEnter, false, true));
    events.push_back(Key(at + 30, kUsageLeftAlt, false));
  }
  return events;
}

std::vector<Scripted> Pair(WindowChange first, WindowChange second) { return {Change(0, first), Change(4, second)}; }

TEST_F(FrameTest, ACloseRequestEndsTheRunAtEveryPassOfSwitchingFocusingAndShowing) {
  struct Transition {
    const char* name;
    std::vector<Scripted> events;
    int switches;  // full-screen switches it makes when no close cuts it short
  };
  const Transition transitions[] = {
      {"Alt+Enter to full screen and back", AltEnterTwice(), 2},
      {"the focus lost and regained", Pair(WindowChange::FocusLost, WindowChange::FocusGained), 0},
      {"minimised and restored", Pair(WindowChange::Minimised, WindowChange::Restored), 0},
  };
  for (const Transition& t : transitions) {
    const unsigned last = t.events.back().pass + 6;
    for (unsigned at = 0; at <= last; ++at) {
      SCOPED_TRACE(std::string(t.name) + ", the close at pass " + std::to_string(at));
      Platform::Test::ResetLayer();
      Platform::VirtualClock::Reset();
      TestFrame frame;
      frame.fullscreenWidth = 640;
      frame.fullscreenHeight = 480;
      frame.onDisplay = [](TestFrame&) { Platform::VirtualClock::AdvanceMilliseconds(50); };
      bool lost = false;
      frame.onStep = [&](TestFrame& f) {
        if (f.fixedSteps == 3) {
          for (const Scripted& s : t.events) s.script(f.GetHWND(), s.pass);
          Platform::Test::ScriptWindowChange(f.GetHWND(), WindowChange::Close, at);
        }
        if (f.fixedSteps == kStepLimit) {
          lost = true;
          f.PostClose();
        }
      };
      frame.EventProducer<RondelEvent>::AddListener(&frame);
      frame.Run();
      EXPECT_FALSE(lost) << "the close request was lost";
      EXPECT_TRUE(frame.IsQuitting());
      EXPECT_FALSE(IsWindow(frame.GetHWND()));
      if (at == last) {
        int switches = 0;
        for (const RondelEvent& e : frame.events) switches += e.type == RondelEvent::DisplayChanged ? 1 : 0;
        EXPECT_EQ(switches, t.switches) << "the transition happened before the close";
      }
    }
  }
}

}  // namespace
