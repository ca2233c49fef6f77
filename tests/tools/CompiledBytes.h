// Reading back the little-endian numbers the asset compilers write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ToolsTest {

inline unsigned Byte(const std::string& b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }
inline unsigned U16(const std::string& b, std::size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }
inline std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

}  // namespace ToolsTest
