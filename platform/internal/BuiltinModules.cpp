#include "platform/internal/Modules.h"
#include "platform/internal/SoundMixer.h"

#include "platform/Joystick.h"

namespace Platform::Internal {

// Each library the layer implements adds the call of its registration
// function here (declared in its own internal header).
void RegisterBuiltinModules() {
  RegisterDirectSoundModule();
  RegisterWinmm();
}

}  // namespace Platform::Internal
