#include "platform/internal/Modules.h"

namespace Platform::Internal {

// Each library the layer implements adds the call of its registration
// function here (declared in its own internal header).
void RegisterBuiltinModules() {}

}  // namespace Platform::Internal
