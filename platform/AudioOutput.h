// The audio output the sound mixer writes to: 16-bit signed stereo frames at
// a fixed rate, queued from the main thread.
//
// The output tells the mixer how many frames it wants now (what its clock has
// played since it was opened, less what was queued, plus the lead it keeps),
// so the mixer never runs ahead of the listener by more than that lead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Audio {

inline constexpr unsigned kOutputRate = 44100;
inline constexpr unsigned kOutputChannels = 2;

class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  // Opens the machine's output; false when there is no audio device.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Frames to mix now so that the output keeps up with its clock.
  virtual std::size_t FramesWanted() = 0;
  // Queues `frames` interleaved stereo frames.
  virtual void Queue(const std::int16_t* samples, std::size_t frames) = 0;
  // Frames queued since Open: the position of the output's clock in frames
  // as far as the mixer is concerned.
  virtual std::uint64_t FramesQueued() const = 0;
};

// The output of this process's host: the headless one keeps what it gets in
// memory and runs on the layer's clock.
IAudioOutput& Output();

// Mixes every playing sound buffer up to the output's clock and queues the
// result; the host's event pump calls it on the main thread.
void Pump();

}  // namespace Platform::Audio

namespace Platform::AudioTest {

// Whether the headless output has an audio device (true after Reset).
void SetDeviceAvailable(bool available);
// The frames the headless output received since it was opened, interleaved
// left and right.
const std::vector<std::int16_t>& Samples();
void ClearSamples();
// Writes the received frames as a 16-bit stereo PCM WAVE file.
bool WriteWave(const std::string& path);
// Mixes exactly `frames` frames into the output, whatever its clock says.
void MixFrames(std::size_t frames);
// Closes the output, forgets the samples and makes the device available.
void Reset();

}  // namespace Platform::AudioTest
