// Test fixture of the input service: an environment with the "Window",
// "SubclassManager" and "Logger" services, an active window, the virtual
// clock and the headless devices.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppWindow.h"
#include "core/DebugService.h"
#include "core/Environment.h"
#include "core/SubclassManager.h"
#include "devices/Devices.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"
#include "platform/testing/DesktopSettings.h"
#include "platform/testing/Faults.h"
#include "platform/testing/InputDevices.h"
#include "platform/testing/Keys.h"
#include "tests/core/ViewerLog.h"
#include "tests/support/PlainWindow.h"
#include "tests/support/WindowService.h"

namespace InputTest {

// Collects the logger's lines by category.
class TestLogger : public DebugService {
 public:
  void Log(const Vek::string& category, const Vek::string& text) override {
    lines.push_back(std::string(category.CStr()) + ": " + text.CStr());
  }
  // Matches the whole stored line, category included, so a caller passes "category: text" and not
  // the text alone.
  bool Has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Records the events a service sends.
class Recorder : public EventListener<Ostra::tInputEvent> {
 public:
  bool HandleEvent(const Ostra::tInputEvent& e) override {
    events.push_back(e);
    return false;
  }
  // Returns copies in the order of arrival, so the result outlives a later clearing of the
  // recorded events.
  std::vector<Ostra::tInputEvent> Of(int type) const {
    std::vector<Ostra::tInputEvent> out;
    for (const auto& e : events)
      if (e.type == type) out.push_back(e);
    return out;
  }
  // Grows until a test clears it; tests clear it before a step to see that step's events alone.
  std::vector<Ostra::tInputEvent> events;
};

// Creates no input service itself: a test initialises one with env, which by then holds the
// services. Members of a derived fixture are destroyed before the ones here, so env and chain
// outlive a service kept there.
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clock, faults, devices, settings and keys live outside the fixture, so what an earlier test
    // left would otherwise carry over.
    Platform::VirtualClock::Reset();
    Platform::Faults::ClearAll();
    Platform::Test::ResetInputDevices();
    Platform::Test::ResetDesktopSettings();
    Platform::Test::ResetKeyState();
    window.window = TestSupport::PlainWindow("InputTestFrame", "Input", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200);
    ShowWindow(window.window, SW_SHOW);
    // The environment is handed addresses of members, which is why TearDown removes them again.
    env.SetService("Window", &window);
    env.SetService("SubclassManager", &chain);
    env.SetService("Logger", &logger);
  }
  void TearDown() override {
    env.RemoveService("Logger");
    env.RemoveService("SubclassManager");
    env.RemoveService("Window");
    DestroyWindow(window.window);
    // Comes after DestroyWindow because Windows refuses to unregister a class that still has a
    // window.
    UnregisterClassA("InputTestFrame", nullptr);
    Platform::Faults::ClearAll();
    Platform::Test::ResetInputDevices();
    Platform::Test::ResetDesktopSettings();
    Platform::Test::ResetKeyState();
  }

  // A window message through the handler chain, as the frame dispatches it.
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    // Runs the handlers before returning, so a test can check the effect on the next line; the
    // result is the chain's answer.
    return chain.Dispatch(window.window, message, wParam, lParam);
  }

  Vek::Service::Environment env;
  TestSupport::WindowHandleService window;
  SubclassManager chain;
  TestLogger logger;
};

}  // namespace InputTest
