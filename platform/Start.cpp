#include "platform/Start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/Headless.h"
#include "platform/host/Host.h"
#include "platform/host/RealMachine.h"
#include "platform/internal/Display.h"
#include "platform/internal/Log.h"
#include "platform/internal/ScriptedRun.h"

namespace Platform {
namespace {

using Host::IHost;

struct StartState {
  IHost* host = nullptr;
  std::string error;
  Host::RealHostMaker realHost = nullptr;  // registered by the real host's library
};

StartState& TheStart() {
  static StartState* state = new StartState();  // never destroyed, as every host
  return *state;
}

// The machine without a display, until the layer is started: the real
// clock, nothing shown, no refresh to wait for, no input devices, no sound
// device, no dialogs.
IHost& Unstarted() {
  class NoDisplay final : public Host::WithoutDisplay<Host::RealMachine> {
   public:
    const char* Name() const override { return "none"; }

    std::uint64_t NextRefresh(std::uint64_t) override { return 0; }

    std::vector<Host::InputDeviceInfo> InputDevices() override { return {}; }
    bool InputDeviceAttached(Host::DeviceId) override { return false; }
    bool ReadInputDevice(Host::DeviceId, Host::InputDeviceState&) override { return false; }
    bool PlayForce(Host::DeviceId, LONG) override { return false; }

    bool OpenAudio(const Host::AudioFormat&, std::string& why) override {
      why = "no sound device";
      return false;
    }
    void QueueAudio(const void*, std::size_t) override {}
    std::size_t QueuedAudioBytes() override { return 0; }
    std::size_t AudioBytesWanted(std::uint64_t) override { return 0; }
    void CloseAudio() override {}

    bool BrowseForFolder(HWND, const std::u16string&, unsigned, std::u16string&) override { return false; }
  };
  static NoDisplay* none = new NoDisplay();
  return *none;
}

bool Refuse(std::string why) {
  StartState& s = TheStart();
  s.error = std::move(why);
  std::fprintf(stderr, "%s\n", s.error.c_str());
  Internal::Log(s.error);
  return false;
}

}  // namespace

bool Start(std::string_view host) {
  StartState& s = TheStart();
  std::string wanted(host);
  if (wanted.empty()) {
    const char* setting = std::getenv("PELVORA_HOST");
    wanted = setting && *setting ? setting : (s.realHost ? "sdl" : "headless");
  }
  if (s.host) {
    if (wanted == s.host->Name()) return true;
    return Refuse("The platform layer runs on the host \"" + std::string(s.host->Name()) +
                  "\" already; it cannot start \"" + wanted + "\".");
  }
  IHost* made = nullptr;
  if (wanted == "headless") {
    made = new Host::Headless();
  } else if (wanted == "sdl") {
    if (!s.realHost)
      return Refuse(
          "The display could not be started: this program was built without the SDL host "
          "(it does not link the library Pelvora::sdlhost).");
    std::string why;
    made = s.realHost(why);
    if (!made) return Refuse("The display could not be started: " + why);
  } else {
    return Refuse("Unknown host \"" + wanted + "\" in PELVORA_HOST (known: sdl, headless).");
  }
  // On the headless host an input script may drive the run (PELVORA_SCRIPT).
  // The script is read with the new host current; one it cannot play undoes
  // the start, so nothing stays started and a second call fails the same way.
  s.host = made;
  if (!ScriptedRun::Begin()) {
    s.host = nullptr;
    delete made;
    s.error = ScriptedRun::Error();
    Internal::Log(s.error);
    return false;
  }
  s.error.clear();
  Internal::AdoptDesktop(made->Desktop());
  return true;
}

bool Started() { return TheStart().host != nullptr; }

const std::string& StartError() { return TheStart().error; }

namespace Host {

IHost& Current() {
  IHost* host = TheStart().host;
  return host ? *host : Unstarted();
}

void RegisterRealHost(RealHostMaker make) { TheStart().realHost = make; }

}  // namespace Host
}  // namespace Platform
