// The application folder as the process worked it out (core/AppPath.h), kept
// from its first use on (not installed).
#pragma once

#include "core/String.h"

namespace Misc {

struct KeptApplicationFolder {
  bool known = false;  // false: worked out again at the next use
  Vek::string folder;
};
KeptApplicationFolder& TheApplicationFolder();

}  // namespace Misc
