// The headless host: virtual devices that tests drive and read back, and the
// virtual clock, which only moves when it is told to (or by Sleep), so runs
// on it are repeatable.
//
// Its input is a script: events that the machine would report, each due at a
// pass of the message pump (a PeekMessageA call is one pass). GetMessageA
// keeps pumping while scripted events remain, so a message loop meets each of
// them in its turn, and ends its wait with an empty message once none remain.
#pragma once

#include "platform/host/Host.h"
#include "platform/host/HostEvents.h"
#include "platform/internal/RealMachine.h"

namespace Platform::Host {

class Headless final : public WithoutDisplay {
 public:
  const char* Name() const override { return "headless"; }

  // One pass: delivers the scripted events that are due.
  void PumpEvents() override;
  // True while scripted events remain.
  bool WaitForEvents() override;

  std::uint64_t UptimeNanoseconds() override;
  std::int64_t WallClockNanoseconds() override;
  std::int64_t CounterFrequency() override;
  std::int64_t Counter() override;
  void Sleep(DWORD milliseconds) override;
  bool ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) override;
  DWORD_PTR SetThreadAffinity(DWORD_PTR mask, DWORD& error) override;
};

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
