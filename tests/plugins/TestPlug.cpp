// Plug-ins of the framework's tests, one library per kind (chosen when it is
// built): a sound whose set-up fails, a music that works, a music whose
// set-up fails, an input whose set-up fails, and a library without the
// export. Each counts the calls the framework makes in TestPlugCalls.
#include <cstring>
#include <map>
#include <string>

#include "devices/DXInput.h"
#include "devices/Sound.h"

#define PLUG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::map<std::string, int>& Calls() {
  static std::map<std::string, int> calls;
  return calls;
}

[[maybe_unused]] void Count(const char* what) { ++Calls()[what]; }

#if defined(TEST_PLUG_SOUND_FAILS)
class FailingSound : public OsNullSound {
 public:
  bool Initialize(Vek::IEnvironment*, std::int32_t channels) override {
    Count("Initialize");
    Calls()["Channels"] = channels;
    return false;
  }
  bool Release() override {
    Count("Release");
    return true;
  }
};
#elif defined(TEST_PLUG_MUSIC_OK) || defined(TEST_PLUG_MUSIC_FAILS)
class TestMusic : public OsNullMusic {
 public:
  bool Initialize(Vek::IEnvironment* environment) override {
    Count("Initialize");
    // Registered before its set-up.
    if (environment && environment->GetService("Music") == this) Count("RegisteredFirst");
#if defined(TEST_PLUG_MUSIC_OK)
    return true;
#else
    return false;
#endif
  }
  bool Release() override {
    Count("Release");
    return true;
  }
  bool SetVolume(std::uint32_t volume) override {
    Count("SetVolume");
    Calls()["Volume"] = static_cast<int>(volume);
    return true;
  }
};
#elif defined(TEST_PLUG_INPUT_FAILS)
class FailingInput : public Ostra::CDXInput {
 public:
  bool Initialize(Vek::IEnvironment*) override {
    Count("Initialize");
    return false;
  }
  bool Release() override {
    Count("Release");
    return true;
  }
};
#endif

}  // namespace

// How often the framework made a call ("Initialize", "Release", ...), or the
// last value it passed ("Channels", "Volume"); "reset" forgets them all.
PLUG_EXPORT int TestPlugCalls(const char* what) {
  if (std::strcmp(what, "reset") == 0) {
    Calls().clear();
    return 0;
  }
  auto it = Calls().find(what);
  return it == Calls().end() ? 0 : it->second;
}

#if defined(TEST_PLUG_SOUND_FAILS)
PLUG_EXPORT OsSound* GetInterface() {
  static FailingSound sound;
  return &sound;
}
#elif defined(TEST_PLUG_MUSIC_OK) || defined(TEST_PLUG_MUSIC_FAILS)
PLUG_EXPORT OsMusic* GetInterface() {
  static TestMusic music;
  return &music;
}
#elif defined(TEST_PLUG_INPUT_FAILS)
PLUG_EXPORT Ostra::OsInput* GetInterface() {
  static FailingInput input;
  return &input;
}
#endif
