#include "platform/host/Headless.h"

#include "platform/Shell.h"

#include <algorithm>
#include <vector>

namespace Platform::Host {
namespace {

struct Scripted {
  unsigned long due;
  HostEvent event;
};

struct Script {
  unsigned long passes = 0;
  std::vector<Scripted> events;  // in the order they were scripted
};

Script& TheScript() {
  static Script* script = new Script();  // never destroyed: windows may pump during exit
  return *script;
}

}  // namespace

bool Headless::BrowseForFolder(HWND, const std::u16string&, unsigned, std::u16string& folder) {
  return Test::TakeFolderChoice(folder);
}

void Headless::PumpEvents() {
  Script& script = TheScript();
  const unsigned long pass = ++script.passes;
  // Delivering can run window procedures that script more events: take the
  // due ones out first.
  std::vector<HostEvent> due;
  auto split = std::stable_partition(script.events.begin(), script.events.end(),
                                     [pass](const Scripted& s) { return s.due > pass; });
  for (auto it = split; it != script.events.end(); ++it) due.push_back(it->event);
  script.events.erase(split, script.events.end());
  for (const HostEvent& event : due) Deliver(event);
}

bool Headless::WaitForEvents() { return !TheScript().events.empty(); }

Headless* CurrentHeadless() { return dynamic_cast<Headless*>(&Current()); }

}  // namespace Platform::Host

namespace Platform::Test {

void ScriptEvent(const Host::HostEvent& event, unsigned pass) {
  auto& script = Host::TheScript();
  script.events.push_back({script.passes + 1 + pass, event});
}

unsigned long PumpPasses() { return Host::TheScript().passes; }

size_t ScriptedEvents() { return Host::TheScript().events.size(); }

void ClearScript() { Host::TheScript().events.clear(); }

}  // namespace Platform::Test
