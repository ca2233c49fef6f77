// What the listener hears of a 3D sound (distance attenuation and pan), and
// position notifications signalled as the play cursor passes them, on the
// virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Process.h"
#include "platform/testing/Events.h"
#include "tests/devices/SoundTestSupport.h"

namespace {

using SoundTest::SoundFixture;

class Sound3DPlacement : public SoundFixture {
 protected:
  // The last output frame after 20 ms more of play (left, right).
  std::pair<int, int> Heard() {
    Platform::AudioTest::ClearSamples();
    AdvanceMs(20);
    const auto& out = Out();
    EXPECT_GE(out.size(), 2u);
    if (out.size() < 2) return {0, 0};
    return {out[out.size() - 2], out[out.size() - 1]};
  }
  static bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }
};

TEST_F(Sound3DPlacement, DistanceAttenuatesAndTheSideSetsThePan) {
  Start();
  ASSERT_TRUE(sound.Create3DListener());
  std::vector<std::int16_t> data(44100, 8000);
  const std::uint32_t id = sound.CreateSound(1, 44100, 2, 16, data.data(), 88200, true, 1);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(sound.Play3D(id, 0, 0, 1, true));  // at the minimum distance, ahead
  auto [left, right] = Heard();
  EXPECT_NEAR(left, 8000, 2);
  EXPECT_NEAR(right, 8000, 2);

  // Four times the minimum distance with roll-off 1: a quarter of the level.
  ASSERT_TRUE(sound.SetSoundPosition3D(id, 0, 0, 4));
  std::tie(left, right) = Heard();
  EXPECT_NEAR(left, 2000, 3);
  EXPECT_NEAR(right, 2000, 3);
  ASSERT_TRUE(sound.SetRolloffFactor(0));
  std::tie(left, right) = Heard();
  EXPECT_NEAR(left, 8000, 2);

  // Right beside the listener: the left ear hears less.
  ASSERT_TRUE(sound.SetSoundPosition3D(id, 1, 0, 0));
  std::tie(left, right) = Heard();
  EXPECT_NEAR(right, 8000, 2);
  EXPECT_NEAR(left, 8000 * std::pow(10.0, -2500 / 2000.0), 3);
  // Turned round, the listener hears it on the other side.
  ASSERT_TRUE(sound.SetListenerOrientation(0, 0, -1, 0, 1, 0));
  std::tie(left, right) = Heard();
  EXPECT_NEAR(left, 8000, 2);
  EXPECT_LT(right, 4000);
  // SetListener moves the listener with all its settings at once: onto the
  // sound itself.
  ASSERT_TRUE(sound.SetListener(1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0));
  std::tie(left, right) = Heard();
  EXPECT_NEAR(left, 8000, 3);
  EXPECT_NEAR(right, 8000, 3);
}

TEST_F(Sound3DPlacement, NotificationsFireAsThePlayCursorPassesThem) {
  Start();
  const std::uint32_t stream = sound.CreateStreamingSound(1, 44100, 2, 16, 88200, false, 1);  // one second
  ASSERT_NE(stream, 0u);
  HANDLE early = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE half = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(sound.AddNotification(stream, 4410, early));  // 50 ms in
  ASSERT_TRUE(sound.AddNotification(stream, 44100, half));
  ASSERT_TRUE(sound.AddNotification(stream, DSBPN_OFFSETSTOP, stopped));
  ASSERT_TRUE(sound.Loop(stream));

  AdvanceMs(40);
  EXPECT_FALSE(Signalled(early));
  AdvanceMs(20);
  EXPECT_TRUE(Signalled(early));
  EXPECT_FALSE(Signalled(early));  // an auto-reset event is taken by the wait
  EXPECT_FALSE(Signalled(half));
  AdvanceMs(500);
  EXPECT_TRUE(Signalled(half));
  AdvanceMs(500);  // round the end of the loop and past 50 ms again
  EXPECT_TRUE(Signalled(early));
  EXPECT_FALSE(Signalled(stopped));
  ASSERT_TRUE(sound.PauseSound(stream));
  EXPECT_TRUE(Signalled(stopped));
  EXPECT_TRUE(Signalled(stopped));  // manual reset: it stays signalled
  EXPECT_TRUE(ResetEvent(stopped));
  EXPECT_FALSE(Signalled(stopped));

  // A removed entry no longer fires.
  ASSERT_TRUE(sound.RemoveNotification(stream, 4410, early));
  ASSERT_TRUE(sound.ResumeSound(stream));
  AdvanceMs(600);
  EXPECT_FALSE(Signalled(early));
  EXPECT_TRUE(Signalled(half));
  for (HANDLE e : {early, half, stopped}) EXPECT_TRUE(CloseHandle(e));
  EXPECT_EQ(WaitForSingleObject(early, 0), WAIT_FAILED);
}

}  // namespace
