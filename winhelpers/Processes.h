// Win::Helpers: choosing a folder, the top-level windows, waiting without
// freezing the windows, and starting other programs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "platform/Types.h"

namespace Win::Helpers {

// The chosen folder with a trailing backslash; "" when the user cancels.
Vek::string BrowseForFolder(HWND owner, const Vek::string& title);
// The enumeration callback: appends the window to the list the user value
// points at (a std::vector<HWND>) and always goes on.
BOOL CollectWindowProc(HWND window, LPARAM list);
std::vector<HWND> TopLevelWindows();
// The first top-level window whose title holds the text (bytes compared
// exactly); null when none does. Empty titles never match.
HWND FindWindowByTitle(const char* text);
// Handles the thread's messages until the time has passed (true) or a quit
// message came (false; the quit message is posted again).
bool WaitPumpingMessages(std::uint32_t milliseconds);

// The program of a command line (the quoted text at its start, else the text
// before the first blank) and its folder (up to its last backslash; a drive
// such as "C:" gets its backslash). Both start functions start the program
// in that folder.
void ProgramOf(const char* commandLine, Vek::string& program, Vek::string& folder);
// Starts the program and waits for it, handling the thread's messages
// meanwhile; the exit code (259 when waiting stopped at the end of the
// session) goes through the pointer when it is not null. True when the
// program was started.
bool RunAndWait(const char* commandLine, std::uint32_t* exitCode, std::uint16_t showCommand);
bool RunProgram(const char* commandLine, std::uint16_t showCommand);

}  // namespace Win::Helpers
