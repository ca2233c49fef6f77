// Windows helpers the core library itself calls.
#pragma once

#include "core/String.h"

namespace Win::Util {

// Whether an absolute path (UTF-8) names a file or folder. The path is used
// as given behind the "\\?\" prefix. A name that is there but cannot be
// examined (access denied, in use) counts as existing; only the errors that
// mean "nothing by that name" answer false.
bool FileExists(const Vek::string& path);

// The process's current folder (UTF-8, drive form), without a trailing
// separator.
Vek::string CurrentDirectory();

}  // namespace Win::Util
