#include "platform/internal/Modules.h"
#include "platform/internal/SoundMixer.h"

namespace Platform::Internal {

// Each library the layer implements adds the call of its registration
// function here (declared in an internal header).
void RegisterBuiltinModules() {
  RegisterDirectSoundModule();
  RegisterWinmm();
}

}  // namespace Platform::Internal
