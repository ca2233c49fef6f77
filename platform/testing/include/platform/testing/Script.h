// Test control of the headless host's input: events that the machine would
// report, each due at a pass of the message pump (a PeekMessageA call is one
// pass). GetMessageA keeps pumping while scripted events remain, so a message
// loop meets each of them in its turn, and ends its wait with an empty
// message once none remain.
#pragma once

#include "platform/internal/HostEvents.h"

#include <cstddef>

namespace Platform::Test {

// Delivered by the pass `pass` passes from now (0: the next pass); events
// due at one pass come in the order they were scripted.
void ScriptEvent(const Host::HostEvent& event, unsigned pass = 0);
// The passes made so far.
unsigned long PumpPasses();
// The events not yet delivered.
std::size_t ScriptedEvents();
// Forgets the events not yet delivered and the answers of the message boxes
// and folder dialogs not yet given.
void ClearScript();

}  // namespace Platform::Test
