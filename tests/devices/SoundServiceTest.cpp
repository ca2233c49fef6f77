/*
 * Checks the volume table that DXSound builds and the answers of the null sound and music
 * services, with no device behind either test.
 */
#include <gtest/gtest.h>

#include "devices/Sound.h"
#include "tests/devices/SoundTestSupport.h"

namespace {

class TableProbe : public DXSound {};

// Each expected value is 1000 * log2(percent / 100) in hundredths of a decibel: 25 percent is two
// halvings, so -2000. Zero has no logarithm and takes the floor of -10000.
TEST(VolumeTable, EntriesAreTenDecibelsPerHalving) {
  TableProbe sound;
  const std::pair<unsigned, int> known[] = {{0, -10000}, {1, -6644}, {2, -5644}, {10, -3322}, {25, -2000},
                                            {50, -1000}, {75, -415}, {90, -152}, {99, -14},   {100, 0}};
  for (const auto& [percent, attenuation] : known) EXPECT_EQ(sound.Attenuation(percent), attenuation) << percent;
  // Neighbouring percents must differ strictly, even near the top where the steps are smallest
  // (-14 to 0).
  for (unsigned i = 1; i <= 100; ++i) EXPECT_LT(sound.Attenuation(i - 1), sound.Attenuation(i)) << i;
}

TEST(NullSound, ReportsSuccessAndLoadsNothing) {
  OsNullSound& sound = OsNullSound::Instance();
  EXPECT_TRUE(sound.Initialize(nullptr, 16));
  EXPECT_TRUE(sound.IsInitialized());
  EXPECT_TRUE(sound.IsPlaying(1));
  EXPECT_FALSE(sound.IsChannelPlaying(0));
  EXPECT_EQ(sound.LoadWave("jump.wav", false, 1), 0u);
  EXPECT_EQ(sound.LoadWaveResource(MAKEINTRESOURCEW(106), u"WAVE", 1), 0u);
  EXPECT_EQ(sound.CreateStreamingSound(1, 22050, 2, 16, 100, false, 1), 0u);
  EXPECT_EQ(sound.Frequency(3), 1u);
  EXPECT_EQ(sound.MasterVolume(1), 0u);
  EXPECT_EQ(sound.FindFreeChannel(), 0);
  // The outputs start non-null and non-zero, so the checks below pass only if LockSound really
  // overwrites them.
  void* p1 = &sound;
  void* p2 = &sound;
  std::uint32_t s1 = 7;
  std::uint32_t s2 = 7;
  EXPECT_TRUE(sound.LockSound(1, 0, 10, &p1, &s1, &p2, &s2));
  EXPECT_EQ(p1, nullptr);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(s1 + s2, 0u);
  EXPECT_TRUE(OsNullMusic::Instance().Initialize(nullptr));
  EXPECT_TRUE(OsNullMusic::Instance().SetVolume(50));
}

}  // namespace
