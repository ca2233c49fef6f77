// The fixed 44-byte header of the WAVE files the sound service reads: a RIFF
// file whose 16-byte format chunk is followed directly by the data chunk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Wave {

inline constexpr std::size_t kHeaderSize = 44;

struct Header {
  std::uint16_t formatTag = 0;  // read, not used: the data is taken as PCM
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t averageBytesPerSecond = 0;  // read, not used
  std::uint16_t blockSize = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t dataSize = 0;
};

// Reads the header from the first `size` bytes: "RIFF", "WAVEfmt ", a format
// chunk of 16 bytes and "data" at their places. False when any of them is
// missing or the bytes end before the data size. Whether the data itself is
// all there is for the caller to check.
bool ReadHeader(const std::uint8_t* bytes, std::size_t size, Header& header);

}  // namespace Wave
