// A sound played by the sound service on the SDL host reaches SDL's audio
// output. Run with SDL_AUDIODRIVER=disk, which writes what it plays to
// SDL_DISKAUDIOFILE as raw 16-bit stereo frames; the program then looks for
// the sound's samples in that file. Exit code 0 when they are there.
// With "sleeps" or "stalls" the loop that pumps the messages stops now and
// then for longer than the sound output's usual lead, waiting in Sleep or
// busy without a look at the layer (as a loaded machine holds a program up):
// the sound must play on without a break, but for the first stall and for
// each time the machine held the program up for longer than the lead.
// With the argument "silent" the program expects no audio device at all (an
// audio driver that does not exist): the service starts, has no device and
// refuses to play. With "no-card" it expects the same of a sound library that
// finds no sound card, and what the library said about it in the layer's log
// (lines "ALSA: ..."), where the test sees that none of it reached the
// terminal.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/DXSound.h"
#include "platform/Log.h"
#include "platform/Windows.h"
#include "platform/testing/Audio.h"

namespace {

// Starts the sound service and plays `count` samples of a tone without a
// silent sample at the output rate, so the mix passes them on unchanged;
// answers the sound's id, or 0 (having said why).
std::uint32_t PlayTone(DXSound& sound, std::size_t count, std::vector<std::int16_t>& samples) {
  if (!sound.Initialize(nullptr, 16) || !sound.IsInitialized()) {
    std::fprintf(stderr, "the sound service found no audio device\n");
    return 0;
  }
  samples.resize(count);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(3000 + (i * 37) % 20000);
  const std::uint32_t id = sound.CreateSound(1, 44100, 2, 16, samples.data(),
                                             static_cast<std::uint32_t>(samples.size() * 2), false, 1);
  if (id == 0 || !sound.Play(id, 0)) {
    std::fprintf(stderr, "the sound did not start\n");
    return 0;
  }
  return id;
}

std::vector<char> ReadAll(const char* file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Four seconds of sound, played while the loop stops for 90 ms every 300 ms;
// then the silent stretches inside the sound in the output are counted.
int PlayThroughStops(const char* file, bool sleeping) {
  DXSound sound;
  std::vector<std::int16_t> samples;
  const std::uint32_t id = PlayTone(sound, 4 * 44100, samples);
  if (id == 0) return 1;
  constexpr DWORD kStop = 90;
  const DWORD start = GetTickCount();
  DWORD lastStop = start;
  int stops = 0;
  // Times the machine held the program up for longer than the output's
  // least lead beyond what it asked for: a break then is the machine's, not
  // the output's, and is allowed.
  int heldUp = 0;
  const auto heldUpBy = [](std::chrono::steady_clock::time_point since, std::chrono::milliseconds asked) {
    return std::chrono::steady_clock::now() - since > asked + std::chrono::milliseconds(40);
  };
  MSG msg;
  while (sound.IsPlaying(id) && GetTickCount() - start < 10000) {
    auto since = std::chrono::steady_clock::now();
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (GetTickCount() - lastStop >= 300) {
      ++stops;
      if (sleeping) {
        Sleep(kStop);
      } else {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStop);
        while (std::chrono::steady_clock::now() < until) {
        }
      }
      if (heldUpBy(since, std::chrono::milliseconds(kStop))) ++heldUp;
      lastStop = GetTickCount();
      since = std::chrono::steady_clock::now();
    }
    Sleep(2);
    if (heldUpBy(since, std::chrono::milliseconds(2))) ++heldUp;
  }
  for (const DWORD end = GetTickCount(); GetTickCount() - end < 300;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
  sound.Release();
  Platform::AudioTest::CloseOutput();

  const std::vector<char> bytes = ReadAll(file);
  const std::size_t frames = bytes.size() / 4;
  auto silent = [&](std::size_t f) { return std::memcmp(&bytes[4 * f], "\0\0\0\0", 4) == 0; };
  std::size_t first = 0, last = frames;
  while (first < frames && silent(first)) ++first;
  while (last > first && silent(last - 1)) --last;
  int breaks = 0;
  for (std::size_t f = first; f < last; ++f)
    if (silent(f) && !silent(f - 1)) ++breaks;
  const int allowed = (sleeping ? 0 : 1) + heldUp;
  std::printf("%d stops %s, the sound over %zu frames with %d breaks (%d allowed, %d of them for hold-ups)\n", stops,
              sleeping ? "in Sleep" : "busy", last - first, breaks, allowed, heldUp);
  return last > first && breaks <= allowed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Platform::Start()) return 1;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "silent" || mode == "no-card") {
    DXSound sound;
    const bool started = sound.Initialize(nullptr, 16);
    const bool silent = started && !sound.IsInitialized() && !sound.Play(1, 0);
    std::printf("set-up %s, %s\n", started ? "done" : "failed", silent ? "silent" : "not silent");
    if (mode == "silent") return silent ? 0 : 1;
    int logged = 0;
    for (const std::string& line : Platform::LoggedLines())
      if (line.rfind("ALSA: ", 0) == 0) ++logged;
    std::printf("%d lines of the sound library logged\n", logged);
    return silent && logged > 0 ? 0 : 1;
  }
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  if (!file) {
    std::fprintf(stderr, "SDL_DISKAUDIOFILE is not set\n");
    return 2;
  }
  std::remove(file);
  if (mode == "sleeps" || mode == "stalls") return PlayThroughStops(file, mode == "sleeps");

  DXSound sound;
  // A quarter second.
  std::vector<std::int16_t> samples;
  const std::uint32_t id = PlayTone(sound, 11025, samples);
  if (id == 0) return 1;
  // The main loop's message pump mixes and queues the sound.
  // Until the sound has ended (a loaded machine may take longer than its
  // quarter second), then a while more so the output plays what is queued.
  auto pump = [](DWORD milliseconds, auto until) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds && !until()) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(5);
    }
  };
  pump(5000, [&] { return !sound.IsPlaying(id); });
  pump(500, [] { return false; });
  const bool ended = !sound.IsPlaying(id);
  sound.Release();
  Platform::AudioTest::CloseOutput();

  const std::vector<char> bytes = ReadAll(file);
  const std::size_t frames = bytes.size() / 4;
  auto left = [&](std::size_t f) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[4 * f]) |
                                     (static_cast<unsigned char>(bytes[4 * f + 1]) << 8));
  };
  auto right = [&](std::size_t f) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[4 * f + 2]) |
                                     (static_cast<unsigned char>(bytes[4 * f + 3]) << 8));
  };
  std::size_t first = 0;
  while (first < frames && left(first) == 0 && right(first) == 0) ++first;
  // No sample of the sound is 0, so silent frames inside it are the output
  // running dry while this process was not scheduled (a loaded machine); the
  // samples must still all arrive, unchanged and in order, around them.
  std::size_t matched = 0;
  for (std::size_t f = first; f < frames && matched < samples.size(); ++f) {
    if (left(f) == 0 && right(f) == 0) continue;
    if (left(f) != samples[matched] || right(f) != samples[matched]) break;
    ++matched;
  }
  std::printf("%zu frames written, the sound from frame %zu, %zu of %zu frames matched, %s\n", frames, first, matched,
              samples.size(), ended ? "ended" : "still playing");
  return matched == samples.size() && ended ? 0 : 1;
}
