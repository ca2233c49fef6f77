/*
 * Drives the 3D side of the sound service against a simulated DirectSound device: the listener,
 * positioned playback and the notifications of streaming buffers. Each test calls Start first,
 * then checks what a call answers both with and without the object it depends on.
 */
#include <gtest/gtest.h>

#include "tests/devices/SoundTestSupport.h"

namespace {

using SoundTest::SoundFixture;

class DXSound3D : public SoundFixture {};

TEST_F(DXSound3D, ListenerOperationsNeedTheListener) {
  Start();
  EXPECT_FALSE(sound.SetListenerPosition(1, 2, 3));
  EXPECT_FALSE(sound.SetDistanceFactor(2));
  ASSERT_TRUE(sound.Create3DListener());
  EXPECT_TRUE(sound.SetListenerPosition(1, 2, 3));
  EXPECT_TRUE(sound.SetListenerOrientation(0, 0, 1, 0, 1, 0));
  EXPECT_TRUE(sound.SetListener(1, 2, 3, 0, 0, 1, 0, 1, 0, 0, 0, 0));
  EXPECT_FALSE(sound.SetDistanceFactor(0));  // refused by the device
  EXPECT_TRUE(sound.SetDopplerFactor(1.5f));
  EXPECT_TRUE(sound.SetRolloffFactor(2));
  // The last three arguments are the velocity, here (5, 0, 0). One failing part makes the whole
  // SetListener call answer false.
  Platform::Faults::Fail("IDirectSound3DListener::SetVelocity", static_cast<DWORD>(E_FAIL));
  EXPECT_FALSE(sound.SetListener(1, 2, 3, 0, 0, 1, 0, 1, 0, 5, 0, 0));
}

TEST_F(DXSound3D, Play3DPlaysTheSoundsOwnBuffer) {
  Start();
  const std::uint32_t flat = Constant(2000, 4410);
  viewer.Clear();
  // The sound was created without 3D, so Play3D must skip the positioning quietly, while
  // SetSoundPosition3D below answers false.
  ASSERT_TRUE(sound.Play3D(flat, 1, 2, 3, false));
  for (const std::string& line : viewer.Lines()) EXPECT_NE(line, "Failed to set sound 3d position\n\n");
  EXPECT_FALSE(sound.IsPlaying(flat));  // not on a channel
  EXPECT_TRUE(sound.PauseSound(flat));  // but its own buffer plays
  EXPECT_FALSE(sound.SetSoundPosition3D(flat, 0, 0, 0));
  EXPECT_FALSE(sound.Play3D(flat + 1, 0, 0, 0, false));
}

TEST_F(DXSound3D, NotificationsBelongToStreamingSounds) {
  Start();
  const std::uint32_t plain = Constant(1, 100);
  EXPECT_FALSE(sound.AddNotification(plain, 10, nullptr));
  const std::uint32_t stream = sound.CreateStreamingSound(1, 8000, 2, 16, 8000, false, 1);
  HANDLE event = reinterpret_cast<HANDLE>(0x1234);
  EXPECT_TRUE(sound.AddNotification(stream, 10, event));
  EXPECT_TRUE(sound.AddNotification(stream, 10, event));
  ASSERT_TRUE(sound.Loop(stream));
  EXPECT_FALSE(sound.AddNotification(stream, 20, event));  // refused while playing, kept all the same
  // DirectSound accepts notification positions only while the buffer is stopped, so the pause has
  // to come before the removals.
  ASSERT_TRUE(sound.PauseSound(stream));
  EXPECT_TRUE(sound.RemoveNotification(stream, 10, event));
  EXPECT_TRUE(sound.RemoveNotification(stream, 20, event));
}

}  // namespace
