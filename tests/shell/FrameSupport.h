// A small application on the 2D frame, and the platform set-up its tests
// share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "platform/FileInfo.h"
#include "platform/FileMove.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/Script.h"
#include "shell/Rondel2d.h"

namespace ShellTest {

class TestFrame : public Rondel2d {
 public:
  ~TestFrame() override {
    // A window left by a test goes before the frame does.
    if (GetHWND() != nullptr && IsWindow(GetHWND())) DestroyWindow(GetHWND());
  }

  bool Init() override {
    if (!Create2d(width, height, depth, flags)) return false;
    if (fullscreenWidth != 0) {
      Settings().SetVarI("fs_resx", fullscreenWidth);
      Settings().SetVarI("fs_resy", fullscreenHeight);
    }
    Settings().SetVarF("frametime", 50000.0f);
    return initResult;
  }
  void Exit() override {
    ++exits;
    if (onExit) onExit(*this);
  }
  void UpdateFixed() override {
    ++fixedSteps;
    if (onStep) onStep(*this);
  }
  void UpdateFrame(float elapsed) override {
    ++frames;
    lastElapsed = elapsed;
  }
  void DisplayFrame(Vek::Graphic::GFXPage* page) override {
    ++displays;
    page->Box(0, 0, page->Width() - 1, page->Height() - 1, page->MapColor(background), false);
    DisplayStates(page);
    if (onDisplay) onDisplay(*this);
  }
  // Sizeable from now on (a frame made sizeable sizes itself again at every
  // WM_SIZE its own pages cause).
  void MakeSizeable() { flags_ |= FlagSizeable; }
  using RDGameStateManager<Vek::Graphic::GFXPage>::HandleEvent;
  bool HandleEvent(const RondelEvent& event) override {
    events.push_back(event);
    return false;
  }

  int width = 640;
  int height = 300;
  int depth = 16;
  int flags = Rondel::FlagCaption;
  // The full-screen mode stored once the frame exists, as the game stores
  // its own (0: the frame's, the page size).
  int fullscreenWidth = 0;
  int fullscreenHeight = 0;
  bool initResult = true;
  unsigned background = 0x203040;
  int exits = 0;
  int fixedSteps = 0;
  int frames = 0;
  int displays = 0;
  float lastElapsed = 0;
  std::vector<RondelEvent> events;
  std::function<void(TestFrame&)> onStep;
  std::function<void(TestFrame&)> onDisplay;
  std::function<void(TestFrame&)> onExit;
};

// A file of the layer's file system (a drive path such as the frame's
// application files).
inline bool LayerFileExists(const Vek::string& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExW(Vek::Conversion::ToWide(file).c_str(), GetFileExInfoStandard, &data) != 0;
}
inline void RemoveLayerFile(const Vek::string& file) { DeleteFileW(Vek::Conversion::ToWide(file).c_str()); }

// Empties the thread's queue, so a quit message of one test cannot reach
// the next.
inline void DrainMessages() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
  }
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Test::ResetDisplay();
    Platform::Faults::ClearAll();
    Platform::VirtualClock::Reset();
    Platform::Test::ClearScript();
    DrainMessages();
  }
  void TearDown() override {
    Platform::Faults::ClearAll();
    DrainMessages();
    EXPECT_FALSE(Platform::Test::Fullscreen().active);
    Platform::Test::ResetDisplay();
  }
};

}  // namespace ShellTest
