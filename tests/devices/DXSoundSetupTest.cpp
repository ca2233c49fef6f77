/*
 * Covers the life of the sound service: initializing under different driver outcomes, handing out
 * channels, applying master volumes, duplicating and releasing buffers, and reacting to queued
 * events. Initialize can answer true although nothing can be played, so the tests look at its
 * result, at IsInitialized and at actual playback separately. Volumes are checked through the
 * mixed samples. Channel tests depend on simulated time, since a channel becomes free only when
 * its sound has ended or been stopped.
 */
#include <gtest/gtest.h>

#include "platform/testing/Modules.h"
#include "tests/devices/SoundTestSupport.h"

namespace {

using SoundTest::SoundFixture;

class DXSoundSetup : public SoundFixture {};

// One row of the table below: the call that fails and its error, then what Initialize and
// IsInitialized answer, whether a sound can be made and played, whether the event handlers are
// registered, and the last log line.
struct Outcome {
  const char* fault;
  DWORD error;
  bool result;
  bool initialized;
  bool plays;
  bool listens;
  const char* line;
};

TEST_F(DXSoundSetup, InitializeAnswersEveryDriverOutcome) {
  // A missing driver and a device in use both count as success, so the program goes on without
  // sound and the events stay registered. Other errors make Initialize fail and register nothing.
  // The 7e in the last row is error 126 in hexadecimal.
  const Outcome outcomes[] = {
      {nullptr, 0, true, true, true, true, "Initialize done"},
      {"DirectSoundCreate", static_cast<DWORD>(DSERR_NODRIVER), true, false, false, true,
       "DirectSoundCreate returned DSERR_NODRIVER"},
      {"DirectSoundCreate", static_cast<DWORD>(DSERR_ALLOCATED), true, true, false, true,
       "DirectSoundCreate returned DSERR_ALLOCATED"},
      {"DirectSoundCreate", 0x80004005u, false, false, false, false,
       "DirectSoundCreate returned unknown error (80004005)"},
      {"IDirectSound::SetCooperativeLevel", 0x80004005u, false, false, false, false, "SetCooperativeLevel failed"},
      {"LoadLibraryA", 126, false, false, false, false, "Could not open dsound.dll (7e)"},
  };
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.line);
    logger.lines.clear();
    // The fault of the previous row must not reach this one, and the log is emptied so that its
    // last line belongs to this round.
    Platform::Faults::ClearAll();
    if (o.fault) Platform::Faults::Fail(o.fault, o.error);
    EXPECT_EQ(sound.Initialize(&environment, 16), o.result);
    EXPECT_EQ(sound.IsInitialized(), o.initialized);
    // When no sound can be made the id is 0, and Play has to refuse that as well.
    const std::uint32_t id = Constant(100, 100);
    EXPECT_EQ(id != 0, o.plays);
    EXPECT_EQ(sound.Play(id, 0), o.plays);
    EXPECT_EQ(queue.GetEventID("Sound.Play") != -1, o.listens);
    EXPECT_EQ(logger.Of("Sound.General").back(), o.line);
    // Release has to undo a half-finished setup too: the events are unregistered and no device
    // stays alive before the next row starts.
    sound.Release();
    EXPECT_FALSE(sound.IsInitialized());
    EXPECT_EQ(queue.GetEventID("Sound.SetMasterVolume"), -1);
    EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 0);
  }
}

TEST_F(DXSoundSetup, WithoutADeviceTheServiceRunsSilently) {
  Platform::AudioTest::SetDeviceAvailable(false);
  Start();
  EXPECT_FALSE(sound.IsInitialized());
  // The call is accepted but has no effect: the master volume still reads 100.
  EXPECT_TRUE(sound.SetMasterVolume(50, 1));
  EXPECT_EQ(sound.MasterVolume(1), 100u);
  EXPECT_FALSE(sound.Play(1, 0));
  EXPECT_EQ(sound.Position(1), 1u);
}

TEST_F(DXSoundSetup, ALibraryWithoutDirectSoundCreateIsRefused) {
  // The library loads but exports nothing, so this failure comes after the one for a missing
  // library and has its own log line.
  Platform::Test::ReplaceModule("dsound.dll", {});
  EXPECT_FALSE(sound.Initialize(&environment, 16));
  EXPECT_EQ(logger.Of("Sound.General").back(), "DirectSoundCreate not found in dsound.dll");
  EXPECT_FALSE(sound.IsInitialized());
}

TEST_F(DXSoundSetup, MissingLibraryIsReportedToTheViewer) {
  Platform::Faults::Fail("LoadLibraryA", 126);
  EXPECT_FALSE(sound.Initialize(&environment, 16));
  const auto lines = viewer.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "kein DSOUND installiert?\n");
}

TEST_F(DXSoundSetup, WithoutAWindowServiceTheLineIsWritten) {
  environment.RemoveService("Window");
  Start();
  const auto lines = viewer.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "No Window service found in environment\n");
  EXPECT_TRUE(sound.IsInitialized());
}

TEST_F(DXSoundSetup, ChannelCountZeroMakesSixteen) {
  Start(0);
  const std::uint32_t id = Constant(100, 44100);
  // Channels count from 0, so 15 is the last of sixteen and 16 is refused.
  EXPECT_TRUE(sound.PlayChannel(id, 15, 0, 100, 0, 0, false));
  EXPECT_FALSE(sound.PlayChannel(id, 16, 0, 100, 0, 0, false));
  // A second Start replaces the first setup. The old ids are gone with it, so the sound is created
  // anew.
  Start(4);
  const std::uint32_t again = Constant(100, 44100);
  EXPECT_TRUE(sound.PlayChannel(again, 3, 0, 100, 0, 0, false));
  EXPECT_FALSE(sound.PlayChannel(again, 4, 0, 100, 0, 0, false));
  EXPECT_FALSE(sound.StopChannel(4));
  EXPECT_FALSE(sound.IsChannelPlaying(-1));
}

TEST_F(DXSoundSetup, SeventeenPlaysOnSixteenChannels) {
  Start();
  const std::uint32_t id = Constant(100, 44100);
  for (int i = 0; i < 16; ++i) {
    // Play takes the lowest free channel, so the next free number equals the count of sounds
    // already playing.
    EXPECT_EQ(sound.FindFreeChannel(), i);
    EXPECT_TRUE(sound.Play(id, 0));
  }
  EXPECT_EQ(sound.FindFreeChannel(), -1);
  EXPECT_FALSE(sound.Play(id, 0));
  // Once the sounds have played out, the channels are free again.
  AdvanceMs(1100);
  EXPECT_FALSE(sound.IsPlaying(id));
  EXPECT_EQ(sound.FindFreeChannel(), 0);
  EXPECT_TRUE(sound.Play(id, 0));
}

TEST_F(DXSoundSetup, ReservedChannelsAreSkippedButPlayableByNumber) {
  Start(2);
  const std::uint32_t id = Constant(100, 44100);
  sound.ReserveChannel(0);
  EXPECT_EQ(sound.FindFreeChannel(), 1);
  EXPECT_TRUE(sound.PlayChannel(id, 0, 0, 100, 0, 0, false));
  // Channel 0 is reserved and channel 1 is the only other one. This call takes it, and the next
  // finds none left.
  EXPECT_TRUE(sound.Play(id, 0));
  EXPECT_FALSE(sound.Play(id, 0));
  sound.UnreserveChannel(0);
  // Channel 0 is no longer reserved but still plays, so it is not free.
  EXPECT_EQ(sound.FindFreeChannel(), -1);
}

TEST_F(DXSoundSetup, PlayChannelRecordsWhatItPlays) {
  Start();
  const std::uint32_t id = Constant(100, 22050, 22050);
  // A volume of 150 is cut to 100. A frequency of 0 means the sound's own rate, which is then
  // recorded as both the current and the base frequency.
  ASSERT_TRUE(sound.PlayChannel(id, 2, 0, 150, -30, 0, true));
  EXPECT_EQ(sound.ChannelVolume(2), 100u);
  EXPECT_EQ(sound.ChannelFrequency(2), 22050u);
  EXPECT_EQ(sound.ChannelBaseFrequency(2), 22050u);
  EXPECT_TRUE(sound.IsChannelPlaying(2));
  EXPECT_TRUE(sound.IsPlaying(id));
  // 22050 frames at 22050 a second last one second, so without looping the sound would have ended
  // by now.
  AdvanceMs(2000);
  EXPECT_TRUE(sound.IsPlaying(id));  // looping
  EXPECT_TRUE(sound.Stop(id));
  EXPECT_FALSE(sound.IsPlaying(id));
  EXPECT_FALSE(sound.IsChannelPlaying(2));
  EXPECT_FALSE(sound.Stop(id + 1));
}

TEST_F(DXSoundSetup, AChannelThatNeverPlayedCountsAsPlayingAndFree) {
  Start();
  // IsChannelPlaying answers true for a channel that has no buffer yet, so it cannot be used to
  // look for a free one. FindFreeChannel can.
  EXPECT_TRUE(sound.IsChannelPlaying(5));
  EXPECT_EQ(sound.FindFreeChannel(), 0);
}

TEST_F(DXSoundSetup, LoopAndStopAll) {
  Start();
  const std::uint32_t id = Constant(100, 4410);
  // Loop picks the first free channel, which is 0, while LoopChannel uses the number it is given.
  ASSERT_TRUE(sound.Loop(id));
  ASSERT_TRUE(sound.LoopChannel(id, 3));
  AdvanceMs(500);
  EXPECT_TRUE(sound.IsChannelPlaying(0));
  EXPECT_TRUE(sound.IsChannelPlaying(3));
  EXPECT_TRUE(sound.StopAll());
  EXPECT_FALSE(sound.IsPlaying(id));
}

TEST_F(DXSoundSetup, MasterVolumes) {
  EXPECT_TRUE(sound.SetMasterVolume(20, 1));  // not initialised: stored nowhere
  Start();
  EXPECT_EQ(sound.MasterVolume(1), 100u);
  EXPECT_FALSE(sound.SetMasterVolume(101, 1));
  // Type 3 sets types 1 and 2 together. Setting type 2 alone later leaves type 1 at 50, and type 7
  // reads as 0.
  EXPECT_TRUE(sound.SetMasterVolume(50, 3));
  EXPECT_EQ(sound.MasterVolume(1), 50u);
  EXPECT_EQ(sound.MasterVolume(2), 50u);
  EXPECT_EQ(sound.MasterVolume(3), 50u);
  EXPECT_TRUE(sound.SetMasterVolume(30, 2));
  EXPECT_EQ(sound.MasterVolume(2), 30u);
  EXPECT_EQ(sound.MasterVolume(1), 50u);
  EXPECT_EQ(sound.MasterVolume(7), 0u);
}

TEST_F(DXSoundSetup, MasterVolumeReachesReservedChannelsOnly) {
  Start(2);
  const std::uint32_t id = Constant(10000, 44100);
  sound.ReserveChannel(0);
  // Panning the two channels fully apart puts each on its own side of the stereo output, so both
  // can be read from a single frame.
  ASSERT_TRUE(sound.PlayChannel(id, 0, 0, 100, -100, 0, true));  // left only
  ASSERT_TRUE(sound.PlayChannel(id, 1, 0, 100, 100, 0, true));   // right only
  Platform::AudioTest::ClearSamples();
  // The change comes while both sounds play. Only the reserved channel follows at once; the other
  // keeps the volume it started with.
  ASSERT_TRUE(sound.SetMasterVolume(50, 1));
  AdvanceMs(10);
  ASSERT_GE(Out().size(), 2u);
  // Master 50 and volume 100 give entry 50 (-10 dB) on the reserved channel.
  EXPECT_EQ(Out()[0], (10000 * 20724) >> 16);
  EXPECT_EQ(Out()[1], 10000);
}

TEST_F(DXSoundSetup, DeviceVolumeIsTheTableEntryOfMasterTimesVolume) {
  Start();
  const std::uint32_t id = Constant(10000, 44100);
  ASSERT_TRUE(sound.SetMasterVolume(50, 1));
  Platform::AudioTest::ClearSamples();
  ASSERT_TRUE(sound.PlayEx(id, 50, 0, 0, false));
  AdvanceMs(10);
  ASSERT_GE(Out().size(), 2u);
  // Master 50 and volume 50 give 50 * 50 / 100 = 25. The factor 6554 / 65536 is about 0.1, so
  // 10000 is heard as 1000.
  EXPECT_EQ(Out()[0], (10000 * 6554) >> 16);  // entry 25: -20 dB
  ASSERT_TRUE(sound.StopAll());
  Platform::AudioTest::ClearSamples();
  // The new master volume takes effect when the next sound starts. At 0 even a sound played at
  // volume 100 is silent.
  ASSERT_TRUE(sound.SetMasterVolume(0, 1));
  ASSERT_TRUE(sound.PlayEx(id, 100, 0, 0, false));
  AdvanceMs(10);
  for (std::int16_t s : Out()) ASSERT_EQ(s, 0);
}

TEST_F(DXSoundSetup, SoundsOfAnotherTypePlaySilently) {
  Start();
  const std::uint32_t id = Constant(10000, 44100, 44100, 9);
  Platform::AudioTest::ClearSamples();
  ASSERT_TRUE(sound.Play(id, 0));
  AdvanceMs(10);
  // Output has to exist first, or the loop below would pass without checking a single sample.
  ASSERT_FALSE(Out().empty());
  for (std::int16_t s : Out()) ASSERT_EQ(s, 0);
}

TEST_F(DXSoundSetup, ReleaseLetsGoOfEveryBufferAndASecondInitializeReleasesFirst) {
  Start();
  const std::uint32_t id = Constant(100, 44100);
  ASSERT_TRUE(sound.Play(id, 0));
  ASSERT_TRUE(sound.StartDuplicate(id));
  ASSERT_TRUE(sound.Create3DListener());
  EXPECT_GT(Platform::DirectSoundTest::LiveBuffers(), 2);
  Start();
  // The second Start released the sound, its channel copy, the duplicate and the listener's buffer
  // before it opened the new device.
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), 0);
  EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 1);
  EXPECT_EQ(sound.SoundCount(), 0u);
  EXPECT_TRUE(sound.IsChannelPlaying(0));  // the records are new
  EXPECT_TRUE(sound.Release());
  EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 0);
  // Releasing twice is allowed and answers true again.
  EXPECT_TRUE(sound.Release());
}

TEST_F(DXSoundSetup, StartDuplicateReusesAFinishedDuplicate) {
  Start();
  const std::uint32_t id = Constant(100, 441);
  ASSERT_TRUE(sound.StartDuplicate(id));
  const int buffers = Platform::DirectSoundTest::LiveBuffers();
  ASSERT_TRUE(sound.StartDuplicate(id));
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), buffers + 1);  // the first still plays
  AdvanceMs(50);
  // After 50 ms both duplicates have finished. The third start takes one of them, so the number of
  // buffers stays the same.
  ASSERT_TRUE(sound.StartDuplicate(id));
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), buffers + 1);
  EXPECT_FALSE(sound.StartDuplicate(id + 1));
}

TEST_F(DXSoundSetup, ReleaseBufferKeepsTheIdButRefusesItsUse) {
  EXPECT_FALSE(sound.ReleaseBuffer(1));
  Start();
  const std::uint32_t id = Constant(100, 441);
  EXPECT_TRUE(sound.ReleaseBuffer(id));
  EXPECT_EQ(sound.SoundCount(), 1u);
  EXPECT_FALSE(sound.Play(id, 0));
  EXPECT_FALSE(sound.SetVolume(id, 50));
  // Unlike ReleaseSound, this call can be repeated. The id stays taken, so the next sound gets a
  // different one.
  EXPECT_TRUE(sound.ReleaseBuffer(id));
  EXPECT_NE(Constant(100, 441), id);
}

TEST_F(DXSoundSetup, ABusyDeviceRefusesEverything) {
  // With the device in use elsewhere, IsInitialized answers true although no device is there. Each
  // operation has to refuse by itself, and Position gives its not-ready answer of 1.
  Platform::Faults::Fail("DirectSoundCreate", static_cast<DWORD>(DSERR_ALLOCATED));
  Start();
  EXPECT_TRUE(sound.IsInitialized());
  EXPECT_FALSE(sound.Play(1, 0));
  EXPECT_FALSE(sound.StopAll());
  EXPECT_FALSE(sound.SetChannelVolume(0, 50));
  EXPECT_EQ(sound.LoadWaveResource(MAKEINTRESOURCEW(106), u"WAVE", 1), 0u);
  EXPECT_EQ(sound.Position(1), 1u);
}

TEST_F(DXSoundSetup, DeviceFailuresInsidePlayChannelAreLoggedAndIgnored) {
  Start();
  const std::uint32_t id = Constant(100, 441);
  Platform::Faults::Fail("IDirectSoundBuffer::SetPan", static_cast<DWORD>(E_FAIL));
  viewer.Clear();
  // A failed pan only costs the effect, so the sound plays on. A failed duplication below leaves
  // no buffer to play, so that call answers false.
  EXPECT_TRUE(sound.PlayChannel(id, 0, 0, 100, 20, 0, false));
  ASSERT_FALSE(viewer.Lines().empty());
  EXPECT_EQ(viewer.Lines().back(), "DXSound::PlayChannel SetPan failed (80004005)\n");
  Platform::Faults::Fail("IDirectSound::DuplicateSoundBuffer", static_cast<DWORD>(E_OUTOFMEMORY));
  EXPECT_FALSE(sound.PlayChannel(id, 0, 0, 100, 20, 0, false));
  EXPECT_EQ(viewer.Lines().back(), "DXSound::PlayChannel DuplicateSoundBuffer failed (8007000e)\n");
}

TEST_F(DXSoundSetup, SoundEventsArriveThroughTheQueue) {
  Start();
  const std::uint32_t id = Constant(100, 44100);
  queue.QueueEvent("Sound.Play", static_cast<std::intptr_t>(id), 0, 0, 0);
  // Queued events are carried out by ProcessEvents, so the result can be checked only after it.
  queue.ProcessEvents();
  EXPECT_TRUE(sound.IsPlaying(id));
  queue.QueueEvent("Sound.StopAll", 0, 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_FALSE(sound.IsPlaying(id));
  // Only the low byte of the value counts: 356 - 256 = 100. The later 150 fits a byte but exceeds
  // 100, so it is refused and 40 stays.
  queue.QueueEvent("Sound.SetMasterVolume", 356, 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_EQ(sound.MasterVolume(1), 100u);
  queue.QueueEvent("Sound.SetMasterVolume", 40, 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_EQ(sound.MasterVolume(1), 40u);
  queue.QueueEvent("Sound.SetMasterVolume", 150, 0, 0, 0);
  queue.ProcessEvents();
  EXPECT_EQ(sound.MasterVolume(1), 40u);
}

}  // namespace
