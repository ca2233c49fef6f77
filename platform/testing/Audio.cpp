/*
 * Drives the headless audio output for tests: it sets whether a device is there, records samples,
 * mixes on demand and saves the recording as a wave file. The samples live in the shared headless
 * audio state, so Samples returns a view that later recording or clearing changes.
 */
#include "platform/testing/Audio.h"

#include <cstdio>

#include "platform/host/Headless.h"
#include "platform/internal/AudioOutput.h"
#include "platform/internal/SoundMixer.h"

namespace Platform::AudioTest {

static_assert(kOutputRate == Audio::kOutputRate);

void SetDeviceAvailable(bool available) { Host::TheHeadlessAudio().available = available; }

void Record(bool on) {
  Host::HeadlessAudio& audio = Host::TheHeadlessAudio();
  audio.recording = on;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  if (!on) std::vector<std::int16_t>().swap(audio.samples);
}

const std::vector<std::int16_t>& Samples() { return Host::TheHeadlessAudio().samples; }

void ClearSamples() { Host::TheHeadlessAudio().samples.clear(); }

void MixFrames(std::size_t frames) { Audio::Mixer::Instance().MixFrames(frames); }

void Pump() { Audio::Pump(); }

void CloseOutput() {
  Audio::Mixer& mixer = Audio::Mixer::Instance();
  // The host is asked to close only an output that is open, so a second call does nothing more.
  if (mixer.open) Host::Current().CloseAudio();
  mixer.open = false;
}

bool WriteWave(const std::string& path) {
  const auto& samples = Samples();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const std::uint32_t rate = Audio::kOutputRate;
  const std::uint16_t channels = Audio::kOutputChannels;
  const std::uint16_t block = channels * 2;
  const std::uint32_t perSecond = rate * block;
  const std::uint16_t bits = 16;
  const std::uint16_t pcm = 1;
  const std::uint32_t formatBytes = 16;
  // The 36 bytes are "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8); 200
  // samples make 400 data bytes and a size of 436.
  const std::uint32_t riffBytes = 36 + dataBytes;
  auto put = [file](const void* p, std::size_t n) { return std::fwrite(p, 1, n, file) == n; };
  // The layout is little-endian, as is every machine the layer runs on.
  bool ok = put("RIFF", 4) && put(&riffBytes, 4) && put("WAVEfmt ", 8) && put(&formatBytes, 4) && put(&pcm, 2) &&
            put(&channels, 2) && put(&rate, 4) && put(&perSecond, 4) && put(&block, 2) && put(&bits, 2) &&
            put("data", 4) && put(&dataBytes, 4) && (samples.empty() || put(samples.data(), dataBytes));
  // Closes the file even after a failed write, and a failed close also makes the result false.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace Platform::AudioTest
