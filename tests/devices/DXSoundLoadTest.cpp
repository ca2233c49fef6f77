/*
 * Feeds WAVE data to the sound service from memory streams, a bare byte stream, files and
 * executable resources, and checks which input becomes a sound and which is refused with id 0.
 * Accepted sounds are played and the mixed output is compared with the samples that went in.
 * Counts of live device buffers show that refused or failed loads leave nothing behind. Later
 * tests cover the reuse of ids, the release of sounds and the locking of streaming buffers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/MemoryStream.h"
#include "platform/Resource.h"
#include "platform/testing/TempFolder.h"
#include "tests/devices/SoundTestSupport.h"

namespace {

using SoundTest::Samples16;
using SoundTest::SoundFixture;
using SoundTest::Wave;

class DXSoundLoad : public SoundFixture {
 protected:
  std::uint32_t FromBytes(const std::string& bytes, bool is3D = false) {
    MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    const std::uint32_t id = sound.LoadWave(stream, is3D, 1);
    // LoadWave closes the stream whether the load succeeds or fails, so this check holds for good
    // and bad bytes alike.
    EXPECT_FALSE(stream.IsOpen());
    return id;
  }
  // Reads a sound's first bytes back through what it plays.
  std::int16_t FirstSampleHeard(std::uint32_t id) {
    // Earlier output has to go first, or Out()[0] would belong to a previous sound. StopAll below
    // keeps this sound from mixing into the next call. With no output the answer is 0, so tests
    // compare against other values.
    Platform::AudioTest::ClearSamples();
    EXPECT_TRUE(sound.Play(id, 0));
    AdvanceMs(5);
    sound.StopAll();
    return Out().empty() ? 0 : Out()[0];
  }
};

TEST_F(DXSoundLoad, HeaderVariants) {
  Start();
  // The header takes 44 bytes and the four 16-bit samples 8 more, 52 in all. The variants below
  // patch single bytes at fixed offsets of this layout.
  const std::string good = Wave(1, 22050, 16, Samples16({1200, -5, 7, 9}));
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  };
  std::string fmt18 = good;
  // Byte 16 is the low byte of the format chunk's length, which is 16 in the good file.
  fmt18[16] = 18;
  // The data chunk starts at offset 36. An empty LIST chunk of 8 bytes moves it to 44, where the
  // loader does not look for it.
  std::string withList = good.substr(0, 36) + "LIST" + std::string(4, '\0') + good.substr(36);
  std::string rifx = good;
  rifx[3] = 'X';
  std::string wavefmx = good;
  wavefmx[14] = 'x';
  // The last argument is the format tag. The loader does not check it, so the samples are taken as
  // PCM.
  std::string float32 = Wave(1, 22050, 16, Samples16({1200, 0}), 3);
  std::string tooLong = good;
  tooLong[40] = 9;  // 9 bytes claimed, 8 there
  std::string huge = good;
  // Byte 43 is the highest byte of the data size, so the size becomes 0x7F000008 instead of 8.
  huge[43] = '\x7F';
  // The truncated header is 43 bytes long, one short of the full 44.
  const Case cases[] = {
      {"good", good, true},
      {"format chunk of 18 bytes", fmt18, false},
      {"a LIST chunk before the data", withList, false},
      {"RIFX", rifx, false},
      {"WAVEfmx", wavefmx, false},
      {"format tag 3 loads as PCM", float32, true},
      {"truncated header", good.substr(0, 43), false},
      {"empty", std::string(), false},
      {"data size beyond the end", tooLong, false},
      {"data size of two gigabytes", huge, false},
      {"zero channels", Wave(0, 22050, 16, Samples16({1, 2})), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t id = FromBytes(c.bytes);
    EXPECT_EQ(id != 0, c.loads);
    if (id) {
      EXPECT_EQ(sound.Frequency(id), 22050u);
      sound.ReleaseSound(id);
    }
  }
  // Accepted sounds were released in the loop, so a buffer still alive here would come from a
  // refused load.
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), 0);
}

// A stream that knows neither its size nor its position: only its bytes.
class BytesOnly : public IIOStream {
 public:
  explicit BytesOnly(std::string bytes) : bytes_(std::move(bytes)) {}
  bool IsOpen() const override { return true; }
  std::uint32_t ReadBlock(void* dest, std::uint32_t count) override {
    // Clips the read to what is left. A request for 9 data bytes after the 44-byte header gets 8,
    // and that short count is the only sign of the end a caller receives. At the end the count is
    // 0.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(count, bytes_.size() - at_));
    std::memcpy(dest, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Such a stream reads a whole WAVE; one that ends inside the data, or claims
// more than a sound buffer holds, is refused.
TEST_F(DXSoundLoad, StreamsThatKnowOnlyTheirBytes) {
  Start();
  const std::string good = Wave(1, 22050, 16, Samples16({1200, -5, 7, 9}));
  std::string tooLong = good;
  tooLong[40] = 9;  // 9 bytes claimed, 8 there
  std::string huge = good;
  huge[43] = '\x7F';
  BytesOnly whole(good), cut(tooLong), big(huge);
  // The two refusals come before the good load so that the buffer count can be checked against
  // zero.
  EXPECT_EQ(sound.LoadWave(cut, false, 1), 0u);
  EXPECT_EQ(sound.LoadWave(big, false, 1), 0u);
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), 0);
  const std::uint32_t id = sound.LoadWave(whole, false, 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(FirstSampleHeard(id), 1200);
}

TEST_F(DXSoundLoad, EightAndSixteenBitsMonoAndStereo) {
  Start();
  const std::uint32_t mono16 = FromBytes(Wave(1, 44100, 16, Samples16(std::vector<std::int16_t>(400, 3000))));
  const std::uint32_t mono8 = FromBytes(Wave(1, 44100, 8, std::string(400, '\xC0')));  // 0xC0 - 0x80 = 64
  // Six samples make three stereo frames, left before right, so the first two output values are
  // -2000 and 2000.
  const std::uint32_t stereo16 = FromBytes(Wave(2, 44100, 16, Samples16({-2000, 2000, -2000, 2000, -2000, 2000})));
  ASSERT_NE(mono16, 0u);
  ASSERT_NE(mono8, 0u);
  ASSERT_NE(stereo16, 0u);
  EXPECT_EQ(FirstSampleHeard(mono16), 3000);
  // 8-bit samples are unsigned around 0x80 and are widened to 16 bits by 256, which gives 16384.
  EXPECT_EQ(FirstSampleHeard(mono8), 64 * 256);
  EXPECT_EQ(FirstSampleHeard(stereo16), -2000);
  EXPECT_EQ(Out()[1], 2000);
}

TEST_F(DXSoundLoad, AStreamThatIsNotOpenIsLeftAlone) {
  Start();
  MemoryStream closed;
  EXPECT_EQ(sound.LoadWave(closed, false, 1), 0u);
  EXPECT_FALSE(closed.IsOpen());
  // These 20 bytes end well before a full header. The stream was open, so the failed load still
  // has to close it.
  const std::string bad = "RIFFxxxxWAVEfmt nope";
  MemoryStream open(bad.data(), static_cast<std::uint32_t>(bad.size()), 1);
  ASSERT_TRUE(open.IsOpen());
  EXPECT_EQ(sound.LoadWave(open, false, 1), 0u);
  EXPECT_FALSE(open.IsOpen());
}

// Start is not called. The load is refused for want of a device, yet the stream is closed as after
// any other load.
TEST_F(DXSoundLoad, NotReadyClosesTheStream) {
  const std::string good = Wave(1, 22050, 16, Samples16({1, 2}));
  MemoryStream stream(good.data(), static_cast<std::uint32_t>(good.size()), 1);
  EXPECT_EQ(sound.LoadWave(stream, false, 1), 0u);
  EXPECT_FALSE(stream.IsOpen());
}

TEST_F(DXSoundLoad, FilesByName) {
  Start();
  Platform::Test::TempFolder folder;
  // In 8-bit data 0x80 is the middle value, so this file holds silence. Only its loading and its
  // rate matter here.
  ASSERT_TRUE(folder.WriteFile("jump.wav", Wave(1, 11025, 8, std::string(100, '\x80'))));
  const std::string name = folder.Windows("jump.wav");
  const std::uint32_t id = sound.LoadWave(name.c_str(), false, 1);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(sound.Frequency(id), 11025u);
  // The overload that takes a Vek::string has to load the same file as the one that takes a plain
  // pointer.
  EXPECT_NE(sound.LoadWave(Vek::string(name.c_str()), false, 1), 0u);
  EXPECT_EQ(sound.LoadWave(folder.Windows("missing.wav").c_str(), false, 1), 0u);
}

TEST_F(DXSoundLoad, ThreeDimensionalSoundsMustBeMono) {
  Start();
  EXPECT_NE(FromBytes(Wave(1, 22050, 16, Samples16({1, 2})), true), 0u);
  EXPECT_EQ(FromBytes(Wave(2, 22050, 16, Samples16({1, 2})), true), 0u);
}

TEST_F(DXSoundLoad, ResourcesOfTheExecutable) {
  Start();
  // Like the pick-up sound: mono, 16 bits, 11025 samples per second, 6330 bytes.
  std::vector<std::int16_t> samples(3165);
  // The values rise from -9000 to 3164 * 7 - 9000 = 13148, which fits 16 bits. The first one is
  // what the playback check expects.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7 - 9000);
  const std::string pickUp = Wave(1, 11025, 16, Samples16(samples));
  const unsigned registered = Platform::RegisterResource(u"WAVE", 106, pickUp.data(),
                                                         static_cast<DWORD>(pickUp.size()));
  // The header still claims 6330 data bytes but only 6329 follow, so resource 107 is refused.
  // Number 108 was never registered.
  const std::string truncated = pickUp.substr(0, pickUp.size() - 1);
  const unsigned cut = Platform::RegisterResource(u"WAVE", 107, truncated.data(), static_cast<DWORD>(truncated.size()));

  const std::uint32_t id = sound.LoadWaveResource(MAKEINTRESOURCEW(106), u"WAVE", 1);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(sound.Frequency(id), 11025u);
  EXPECT_EQ(FirstSampleHeard(id), -9000);
  EXPECT_EQ(sound.LoadWaveResource(MAKEINTRESOURCEW(107), u"WAVE", 1), 0u);
  EXPECT_EQ(sound.LoadWaveResource(MAKEINTRESOURCEW(108), u"WAVE", 1), 0u);
  Platform::UnregisterResource(cut);
  Platform::UnregisterResource(registered);
}

TEST_F(DXSoundLoad, IdsAreReusedFromTheSmallest) {
  Start();
  const std::uint32_t a = Constant(1, 10);
  const std::uint32_t b = Constant(1, 10);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_TRUE(sound.ReleaseSound(a));
  EXPECT_FALSE(sound.ReleaseSound(a));
  EXPECT_FALSE(sound.Play(a, 0));
  // Id 1 was freed and is handed out again. Id 2 is still taken, so the next sound gets 3.
  EXPECT_EQ(Constant(1, 10), 1u);
  EXPECT_EQ(Constant(1, 10), 3u);
  EXPECT_EQ(sound.SoundCount(), 3u);
}

TEST_F(DXSoundLoad, ReleaseSoundLeavesChannelsPlaying) {
  Start();
  const std::uint32_t id = Constant(1000, 44100);
  ASSERT_TRUE(sound.Play(id, 0));
  ASSERT_TRUE(sound.StartDuplicate(id));
  ASSERT_TRUE(sound.ReleaseSound(id));
  EXPECT_TRUE(sound.IsChannelPlaying(0));
}

// A failing status query must not stop the release, or the buffer would leak.
TEST_F(DXSoundLoad, ReleaseSoundReleasesABufferWhoseStatusFails) {
  Start();
  const std::uint32_t id = Constant(1000, 441);
  const int before = Platform::DirectSoundTest::LiveBuffers();
  Platform::Faults::Fail("IDirectSoundBuffer::GetStatus", static_cast<DWORD>(E_FAIL));
  EXPECT_TRUE(sound.ReleaseSound(id));
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), before - 1);
}

TEST_F(DXSoundLoad, CreateSoundCopiesTheData) {
  EXPECT_EQ(Constant(1, 10), 0u);  // no device yet
  Start();
  const std::uint32_t id = Constant(-1234, 100);
  EXPECT_EQ(FirstSampleHeard(id), -1234);
  EXPECT_EQ(sound.CreateSound(1, 22050, 2, 16, nullptr, 10, false, 1), 0u);
  Platform::Faults::Fail("IDirectSoundBuffer::Unlock", static_cast<DWORD>(E_FAIL));
  // The count is taken before the failing call. The buffer made for the new sound has to be gone
  // again once Unlock has failed.
  const int before = Platform::DirectSoundTest::LiveBuffers();
  EXPECT_EQ(Constant(1, 10), 0u);
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), before);
}

TEST_F(DXSoundLoad, StreamingSoundsLockAndUnlock) {
  Start();
  const std::uint32_t id = sound.CreateStreamingSound(1, 8000, 2, 16, 1000, false, 1);
  ASSERT_NE(id, 0u);
  void* p1 = nullptr;
  void* p2 = nullptr;
  std::uint32_t s1 = 0;
  std::uint32_t s2 = 0;
  // The range runs past the end of the 1000-byte buffer: 900 to 999 is the first part, and the
  // other 100 bytes wrap to the start. So p2 points at offset 0.
  ASSERT_TRUE(sound.LockSound(id, 900, 200, &p1, &s1, &p2, &s2));
  EXPECT_EQ(s1, 100u);
  EXPECT_EQ(s2, 100u);
  for (std::uint32_t i = 0; i < s1; ++i) EXPECT_EQ(static_cast<std::uint8_t*>(p1)[i], 0u) << "starts silent";
  viewer.Clear();
  // The lock taken above is still held, and a sound accepts only one at a time.
  EXPECT_FALSE(sound.LockSound(id, 0, 10, &p1, &s1, nullptr, nullptr));
  EXPECT_EQ(viewer.Lines().back(), "No lock2\n");
  std::vector<std::int16_t> loud(50, 5000);
  // 50 samples of 2 bytes fill exactly the 100 bytes of the wrapped part.
  std::memcpy(p2, loud.data(), 100);
  EXPECT_TRUE(sound.UnlockSound(id));
  EXPECT_FALSE(sound.UnlockSound(id));

  const std::uint32_t plain = Constant(1, 10);
  EXPECT_FALSE(sound.LockSound(plain, 0, 2, &p1, &s1, nullptr, nullptr));
  EXPECT_EQ(viewer.Lines().back(), "No lock2\n");
  EXPECT_FALSE(sound.LockSound(99, 0, 2, &p1, &s1, nullptr, nullptr));
  EXPECT_EQ(viewer.Lines().back(), "No lock1\n");
  // Offset 2000 lies outside the 1000-byte buffer, so the device itself refuses. The two cases
  // before it are turned down earlier, each with its own line.
  EXPECT_FALSE(sound.LockSound(id, 2000, 2, &p1, &s1, nullptr, nullptr));
  EXPECT_EQ(viewer.Lines().back(), "Lock failed\n");

  // What was written at the start of the buffer is heard when it loops.
  ASSERT_TRUE(sound.Loop(id));
  Platform::AudioTest::ClearSamples();
  AdvanceMs(2);
  ASSERT_FALSE(Out().empty());
  EXPECT_EQ(Out()[0], 5000);
}

}  // namespace
