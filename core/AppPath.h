// File names in the application folder: the folder of the executable, less a
// trailing RELEASE level and then a trailing DEBUG level.
#pragma once

#include <string>

#include "core/String.h"

namespace Misc {

// The application folder of an executable path, with a trailing backslash:
// the executable's folder; one level less when that folder's name ends in
// RELEASE, then one more when the name as it then stands ends in DEBUG
// (letters compared without regard to case). Empty without a backslash.
std::u16string ApplicationFolderOf(const std::u16string& executablePath);

// The application folder of this process (UTF-8), worked out on first use.
const Vek::string& ApplicationFolder();

// The printf-style name joined to the application folder (exactly one
// separator between them, "." and ".." resolved). Empty when the formatted
// name does not fit its 3000-byte buffer: a name is never cut short.
Vek::string AppFilePath(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same with a UTF-16 format, appended directly behind the folder. The
// format's conversions take their arguments as the narrow form does (%s a
// UTF-8 string); the formatted name must fit 3000 UTF-16 units.
Vek::string AppFilePath(const char16_t* format, ...);

}  // namespace Misc
