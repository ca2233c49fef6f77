/*
 * Checks the fixed marks of a WAVE header and then decodes its little-endian fields.
 */
#include "devices/WaveHeader.h"

#include <cstring>

namespace Wave {
namespace {

// Puts the low byte first whatever the host's byte order or the pointer's alignment: 0x44, 0xAC
// gives 0xAC44, which is 44100.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// Every check comes before the first write, so a false result leaves the caller's header
// untouched.
bool ReadHeader(const std::uint8_t* bytes, std::size_t size, Header& header) {
  if (!bytes || size < kHeaderSize) return false;
  if (std::memcmp(bytes, "RIFF", 4) != 0) return false;
  if (std::memcmp(bytes + 8, "WAVEfmt ", 8) != 0) return false;
  if (U32(bytes + 16) != 16) return false;
  if (std::memcmp(bytes + 36, "data", 4) != 0) return false;
  header.formatTag = U16(bytes + 20);
  header.channels = U16(bytes + 22);
  header.samplesPerSecond = U32(bytes + 24);
  header.averageBytesPerSecond = U32(bytes + 28);
  header.blockSize = U16(bytes + 32);
  header.bitsPerSample = U16(bytes + 34);
  header.dataSize = U32(bytes + 40);
  return true;
}

}  // namespace Wave
