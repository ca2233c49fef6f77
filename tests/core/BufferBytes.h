// The bytes a buffer holds, to compare with what a test expects.
#pragma once

#include "core/ByteBuffer.h"

#include <cstdint>
#include <vector>

namespace BufferTest {

inline std::vector<std::uint8_t> Bytes(const ByteBuffer& b) { return {b.Data(), b.Data() + b.Size()}; }

}  // namespace BufferTest
