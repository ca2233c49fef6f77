/*
 * Checks the getters and setters of sounds and channels: position, volume, pan, frequency, pause
 * and resume. A sound has its own buffer, which streaming sounds play on, while Play and
 * PlayChannel use the buffer of a channel, so many tests compare the two. Simulated time moves
 * only through AdvanceMs, which makes cursor positions predictable. Injected device faults and an
 * uninitialized service cover the refusals.
 */
#include <gtest/gtest.h>

#include "tests/devices/SoundTestSupport.h"

namespace {

using SoundTest::SoundFixture;

class DXSoundProperties : public SoundFixture {};

TEST_F(DXSoundProperties, PositionBeforeSetUpAndForUnknownIds) {
  // Without a device the answer is 1. Once the service is ready, an unknown id gives 0.
  EXPECT_EQ(sound.Position(1), 1u);
  Start();
  EXPECT_EQ(sound.Position(1), 0u);
  const std::uint32_t id = sound.CreateStreamingSound(1, 8000, 2, 16, 16000, false, 1);
  EXPECT_TRUE(sound.SetPosition(id, 4000));
  EXPECT_EQ(sound.Position(id), 4000u);
}

TEST_F(DXSoundProperties, SetChannelPosLines) {
  sound.SetChannelPos(0, 0);
  ASSERT_FALSE(viewer.Lines().empty());
  EXPECT_EQ(viewer.Lines().back(), "DXSound::SetChannelPos Not initialized\n");
  Start();
  // A valid channel without a buffer answers true and only writes a line, while a number out of
  // range answers false.
  EXPECT_TRUE(sound.SetChannelPos(3, 10));
  EXPECT_EQ(viewer.Lines().back(), "DXSound::SetChannelPos No SoundBuffer\n");
  EXPECT_FALSE(sound.SetChannelPos(-1, 10));
  EXPECT_EQ(viewer.Lines().back(), "DXSound::SetChannelPos Channel out of bounds -1 >= 16\n");
  const std::uint32_t id = Constant(100, 44100);
  ASSERT_TRUE(sound.PlayChannel(id, 3, 0, 100, 0, 0, false));
  // A stopped channel keeps its buffer, so its position can still be set, and it reads back
  // exactly because the cursor stands still.
  sound.StopChannel(3);
  EXPECT_TRUE(sound.SetChannelPos(3, 1000));
  EXPECT_EQ(sound.ChannelPos(3), 1000u);
  // 44100 frames of 2 bytes make 88200 bytes, so this offset is the first one past the end.
  EXPECT_FALSE(sound.SetChannelPos(3, 88200));
  EXPECT_EQ(viewer.Lines().back(), "DXSound::SetCurrentPosition failed\n");
  EXPECT_EQ(sound.ChannelPos(4), 0u);
}

TEST_F(DXSoundProperties, VolumesAboveHundredCountAsHundred) {
  Start();
  const std::uint32_t id = Constant(100, 441);
  EXPECT_TRUE(sound.SetVolume(id, 250));
  EXPECT_EQ(sound.Volume(id), 100u);
  EXPECT_TRUE(sound.SetVolume(id, 30));
  EXPECT_EQ(sound.Volume(id), 30u);
  ASSERT_TRUE(sound.PlayChannel(id, 1, 0, 40, 0, 0, true));
  EXPECT_TRUE(sound.SetChannelVolume(1, 170));
  EXPECT_EQ(sound.ChannelVolume(1), 100u);
  EXPECT_TRUE(sound.SetChannelPan(1, -50));
  EXPECT_FALSE(sound.SetChannelVolume(16, 10));
}

TEST_F(DXSoundProperties, ChannelFrequencyWithoutABufferIsRecorded) {
  Start();
  // No device buffer is involved, so the value is only stored. The base frequency stays 0 because
  // no sound was put on the channel.
  EXPECT_TRUE(sound.SetChannelFrequency(6, 12345));
  EXPECT_EQ(sound.ChannelFrequency(6), 12345u);
  EXPECT_EQ(sound.ChannelBaseFrequency(6), 0u);
}

TEST_F(DXSoundProperties, SetFrequencyChangesEveryChannelOfTheSound) {
  Start();
  const std::uint32_t id = Constant(100, 44100, 22050);
  const std::uint32_t other = Constant(100, 44100, 22050);
  ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, 0, 0, true));
  ASSERT_TRUE(sound.PlayChannel(other, 1, 0, 100, 0, 0, true));
  // This channel starts at 11025 instead of the sound's own rate. SetFrequency overrides that too,
  // while the other sound on channel 1 keeps its rate.
  ASSERT_TRUE(sound.PlayChannel(id, 2, 0, 100, 0, 11025, true));
  EXPECT_EQ(sound.PlayingFrequency(id), 22050u);
  EXPECT_TRUE(sound.SetFrequency(id, 30000));
  EXPECT_EQ(sound.ChannelFrequency(0), 30000u);
  EXPECT_EQ(sound.ChannelFrequency(1), 22050u);
  EXPECT_EQ(sound.ChannelFrequency(2), 30000u);
  // Frequency keeps the rate the sound was created with; PlayingFrequency follows the change.
  EXPECT_EQ(sound.Frequency(id), 22050u);
  EXPECT_EQ(sound.PlayingFrequency(id), 30000u);
  // The channel's play cursor runs at the new rate: 30000 frames a second.
  sound.StopChannel(2);
  ASSERT_TRUE(sound.SetChannelPos(0, 0));
  AdvanceMs(100);
  // 30000 frames a second for 0.1 seconds at 2 bytes a frame give 6000 bytes. The tolerance is two
  // frames.
  EXPECT_NEAR(static_cast<double>(sound.ChannelPos(0)), 6000.0, 4.0);
}

TEST_F(DXSoundProperties, PauseAndResumeActOnTheSoundsOwnBuffer) {
  Start();
  const std::uint32_t onChannels = Constant(100, 44100);
  ASSERT_TRUE(sound.Play(onChannels, 0));
  // Play put the sound on a channel, so the sound's own buffer is idle and there is nothing to
  // pause.
  EXPECT_FALSE(sound.PauseSound(onChannels));
  EXPECT_TRUE(sound.IsPlaying(onChannels));

  const std::uint32_t stream = sound.CreateStreamingSound(1, 8000, 2, 16, 16000, false, 1);
  ASSERT_TRUE(sound.Loop(stream));
  AdvanceMs(100);
  EXPECT_TRUE(sound.PauseSound(stream));
  const std::uint32_t at = sound.Position(stream);
  // 8000 frames a second * 0.1 seconds * 2 bytes = 1600.
  EXPECT_NEAR(static_cast<double>(at), 1600.0, 4.0);
  AdvanceMs(100);
  EXPECT_EQ(sound.Position(stream), at);
  EXPECT_FALSE(sound.PauseSound(stream));
  EXPECT_TRUE(sound.ResumeSound(stream));
  EXPECT_FALSE(sound.ResumeSound(stream));
  AdvanceMs(1000);  // longer than the buffer: it loops
  EXPECT_TRUE(sound.PauseSound(stream));
}

TEST_F(DXSoundProperties, DeviceFailuresOfTheSettersAnswerFalse) {
  Start();
  const std::uint32_t id = Constant(100, 441);
  // The channel setters need a buffer on channel 0. Without one, SetChannelFrequency would merely
  // record the value and never meet the fault.
  ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, 0, 0, true));
  const std::pair<const char*, std::function<bool()>> setters[] = {
      {"IDirectSoundBuffer::SetVolume", [&] { return sound.SetVolume(id, 40); }},
      {"IDirectSoundBuffer::SetPan", [&] { return sound.SetPan(id, 40); }},
      {"IDirectSoundBuffer::SetCurrentPosition", [&] { return sound.SetPosition(id, 0); }},
      {"IDirectSoundBuffer::SetFrequency", [&] { return sound.SetFrequency(id, 8000); }},
      {"IDirectSoundBuffer::SetVolume", [&] { return sound.SetChannelVolume(0, 40); }},
      {"IDirectSoundBuffer::SetPan", [&] { return sound.SetChannelPan(0, 40); }},
      {"IDirectSoundBuffer::SetFrequency", [&] { return sound.SetChannelFrequency(0, 8000); }},
  };
  for (const auto& [fault, call] : setters) {
    SCOPED_TRACE(fault);
    Platform::Faults::Fail(fault, static_cast<DWORD>(E_FAIL));
    EXPECT_FALSE(call());
    Platform::Faults::ClearAll();
    // The same call has to work once the fault is gone, which shows that the fault alone caused
    // the refusal.
    EXPECT_TRUE(call());
  }
  EXPECT_EQ(sound.Volume(id), 40u);
}

// Start is not called: setters answer false and the getters used here answer 0.
TEST_F(DXSoundProperties, EveryPropertyRefusesWhenNotReady) {
  EXPECT_FALSE(sound.SetVolume(1, 10));
  EXPECT_FALSE(sound.SetPan(1, 10));
  EXPECT_FALSE(sound.SetFrequency(1, 8000));
  EXPECT_FALSE(sound.SetChannelFrequency(0, 8000));
  EXPECT_FALSE(sound.SetChannelPan(0, 10));
  EXPECT_EQ(sound.Frequency(1), 0u);
  EXPECT_EQ(sound.ChannelVolume(0), 0u);
  EXPECT_FALSE(sound.ResumeSound(1));
}

}  // namespace
