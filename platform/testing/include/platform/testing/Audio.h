// Test control of the sound output: what the layer's mixer queued to the
// headless host's sound device, whether that exists, mixing a fixed number
// of frames, and closing the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::AudioTest {

// The output's frames a second: 16-bit stereo frames at this rate.
inline constexpr unsigned kOutputRate = 44100;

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
// Mixes what the output wants now and queues it, as the message pump does.
void Pump();
// Closes the host's audio output, so that it hands on what it was given (as
// the layer's reset does; the next sound opens it again).
void CloseOutput();

}  // namespace Platform::AudioTest
