#include "platform/testing/DirectSound.h"

#include "platform/internal/DirectSoundObjects.h"

namespace Platform::DirectSoundTest {

int LiveDevices() { return Internal::LiveDirectSoundDevices(); }

int LiveBuffers() { return Internal::LiveDirectSoundBuffers(); }

}  // namespace Platform::DirectSoundTest
