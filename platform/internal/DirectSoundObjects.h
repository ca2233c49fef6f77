// The DirectSound objects alive, for the layer's test control.
#pragma once

namespace Platform::Internal {

int LiveDirectSoundDevices();
int LiveDirectSoundBuffers();

}  // namespace Platform::Internal
