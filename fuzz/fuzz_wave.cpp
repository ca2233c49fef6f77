// WAVE data from arbitrary bytes, through the sound service's stream and
// resource readers on the headless audio device; every sound that loads is
// played for a moment and released.
#include <cstddef>
#include <cstdint>

#include "core/Environment.h"
#include "core/MemoryStream.h"
#include "devices/DXSound.h"
#include "fuzz/HeadlessStart.h"
#include "platform/Resource.h"
#include "platform/Time.h"
#include "platform/testing/Audio.h"
#include "platform/testing/Clock.h"

namespace {

DXSound& Service() {
  static DXSound* sound = [] {
    auto* s = new DXSound();
    s->Initialize(nullptr, 4);
    return s;
  }();
  return *sound;
}

void PlayBriefly(DXSound& sound, std::uint32_t id) {
  if (id == 0) return;
  sound.PlayChannel(id, 0, 0, 80, 30, 0, false);
  Platform::VirtualClock::AdvanceMilliseconds(3);
  sound.IsPlaying(id);
  sound.ReleaseSound(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DXSound& sound = Service();
  MemoryStream stream(data, static_cast<uint32_t>(size), 1);
  PlayBriefly(sound, sound.LoadWave(stream, false, 1));

  const unsigned entry = Platform::RegisterResource(u"WAVE", 4242, data, static_cast<DWORD>(size));
  PlayBriefly(sound, sound.LoadWaveResource(MAKEINTRESOURCEW(4242), u"WAVE", 1));
  Platform::UnregisterResource(entry);
  Platform::AudioTest::ClearSamples();
  return 0;
}
