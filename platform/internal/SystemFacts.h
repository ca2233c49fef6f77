// The facts the system queries answer (platform/System.h), as the layer
// keeps them.
#pragma once

#include "platform/System.h"

namespace Platform::System {

// The facts in force: Default() until test control changes them.
SystemFacts& Facts();

}  // namespace Platform::System
