// The DirectSound objects alive (DirectSound.cpp), which test control reads.
#pragma once

namespace Platform::Internal {

struct DirectSoundCounts {
  int liveDevices = 0;
  int liveBuffers = 0;
};
DirectSoundCounts& TheDirectSoundCounts();

}  // namespace Platform::Internal
