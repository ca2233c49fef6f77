// Writing and reading the layer's own little-endian file forms: 32-bit
// numbers and UTF-16 texts (a 32-bit count of units, then the units). For
// platform/ code only.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::LittleEndian {

inline void PutU32(std::vector<BYTE>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

inline void PutText(std::vector<BYTE>& out, const std::u16string& s) {
  PutU32(out, static_cast<std::uint32_t>(s.size()));
  for (char16_t c : s) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
}

// Reads from a byte range; every read fails, leaving the range as it was,
// when fewer bytes are left than it needs.
struct Reader {
  const BYTE* p;
  size_t left;

  bool U32(std::uint32_t& v) {
    if (left < 4) return false;
    v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    p += 4;
    left -= 4;
    return true;
  }
  bool Text(std::u16string& s) {
    if (left < 4) return false;
    Reader probe = *this;
    std::uint32_t n;
    probe.U32(n);
    if (n > probe.left / 2) return false;
    s.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) s[i] = static_cast<char16_t>(probe.p[2 * i] | (probe.p[2 * i + 1] << 8));
    probe.p += 2 * static_cast<size_t>(n);
    probe.left -= 2 * static_cast<size_t>(n);
    *this = probe;
    return true;
  }
  bool Bytes(size_t n, std::vector<BYTE>& out) {
    if (n > left) return false;
    out.assign(p, p + n);
    p += n;
    left -= n;
    return true;
  }
};

}  // namespace Platform::LittleEndian
