// Mixing: 16 channels playing at once, one second of 44.1 kHz stereo output.
#include <benchmark/benchmark.h>

#include <vector>

#include "devices/DXSound.h"
#include "platform/Start.h"
#include "platform/testing/Audio.h"

namespace {

// Creates and starts one sound per channel before timing begins, so the loop measures only
// clearing and mixing. If the sound object does not initialize, the benchmark is skipped with an
// error.
void MixSixteenChannels(benchmark::State& state) {
  Platform::Start("headless");
  DXSound sound;
  if (!sound.Initialize(nullptr, 16)) {
    state.SkipWithError("no sound service");
    return;
  }
  // Sounds of several rates and formats, so every channel resamples.
  const unsigned rates[] = {11025, 22050, 32000, 48000};
  std::vector<std::int16_t> samples(44100);
  // Values stay within -10000 to 9999: i = 28 gives 20524 % 20000 - 10000 = -9476.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 733) % 20000 - 10000);
  for (int channel = 0; channel < 16; ++channel) {
    const unsigned rate = rates[channel % 4];
    const bool stereo = channel % 2 == 1;
    // The same 88200 bytes serve as 44100 mono frames or 22050 stereo frames.
    const std::uint32_t id = sound.CreateSound(stereo ? 2 : 1, rate, stereo ? 4 : 2, 16, samples.data(),
                                               static_cast<std::uint32_t>(samples.size() * 2), false, 1);
    // The fifth argument spreads the channels evenly, from -90 for channel 0 to 90 for channel 15.
    sound.PlayChannel(id, channel, 0, 70, channel * 12 - 90, 0, true);
  }
  for (auto _ : state) {
    Platform::AudioTest::ClearSamples();
    Platform::AudioTest::MixFrames(Platform::AudioTest::kOutputRate);
  }
  // Constant, since each iteration mixes kOutputRate frames.
  state.counters["output_seconds_per_run"] = 1.0;
  sound.Release();
}
BENCHMARK(MixSixteenChannels)->Unit(benchmark::kMillisecond);

}  // namespace
