/*
 * Runs small text recipes through Tools::SynthesiseRecipe and checks the samples, the settings and
 * the errors that come out. One test passes the result on to Tools::EncodeWave and reads the
 * header fields back at their byte offsets. The last test does the same synthesis for the recipes
 * among the assets and compares rate and bit depth with what is listed here.
 */
#include "tools/lib/WaveSynth.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tools/AssetSources.h"
#include "tests/tools/CompiledBytes.h"

namespace {

using ToolsTest::U16;
using ToolsTest::U32;

TEST(WaveSynth, EncodesPcmMonoWithItsRateAndBits) {
  for (int bits : {8, 16}) {
    Tools::SynthResult sound;
    std::string error;
    const std::string recipe = "rate 11025\nbits " + std::to_string(bits) + "\ntone square 440 440 100\nrest 20\n";
    ASSERT_TRUE(Tools::SynthesiseRecipe(recipe, sound, error)) << error;
    // The third number of a tone and the number of a rest are milliseconds: 11025 * 0.1 is 1102.5
    // and 11025 * 0.02 is 220.5, each cut down to whole samples.
    ASSERT_EQ(sound.samples.size(), 1102u + 220u);
    const std::string wave = Tools::EncodeWave(sound);
    const std::uint32_t dataSize = static_cast<std::uint32_t>(sound.samples.size()) * (bits / 8);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(wave, 16), 16u);
    EXPECT_EQ(U16(wave, 20), 1u);  // PCM
    EXPECT_EQ(U16(wave, 22), 1u);  // mono
    EXPECT_EQ(U32(wave, 24), 11025u);
    EXPECT_EQ(U32(wave, 28), 11025u * (bits / 8));
    EXPECT_EQ(U16(wave, 32), static_cast<unsigned>(bits / 8));
    EXPECT_EQ(U16(wave, 34), static_cast<unsigned>(bits));
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(U32(wave, 40), dataSize);
    // RIFF chunks are padded to an even length. The 1322 samples make 1322 or 2644 bytes, so the
    // pad adds nothing here.
    EXPECT_EQ(wave.size(), 44u + dataSize + (dataSize & 1));
    // The RIFF size leaves out its own eight bytes, the tag and the size field.
    EXPECT_EQ(U32(wave, 4), wave.size() - 8);
    // The rest at the end is silence: 128 at 8 bits, 0 at 16.
    const size_t last = 44 + dataSize - bits / 8;
    EXPECT_EQ(bits == 8 ? static_cast<std::uint8_t>(wave[last]) : U16(wave, last), bits == 8 ? 128u : 0u);
  }
}

TEST(WaveSynth, SquareToneSwingsToItsVolume) {
  Tools::SynthResult sound;
  std::string error;
  // The fourth number is the volume in percent, so 50 must give peaks of exactly 0.5 either way.
  ASSERT_TRUE(Tools::SynthesiseRecipe("fade 0\ntone square 100 100 100 50\n", sound, error)) << error;
  double low = 0, high = 0;
  for (double s : sound.samples) {
    low = std::min(low, s);
    high = std::max(high, s);
  }
  EXPECT_DOUBLE_EQ(high, 0.5);
  EXPECT_DOUBLE_EQ(low, -0.5);
}

TEST(WaveSynth, RefusesBadRecipes) {
  // In order: nothing to play twice, a bad depth, a bad rate, an unknown wave, a missing number, a
  // volume above 100, a zero pitch, a negative rest, an unknown command, and a rate set after the
  // first tone.
  const char* bad[] = {"",
                       "# only a comment\n",
                       "bits 12\ntone sine 1 1 1\n",
                       "rate 5\n",
                       "tone buzz 100 100 10\n",
                       "tone sine 100 100\n",
                       "tone sine 100 100 10 120\n",
                       "tone sine 0 100 10\n",
                       "rest -1\n",
                       "jump 3\n",
                       "tone sine 100 100 10\nrate 8000\n"};
  for (const char* recipe : bad) {
    Tools::SynthResult sound;
    std::string error;
    EXPECT_FALSE(Tools::SynthesiseRecipe(recipe, sound, error)) << recipe;
    EXPECT_FALSE(error.empty());
  }
}

TEST(WaveSynth, ShippedSoundsHaveTheGameFormats) {
  struct Sound {
    const char* file;
    int bits;
  } sounds[] = {{"death", 8}, {"pickup", 16}, {"menu", 16}, {"thud", 8}, {"jump", 16}};
  for (const Sound& s : sounds) {
    Tools::SynthResult sound;
    std::string error;
    ASSERT_TRUE(Tools::SynthesiseRecipe(AssetSource(std::string("sounds/") + s.file + ".txt"), sound, error))
        << s.file << ": " << error;
    EXPECT_EQ(sound.rate, 11025) << s.file;
    EXPECT_EQ(sound.bits, s.bits) << s.file;
    // At 11025 samples a second, 500 samples are about 45 milliseconds, so an almost empty sound
    // fails.
    EXPECT_GT(sound.samples.size(), 500u) << s.file;
  }
}

}  // namespace
