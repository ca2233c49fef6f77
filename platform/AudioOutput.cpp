/*
 * Chooses the process's audio output once and supplies a headless one that runs on elapsed time.
 * That output asks for the frames due since Open less those already queued, and stores what it
 * receives up to a limit. The test functions work on the headless object directly, whichever
 * output was chosen, and can save its samples as a wave file.
 */
#include "platform/AudioOutput.h"

#include "platform/Time.h"
#include "platform/host/Host.h"
#include "platform/internal/SoundMixer.h"

#include <algorithm>

#include <cstdio>
#include <string_view>

namespace Platform::Audio {
namespace {

// Falls back to the millisecond tick count when the performance counter can't be read. The product
// needs 128 bits: at 10 MHz, count times a billion passes 64 bits after about half an hour.
std::uint64_t NowNanoseconds() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER count{};
  if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart <= 0)
    return static_cast<std::uint64_t>(GetTickCount()) * 1000000u;
  const auto f = static_cast<unsigned __int128>(frequency.QuadPart);
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(count.QuadPart) * 1000000000u / f);
}

// A virtual sound device: it plays on the layer's clock and keeps what it
// received for the tests to read (at most kKeptFrames frames).
class HeadlessOutput final : public IAudioOutput {
 public:
  static constexpr std::size_t kKeptFrames = static_cast<std::size_t>(kOutputRate) * 120;

  bool Open() override {
    if (!available_) return false;
    // Opening an output that is already open keeps its clock and its count, so the mixer's
    // position doesn't jump.
    if (!open_) {
      open_ = true;
      openedAt_ = NowNanoseconds();
      queued_ = 0;
    }
    return true;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  std::size_t FramesWanted() override {
    if (!open_) return 0;
    const std::uint64_t elapsed = NowNanoseconds() - openedAt_;
    // 10 ms elapsed makes 441 frames due.
    const auto due = static_cast<std::uint64_t>(static_cast<unsigned __int128>(elapsed) * kOutputRate / 1000000000u);
    // More may be queued than is due, and the unsigned difference would then wrap, so the answer
    // is 0.
    return due > queued_ ? static_cast<std::size_t>(due - queued_) : 0;
  }
  void Queue(const std::int16_t* samples, std::size_t frames) override {
    // Counts all frames, including those not stored below, so the clock arithmetic still holds
    // once the store is full.
    queued_ += frames;
    // Room is counted in frames, not samples, and the inner minimum keeps the subtraction from
    // going below zero.
    const std::size_t room = kKeptFrames - std::min(kKeptFrames, samples_.size() / kOutputChannels);
    const std::size_t kept = std::min(room, frames);
    samples_.insert(samples_.end(), samples, samples + kept * kOutputChannels);
  }
  std::uint64_t FramesQueued() const override { return queued_; }

  bool available_ = true;
  bool open_ = false;
  std::uint64_t openedAt_ = 0;
  std::uint64_t queued_ = 0;
  std::vector<std::int16_t> samples_;
};

HeadlessOutput& Headless() {
  static auto* output = new HeadlessOutput();
  return *output;
}

}  // namespace

// In platform/SdlAudio.cpp; null when the SDL host is not built.
IAudioOutput* CreateSdlOutput();

IAudioOutput& Output() {
  // Never destroyed: buffers released during process exit still reach it.
  static IAudioOutput* output = [] {
    // Decided on the first call only, so the host must be in place by then. A null SDL output
    // falls back to the headless one.
    IAudioOutput* chosen = nullptr;
    if (std::string_view(Host::Current().Name()) == "sdl") chosen = CreateSdlOutput();
    return chosen ? chosen : &Headless();
  }();
  return *output;
}

void Pump() { Mixer::Instance().Update(); }

}  // namespace Platform::Audio

namespace Platform::AudioTest {

void SetDeviceAvailable(bool available) { Audio::Headless().available_ = available; }

const std::vector<std::int16_t>& Samples() { return Audio::Headless().samples_; }

void ClearSamples() { Audio::Headless().samples_.clear(); }

bool WriteWave(const std::string& path) {
  const auto& samples = Samples();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // Two bytes a sample. The limit on kept frames holds this near 21 MB, well within 32 bits.
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const std::uint32_t rate = Audio::kOutputRate;
  const std::uint16_t channels = Audio::kOutputChannels;
  const std::uint16_t block = channels * 2;
  const std::uint32_t perSecond = rate * block;
  const std::uint16_t bits = 16;
  const std::uint16_t pcm = 1;
  const std::uint32_t formatBytes = 16;
  // The 36 bytes after this field and before the samples: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header.
  const std::uint32_t riffBytes = 36 + dataBytes;
  auto put = [file](const void* p, std::size_t n) { return std::fwrite(p, 1, n, file) == n; };
  // The layout is little-endian, as is every machine the layer runs on.
  bool ok = put("RIFF", 4) && put(&riffBytes, 4) && put("WAVEfmt ", 8) && put(&formatBytes, 4) && put(&pcm, 2) &&
            put(&channels, 2) && put(&rate, 4) && put(&perSecond, 4) && put(&block, 2) && put(&bits, 2) &&
            put("data", 4) && put(&dataBytes, 4) && (samples.empty() || put(samples.data(), dataBytes));
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, since buffered data may only reach the disk here.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

void MixFrames(std::size_t frames) { Audio::Mixer::Instance().MixFrames(frames); }

// The start time needs no reset, because the next Open sets it once `open_` is false.
void Reset() {
  auto& h = Audio::Headless();
  h.open_ = false;
  h.available_ = true;
  h.queued_ = 0;
  h.samples_.clear();
}

}  // namespace Platform::AudioTest
