// The headless host's script (host/Headless.cpp), for the layer's own use:
// scripted runs (ScriptedRun.h) and test control (platform/testing/) build
// on it.
//
// Its input is events that the machine would report, each due at a pass of
// the message pump (a PeekMessageA call is one pass), and the answers of the
// message boxes and folder dialogs to come.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal/HostEvents.h"

namespace Platform::Internal {

struct ScriptedEvent {
  unsigned long due;  // the pass that delivers it
  Host::HostEvent event;
};

struct HeadlessScript {
  unsigned long passes = 0;           // the passes the message pump has made so far
  std::vector<ScriptedEvent> events;  // not yet delivered, in the order they were scripted
  // The next message box's answer first (IDOK, IDYES, ...); once none
  // remain a box answers IDOK.
  std::deque<int> messageBoxAnswers;
  // Likewise the folder dialogs' (a folder in Windows form); nullopt
  // cancels, and once none remain a dialog is cancelled.
  std::deque<std::optional<std::u16string>> folderAnswers;
};
// Never destroyed: windows may pump during exit.
HeadlessScript& TheScript();

// Scripts an event: it is delivered by the pass `pass` passes from now (0:
// the next pass). Events due at one pass come in the order they were scripted.
void ScriptEvent(const Host::HostEvent& event, unsigned pass = 0);

}  // namespace Platform::Internal
