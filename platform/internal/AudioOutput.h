// The sound the layer's DirectSound mixes goes to the host's audio output
// queue (platform/host/Host.h) as 16-bit signed stereo frames at one rate,
// queued from the main thread.
#pragma once

#include <cstdint>

namespace Platform::Audio {

inline constexpr unsigned kOutputRate = 44100;
inline constexpr unsigned kOutputChannels = 2;

// Mixes every playing sound buffer as far as the host's output wants and
// queues the result; the message pump calls it on the main thread.
void Pump();
// The same before the main thread waits for `nanoseconds`: what is queued
// lasts through the wait and keeps its lead after it.
void PumpAhead(std::uint64_t nanoseconds);

}  // namespace Platform::Audio
