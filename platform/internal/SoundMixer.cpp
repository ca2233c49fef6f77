/*
 * Mixes the registered voices into 16-bit stereo and queues the result at the host. Pump and
 * PumpAhead lead to Mixer::Update, which asks the host how much it wants; MixFrames makes that in
 * blocks, and MixVoices sums the voices in 32 bits before clamping. MixVoice resamples one voice
 * and moves its position on, so each call continues where the last one stopped. The mixer holds
 * plain pointers: a voice must be removed before it is destroyed. Until Open succeeds, nothing is
 * mixed and positions stand still.
 */
#include "platform/internal/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/host/Host.h"
#include "platform/internal/AudioOutput.h"

namespace Platform::Audio {

// Gains are 16.16 fixed point, 65536 being full level: -600 gives 65536 * 10^-0.3, or 32846, about
// half.
std::int32_t GainOf(LONG hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0;
  if (hundredthsOfDecibel >= 0) return 65536;
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsOfDecibel / 2000.0)));
}

void ChannelGains(LONG volume, LONG pan, std::int32_t& left, std::int32_t& right) {
  // A pan to one side lowers the other side by as many hundredths of a
  // decibel; the volume lowers both.
  const LONG leftAttenuation = volume - std::max<LONG>(pan, 0);
  const LONG rightAttenuation = volume + std::min<LONG>(pan, 0);
  left = pan >= 10000 ? 0 : GainOf(leftAttenuation);
  right = pan <= -10000 ? 0 : GainOf(rightAttenuation);
}

namespace {

inline std::int32_t SampleAt(const std::uint8_t* bytes, std::size_t index, bool eightBit) {
  // Eight-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes 32512,
  // the scale of the 16-bit ones.
  if (eightBit) return (static_cast<std::int32_t>(bytes[index]) - 128) * 256;
  const std::size_t at = index * 2;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

inline std::int32_t Interpolate(std::int32_t a, std::int32_t b, std::int32_t frac) {
  // The product needs 64 bits: a difference of up to 65535 times a fraction of up to 65535
  // overflows 32.
  return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * frac) >> 16);
}

inline std::int32_t Scale(std::int32_t sample, std::int32_t gain) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(sample) * gain) >> 16);
}

}  // namespace

// Adds to `accumulator` rather than storing, so the caller must zero it before the first voice.
void MixVoice(Voice& voice, std::int32_t* accumulator, std::size_t frames, unsigned outputRate) {
  const DWORD total = voice.Frames();
  if (!voice.playing || total == 0 || outputRate == 0) {
    if (total == 0) voice.playing = false;
    return;
  }
  std::int32_t gainLeft = 0;
  std::int32_t gainRight = 0;
  // The 3D position adds its own attenuation and pan.
  ChannelGains(std::clamp<LONG>(voice.volume + voice.volume3D, -10000, 0),
               std::clamp<LONG>(voice.pan + voice.pan3D, -10000, 10000), gainLeft, gainRight);
  const std::uint8_t* bytes = voice.data->data();
  const bool eightBit = voice.bitsPerSample == 8;
  const bool stereo = voice.channels == 2;
  // Positions and steps are 32.32 fixed point, with `pitch3D` as a 16.16 factor: 22050 Hz at pitch
  // 65536 into 44100 Hz gives a step of 2^31, half a source frame per output frame.
  const std::uint64_t step = ((static_cast<std::uint64_t>(voice.frequency) * voice.pitch3D) << 16) / outputRate;
  const std::uint64_t end = static_cast<std::uint64_t>(total) << 32;
  std::uint64_t pos = voice.position;
  if (pos >= end) pos = voice.looping ? pos % end : end;
  const std::uint64_t fromFrame = pos >> 32;
  bool wrapped = false;
  bool stopped = false;

  for (std::size_t i = 0; i < frames; ++i) {
    if (pos >= end) {
      if (!voice.looping) {
        voice.playing = false;
        stopped = true;
        pos = 0;
        break;
      }
      // The remainder keeps the overshoot, so a loop does not drift, and it copes with a step
      // longer than the whole sound.
      pos %= end;
      wrapped = true;
    }
    const std::size_t frame = static_cast<std::size_t>(pos >> 32);
    std::size_t next = frame + 1;
    // The last frame blends into the first when looping; otherwise it blends with itself, which
    // avoids reading past the data.
    if (next >= total) next = voice.looping ? 0 : frame;
    const auto frac = static_cast<std::int32_t>((pos >> 16) & 0xFFFF);
    std::int32_t left;
    std::int32_t right;
    if (stereo) {
      left = Interpolate(SampleAt(bytes, frame * 2, eightBit), SampleAt(bytes, next * 2, eightBit), frac);
      right = Interpolate(SampleAt(bytes, frame * 2 + 1, eightBit), SampleAt(bytes, next * 2 + 1, eightBit), frac);
    } else {
      left = right = Interpolate(SampleAt(bytes, frame, eightBit), SampleAt(bytes, next, eightBit), frac);
    }
    accumulator[2 * i] += Scale(left, gainLeft);
    accumulator[2 * i + 1] += Scale(right, gainRight);
    pos += step;
  }
  // An end reached by the last output frame is handled now, so the callback hears of it with this
  // mix and not the next.
  if (voice.playing && pos >= end) {
    if (voice.looping) {
      pos %= end;
      wrapped = true;
    } else {
      voice.playing = false;
      stopped = true;
      pos = 0;
    }
  }
  voice.position = pos;
  // A stopped voice reports `total`, since its position is already back at 0. The callback runs
  // while MixVoices walks the mixer's list, so it must not add or remove voices.
  if (voice.passed) voice.passed(voice.owner, fromFrame, stopped ? total : pos >> 32, wrapped, stopped);
}

void MixVoices(Voice* const* voices, std::size_t count, std::int16_t* out, std::size_t frames, unsigned outputRate) {
  constexpr std::size_t kChunk = 1024;
  std::int32_t accumulator[kChunk * 2];
  while (frames > 0) {
    const std::size_t n = std::min(frames, kChunk);
    std::fill_n(accumulator, n * 2, 0);
    for (std::size_t v = 0; v < count; ++v) MixVoice(*voices[v], accumulator, n, outputRate);
    // Clamping waits for the full sum, so voices can cancel out: 30000 + 10000 - 20000 stays 20000
    // instead of being cut midway.
    for (std::size_t i = 0; i < n * 2; ++i)
      out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(accumulator[i], -32768, 32767));
    out += n * 2;
    frames -= n;
  }
}

Mixer& Mixer::Instance() {
  // Never destroyed: buffers released during process exit still find it.
  static auto* mixer = new Mixer();
  return *mixer;
}

void Mixer::Add(Voice* voice) {
  // A voice listed twice would be mixed twice per block and run through its data at double speed.
  if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) voices_.push_back(voice);
}

void Mixer::Remove(Voice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

bool Mixer::Open(std::string& why) {
  if (open) return true;
  Host::AudioFormat format;
  format.samplesPerSecond = static_cast<int>(kOutputRate);
  format.channels = static_cast<int>(kOutputChannels);
  format.bitsPerSample = 16;
  open = Host::Current().OpenAudio(format, why);
  return open;
}

void Mixer::Update(std::uint64_t aheadNs) {
  // `updating_` turns away a Pump made from a voice's callback, which would otherwise overwrite
  // `scratch_` in the middle of a mix.
  if (updating_ || !open) return;
  updating_ = true;
  // The division drops an incomplete frame, so left and right stay in step.
  MixFrames(Host::Current().AudioBytesWanted(aheadNs) / (kOutputChannels * sizeof(std::int16_t)));
  updating_ = false;
}

void Mixer::MixFrames(std::size_t frames) {
  if (!open) return;
  constexpr std::size_t kBlock = 4096;
  scratch_.resize(kBlock * kOutputChannels);
  Host::IHost& host = Host::Current();
  while (frames > 0) {
    const std::size_t n = std::min(frames, kBlock);
    MixVoices(voices_.data(), voices_.size(), scratch_.data(), n, kOutputRate);
    host.QueueAudio(scratch_.data(), n * kOutputChannels * sizeof(std::int16_t));
    frames -= n;
  }
}

void Pump() { Mixer::Instance().Update(); }

void PumpAhead(std::uint64_t nanoseconds) { Mixer::Instance().Update(nanoseconds); }

}  // namespace Platform::Audio
