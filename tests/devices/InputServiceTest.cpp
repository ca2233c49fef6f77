#include <functional>

#include "platform/testing/Clock.h"
#include "tests/devices/InputFixture.h"

namespace {

using namespace InputTest;
using Ostra::CWinInput;

constexpr LPARAM kScanA = 0x1E << 16;

class InputService : public InputFixture {
 protected:
  void Start() {
    ASSERT_TRUE(input.Initialize(&env));
    input.AddListener(&recorder);
  }
  // One logic step of 50 ms with key k reported as given.
  void Step(bool down, std::uint32_t k = 30) {
    Platform::VirtualClock::AdvanceMilliseconds(50);
    input.Update();
    input.SetVKeyState(k, down);
  }
  CWinInput input;
  Recorder recorder;
};

TEST_F(InputService, RepeatSettingsFollowTheDesktop) {
  struct Case {
    int delay, speed;
    unsigned repeatDelay, interval;
  } cases[] = {{0, 31, 250, 33}, {3, 0, 1000, 400}, {1, 15, 500, 223}};
  for (const Case& c : cases) {
    Platform::Test::SetKeyboardRepeat(c.delay, c.speed);
    CWinInput service;
    ASSERT_TRUE(service.Initialize(&env));
    EXPECT_EQ(service.RepeatDelay(), c.repeatDelay);
    EXPECT_EQ(service.RepeatInterval(), c.interval);
  }
}

TEST_F(InputService, HeldKeyRepeatsAfterTheDelayThenEveryStep) {
  Platform::Test::SetKeyboardRepeat(1, 31);  // 500 ms, 33 ms
  Start();
  std::vector<int> repeatedAt;
  for (int step = 0; step < 14; ++step) {
    recorder.events.clear();
    Step(true);
    if (!recorder.Of(Ostra::IET_VKEY_DOWN).empty()) repeatedAt.push_back(step);
    EXPECT_EQ(input.VKeyRepeated(30), !recorder.Of(Ostra::IET_VKEY_DOWN).empty()) << step;
  }
  // The press at step 0; 500 ms later (step 10) the first repeat, then every step.
  EXPECT_EQ(repeatedAt, (std::vector<int>{0, 10, 11, 12, 13}));
  recorder.events.clear();
  Step(false);
  ASSERT_EQ(recorder.Of(Ostra::IET_VKEY_UP).size(), 1u);
  EXPECT_EQ(recorder.Of(Ostra::IET_BUTTON_UP)[0].param1, 30);
}

TEST_F(InputService, OneShotPressIsConsumedOnce) {
  Start();
  Step(true);
  EXPECT_TRUE(input.ReleasedKeyPressed(30));  // created released: the first press counts
  EXPECT_FALSE(input.ReleasedKeyPressed(30));
  Step(true);
  EXPECT_FALSE(input.ReleasedKeyPressed(30));
  Step(false);
  Step(true);
  input.VKeySetReleaseFlag(30);
  EXPECT_FALSE(input.ReleasedKeyPressed(30));
}

TEST_F(InputService, TapBetweenTwoQueriesIsReportedOnce) {
  Start();
  Step(true);
  Step(false);
  for (int i = 0; i < 5; ++i) Step(false);
  EXPECT_TRUE(input.ReleasedKeyPressed(30));
  EXPECT_FALSE(input.ReleasedKeyPressed(30));
}

TEST_F(InputService, InactiveServiceSendsNothingButAnswers) {
  Start();
  int calls = 0;
  struct Counter {
    int* n;
    void Hit() { ++*n; }
  } counter{&calls};
  input.AddVKeyHandler(Ostra::OsInput::Handler(&counter, &Counter::Hit), 30, Ostra::IHS_PRESSED);
  Message(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_FALSE(input.IsActive());
  recorder.events.clear();
  Step(true);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(input.KeyPressed(30));
  Message(WM_ACTIVATE, WA_CLICKACTIVE);
  EXPECT_TRUE(input.IsActive());
  Step(false);
  Step(true);
  EXPECT_EQ(calls, 1);
}

TEST_F(InputService, CommandsAndHandlers) {
  Start();
  input.AddCommand("jump", 5, Ostra::ICT_PRESSED);
  input.AddCommand("idle", 6, Ostra::ICT_NOT_HELD);
  Step(true, 5);
  ASSERT_EQ(recorder.Of(Ostra::IET_COMMAND).size(), 1u);
  EXPECT_STREQ(recorder.Of(Ostra::IET_COMMAND)[0].text.CStr(), "jump");
  EXPECT_TRUE(input.IsCommandActive("jump", true));
  EXPECT_TRUE(input.IsCommandActive("jump", true));  // keep: nothing consumed
  EXPECT_TRUE(input.IsCommandActive("jump", false));
  EXPECT_FALSE(input.IsCommandActive("jump", false));
  EXPECT_FALSE(input.IsCommandActive("jump", true));
  EXPECT_TRUE(input.IsCommandActive("idle", false));
  input.RemoveCommand("jump");
  EXPECT_FALSE(input.IsCommandActive("jump", true));
}

TEST_F(InputService, QueriesOutOfRange) {
  TestViewer::ViewerLog viewer;
  Start();
  EXPECT_FALSE(input.KeyPressed(293));
  EXPECT_TRUE(viewer.Lines().empty());
  EXPECT_EQ(input.MapKeyToVKey(293), 0u);
  EXPECT_FALSE(input.VKeyPressed(293));
  ASSERT_EQ(viewer.Lines().size(), 2u);
  EXPECT_EQ(viewer.Lines()[0], "OsBasicInput::MapKeyToVKey out of bounds\n");
  EXPECT_EQ(viewer.Lines()[1], "CDXInput::VKeyPressed VKey Index out of bounds 293 >= 293!\n");
  EXPECT_STREQ(input.AnalogControlName(0), "Invalid Index");
  EXPECT_STREQ(input.VKeyName(293), "");
  EXPECT_STREQ(input.VKeyName(26), "\xDC");
  EXPECT_EQ(input.KeyForWindowsVK(240), 0u);
  EXPECT_TRUE(input.SetMouseParameters(-1, 2, -1));
  EXPECT_EQ(input.MouseThreshold(), 2);
  EXPECT_EQ(input.DeadZone(), 16000);
}

TEST_F(InputService, NotInitialisedAnswersNothing) {
  EXPECT_FALSE(input.KeyPressed(30));
  EXPECT_FALSE(input.SetMouseParameters(1, 2, 3));
  EXPECT_EQ(input.FirstPressedVKey(), 0u);
  EXPECT_EQ(input.MousePosition(), (std::pair<std::int32_t, std::int32_t>(0, 0)));
  input.Update();
  input.SetBinding(7, 12);  // bindings work before Initialize
  EXPECT_EQ(input.Binding(7), 12u);
}

TEST_F(InputService, TheStaticWindowProcedureForgetsADestroyedService) {
  {
    CWinInput other;
    EXPECT_EQ(Ostra::OsBasicInput::Current(), &other);
  }
  EXPECT_EQ(Ostra::OsBasicInput::Current(), nullptr);
  EXPECT_EQ(Ostra::OsBasicInput::StaticWindowProc(window.window, WM_KEYDOWN, 'A', kScanA), 0);
}

TEST_F(InputService, ReleaseRemovesTheHookAndANewStartEmptiesTheBindings) {
  Start();
  EXPECT_FALSE(chain.IsEmpty());
  input.SetBinding(1, 30);
  input.Release();
  EXPECT_TRUE(chain.IsEmpty());
  EXPECT_FALSE(input.IsInitialized());
  ASSERT_TRUE(input.Initialize(&env));
  EXPECT_EQ(input.Binding(1), 0u);
}

}  // namespace

namespace {

TEST_F(InputService, ForgettingPressesDropsEveryOneShotButKeepsHeldKeysHeld) {
  Start();
  // 30: pressed, let go and pressed again, still held (a new press and an
  // earlier tap pending); 31: tapped; 32: never touched.
  Step(true, 30);
  Step(false, 30);
  Step(true, 30);
  Step(true, 31);
  Step(false, 31);
  Ostra::ForgetPresses(input);
  EXPECT_TRUE(input.VKeyPressed(30)) << "a held key stays held";
  for (std::uint32_t key : {30u, 31u, 32u}) EXPECT_FALSE(input.ReleasedVKeyPressed(key)) << key;
  // Held on, 30 is not reported again; let go and pressed, it is.
  Step(true, 30);
  EXPECT_FALSE(input.ReleasedVKeyPressed(30));
  Step(false, 30);
  Step(true, 30);
  EXPECT_TRUE(input.ReleasedVKeyPressed(30));
  // A key that was up is reported at its next press.
  Step(true, 31);
  EXPECT_TRUE(input.ReleasedVKeyPressed(31));
  Step(true, 32);
  EXPECT_TRUE(input.ReleasedVKeyPressed(32));
}

}  // namespace

namespace {

// Destroys the input service, or releases it (its keys and devices go), the
// first time it hears of the chosen event or key; counts what it heard.
class InputDoom : public EventListener<Ostra::tInputEvent> {
 public:
  InputDoom(Ostra::OsBasicInput*& input, int type, bool release) : input_(input), type_(type), release_(release) {}
  bool HandleEvent(const Ostra::tInputEvent& e) override {
    ++heard;
    if (e.type == type_) Act();
    return false;
  }
  void OnKey() {
    ++heard;
    Act();
  }
  int heard = 0;

 private:
  void Act() {
    if (input_ == nullptr || done_) return;
    done_ = true;
    if (release_) {
      input_->Release();
      return;
    }
    Ostra::OsBasicInput* input = input_;
    input_ = nullptr;
    delete input;
  }
  Ostra::OsBasicInput*& input_;
  int type_;
  bool release_;
  bool done_ = false;
};

// A listener or a key handler of the input service may destroy or release
// the service while it reports keys: from a poll of the devices, from a
// window message, from the wheel's notches, from another handler of the
// window chain. The service stops reporting there and touches nothing of
// what went; a released service goes on answering as one not started.
TEST_F(InputFixture, WhatTheInputServiceTellsMayDestroyOrReleaseIt) {
  struct Case {
    const char* what;
    bool directInput;
    int type;  // the event that acts; 0: the key handler of key 30
    bool release;
    std::function<void(Ostra::OsBasicInput&)> act;
  };
  auto step = [](Ostra::OsBasicInput& input) {
    Platform::VirtualClock::AdvanceMilliseconds(50);
    input.Update();
  };
  auto keyDown = [this](Ostra::OsBasicInput&) { Message(WM_KEYDOWN, 'A', kScanA); };
  auto wheel = [this](Ostra::OsBasicInput&) { Message(WM_MOUSEWHEEL, MAKEWPARAM(0, 360)); };
  const Case cases[] = {
      {"a key of a poll", true, Ostra::IET_VKEY_DOWN, false, step},
      {"a key of a poll, released", true, Ostra::IET_VKEY_DOWN, true, step},
      {"the mouse before a poll", true, Ostra::IET_MOUSE, false, step},
      {"the mouse before a poll, released", true, Ostra::IET_MOUSE, true, step},
      {"a key message", false, Ostra::IET_VKEY_DOWN, false, keyDown},
      {"a key message, released", false, Ostra::IET_BUTTON_DOWN, true, keyDown},
      {"a key message's handler", false, 0, false, keyDown},
      {"a key message's handler, released", false, 0, true, keyDown},
      {"the key event of a message", false, Ostra::IET_KEY_DOWN, false, keyDown},
      {"a wheel notch", false, Ostra::IET_WHEEL_UP, false, wheel},
      {"a wheel notch, released", false, Ostra::IET_WHEEL_UP, true, wheel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::Test::ResetInputDevices();
    const unsigned keyboard = Platform::Test::AddStandardKeyboard();
    Ostra::OsBasicInput* input = nullptr;
    if (c.directInput)
      input = new Ostra::CDXInput();
    else
      input = new Ostra::CWinInput();
    ASSERT_TRUE(input->Initialize(&env));
    InputDoom doom(input, c.type, c.release);
    input->AddListener(&doom);
    if (c.type == 0) input->AddVKeyHandler(Ostra::OsInput::Handler(&doom, &InputDoom::OnKey), 30, Ostra::IHS_PRESSED);
    for (int key : {30, 31, 32}) Platform::Test::SetInputKey(keyboard, key, true);
    c.act(*input);
    EXPECT_GT(doom.heard, 0);
    if (c.release) {
      ASSERT_NE(input, nullptr);
      EXPECT_FALSE(input->IsInitialized());
      EXPECT_FALSE(input->KeyPressed(30));
      const int heard = doom.heard;
      c.act(*input);  // nothing more to tell
      EXPECT_EQ(doom.heard, heard);
      delete input;
    } else {
      EXPECT_EQ(input, nullptr);
    }
    EXPECT_TRUE(chain.IsEmpty());
  }
}

// Another handler of the window chain destroys the service while its hook
// passes WM_ACTIVATE on: the hook's own handling of it touches nothing more.
TEST_F(InputFixture, AChainHandlerAfterTheHookMayDestroyTheService) {
  struct After {
    static LRESULT Proc(void* self, HWND, UINT message, WPARAM, LPARAM) {
      auto*& input = *static_cast<Ostra::OsBasicInput**>(self);
      if (message == WM_ACTIVATE && input != nullptr) {
        Ostra::OsBasicInput* gone = input;
        input = nullptr;
        delete gone;
      }
      return 5;
    }
  };
  Platform::Test::AddStandardKeyboard();
  Ostra::OsBasicInput* input = new Ostra::CDXInput();
  chain.AddHandler("Frame", &input, &After::Proc);
  ASSERT_TRUE(input->Initialize(&env));
  EXPECT_EQ(Message(WM_ACTIVATE, WA_INACTIVE), 5);
  EXPECT_EQ(input, nullptr);
  chain.RemoveHandler("Frame");
  EXPECT_TRUE(chain.IsEmpty());
}

}  // namespace
