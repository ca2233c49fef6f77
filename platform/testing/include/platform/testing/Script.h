// Test control of the headless host's input: events that the machine would
// report, each due at a pass of the message pump (a PeekMessageA call is one
// pass). GetMessageA keeps pumping while scripted events remain, so a message
// loop meets each of them in its turn, and ends its wait with an empty
// message once none remain.
#pragma once

#include "platform/internal/HostEvents.h"
#include "platform/internal/HeadlessScript.h"

namespace Platform::Test {

// ScriptEvent(event, pass): delivered by the pass `pass` passes from now (0:
// the next pass); events due at one pass come in the order they were
// scripted. PumpPasses(): the passes made so far. ScriptedEvents(): the
// events not yet delivered. ClearScript(): forgets them.
using Internal::ClearScript;
using Internal::PumpPasses;
using Internal::ScriptedEvents;
using Internal::ScriptEvent;

}  // namespace Platform::Test
