// A temporary folder tree for the helpers' tests, with the registry and the
// user's data and configuration folders inside it, so nothing outside the
// test's own folder is read or written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/String.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/Registry.h"
#include "platform/testing/Faults.h"
#include "platform/testing/Registry.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/HostFiles.h"

namespace WinHelpersTest {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

using TestFiles::ReadHostFile;

class HelpersTest : public ::testing::Test {
 protected:
  HelpersTest()
      : data_("XDG_DATA_HOME", temp_.Host() + "/data"), config_("XDG_CONFIG_HOME", temp_.Host() + "/config") {}

  void SetUp() override {
    ASSERT_FALSE(temp_.Host().empty());
    Platform::Registry::SetFolder(temp_.Host() + "/registry");
  }
  void TearDown() override {
    Platform::Faults::ClearAll();
    Platform::Registry::SetFolder("");
  }

  // A name below the test's folder in Windows drive form, as UTF-8.
  Vek::string Win(const std::string& name = "") const { return Vek::string(temp_.Windows(name).c_str()); }
  std::string Host(const std::string& name = "") const {
    return name.empty() ? temp_.Host() : temp_.Host() + "/" + name;
  }

  Platform::Test::TempFolder temp_;

 private:
  ScopedEnv data_;
  ScopedEnv config_;
};

}  // namespace WinHelpersTest
