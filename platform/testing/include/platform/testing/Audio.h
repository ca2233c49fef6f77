// Test control of the headless host's sound device: what the layer's mixer
// queued to it, whether it exists, and mixing a fixed number of frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::AudioTest {

// Whether the headless host has a sound device (true after the layer's reset).
void SetDeviceAvailable(bool available);
// Whether the device keeps the frames it receives (at most two minutes of
// them), for Samples and WriteWave. Off after the layer's reset, so that a
// program keeps no copy of its sound; turning it off drops what was kept.
void Record(bool on);
// The frames the device received while recording, interleaved left and
// right, 16-bit at 44.1 kHz.
const std::vector<std::int16_t>& Samples();
void ClearSamples();
// Writes the received frames as a 16-bit stereo PCM WAVE file.
bool WriteWave(const std::string& path);
// Mixes exactly `frames` frames into the output, whatever its clock says.
void MixFrames(std::size_t frames);

}  // namespace Platform::AudioTest
