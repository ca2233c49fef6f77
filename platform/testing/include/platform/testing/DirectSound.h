// Test control of DirectSound objects.
#pragma once

namespace Platform::DirectSoundTest {

// Number of device and buffer objects alive.
int LiveDevices();
int LiveBuffers();

}  // namespace Platform::DirectSoundTest
