// The headless host's script, for the layer's own use (the test control in
// platform/testing/ and scripted runs build on it).
//
// Its input is events that the machine would report, each due at a pass of
// the message pump (a PeekMessageA call is one pass), and the answers of the
// message boxes and folder dialogs to come.
#pragma once

#include "platform/internal/HostEvents.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Platform::Internal {

// Scripts an event: it is delivered by the pass `pass` passes from now (0:
// the next pass). Events due at one pass come in the order they were scripted.
void ScriptEvent(const Host::HostEvent& event, unsigned pass = 0);
// The passes the message pump has made so far.
unsigned long PumpPasses();
// The scripted events not yet delivered.
std::size_t ScriptedEvents();
// Forgets the events not yet delivered and the answers not yet given.
void ClearScript();

// The next message box answers `answer` (IDOK, IDYES, ...); answers are given
// in the order they were scripted, and once none remain a box answers IDOK.
void ScriptMessageBoxAnswer(int answer);
// The scripted answers not yet given.
std::size_t ScriptedMessageBoxAnswers();

// The next folder dialog chooses `folder` (Windows form), or is cancelled
// (nullopt); answers are given in the order they were scripted, and once
// none remain a dialog is cancelled.
void ScriptFolderAnswer(std::optional<std::u16string> folder);
// Forgets the folder answers not yet given.
void ClearFolderAnswers();

// The virtual clock back to its start (see HeadlessClock in host/Headless.h).
void ResetHeadlessClock();
// The headless display forgets the pictures it was given (HeadlessDisplay).
void ResetHeadlessDisplay();

}  // namespace Platform::Internal
