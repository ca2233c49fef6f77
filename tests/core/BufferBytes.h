// The bytes a buffer holds, to compare with what a test expects.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteBuffer.h"

namespace BufferTest {

inline std::vector<std::uint8_t> Bytes(const ByteBuffer& b) { return {b.Data(), b.Data() + b.Size()}; }

}  // namespace BufferTest
