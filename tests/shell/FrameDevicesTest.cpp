#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/AppPath.h"
#include "core/Environment.h"
#include "core/WADFile.h"
#include "devices/DXInput.h"
#include "devices/DXSound.h"
#include "devices/WinInput.h"
#include "platform/testing/Audio.h"
#include "platform/testing/InputDevices.h"
#include "platform/testing/TempFolder.h"
#include "tests/devices/SoundTestSupport.h"
#include "tests/shell/FrameSupport.h"

namespace {

using ShellTest::FrameTest;
using ShellTest::TestFrame;

bool HasLine(const TestFrame& frame, const char* text) {
  const auto& lines = frame.Lines();
  return std::find(lines.begin(), lines.end(), Vek::string(text)) != lines.end();
}

class FrameDevices : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Platform::AudioTest::SetDeviceAvailable(true);
    // The test's keyboard is the only one, so no other keyboard's keys mix in.
    Platform::Test::ResetInputDevices();
    keyboard = Platform::Test::AddStandardKeyboard();
  }
  void TearDown() override {
    // The sound service outlives every frame; a test leaves it released.
    DXSound::Instance().Release();
    Platform::AudioTest::SetDeviceAvailable(true);
    FrameTest::TearDown();
  }
  // One pass a step later, so the input service reads its devices.
  static void Pass(TestFrame& frame) {
    Platform::VirtualClock::AdvanceMilliseconds(60);
    frame.RunPass();
  }
  // The keys go down for a pass (in the order given), then up again; the
  // frame acts on a one-shot press at the pass after the one that read it.
  // A started frame with a full-screen mode the layer offers.
  static void StartForSwitching(TestFrame& frame) {
    ASSERT_TRUE(frame.Init());
    frame.Settings().SetVarI("fs_resx", 640);
    frame.Settings().SetVarI("fs_resy", 480);
    Pass(frame);
  }
  void Press(TestFrame& frame, std::initializer_list<int> keys) {
    for (int key : keys) Platform::Test::SetInputKey(keyboard, key, true);
    Pass(frame);
    Pass(frame);
    for (int key : keys) Platform::Test::SetInputKey(keyboard, key, false);
    Pass(frame);
  }

  unsigned keyboard = 0;
};

TEST_F(FrameDevices, TheInputServiceFollowsTheFlagsAndIsReleasedByShutdown) {
  struct Case {
    int flags;
    bool windowsInput;
  } cases[] = {{Rondel::FlagCaption, false},
               {Rondel::FlagCaption | Rondel::FlagWindowsInput, true},
               {Rondel::FlagFullscreen, false}};
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    TestFrame frame;
    frame.flags = c.flags;
    ASSERT_TRUE(frame.Init());
    ASSERT_TRUE(frame.InputCreated());
    ASSERT_NE(frame.Input(), nullptr);
    EXPECT_EQ(env->GetService("Input"), static_cast<Vek::IService*>(frame.Input()));
    EXPECT_EQ(dynamic_cast<Ostra::CWinInput*>(frame.Input()) != nullptr, c.windowsInput);
    EXPECT_EQ(dynamic_cast<Ostra::CDXInput*>(frame.Input()) != nullptr, !c.windowsInput);
    EXPECT_EQ(frame.Input()->TaskValue, 1000);
    if (frame.IsFullscreen()) {
      ASSERT_TRUE(frame.ToggleFullscreen());
    }
    for (int i = 0; i < 2; ++i) {  // a second shutdown changes nothing
      EXPECT_TRUE(frame.Shutdown());
      EXPECT_EQ(env->GetService("Input"), nullptr);
      EXPECT_EQ(frame.Input(), nullptr);
      EXPECT_FALSE(frame.InputCreated());
    }
  }
}

TEST_F(FrameDevices, ASecondCreateMakesNoSecondInputService) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  Ostra::OsInput* input = frame.Input();
  ASSERT_TRUE(frame.Create(640, 300, 16, Rondel::FlagCaption));
  EXPECT_EQ(frame.Input(), input);
}

TEST_F(FrameDevices, AFailedInputStartFailsCreateAndShutdownReleasesTheInput) {
  Platform::Faults::Fail("DirectInput8Create", static_cast<DWORD>(0x80004005), Platform::Faults::kAlways);
  TestFrame frame;
  EXPECT_FALSE(frame.Init());
  EXPECT_NE(frame.Input(), nullptr);  // kept for the shutdown
  EXPECT_FALSE(frame.InputCreated());
  EXPECT_EQ(Vek::Service::Environment::Instance()->GetService("Input"), nullptr);
  Platform::Faults::ClearAll();
  frame.Shutdown();
  EXPECT_EQ(frame.Input(), nullptr);
}

TEST_F(FrameDevices, ShutdownTakesTheInputHookOutOfTheChainAlsoWithoutTheWindow) {
  for (bool windowFirst : {false, true}) {
    SCOPED_TRACE(windowFirst);
    TestFrame frame;
    ASSERT_TRUE(frame.Init());
    if (windowFirst) DestroyWindow(frame.GetHWND());
    frame.Shutdown();
    // A probe in the frame's own chain, which lies behind the input hook:
    // a message through the window service's chain reaches it, not a hook
    // whose service is gone.
    UINT reached = 0;
    frame.Handlers().AddHandler("Probe", &reached, [](void* seen, HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
      *static_cast<UINT*>(seen) = message;
      return 1;
    });
    EXPECT_EQ(frame.WindowService().Handlers().Dispatch(nullptr, WM_USER + 7, 0, 0), 1);
    EXPECT_EQ(reached, static_cast<UINT>(WM_USER + 7));
    frame.Handlers().RemoveHandler("Probe");
  }
}

TEST_F(FrameDevices, InputEventsReachTheFramesBusWithoutTheirText) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  frame.EventProducer<RondelEvent>::AddListener(&frame);
  frame.ProcessListenerQueues();
  frame.events.clear();
  Ostra::tInputEvent event(5, 65, 2);
  event.text = "dropped";
  EXPECT_FALSE(static_cast<IEventProducer<Ostra::tInputEvent>*>(frame.Input())->SendEvent(event));
  frame.ProcessListenerQueues();
  ASSERT_EQ(frame.events.size(), 1u);
  const RondelEvent& e = frame.events.front();
  EXPECT_EQ(e.type, RondelEvent::InputEvent);
  EXPECT_EQ(e.text, Vek::string("rondel"));
  EXPECT_EQ(e.p1, 5);
  EXPECT_EQ(e.p2, 65);
  EXPECT_EQ(e.p3, 2);
  EXPECT_EQ(e.p4, 0);
}

TEST_F(FrameDevices, SoundSetUpReportsItsOutcomeInTheConsole) {
  constexpr DWORD kFailure = 0x80004005;
  struct Case {
    const char* what;
    bool device;
    DWORD createFault;
    const char* line;
    bool starts;
  } cases[] = {// first: the sound device stays open once a service has opened it
               {"no device", false, 0, "No sound available.", true},
               {"a device", true, 0, "Sound initialized.", true},
               {"no driver", true, static_cast<DWORD>(DSERR_NODRIVER), "No sound available.", true},
               {"a failed create", true, kFailure, "Sound initialization failed.", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::AudioTest::SetDeviceAvailable(c.device);
    if (c.createFault != 0) Platform::Faults::Fail("DirectSoundCreate", c.createFault);
    TestFrame frame;
    EXPECT_EQ(frame.Init(), c.starts);
    EXPECT_TRUE(HasLine(frame, c.line));
    EXPECT_EQ(frame.SoundInitialised(), c.starts);
    EXPECT_EQ(frame.GetHWND() != nullptr, c.starts);
    EXPECT_EQ(DXSound::Instance().IsInitialized(), c.line == std::string("Sound initialized."));
    Platform::Faults::ClearAll();
  }
}

TEST_F(FrameDevices, LoadSoundOpensTheFileThroughTheFileSystem) {
  Platform::Test::TempFolder folder;
  ASSERT_FALSE(folder.Host().empty());
  const std::vector<std::int16_t> samples(441, 1200);
  ASSERT_TRUE(folder.WriteFile("frame_sound.wav", SoundTest::Wave(1, 44100, 16, SoundTest::Samples16(samples))));
  CWADFileSystem::Instance().AddSource(folder.Windows().c_str());
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  const int id = frame.LoadSound("frame_sound.wav", false);
  EXPECT_NE(id, 0);
  EXPECT_EQ(DXSound::Instance().SoundCount(), 1u);
  EXPECT_EQ(frame.LoadSound("no_such_sound.wav", false), 0);
}

TEST_F(FrameDevices, FunctionKeysOpenTheConsoleAndWriteAScreenshot) {
  const Vek::string shot = Misc::AppFilePath("shot.igf");
  ShellTest::RemoveLayerFile(shot);
  ASSERT_FALSE(ShellTest::LayerFileExists(shot));
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  Pass(frame);
  Press(frame, {87});  // F11
  EXPECT_TRUE((frame.Flags() & Rondel::FlagConsole) != 0);
  Press(frame, {87});
  EXPECT_FALSE((frame.Flags() & Rondel::FlagConsole) != 0);
  Press(frame, {61});  // F3
  EXPECT_TRUE(ShellTest::LayerFileExists(shot));
  ShellTest::RemoveLayerFile(shot);
}

TEST_F(FrameDevices, AltWithEitherEnterSwitchesTheDisplayAndEnterAloneDoesNot) {
  TestFrame frame;
  ASSERT_NO_FATAL_FAILURE(StartForSwitching(frame));
  Press(frame, {28});  // claimed by nobody: it stays pending
  EXPECT_FALSE(frame.IsFullscreen());
  Press(frame, {56, 28});  // left Alt, Enter: one switch, not two
  EXPECT_TRUE(frame.IsFullscreen());
  Pass(frame);
  EXPECT_TRUE(frame.IsFullscreen());
  Press(frame, {184, 156});  // right Alt, the numeric pad's Enter
  EXPECT_FALSE(frame.IsFullscreen());
}

TEST_F(FrameDevices, AnEnterLetGoBeforeAltWentDownIsNoPartOfAltEnter) {
  TestFrame frame;
  ASSERT_NO_FATAL_FAILURE(StartForSwitching(frame));
  Press(frame, {28});                               // as the Enter of a console line: claimed by nobody
  Platform::Test::SetInputKey(keyboard, 56, true);  // Alt goes down first, held
  Pass(frame);
  Pass(frame);
  EXPECT_FALSE(frame.IsFullscreen());
  Press(frame, {28});
  EXPECT_TRUE(frame.IsFullscreen());
  Platform::Test::SetInputKey(keyboard, 56, false);
  Pass(frame);
  EXPECT_TRUE(frame.IsFullscreen());
  // Enter held while Alt goes down still counts.
  Platform::Test::SetInputKey(keyboard, 28, true);
  Pass(frame);
  Press(frame, {56});
  Platform::Test::SetInputKey(keyboard, 28, false);
  Pass(frame);
  EXPECT_FALSE(frame.IsFullscreen());
}

// A state that does nothing; the frame's stack needs one to change its top.
class QuietState : public RDGameState<Vek::Graphic::GFXPage> {
 public:
  ICloneAble* Clone() override { return new QuietState(*this); }
  void Display(Vek::Graphic::GFXPage*) override {}
};

TEST_F(FrameDevices, ClosingTheConsoleForgetsWhatWasTypedButKeepsHeldKeys) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  Pass(frame);
  Ostra::OsInput& input = *frame.Input();
  // Without the console a tap nobody took stays pending: the control case.
  Press(frame, {57});
  EXPECT_TRUE(input.ReleasedKeyPressed(57));
  Press(frame, {87});  // F11
  ASSERT_TRUE((frame.Flags() & Rondel::FlagConsole) != 0);
  for (int key : {31, 18, 20, 57, 34, 28}) Press(frame, {key});  // S E T SPACE G ENTER
  Platform::Test::SetInputKey(keyboard, 30, true);               // A, held over the close
  Pass(frame);
  Press(frame, {87});
  ASSERT_FALSE((frame.Flags() & Rondel::FlagConsole) != 0);
  for (int key : {31, 18, 20, 57, 34, 28, 30, 87}) EXPECT_FALSE(input.ReleasedKeyPressed(key)) << key;
  EXPECT_TRUE(input.KeyPressed(30)) << "a key still held stays held";
  Platform::Test::SetInputKey(keyboard, 30, false);
  Pass(frame);
  Press(frame, {30});
  EXPECT_TRUE(input.ReleasedKeyPressed(30)) << "pressed anew, it counts";
}

TEST_F(FrameDevices, ANewTopStateHearsNoPressMadeBefore) {
  TestFrame frame;
  ASSERT_TRUE(frame.Init());
  Pass(frame);
  Ostra::OsInput& input = *frame.Input();
  frame.PushState(new QuietState());
  struct Change {
    const char* what;
    void (*change)(TestFrame&);
  };
  const Change changes[] = {
      {"pushed", [](TestFrame& f) { f.PushState(new QuietState()); }},
      {"popped to", [](TestFrame& f) { f.PopState(); }},
      {"changed to", [](TestFrame& f) { f.ChangeState(new QuietState()); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Press(frame, {57});
    Platform::Test::SetInputKey(keyboard, 30, true);
    Pass(frame);
    c.change(frame);
    EXPECT_FALSE(input.ReleasedKeyPressed(57));
    EXPECT_FALSE(input.ReleasedKeyPressed(30));
    EXPECT_TRUE(input.KeyPressed(30));
    Platform::Test::SetInputKey(keyboard, 30, false);
    Pass(frame);
  }
  // A state taken away from below the top leaves the presses alone.
  frame.PushState(new QuietState());
  Press(frame, {57});
  const std::string lower = std::to_string(reinterpret_cast<std::uintptr_t>(frame.States().front()));
  frame.RemoveState({{Vek::string("State"), Vek::string(lower.c_str())}});
  EXPECT_TRUE(input.ReleasedKeyPressed(57));
}

}  // namespace
