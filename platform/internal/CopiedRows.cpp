#include "platform/internal/CopiedRows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Platform::Display {
namespace {

#if defined(__x86_64__)
// How many of the first `count` bytes of `a` and `b` are the same, a block at
// a time: up to the first block in which they differ, or the last whole
// block.
__attribute__((target("avx2"))) std::size_t SameBlocksAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                                           std::size_t count) {
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
    const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 32)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 32)));
    if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(low, high))) != 0xFFFFFFFFu) break;
  }
  return i;
}

std::size_t SameBlocksSse2(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16)
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)))) != 0xFFFF)
      break;
  return i;
}
#endif

// How many of the first `count` bytes of `a` and `b` are the same: blocks of
// 64 bytes where the processor has AVX2, then of 16, then words of eight
// bytes up to the one that differs, then bytes.
std::size_t SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  std::size_t i = 0;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) i = SameBlocksAvx2(a, b, count);
  i += SameBlocksSse2(a + i, b + i, count - i);
#endif
  for (; i + 8 <= count; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  for (; i < count; ++i)
    if (a[i] != b[i]) break;
  return i;
}

}  // namespace

void CopiedRows::Describe(std::vector<std::uint8_t>& how, const void* bytes, std::size_t count) {
  const std::size_t at = how.size();
  how.resize(at + count);
  if (count > 0) std::memcpy(how.data() + at, bytes, count);
}

bool CopiedRows::Begin(const std::vector<std::uint8_t>& how, std::uint64_t version, int rows, std::size_t rowBytes) {
  const std::size_t count = rows > 0 ? static_cast<std::size_t>(rows) : 0;
  serving_ = kept_ && version == version_ && rowBytes == rowBytes_ && count == read_.size() && how == how_;
  kept_ = false;
  if (!serving_) {
    how_ = how;
    rowBytes_ = rowBytes;
    read_.assign(count, false);
    bytes_.resize(count * rowBytes);
  }
  return serving_;
}

std::size_t CopiedRows::Changed(int row, const std::uint8_t* bytes, bool keep) {
  if (row < 0 || static_cast<std::size_t>(row) >= read_.size()) return 0;
  std::uint8_t* kept = Kept(row);
  const std::size_t same = serving_ && read_[static_cast<std::size_t>(row)] ? SameBytes(kept, bytes, rowBytes_) : 0;
  if (keep) std::memcpy(kept + same, bytes + same, rowBytes_ - same);
  read_[static_cast<std::size_t>(row)] = true;
  return same;
}

void CopiedRows::End(std::uint64_t version, const void* source) {
  version_ = version;
  source_ = source;
  kept_ = true;
  serving_ = false;
}

}  // namespace Platform::Display
