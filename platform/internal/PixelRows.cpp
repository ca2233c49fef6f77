#include "platform/internal/PixelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Platform::Pixels {
namespace {

// Pixel x of a widened row, written once, or twice for a row shown at twice
// its width.
template <bool Doubled>
void Put(std::uint32_t* out, int x, std::uint32_t pixel) {
  if constexpr (Doubled) {
    out[2 * x] = pixel;
    out[2 * x + 1] = pixel;
  } else {
    out[x] = pixel;
  }
}

#if defined(__x86_64__)
// Pixels in 16-bit lanes: the three channels widened to eight bits each,
// then green and blue joined into one lane and red beside them, which
// interleaving turns into 0x00RRGGBB; interleaving those with themselves
// doubles each pixel. Eight pixels a step with SSE2 (every x86-64 processor
// has it), sixteen with AVX2 where the processor has that, and for the rows
// widened against their kept bytes 64, two registers of 32, with AVX-512
// where it has that. Each answers the pixels it did.
//
// A channel is widened with one multiplication: c in place, its lowest bit
// at bit k, times F keeps in the high half (c << k) * F >> 16, which for
// F = 33 << (14 - k) is c * 33 >> 2, the five bits of c followed by their
// top three (Widen5), and for F = 65 << (12 - k) is c * 65 >> 4, the six
// bits followed by their top two (Widen6). Blue is shifted to the top
// first, which drops the bits above it.
template <bool WideGreen>
constexpr short RedMask = WideGreen ? static_cast<short>(0xF800) : 0x7C00;
template <bool WideGreen>
constexpr short RedFactor = WideGreen ? 33 << 3 : 33 << 4;
template <bool WideGreen>
constexpr short GreenMask = WideGreen ? 0x07E0 : 0x03E0;
template <bool WideGreen>
constexpr short GreenFactor = WideGreen ? 65 << 7 : 33 << 9;
constexpr short BlueFactor = 33 << 3;
// The pixels of an SSE2 step, widened.
template <bool WideGreen>
inline void Widen16Sse2(__m128i p, __m128i& low, __m128i& high) {
  const __m128i r = _mm_mulhi_epu16(_mm_and_si128(p, _mm_set1_epi16(RedMask<WideGreen>)),
                                    _mm_set1_epi16(RedFactor<WideGreen>));
  const __m128i g = _mm_mulhi_epu16(_mm_and_si128(p, _mm_set1_epi16(GreenMask<WideGreen>)),
                                    _mm_set1_epi16(GreenFactor<WideGreen>));
  const __m128i b = _mm_mulhi_epu16(_mm_slli_epi16(p, 11), _mm_set1_epi16(BlueFactor));
  const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(g, 8), b);
  low = _mm_unpacklo_epi16(greenBlue, r);
  high = _mm_unpackhi_epi16(greenBlue, r);
}

template <bool WideGreen, bool Doubled, bool Keep>
int Expand16Sse2(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* keep) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
    if constexpr (Keep) _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + 2 * x), p);
    __m128i low, high;
    Widen16Sse2<WideGreen>(p, low, high);
    if constexpr (Doubled) {
      auto* to = reinterpret_cast<__m128i*>(out + 2 * x);
      _mm_storeu_si128(to, _mm_unpacklo_epi32(low, low));
      _mm_storeu_si128(to + 1, _mm_unpackhi_epi32(low, low));
      _mm_storeu_si128(to + 2, _mm_unpacklo_epi32(high, high));
      _mm_storeu_si128(to + 3, _mm_unpackhi_epi32(high, high));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), high);
    }
  }
  return x;
}

// Steps whose pixels are as kept are left; the others are widened and kept.
// Each answers the pixels it did and, in `any`, whether a step differed.
template <bool WideGreen>
int Expand16ChangedSse2(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* kept, bool& any) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + 2 * x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(p, k)) == 0xFFFF) continue;
    any = true;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + 2 * x), p);
    __m128i low, high;
    Widen16Sse2<WideGreen>(p, low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), high);
  }
  return x;
}

// The pixels of an AVX2 step, widened. The interleaving works within each
// 128-bit half: pixels 0-3 and 8-11 come out in `low`, 4-7 and 12-15 in
// `high`.
template <bool WideGreen>
__attribute__((target("avx2"))) inline void Widen16HalvesAvx2(__m256i p, __m256i& low, __m256i& high) {
  const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(p, _mm256_set1_epi16(RedMask<WideGreen>)),
                                       _mm256_set1_epi16(RedFactor<WideGreen>));
  const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(p, _mm256_set1_epi16(GreenMask<WideGreen>)),
                                       _mm256_set1_epi16(GreenFactor<WideGreen>));
  const __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(p, 11), _mm256_set1_epi16(BlueFactor));
  const __m256i greenBlue = _mm256_or_si256(_mm256_slli_epi16(g, 8), b);
  low = _mm256_unpacklo_epi16(greenBlue, r);
  high = _mm256_unpackhi_epi16(greenBlue, r);
}

// The pixels of an AVX2 step, widened, in order.
template <bool WideGreen>
__attribute__((target("avx2"))) inline void Widen16Avx2(__m256i p, std::uint32_t* out) {
  __m256i low, high;
  Widen16HalvesAvx2<WideGreen>(p, low, high);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(low, high, 0x31));
}

// 32 pixels a step, so that a run of unchanged pixels costs about what a
// memcmp of them does.
template <bool WideGreen>
__attribute__((target("avx2"))) int Expand16ChangedAvx2(const std::uint8_t* row, std::uint32_t* out, int count,
                                                        std::uint8_t* kept, bool& any) {
  int x = 0;
  bool differed = false;
  for (; x + 32 <= count; x += 32) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x + 32));
    const __m256i d = _mm256_or_si256(
        _mm256_xor_si256(first, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + 2 * x))),
        _mm256_xor_si256(second, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + 2 * x + 32))));
    if (_mm256_testz_si256(d, d)) continue;
    differed = true;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + 2 * x), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + 2 * x + 32), second);
    Widen16Avx2<WideGreen>(first, out + x);
    Widen16Avx2<WideGreen>(second, out + x + 16);
  }
  any = any || differed;
  return x;
}

template <bool WideGreen, bool Doubled, bool Keep>
__attribute__((target("avx2"))) int Expand16Avx2(const std::uint8_t* row, std::uint32_t* out, int count,
                                                 std::uint8_t* keep) {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x));
    if constexpr (Keep) _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + 2 * x), p);
    if constexpr (Doubled) {
      __m256i low, high;
      Widen16HalvesAvx2<WideGreen>(p, low, high);
      // Doubled, the halves hold pixels 0-1 and 8-9, 2-3 and 10-11, and so on.
      const __m256i first = _mm256_unpacklo_epi32(low, low), second = _mm256_unpackhi_epi32(low, low);
      const __m256i third = _mm256_unpacklo_epi32(high, high), fourth = _mm256_unpackhi_epi32(high, high);
      auto* to = reinterpret_cast<__m256i*>(out + 2 * x);
      _mm256_storeu_si256(to, _mm256_permute2x128_si256(first, second, 0x20));
      _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(third, fourth, 0x20));
      _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(first, second, 0x31));
      _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(third, fourth, 0x31));
    } else {
      Widen16Avx2<WideGreen>(p, out + x);
    }
  }
  return x;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The pixels of an AVX-512 step, widened, in order. The interleaving works
// within each 128-bit lane, so the step's eight groups of four pixels are
// first put two to a lane, group k beside group k + 4: lane k then widens
// to pixels 4k to 4k + 3 of the first 16 and 16 + 4k to 19 + 4k of the
// second.
template <bool WideGreen>
__attribute__((target("avx512f,avx512bw"))) inline void Widen16Avx512(__m512i p, std::uint32_t* out) {
  // (The unmasked form trips a warning in some compilers' headers.)
  p = _mm512_mask_permutexvar_epi64(p, 0xFF, _mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7), p);
  const __m512i r = _mm512_mulhi_epu16(_mm512_and_si512(p, _mm512_set1_epi16(RedMask<WideGreen>)),
                                       _mm512_set1_epi16(RedFactor<WideGreen>));
  const __m512i g = _mm512_mulhi_epu16(_mm512_and_si512(p, _mm512_set1_epi16(GreenMask<WideGreen>)),
                                       _mm512_set1_epi16(GreenFactor<WideGreen>));
  const __m512i b = _mm512_mulhi_epu16(_mm512_slli_epi16(p, 11), _mm512_set1_epi16(BlueFactor));
  const __m512i greenBlue = _mm512_or_si512(_mm512_slli_epi16(g, 8), b);
  _mm512_storeu_si512(out, _mm512_unpacklo_epi16(greenBlue, r));
  _mm512_storeu_si512(out + 16, _mm512_unpackhi_epi16(greenBlue, r));
}

// 64 pixels a step, two registers, as the AVX2 loop does 32: the loops after
// it take what is left.
template <bool WideGreen>
__attribute__((target("avx512f,avx512bw"))) int Expand16ChangedAvx512(const std::uint8_t* row, std::uint32_t* out,
                                                                      int count, std::uint8_t* kept, bool& any) {
  int x = 0;
  bool differed = false;
  for (; x + 64 <= count; x += 64) {
    const __m512i first = _mm512_loadu_si512(row + 2 * x);
    const __m512i second = _mm512_loadu_si512(row + 2 * x + 64);
    const __m512i d = _mm512_or_si512(_mm512_xor_si512(first, _mm512_loadu_si512(kept + 2 * x)),
                                      _mm512_xor_si512(second, _mm512_loadu_si512(kept + 2 * x + 64)));
    if (_mm512_test_epi64_mask(d, d) == 0) continue;
    differed = true;
    _mm512_storeu_si512(kept + 2 * x, first);
    _mm512_storeu_si512(kept + 2 * x + 64, second);
    Widen16Avx512<WideGreen>(first, out + x);
    Widen16Avx512<WideGreen>(second, out + x + 32);
  }
  any = any || differed;
  return x;
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

// Indices widened 64 a step through the three channels of the colours, each
// 256 bytes in four registers: two two-register byte permutes look an index
// up by its low seven bits, and its top bit picks which of them answers. The
// channels are then interleaved within 128-bit lanes, so the indices are
// first put in the order that makes four lanes of four pixels each come out
// as sixteen pixels in order: byte 4j + t of lane k holds pixel
// 16j + 4k + t. The last step reads and writes under masks only what the row
// holds.
struct IndexOrder {
  alignas(64) std::uint8_t at[64];
  constexpr IndexOrder() : at() {
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j)
        for (int t = 0; t < 4; ++t) at[16 * k + 4 * j + t] = static_cast<std::uint8_t>(16 * j + 4 * k + t);
  }
};
constexpr IndexOrder kIndexOrder;

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ExpandIndexedPermutes(
    const std::uint8_t (&channels)[3][256], const std::uint8_t* row, std::uint32_t* out, int count,
    std::uint8_t* keep) {
  __m512i quarter[3][4];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) quarter[c][q] = _mm512_load_si512(channels[c] + 64 * q);
  const __m512i order = _mm512_load_si512(kIndexOrder.at);
  const __m512i zero = _mm512_setzero_si512();
  for (int x = 0; x < count; x += 64) {
    const int n = std::min(64, count - x);
    const __mmask64 bytes = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i indices = _mm512_maskz_loadu_epi8(bytes, row + x);
    if (keep != nullptr) _mm512_mask_storeu_epi8(keep + x, bytes, indices);
    // (The unmasked form trips a warning in some compilers' headers.)
    const __m512i ordered = _mm512_mask_permutexvar_epi8(indices, ~__mmask64{0}, order, indices);
    const __mmask64 upper = _mm512_movepi8_mask(ordered);
    __m512i channel[3];
    for (int c = 0; c < 3; ++c)
      channel[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(quarter[c][0], ordered, quarter[c][1]),
                                          _mm512_permutex2var_epi8(quarter[c][2], ordered, quarter[c][3]));
    const __m512i greenBlueLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
    const __m512i greenBlueHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
    const __m512i redLow = _mm512_unpacklo_epi8(channel[2], zero);
    const __m512i redHigh = _mm512_unpackhi_epi8(channel[2], zero);
    const __m512i pixels[4] = {_mm512_unpacklo_epi16(greenBlueLow, redLow), _mm512_unpackhi_epi16(greenBlueLow, redLow),
                               _mm512_unpacklo_epi16(greenBlueHigh, redHigh),
                               _mm512_unpackhi_epi16(greenBlueHigh, redHigh)};
    for (int i = 0; i < 4; ++i) {
      const int left = std::clamp(n - 16 * i, 0, 16);
      if (left == 16)
        _mm512_storeu_si512(out + x + 16 * i, pixels[i]);
      else if (left > 0)
        _mm512_mask_storeu_epi32(out + x + 16 * i, static_cast<__mmask16>((1u << left) - 1), pixels[i]);
    }
  }
}

bool HasPermutes() {
  static const bool has = HasAvx512() && __builtin_cpu_supports("avx512vbmi");
  return has;
}

template <bool WideGreen, bool Doubled, bool Keep>
int Expand16Wide(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* keep) {
  const int done = HasAvx2() ? Expand16Avx2<WideGreen, Doubled, Keep>(row, out, count, keep) : 0;
  return done + Expand16Sse2<WideGreen, Doubled, Keep>(row + 2 * done, out + (Doubled ? 2 : 1) * done, count - done,
                                                       Keep ? keep + 2 * done : nullptr);
}

template <bool WideGreen>
int Expand16ChangedWide(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* kept, bool& any) {
  int done = HasAvx512() ? Expand16ChangedAvx512<WideGreen>(row, out, count, kept, any) : 0;
  if (HasAvx2()) done += Expand16ChangedAvx2<WideGreen>(row + 2 * done, out + done, count - done, kept + 2 * done, any);
  return done + Expand16ChangedSse2<WideGreen>(row + 2 * done, out + done, count - done, kept + 2 * done, any);
}
#else
bool HasPermutes() { return false; }
void ExpandIndexedPermutes(const std::uint8_t (&)[3][256], const std::uint8_t*, std::uint32_t*, int, std::uint8_t*) {}
template <bool WideGreen, bool Doubled, bool Keep>
int Expand16Wide(const std::uint8_t*, std::uint32_t*, int, std::uint8_t*) {
  return 0;
}
template <bool WideGreen>
int Expand16ChangedWide(const std::uint8_t*, std::uint32_t*, int, std::uint8_t*, bool&) {
  return 0;
}
#endif

// The pixels the wide loop leaves are read through memcpy (no alignment is
// assumed), one a step.
template <bool WideGreen, bool Doubled, bool Keep = false>
void Expand16(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* keep = nullptr) {
  for (int x = Expand16Wide<WideGreen, Doubled, Keep>(row, out, count, keep); x < count; ++x) {
    std::uint16_t p;
    std::memcpy(&p, row + 2 * x, 2);
    if constexpr (Keep) std::memcpy(keep + 2 * x, &p, 2);
    Put<Doubled>(out, x, WideGreen ? From565(p) : From555(p));
  }
}

template <bool WideGreen>
bool Expand16Changed(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* kept) {
  bool any = false;
  for (int x = Expand16ChangedWide<WideGreen>(row, out, count, kept, any); x < count; ++x) {
    std::uint16_t p, k;
    std::memcpy(&p, row + 2 * x, 2);
    std::memcpy(&k, kept + 2 * x, 2);
    if (p == k) continue;
    any = true;
    std::memcpy(kept + 2 * x, &p, 2);
    out[x] = WideGreen ? From565(p) : From555(p);
  }
  return any;
}

// Plain loops, which the optimiser turns into vector code.
template <bool Doubled>
void Expand24(const std::uint8_t* row, std::uint32_t* out, int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint8_t* p = row + 3 * x;
    Put<Doubled>(out, x, (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
  }
}

template <bool Doubled>
void Expand32(const std::uint8_t* row, std::uint32_t* out, int count) {
  for (int x = 0; x < count; ++x) {
    std::uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    Put<Doubled>(out, x, p & 0xFFFFFF);
  }
}

int BytesOf(Layout layout) {
  switch (layout) {
    case Layout::Indexed8: return 1;
    case Layout::X1R5G5B5:
    case Layout::R5G6B5: return 2;
    case Layout::B8G8R8: return 3;
    case Layout::X8R8G8B8: return 4;
  }
  return 4;
}

template <bool Doubled>
void Expand(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count, const std::uint32_t* colours) {
  switch (layout) {
    case Layout::Indexed8:
      for (int x = 0; x < count; ++x) Put<Doubled>(out, x, colours[row[x]]);
      break;
    case Layout::X1R5G5B5: Expand16<false, Doubled>(row, out, count); break;
    case Layout::R5G6B5: Expand16<true, Doubled>(row, out, count); break;
    case Layout::B8G8R8: Expand24<Doubled>(row, out, count); break;
    case Layout::X8R8G8B8: Expand32<Doubled>(row, out, count); break;
  }
}

}  // namespace

// Bytes a step of the rows that keep a copy of their bytes in blocks: each
// block is copied while it is in the processor's nearest cache, then widened.
constexpr int kKeptBlock = 256;

void ExpandRow(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count, const std::uint32_t* colours,
               std::uint8_t* keep) {
  if (keep == nullptr) {
    Expand<false>(layout, row, out, count, colours);
    return;
  }
  switch (layout) {
    case Layout::X1R5G5B5: Expand16<false, false, true>(row, out, count, keep); return;
    case Layout::R5G6B5: Expand16<true, false, true>(row, out, count, keep); return;
    default: break;
  }
  const int bytes = BytesOf(layout);
  const int step = kKeptBlock / bytes;
  for (int x = 0; x < count; x += step) {
    const int n = std::min(step, count - x);
    std::memcpy(keep + static_cast<std::ptrdiff_t>(x) * bytes, row + static_cast<std::ptrdiff_t>(x) * bytes,
                static_cast<std::size_t>(n) * static_cast<std::size_t>(bytes));
    Expand<false>(layout, row + static_cast<std::ptrdiff_t>(x) * bytes, out + x, n, colours);
  }
}

bool ExpandChangedRow(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* kept) {
  return layout == Layout::R5G6B5 ? Expand16Changed<true>(row, out, count, kept)
                                  : Expand16Changed<false>(row, out, count, kept);
}

void ExpandRowDoubled(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count,
                      const std::uint32_t* colours) {
  Expand<true>(layout, row, out, count, colours);
}

IndexedPairs::IndexedPairs(Way way) : permutes_(way == Way::Fastest && HasPermutes()) {}

void IndexedPairs::Use(const std::uint32_t* colours) {
  if (taken_ && std::memcmp(colours_, colours, sizeof colours_) == 0) return;
  taken_ = true;
  std::memcpy(colours_, colours, sizeof colours_);
  if (permutes_) {
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) channels_[c][i] = static_cast<std::uint8_t>(colours_[i] >> (8 * c));
    return;
  }
  pairs_.resize(65536);
  for (unsigned second = 0; second < 256; ++second)
    for (unsigned first = 0; first < 256; ++first) {
      const std::uint32_t two[2] = {colours_[first], colours_[second]};
      std::memcpy(&pairs_[second << 8 | first], two, 8);
    }
}

// Through the channels where the processor has the permutes; else through
// the pairs, four indices a step, read as one little-endian 32-bit word (no
// alignment is assumed), whose halves are the two pairs; kept, sixteen
// indices are copied at a time before they are widened.
void IndexedPairs::ExpandRow(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* keep) const {
  if (permutes_) {
    ExpandIndexedPermutes(channels_, row, out, count, keep);
    return;
  }
  const std::uint64_t* pairs = pairs_.data();
  auto four = [&](int x) {
    std::uint32_t indices;
    std::memcpy(&indices, row + x, 4);
    const std::uint64_t two[2] = {pairs[indices & 0xFFFF], pairs[indices >> 16]};
    std::memcpy(out + x, two, 16);
  };
  int x = 0;
  if (keep != nullptr) {
    for (; x + 16 <= count; x += 16) {
      std::memcpy(keep + x, row + x, 16);
      four(x);
      four(x + 4);
      four(x + 8);
      four(x + 12);
    }
    std::memcpy(keep + x, row + x, static_cast<std::size_t>(count - x));
  }
  for (; x + 4 <= count; x += 4) four(x);
  for (; x < count; ++x) out[x] = colours_[row[x]];
}

}  // namespace Platform::Pixels
