// The SDL side of the audio output: mixed frames are queued to an SDL audio
// device from the main thread (no callback of ours runs on SDL's thread).
// The queue is kept about kLeadFrames deep, so what is mixed is heard within
// that time.
#include "platform/AudioOutput.h"

#if defined(PELVORA_WITH_SDL)

#include <SDL.h>

#include <cstdio>

namespace Platform::Audio {
namespace {

class SdlOutput final : public IAudioOutput {
 public:
  // 50 ms of sound ahead of the listener at most.
  static constexpr std::size_t kLeadFrames = kOutputRate / 20;

  bool Open() override {
    if (device_ != 0) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "SDL audio could not start: %s\n", SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(kOutputChannels);
    want.samples = 512;
    want.callback = nullptr;  // frames are queued with SDL_QueueAudio
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      std::fprintf(stderr, "SDL audio device could not open: %s\n", SDL_GetError());
      return false;
    }
    queued_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  bool IsOpen() const override { return device_ != 0; }
  std::size_t FramesWanted() override {
    if (device_ == 0) return 0;
    const std::size_t waiting = SDL_GetQueuedAudioSize(device_) / (kOutputChannels * sizeof(std::int16_t));
    return waiting >= kLeadFrames ? 0 : kLeadFrames - waiting;
  }
  void Queue(const std::int16_t* samples, std::size_t frames) override {
    if (device_ == 0 || frames == 0) return;
    const auto bytes = static_cast<Uint32>(frames * kOutputChannels * sizeof(std::int16_t));
    if (SDL_QueueAudio(device_, samples, bytes) != 0) {
      std::fprintf(stderr, "SDL audio queue refused: %s\n", SDL_GetError());
      return;
    }
    queued_ += frames;
  }
  std::uint64_t FramesQueued() const override { return queued_; }

 private:
  SDL_AudioDeviceID device_ = 0;
  std::uint64_t queued_ = 0;
};

}  // namespace

IAudioOutput* CreateSdlOutput() { return new SdlOutput(); }

}  // namespace Platform::Audio

#else

namespace Platform::Audio {
IAudioOutput* CreateSdlOutput() { return nullptr; }
}  // namespace Platform::Audio

#endif
