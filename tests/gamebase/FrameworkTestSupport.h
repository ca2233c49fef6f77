// Test support of the framework: an application of the tests, a recorder of
// frame events, the plug-ins beside the test program, and a fixture with the
// user's folders inside a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Environment.h"
#include "core/EventListener.h"
#include "gamebase/Framework.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "platform/testing/System.h"
#include "tests/core/ViewerLog.h"
#include "tests/winhelpers/Fixture.h"

namespace FrameworkTest {

class TestApp : public Vek::Gamebase::Framework {
 public:
  bool Initialize() override { return true; }
  bool Update() override { return true; }
};

class FrameEvents : public EventListener<Vek::Gamebase::tOsFrameEvent> {
 public:
  bool HandleEvent(const Vek::Gamebase::tOsFrameEvent& event) override {
    types.push_back(event.Type);
    return false;
  }
  std::vector<std::int32_t> types;
};

// Holds a plug-in library loaded, so its counters outlive the framework's
// own loads, and reads them.
class PluginProbe {
 public:
  explicit PluginProbe(const char* name) : module_(LoadLibraryA(name)) {
    if (module_) Call("reset");
  }
  ~PluginProbe() {
    if (module_) FreeLibrary(module_);
  }
  PluginProbe(const PluginProbe&) = delete;
  PluginProbe& operator=(const PluginProbe&) = delete;
  bool Loaded() const { return module_ != nullptr; }
  int Call(const char* what) const {
    using Calls = int (*)(const char*);
    auto calls = reinterpret_cast<Calls>(GetProcAddress(module_, "TestPlugCalls"));
    return calls ? calls(what) : -1;
  }

 private:
  HMODULE module_;
};

class FrameworkFixture : public WinHelpersTest::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    app = std::make_unique<TestApp>();
    app->AddListener(&events);
  }
  void TearDown() override {
    if (app) {  // a test may have destroyed it
      app->RemoveListener(&events);
      app->ShutdownPlugins();
    }
    app.reset();
    Platform::Test::ResetFacts();
    HelpersTest::TearDown();
  }
  Vek::IService* Service(const char* name) { return Vek::Service::Environment::Instance()->GetService(name); }
  bool ViewerSaw(const std::string& text) const {
    for (const std::string& line : viewer.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  TestViewer::ViewerLog viewer;
  FrameEvents events;
  std::unique_ptr<TestApp> app;
};

}  // namespace FrameworkTest
