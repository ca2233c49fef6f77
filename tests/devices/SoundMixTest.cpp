// What the mixer makes of a known sound: the output is compared with samples
// worked out here from the sound's data, resampled to the output rate with
// linear interpolation and weighted by the volume and pan in decibels.
#include <gtest/gtest.h>

#include <cmath>

#include "core/MemoryStream.h"
#include "tests/devices/SoundTestSupport.h"

namespace {

using SoundTest::Samples16;
using SoundTest::SoundFixture;
using SoundTest::Wave;

constexpr double kOutputRate = 44100.0;
// The 10 ms played per case give 441 output frames, enough for these 300. At 44100 the 200 source
// frames end inside that range, so the silence after the sound is checked too.
constexpr std::size_t kChecked = 300;  // output frames compared per case

struct Known {
  std::uint16_t bits;
  std::uint32_t rate;
};

// The known sound: a saw-like pattern that uses most of the range.
std::vector<double> Source(std::uint16_t bits, std::string& bytes) {
  constexpr int kFrames = 200;
  std::vector<double> values;
  std::vector<std::int16_t> words;
  bytes.clear();
  for (int i = 0; i < kFrames; ++i) {
    if (bits == 8) {
      // Starts at 11 and wraps at 256. An 8-bit sample is unsigned with its zero at 128, so 11
      // stands for (11 - 128) * 256 = -29952 on the 16-bit scale used for the comparison.
      const auto b = static_cast<std::uint8_t>((i * 37 + 11) % 256);
      bytes.push_back(static_cast<char>(b));
      values.push_back((b - 128) * 256.0);
    } else {
      // Runs from -30000 up to at most 29999, so the cast loses nothing: i = 22 gives 29642, and i
      // = 23 wraps to -27647.
      const auto w = static_cast<std::int16_t>((i * 2711) % 60000 - 30000);
      words.push_back(w);
      values.push_back(w);
    }
  }
  if (bits == 16) bytes = Samples16(words);
  return values;
}

// Turns hundredths of a decibel into a factor: -1000 is -10 dB, or 10^-0.5, about 0.316. At -10000
// and below the result is exactly 0, not the tiny factor the formula would give.
double Amplitude(double hundredthsOfDecibel) {
  return hundredthsOfDecibel <= -10000 ? 0.0 : std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

class SoundMix : public SoundFixture, public ::testing::WithParamInterface<Known> {};

TEST_P(SoundMix, OutputMatchesTheSoundAtEveryVolumeAndPan) {
  Start();
  const Known k = GetParam();
  std::string bytes;
  const std::vector<double> source = Source(k.bits, bytes);
  const std::string file = Wave(1, k.rate, k.bits, bytes);
  MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()), 1);
  const std::uint32_t id = sound.LoadWave(stream, false, 1);
  ASSERT_NE(id, 0u);

  const std::pair<std::uint32_t, double> volumes[] = {{100, 0}, {50, -1000}, {0, -10000}};
  for (const auto& [volume, decibels] : volumes) {
    for (std::int32_t pan : {-100, 0, 100}) {
      SCOPED_TRACE(::testing::Message() << "volume " << volume << " pan " << pan);
      // Output already due is drawn and thrown away first, so that sample 0 of the recording is
      // the first frame of this case.
      Platform::AudioTest::Pump();
      Platform::AudioTest::ClearSamples();
      ASSERT_TRUE(sound.PlayChannel(id, 0, 0, volume, pan, 0, false));
      AdvanceMs(10);
      ASSERT_GE(Out().size(), 2 * kChecked);
      // A pan to one side silences the other side.
      const double left = pan > 0 ? 0.0 : Amplitude(decibels);
      const double right = pan < 0 ? 0.0 : Amplitude(decibels);
      for (std::size_t i = 0; i < kChecked; ++i) {
        // Position in the source for output frame i. At 16000 Hz, frame 10 falls at 3.628: source
        // frame 3 plus 0.628 of the step to frame 4.
        const double at = i * k.rate / kOutputRate;
        const auto frame = static_cast<std::size_t>(at);
        double value = 0;
        if (frame < source.size()) {
          // The last source frame has no successor and is interpolated with itself. Beyond it the
          // expected value stays 0.
          const std::size_t next = std::min(frame + 1, source.size() - 1);
          value = source[frame] + (source[next] - source[frame]) * (at - frame);
        }
        ASSERT_NEAR(Out()[2 * i], value * left, 2.0) << "frame " << i;
        ASSERT_NEAR(Out()[2 * i + 1], value * right, 2.0) << "frame " << i;
      }
      // Every case uses channel 0. The 16000 Hz sound lasts 12.5 ms and would otherwise still be
      // playing after the 10 ms.
      sound.StopChannel(0);
    }
  }
}

// Covers rates equal to, below and above the output rate. At 48000 the sound fills only 184 output
// frames.
INSTANTIATE_TEST_SUITE_P(BitsAndRates, SoundMix,
                         ::testing::Values(Known{16, 44100}, Known{8, 44100}, Known{16, 22050}, Known{8, 16000},
                                           Known{16, 48000}),
                         [](const auto& info) {
                           return std::to_string(info.param.bits) + "bit" + std::to_string(info.param.rate);
                         });

// The quiet pair plays alone for the first 44 frames (1 ms), then the loud pair joins it, so frame
// 0 holds -8000 and frame 87 the clipped sum. Each sound lasts 100 ms, so after 200 ms more
// nothing is left.
TEST_F(SoundFixture, ChannelsAddUpAndClip) {
  Start();
  const std::uint32_t loud = Constant(25000, 4410);
  const std::uint32_t quiet = Constant(-4000, 4410);
  Platform::AudioTest::Pump();
  Platform::AudioTest::ClearSamples();
  ASSERT_TRUE(sound.Play(quiet, 0));
  ASSERT_TRUE(sound.Play(quiet, 0));
  AdvanceMs(1);
  ASSERT_TRUE(sound.Play(loud, 0));
  ASSERT_TRUE(sound.Play(loud, 0));
  AdvanceMs(1);
  ASSERT_GE(Out().size(), 2 * 88u);
  EXPECT_EQ(Out()[0], -8000);
  EXPECT_EQ(Out()[2 * 87], 32767);  // 2 x 25000 - 8000 clipped
  AdvanceMs(200);
  EXPECT_EQ(Out().back(), 0);  // all four have ended
}

}  // namespace
