/*
 * Answers how many DirectSound devices and buffers are alive, from counts the layer keeps itself.
 */
#include "platform/testing/DirectSound.h"

#include "platform/internal/DirectSoundObjects.h"

namespace Platform::DirectSoundTest {

int LiveDevices() { return Internal::TheDirectSoundCounts().liveDevices; }

int LiveBuffers() { return Internal::TheDirectSoundCounts().liveBuffers; }

}  // namespace Platform::DirectSoundTest
