/*
 * Tests the platform's DirectSound layer through its public COM interfaces, with a virtual clock
 * in place of real time and a recorder in place of a sound card. A test creates buffers on the
 * device, moves the clock by a known number of milliseconds, and then compares cursors, status
 * flags and recorded samples with values worked out from the sound format. The recorder, the
 * clock, the armed faults and the counts of live objects are shared static state, so tests have to
 * release what they create and leave no fault armed. Where output is checked, the usual order is
 * Play, ClearSamples, advance the clock, Pump, read Samples.
 */
#include "platform/DirectSound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/Module.h"
#include "platform/Time.h"
#include "platform/internal/AudioOutput.h"
#include "platform/testing/Audio.h"
#include "platform/testing/Clock.h"
#include "platform/testing/DirectSound.h"
#include "platform/testing/Faults.h"

namespace {

// Fills in the derived fields from the three given ones: 2 channels of 16 bits make a block of 4
// bytes, and at 22050 Hz that gives 88200 bytes a second. A caller that changes a field afterwards
// has to keep the derived ones in step itself.
WAVEFORMATEX Format(WORD channels, WORD bits, DWORD rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.wBitsPerSample = bits;
  f.nSamplesPerSec = rate;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// The default flags for Make. A buffer made without them answers DSERR_CONTROLUNAVAIL to SetVolume
// and SetPan, even for a valid value.
constexpr DWORD kControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// Gives a test its own default device in ds, with recording switched on before the device exists.
// Buffers made in a test belong to that test and are released there; the device is released in
// TearDown.
class DirectSound : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::AudioTest::Record(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
  }
  void TearDown() override {
    // The pointer is null here when SetUp failed, or when the test released the device itself and
    // cleared ds. A test that releases the device without clearing ds would have it released a
    // second time here.
    if (ds) ds->Release();
    EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 0);
  }
  // Returns a new secondary buffer whose one reference the caller must release. The format is
  // taken by value, so the pointer stored in the description is good just for the duration of the
  // call.
  IDirectSoundBuffer* Make(DWORD bytes, WAVEFORMATEX format, DWORD flags = kControls) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = &format;
    IDirectSoundBuffer* b = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that has a result. A refused call therefore marks the test as failed
    // but still returns b to the caller.
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    return b;
  }
  // The listener of a new primary buffer with 3D control; it holds the buffer.
  IDirectSound3DListener* MakeListener() {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    // A primary buffer is described without a size or a format; both stay zero and null from the
    // initializer.
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    if (!primary) return nullptr;
    IDirectSound3DListener* listener = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
    // Gives back the reference from CreateSoundBuffer. The listener's own hold keeps the buffer
    // alive, so callers have a single object to release.
    primary->Release();
    return listener;
  }
  static void AdvanceMs(unsigned ms) { Platform::VirtualClock::AdvanceMilliseconds(ms); }

  IDirectSound* ds = nullptr;
};

// Works without the fixture, because it needs to see creation fail before a device exists.
TEST(DirectSoundCreateTest, OutcomesOfTheDefaultDevice) {
  IDirectSound* ds = nullptr;
  const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectSoundCreate(&other, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);

  Platform::AudioTest::SetDeviceAvailable(false);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  Platform::AudioTest::SetDeviceAvailable(true);

  for (HRESULT armed : {DSERR_ALLOCATED, DSERR_NODRIVER, E_FAIL}) {
    // An armed fault answers one call and is then used up. That is why the creation after the loop
    // succeeds although nothing has been cleared in between.
    Platform::Faults::Fail("DirectSoundCreate", static_cast<DWORD>(armed));
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), armed);
    EXPECT_EQ(ds, nullptr);
  }
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  // Exactly one live device shows that the refused attempts above left none behind.
  EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 1);
  // 9 is outside the defined cooperative levels, which run from DSSCL_NORMAL (1) to
  // DSSCL_WRITEPRIMARY (4).
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 9), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds->Release(), 0u);
  EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 0);
  Platform::Faults::ClearAll();
}

TEST(DirectSoundModuleTest, TheBuiltInLibraryExportsDirectSoundCreate) {
  HMODULE module = LoadLibraryA("dsound.dll");
  ASSERT_NE(module, nullptr);
  // A program that looks the function up by name must reach the same function as one that links to
  // it directly.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "DirectSoundCreate")),
            reinterpret_cast<void*>(&DirectSoundCreate));
  EXPECT_EQ(GetProcAddress(module, "DirectSoundCreate8"), nullptr);
  // The error code belongs to the failed lookup just above, so no other call that sets it may come
  // between the two.
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
}

// One description is changed step by step, so a later case inherits whatever the earlier ones set.
// The pointer b has to stay null through the whole run of refusals, which is checked once at the
// end.
TEST_F(DirectSound, BufferDescriptionsAreChecked) {
  DSBUFFERDESC d{};
  d.dwSize = sizeof d;
  IDirectSoundBuffer* b = nullptr;
  WAVEFORMATEX f = Format(1, 16, 22050);
  d.lpwfxFormat = &f;
  d.dwBufferBytes = 2;
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);  // below the smallest size
  d.dwBufferBytes = 100;
  f.wBitsPerSample = 12;
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_BADFORMAT);
  f = Format(2, 16, 22050);
  d.dwFlags = DSBCAPS_CTRL3D;
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);  // 3D takes mono only
  d.dwSize = 8;
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(b, nullptr);

  DSBUFFERDESC primary{};
  primary.dwSize = sizeof primary;
  primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  ASSERT_EQ(ds->CreateSoundBuffer(&primary, &b, nullptr), DS_OK);
  IDirectSoundBuffer* dup = nullptr;
  // Duplication is for secondary buffers; a primary buffer is refused even though the description
  // that made it was valid.
  EXPECT_EQ(ds->DuplicateSoundBuffer(b, &dup), DSERR_INVALIDCALL);
  b->Release();
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), 0);
}

TEST_F(DirectSound, LockAcrossTheEndGivesTwoParts) {
  IDirectSoundBuffer* b = Make(100, Format(1, 8, 8000));
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0;
  DWORD n2 = 0;
  // From offset 80 there are 100 - 80 = 20 bytes up to the end, and the remaining 50 - 20 = 30
  // continue at the start of the buffer. The second part thus begins at offset 0, which puts p1 80
  // bytes above p2.
  ASSERT_EQ(b->Lock(80, 50, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(n2, 30u);
  EXPECT_EQ(static_cast<BYTE*>(p1) - static_cast<BYTE*>(p2), 80);
  EXPECT_EQ(b->Lock(0, 10, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL);  // still locked
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // One byte more than the buffer holds is refused rather than cut down or wrapped twice.
  EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // With DSBLOCK_ENTIREBUFFER the offset and size arguments do not count: 0 and 0 still give the
  // 100 bytes in one piece, with an empty second part.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  // A pointer that Lock did not hand out is refused and the lock stays in place, so the correct
  // Unlock that follows still succeeds.
  EXPECT_EQ(b->Unlock(static_cast<BYTE*>(p1) + 1, 100, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  b->Release();
}

TEST_F(DirectSound, DuplicatesShareDataAndKeepTheirOwnState) {
  IDirectSoundBuffer* b = Make(400, Format(1, 16, 44100));
  ASSERT_EQ(b->SetVolume(-1000), DS_OK);
  IDirectSoundBuffer* dup = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(b, &dup), DS_OK);
  LONG volume = 0;
  EXPECT_EQ(dup->GetVolume(&volume), DS_OK);
  // The duplicate starts with the volume the original had when it was duplicated. From then on the
  // two settings are separate.
  EXPECT_EQ(volume, -1000);

  void* p1 = nullptr;
  DWORD n1 = 0;
  ASSERT_EQ(b->Lock(0, 400, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  std::vector<std::int16_t> ones(200, 1000);
  // Copying everything to p1 is right because a lock from offset 0 over exactly the buffer's 400
  // bytes cannot wrap. That is also why the second part was not asked for.
  std::memcpy(p1, ones.data(), 400);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);

  // The duplicate plays what was written into the original.
  ASSERT_EQ(dup->SetVolume(0), DS_OK);
  Platform::AudioTest::ClearSamples();
  ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
  AdvanceMs(10);
  // Starts at a value the call should not return, so the 0 below must have been written by
  // GetStatus. Playing the duplicate leaves the original stopped.
  DWORD status = 7;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  const auto& out = Platform::AudioTest::Samples();
  ASSERT_GE(out.size(), 20u);
  // The first two samples are the left and right channel of the first output frame. At full
  // volume, and with the buffer at the output's own 44100 Hz, the value 1000 arrives unscaled and
  // without interpolation in both.
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 1000);

  // The duplicate counts its references apart from the original: bringing it to zero still leaves
  // b with its own one to release.
  EXPECT_EQ(dup->AddRef(), 2u);
  EXPECT_EQ(dup->Release(), 1u);
  EXPECT_EQ(dup->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), 0);
}

TEST_F(DirectSound, StatusAndCursorsFollowTheOutputClock) {
  // One second of mono 16-bit sound at 8000 Hz: 16000 bytes.
  IDirectSoundBuffer* b = Make(16000, Format(1, 16, 8000));
  DWORD status = 9;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  AdvanceMs(500);
  DWORD play = 0;
  DWORD write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  // 500 ms of 16000 bytes a second is 8000 bytes; the tolerance of 4 bytes is two frames.
  EXPECT_NEAR(static_cast<double>(play), 8000.0, 4.0);
  // The cursor stands on whole frames, and the write cursor is one frame of 2 bytes ahead of it.
  EXPECT_EQ(play % 2, 0u);
  EXPECT_EQ(write, play + 2);
  // Together with the 500 ms above this makes 1001 ms, just past the end of the one-second sound.
  AdvanceMs(501);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);  // a sound that plays once ends by itself

  // From 15000, 250 ms move the cursor by 4000 bytes to 19000, which is 3000 after wrapping at
  // 16000.
  ASSERT_EQ(b->SetCurrentPosition(15000), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  AdvanceMs(250);
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_NEAR(static_cast<double>(play), 3000.0, 4.0);  // wrapped round
  ASSERT_EQ(b->Stop(), DS_OK);
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  // The size itself is the first offset outside the buffer; the last valid byte is 15999.
  EXPECT_EQ(b->SetCurrentPosition(16000), DSERR_INVALIDPARAM);
  b->Release();
}

TEST_F(DirectSound, ControlsAreCheckedAgainstTheirRangesAndCaps) {
  IDirectSoundBuffer* b = Make(100, Format(1, 8, 8000));
  // Volume is an attenuation from -10000 to 0, so even 1 is too loud. Each refused value here lies
  // one step outside its range.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->SetFrequency(11025), DS_OK);
  // DSBFREQUENCY_ORIGINAL goes back to the rate of the buffer's format, so 8000 is reported and
  // not the 11025 set just before.
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  DWORD frequency = 0;
  EXPECT_EQ(b->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 8000u);
  IDirectSoundBuffer* plain = Make(100, Format(1, 8, 8000), 0);
  EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  plain->Release();
  b->Release();
}

TEST_F(DirectSound, InterfacesAnswerForTheirCapabilities) {
  // Creation flags, and whether the buffer should then answer for the 3D and the notification
  // interface.
  struct Case {
    DWORD flags;
    bool buffer3D;
    bool notify;
  };
  for (const Case& c : {Case{kControls, false, false}, Case{kControls | DSBCAPS_CTRL3D, true, false},
                        Case{kControls | DSBCAPS_CTRLPOSITIONNOTIFY, false, true}}) {
    IDirectSoundBuffer* b = Make(100, Format(1, 16, 8000), c.flags);
    void* object = nullptr;
    EXPECT_EQ(SUCCEEDED(b->QueryInterface(IID_IDirectSound3DBuffer, &object)), c.buffer3D);
    if (object) static_cast<IUnknown*>(object)->Release();
    object = nullptr;
    EXPECT_EQ(SUCCEEDED(b->QueryInterface(IID_IDirectSoundNotify, &object)), c.notify);
    if (object) static_cast<IUnknown*>(object)->Release();
    object = nullptr;
    // The listener belongs to a primary buffer, so a secondary one refuses it even with
    // DSBCAPS_CTRL3D.
    EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DListener, &object), E_NOINTERFACE);
    // Reaching zero here shows that the interface objects released above gave back their hold on
    // the buffer.
    EXPECT_EQ(b->Release(), 0u);
  }
}

TEST_F(DirectSound, ListenerKeepsDeferredSettingsUntilCommitted) {
  DSBUFFERDESC d{};
  d.dwSize = sizeof d;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  IDirectSound3DListener* listener = nullptr;
  ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
  EXPECT_EQ(primary->Release(), 1u);  // the listener holds the buffer
  // A deferred value is stored but not in force: GetPosition still reports 0 until
  // CommitDeferredSettings applies it.
  ASSERT_EQ(listener->SetPosition(1, 2, 3, DS3D_DEFERRED), DS_OK);
  D3DVECTOR at{};
  listener->GetPosition(&at);
  EXPECT_EQ(at.x, 0.0f);
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  listener->GetPosition(&at);
  EXPECT_EQ(at.z, 3.0f);
  EXPECT_EQ(listener->SetDistanceFactor(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener->Release(), 0u);
}

TEST_F(DirectSound, NotificationPositionsAreRefusedWhilePlaying) {
  IDirectSoundBuffer* b = Make(8000, Format(1, 16, 8000), kControls | DSBCAPS_CTRLPOSITIONNOTIFY);
  IDirectSoundNotify* notify = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
  DSBPOSITIONNOTIFY at{100, nullptr};
  EXPECT_EQ(notify->SetNotificationPositions(1, &at), DS_OK);
  // Looping keeps the buffer playing for as long as the test needs, so the same positions that
  // were accepted a moment ago are now refused.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(notify->SetNotificationPositions(1, &at), DSERR_INVALIDCALL);
  notify->Release();
  b->Release();
}

TEST_F(DirectSound, ReleasingTheDeviceSilencesItsBuffers) {
  IDirectSoundBuffer* b = Make(8000, Format(1, 16, 8000));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ds->Release();
  // Keeps TearDown from releasing the device again.
  ds = nullptr;
  DWORD status = 1;
  EXPECT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  // The buffer object outlives its device and can still be asked for its status, but it can no
  // longer play. It must still be released by its owner.
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Release(), 0u);
}

TEST_F(DirectSound, TheOutputCanBeWrittenAsAWaveFile) {
  IDirectSoundBuffer* b = Make(8000, Format(1, 16, 8000));
  b->Play(0, 0, DSBPLAY_LOOPING);
  AdvanceMs(100);
  // Brings the output up to the advanced clock before the samples are written out.
  Platform::Audio::Pump();
  const std::string path = ::testing::TempDir() + "pelvora_mix.wav";
  ASSERT_TRUE(Platform::AudioTest::WriteWave(path));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[44];
  ASSERT_EQ(std::fread(header, 1, 44, f), 44u);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(std::memcmp(header, "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(header + 8, "WAVEfmt ", 8), 0);
  std::uint32_t rate = 0;
  std::uint32_t bytes = 0;
  // In the 44-byte header the sample rate is at offset 24 and the size of the sample data at
  // offset 40. Both are little-endian, so the plain copies rely on a host with the same byte
  // order.
  std::memcpy(&rate, header + 24, 4);
  std::memcpy(&bytes, header + 40, 4);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(bytes, Platform::AudioTest::Samples().size() * 2);
  // 100 ms of 44100 frames at 4 bytes each (two 16-bit channels) is 17640 bytes, give or take two
  // frames.
  EXPECT_NEAR(static_cast<double>(bytes), 44100 * 4 * 0.1, 8);
  b->Release();
}

TEST_F(DirectSound, AJumpOfTheClockByDaysAsksForSecondsOfSound) {
  IDirectSoundBuffer* b = Make(8000, Format(1, 16, 8000));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Settles the output at the present time first, so that the samples counted below come from the
  // jump alone.
  Platform::Audio::Pump();
  Platform::AudioTest::ClearSamples();
  // Nearly fifty days pass: the device missed them and plays silence for
  // all but the last ten seconds.
  AdvanceMs(0xFFFFFFFFu - 120);
  Platform::Audio::Pump();
  constexpr double kSamplesPerSecond = 44100.0 * 2;
  // Ten seconds of stereo are 882000 samples. Without that limit the jump of 4294967175 ms would
  // ask for more than 49 days of sound.
  EXPECT_NEAR(static_cast<double>(Platform::AudioTest::Samples().size()), 10 * kSamplesPerSecond, 4);
  // Then it keeps step with the clock again.
  Platform::AudioTest::ClearSamples();
  AdvanceMs(100);
  Platform::Audio::Pump();
  EXPECT_NEAR(static_cast<double>(Platform::AudioTest::Samples().size()), 0.1 * kSamplesPerSecond, 4);
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->Release();
}

// The device keeps what it receives only while a test records it, as this
// fixture does: a program on the headless host holds no copy of its sound.
TEST_F(DirectSound, TheOutputIsKeptOnlyWhileRecorded) {
  IDirectSoundBuffer* b = Make(8000, Format(1, 16, 8000));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Platform::Audio::Pump();
  Platform::AudioTest::Record(false);
  AdvanceMs(3000);
  Platform::Audio::Pump();
  EXPECT_TRUE(Platform::AudioTest::Samples().empty());
  // Capacity as well as size must be zero: the memory is given back, not just marked as empty.
  EXPECT_EQ(Platform::AudioTest::Samples().capacity(), 0u);
  Platform::AudioTest::Record(true);
  AdvanceMs(100);
  Platform::Audio::Pump();
  // 100 ms give 8820 samples. The 3000 ms that passed while recording was off must not turn up
  // afterwards.
  EXPECT_NEAR(static_cast<double>(Platform::AudioTest::Samples().size()), 0.1 * 44100 * 2, 4);
  b->Release();
}

TEST_F(DirectSound, EveryFaultPointAnswersTheArmedResult) {
  // Has every capability the calls below need, because each of them must succeed once its fault is
  // used up.
  IDirectSoundBuffer* b = Make(800, Format(1, 16, 8000), kControls | DSBCAPS_CTRL3D | DSBCAPS_CTRLPOSITIONNOTIFY);
  IDirectSound3DListener* listener = MakeListener();
  ASSERT_NE(listener, nullptr);
  IDirectSound3DBuffer* b3d = nullptr;
  IDirectSoundNotify* notify = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3d)), DS_OK);
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
  void* p1 = nullptr;
  DWORD n1 = 0;
  DWORD value = 0;
  IDirectSoundBuffer* made = nullptr;
  WAVEFORMATEX f = Format(1, 16, 8000);
  DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 100, 0, &f, {}};
  // Pairs a fault point with a call that reaches it. The order matters: the successful Lock stays
  // in force until the Unlock after the loop, and Stop must come between Play and
  // SetNotificationPositions, which is refused while the buffer plays.
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"IDirectSound::SetCooperativeLevel", [&] { return ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL); }},
      {"IDirectSound::CreateSoundBuffer", [&] { return ds->CreateSoundBuffer(&d, &made, nullptr); }},
      {"IDirectSound::DuplicateSoundBuffer", [&] { return ds->DuplicateSoundBuffer(b, &made); }},
      {"IDirectSoundBuffer::GetCurrentPosition", [&] { return b->GetCurrentPosition(&value, nullptr); }},
      {"IDirectSoundBuffer::GetStatus", [&] { return b->GetStatus(&value); }},
      {"IDirectSoundBuffer::Lock", [&] { return b->Lock(0, 10, &p1, &n1, nullptr, nullptr, 0); }},
      {"IDirectSoundBuffer::Play", [&] { return b->Play(0, 0, 0); }},
      {"IDirectSoundBuffer::Stop", [&] { return b->Stop(); }},
      {"IDirectSoundBuffer::SetCurrentPosition", [&] { return b->SetCurrentPosition(0); }},
      {"IDirectSoundBuffer::SetVolume", [&] { return b->SetVolume(0); }},
      {"IDirectSoundBuffer::SetPan", [&] { return b->SetPan(0); }},
      {"IDirectSoundBuffer::SetFrequency", [&] { return b->SetFrequency(8000); }},
      {"IDirectSound3DBuffer::SetPosition", [&] { return b3d->SetPosition(1, 2, 3, DS3D_IMMEDIATE); }},
      {"IDirectSound3DListener::SetPosition", [&] { return listener->SetPosition(1, 2, 3, DS3D_IMMEDIATE); }},
      {"IDirectSound3DListener::SetOrientation",
       [&] { return listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE); }},
      {"IDirectSound3DListener::SetVelocity", [&] { return listener->SetVelocity(0, 0, 0, DS3D_IMMEDIATE); }},
      {"IDirectSoundNotify::SetNotificationPositions", [&] { return notify->SetNotificationPositions(0, nullptr); }},
  };
  for (const auto& [point, call] : calls) {
    SCOPED_TRACE(point);
    Platform::Faults::Fail(point, static_cast<DWORD>(DSERR_GENERIC));
    // The first call takes the armed result; the second shows that the fault is gone and that the
    // failed call did no lasting harm.
    EXPECT_EQ(call(), DSERR_GENERIC);
    EXPECT_EQ(call(), DS_OK);
    // Set by the calls that create or duplicate a buffer. It is cleared after the release so that
    // later rounds do not release it again.
    if (made) {
      made->Release();
      made = nullptr;
    }
  }
  EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  // Kept out of the table because Unlock needs the pointer and size from an earlier Lock. The
  // buffer is already unlocked here, and the armed result still comes back.
  Platform::Faults::Fail("IDirectSoundBuffer::Unlock", static_cast<DWORD>(DSERR_GENERIC));
  EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DSERR_GENERIC);
  listener->Release();
  notify->Release();
  b3d->Release();
  b->Release();
}

// A 3D sound one unit ahead of the listener (+z, at full level), both
// moving: how fast the sound plays, read from how far its play cursor moves
// in 250 ms and from the output.
TEST_F(DirectSound, MovingSoundsShiftTheirPitch) {
  IDirectSoundBuffer* b = Make(16000, Format(1, 16, 8000), kControls | DSBCAPS_CTRL3D);
  IDirectSound3DListener* listener = MakeListener();
  ASSERT_NE(listener, nullptr);
  IDirectSound3DBuffer* source = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&source)), DS_OK);
  ASSERT_EQ(source->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);

  // A tenth of the speed of sound is 34.33 m/s.
  struct Case {
    const char* what;
    D3DVECTOR sourceVelocity;
    D3DVECTOR listenerVelocity;
    float dopplerFactor;
    float distanceFactor;  // metres per unit
    // Expected playing speed as a multiple of the buffer's own rate.
    double rate;
  };
  // With speeds as fractions of 343.3 m/s, the rate is (1 + the listener's speed towards the
  // sound) / (1 - the sound's speed towards the listener). A sound nearing at 34.33 gives 1 / (1 -
  // 0.1) = 1 / 0.9. The Doppler factor multiplies the fraction, so 2 gives 1 / 0.8, and the
  // distance factor turns units into metres, so 343.3 units of 0.1 m are again 34.33 m/s.
  const Case cases[] = {
      {"both still", {0, 0, 0}, {0, 0, 0}, 1, 1, 1.0},
      {"the sound comes nearer", {0, 0, -34.33f}, {0, 0, 0}, 1, 1, 1 / 0.9},
      {"the sound goes away", {0, 0, 34.33f}, {0, 0, 0}, 1, 1, 1 / 1.1},
      {"the listener comes nearer", {0, 0, 0}, {0, 0, 34.33f}, 1, 1, 1.1},
      {"both move the same way", {0, 0, 34.33f}, {0, 0, 34.33f}, 1, 1, 1.0},
      {"the sound passes sideways", {34.33f, 0, 0}, {0, 0, 0}, 1, 1, 1.0},
      {"no Doppler effect", {0, 0, -34.33f}, {0, 0, 0}, 0, 1, 1.0},
      {"a doubled Doppler effect", {0, 0, -34.33f}, {0, 0, 0}, 2, 1, 1 / 0.8},
      {"units of a decimetre", {0, 0, -343.3f}, {0, 0, 0}, 1, 0.1f, 1 / 0.9},
      // Faster than half the speed of sound counts as half of it.
      {"the sound comes nearer faster than sound", {0, 0, -1000}, {0, 0, 0}, 1, 1, 2.0},
      {"the sound flies away faster than sound", {0, 0, 1000}, {0, 0, 0}, 1, 1, 1 / 1.5},
      {"the listener flies away faster than sound", {0, 0, 0}, {0, 0, -1000}, 1, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three listener settings are deferred and come into force together at the commit, so no
    // mixture of the old and new case is ever applied.
    ASSERT_EQ(listener->SetDopplerFactor(c.dopplerFactor, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(listener->SetDistanceFactor(c.distanceFactor, DS3D_DEFERRED), DS_OK);
    const D3DVECTOR& l = c.listenerVelocity;
    ASSERT_EQ(listener->SetVelocity(l.x, l.y, l.z, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    const D3DVECTOR& v = c.sourceVelocity;
    ASSERT_EQ(source->SetVelocity(v.x, v.y, v.z, DS3D_IMMEDIATE), DS_OK);
    // Starting from 0 makes the cursor equal to the distance played. Even the fastest case moves
    // 8000 bytes in 250 ms, so the 16000-byte buffer does not wrap.
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    AdvanceMs(250);
    DWORD play = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    ASSERT_EQ(b->Stop(), DS_OK);
    // 2000 frames of two bytes at the sound's own rate.
    EXPECT_NEAR(static_cast<double>(play), 4000.0 * c.rate, 4.0);
  }
  // The listener stands still from here on.
  ASSERT_EQ(listener->SetDopplerFactor(1, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener->SetDistanceFactor(1, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener->SetVelocity(0, 0, 0, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);

  // The output follows: a rising ramp of 4 a frame at 8000 Hz rises by
  // 4 * 8000 / 44100 an output frame, twice as fast for a sound coming near
  // faster than sound.
  void* part = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(b->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  auto* ramp = static_cast<std::int16_t*>(part);
  // The last of the 8000 samples is 4 * 7999 = 31996, which still fits into 16 bits.
  for (DWORD i = 0; i < bytes / 2; ++i) ramp[i] = static_cast<std::int16_t>(4 * i);
  ASSERT_EQ(b->Unlock(part, bytes, nullptr, 0), DS_OK);
  for (const double rate : {1.0, 2.0}) {
    SCOPED_TRACE(rate);
    ASSERT_EQ(source->SetVelocity(0, 0, rate == 1.0 ? 0.0f : -1000.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Cleared before the clock moves, so index 0 is the first output frame of this run. The 20 ms
    // that follow give about 882 frames, enough to reach frame 700.
    Platform::AudioTest::ClearSamples();
    AdvanceMs(20);
    Platform::Audio::Pump();
    ASSERT_EQ(b->Stop(), DS_OK);
    const auto& out = Platform::AudioTest::Samples();
    ASSERT_GE(out.size(), 2u * 700);
    // Samples alternate left and right, so frame n starts at index 2 * n. Over 600 output frames
    // the ramp rises by about 435 at the normal rate and 871 at the doubled one.
    EXPECT_NEAR(out[2 * 700] - out[2 * 100], 600 * 4 * 8000.0 / 44100 * rate, 2.0);
    EXPECT_EQ(out[2 * 700], out[2 * 700 + 1]);  // ahead: both ears alike
  }

  // The shift is heard but not reported as the buffer's frequency.
  DWORD frequency = 0;
  ASSERT_EQ(b->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 8000u);

  // A change while the sound plays applies from then on only.
  ASSERT_EQ(source->SetVelocity(0, 0, 0, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  AdvanceMs(250);
  // The first 250 ms at the normal rate cover 4000 bytes and the next 250 ms at double rate 8000,
  // together 12000. Applying the new rate to the whole time would give 16000 and wrap the cursor
  // to 0.
  ASSERT_EQ(source->SetVelocity(0, 0, -1000, DS3D_IMMEDIATE), DS_OK);
  AdvanceMs(250);
  DWORD play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_NEAR(static_cast<double>(play), 4000.0 + 8000.0, 6.0);
  listener->Release();
  source->Release();
  b->Release();
}

}  // namespace
