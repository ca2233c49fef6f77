// The process's command line as one text, as programs of this system read it.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

// The program's path (drive form) first, then its arguments, separated by
// blanks; the path and each argument that is empty or holds a blank, a tab
// or a double quote are put in double quotes (a double quote inside as \",
// with the backslashes before it doubled). The text lives as long as the
// process.
LPSTR GetCommandLineA();
// The same text as UTF-16.
LPWSTR GetCommandLineW();

namespace Platform::Windows {
// The command line of a program path and its arguments, quoted as above.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments);
}  // namespace Platform::Windows
