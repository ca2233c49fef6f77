// The headless host: virtual devices that tests drive and read back.
//
// Its input is a script: events that the machine would report, each due at a
// pass of the message pump (a PeekMessageA call is one pass). GetMessageA
// keeps pumping while scripted events remain, so a message loop meets each of
// them in its turn, and ends its wait with an empty message once none remain.
#pragma once

#include "platform/host/Host.h"
#include "platform/host/HostEvents.h"

namespace Platform::Host {

class Headless final : public IHost {
 public:
  const char* Name() const override { return "headless"; }
  // One pass: delivers the scripted events that are due.
  void PumpEvents() override;
  // True while scripted events remain.
  bool WaitForEvents() override;
  // Answers from the test script (platform/Shell.h).
  bool BrowseForFolder(HWND owner, const std::u16string& title, unsigned flags, std::u16string& folder) override;
};

// The current host when it is the headless one, else null.
Headless* CurrentHeadless();

}  // namespace Platform::Host

namespace Platform::Test {

// Scripts an event for the headless host: it is delivered by the pass
// `pass` passes from now (0: the next pass). Events due at one pass come in
// the order they were scripted.
void ScriptEvent(const Host::HostEvent& event, unsigned pass = 0);
// The passes the message pump has made so far.
unsigned long PumpPasses();
// The scripted events not yet delivered.
size_t ScriptedEvents();
// Forgets the events not yet delivered.
void ClearScript();

}  // namespace Platform::Test
