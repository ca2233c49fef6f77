#include "platform/testing/Script.h"

#include "platform/internal/HeadlessScript.h"

namespace Platform::Test {

void ScriptEvent(const Host::HostEvent& event, unsigned pass) { Internal::ScriptEvent(event, pass); }

unsigned long PumpPasses() { return Internal::TheScript().passes; }

std::size_t ScriptedEvents() { return Internal::TheScript().events.size(); }

void ClearScript() {
  Internal::HeadlessScript& script = Internal::TheScript();
  script.events.clear();
  script.messageBoxAnswers.clear();
  script.folderAnswers.clear();
}

}  // namespace Platform::Test
