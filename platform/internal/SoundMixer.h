// The software mixer behind DirectSound: every playing voice is resampled to
// the output rate (linear interpolation), weighted by its volume and pan as
// decibels turned into amplitudes, summed and clipped to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::Audio {

// The playing state of one sound buffer. Duplicates share `data`.
struct Voice {
  std::shared_ptr<std::vector<std::uint8_t>> data;
  WORD channels = 1;        // 1 or 2
  WORD bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)
  DWORD frequency = 22050;  // source frames per second
  LONG volume = 0;          // hundredths of a decibel, -10000 to 0
  LONG pan = 0;             // -10000 (left only) to 10000 (right only)
  bool playing = false;
  bool looping = false;
  // Position in source frames, 32.32 fixed point.
  std::uint64_t position = 0;
  // Added by the buffer's 3D position: attenuation (hundredths of a decibel,
  // 0 or less) and pan.
  LONG volume3D = 0;
  LONG pan3D = 0;
  // The Doppler shift of a moving 3D sound: how much faster (above 65536) or
  // slower the voice plays, 16.16 fixed point.
  std::uint32_t pitch3D = 1u << 16;
  // Told after every mix of the voice: the source frames [from, to) were
  // played, wrapping round the end of a looping voice when wrapped is set;
  // stopped when a voice that plays once reached its end.
  void (*passed)(void* owner, std::uint64_t from, std::uint64_t to, bool wrapped, bool stopped) = nullptr;
  void* owner = nullptr;

  DWORD BlockAlign() const { return static_cast<DWORD>(channels) * (bitsPerSample / 8u); }
  DWORD Frames() const { return data ? static_cast<DWORD>(data->size() / BlockAlign()) : 0; }
};

// Amplitude in 1/65536 for an attenuation in hundredths of a decibel; 0 at
// -10000 and below, 65536 at 0 and above.
std::int32_t GainOf(LONG hundredthsOfDecibel);
// The gains of the left and right output for a volume and a pan.
void ChannelGains(LONG volume, LONG pan, std::int32_t& left, std::int32_t& right);

// Adds `frames` output frames of the voice to `accumulator` (interleaved
// stereo) and advances it; a voice that plays once stops at its end.
void MixVoice(Voice& voice, std::int32_t* accumulator, std::size_t frames, unsigned outputRate);
// Mixes every playing voice into `out` (interleaved stereo, clipped).
void MixVoices(Voice* const* voices, std::size_t count, std::int16_t* out, std::size_t frames, unsigned outputRate);

// The voices of every DirectSound buffer, mixed into the host's audio output.
class Mixer {
 public:
  static Mixer& Instance();

  // Opens the host's audio output; false (with why) when it has no device.
  bool Open(std::string& why);

  void Add(Voice* voice);
  void Remove(Voice* voice);
  // Mixes what the output wants now, with `aheadNs` more for a wait of that
  // long about to begin, and queues it.
  void Update(std::uint64_t aheadNs = 0);
  // Mixes and queues exactly `frames` frames, whatever the output wants.
  void MixFrames(std::size_t frames);

  // Whether the host's output is open: from Open on, until the layer's test
  // control closes it (the voices stay with their buffers).
  bool open = false;

 private:
  std::vector<Voice*> voices_;
  std::vector<std::int16_t> scratch_;
  bool updating_ = false;
};

}  // namespace Platform::Audio

namespace Platform::Internal {
// Registers the built-in "dsound.dll" (DirectSound.cpp).
void RegisterDirectSoundModule();
}  // namespace Platform::Internal
