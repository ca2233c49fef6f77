// Rows of surface and bitmap pixels widened to the 0x00RRGGBB pixels of the
// display's pictures. The full-screen flip, the block copies into a window's
// picture and the GDI's pixel reads all widen through these.
#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Pixels {

// How the pixels of a source row are laid out.
enum class Layout {
  Indexed8,  // one byte, an index into a table of 256 colours
  X1R5G5B5,  // two bytes, little-endian
  R5G6B5,    // two bytes, little-endian
  B8G8R8,    // three bytes: blue, green, red
  X8R8G8B8,  // four bytes, little-endian; the top byte is dropped
};

// A 5- or 6-bit channel widened to eight bits by repeating its top bits, so
// that the largest value becomes 255.
constexpr std::uint32_t Widen5(std::uint32_t c) { return (c << 3) | (c >> 2); }
constexpr std::uint32_t Widen6(std::uint32_t c) { return (c << 2) | (c >> 4); }

constexpr std::uint32_t From555(std::uint32_t p) {
  return (Widen5((p >> 10) & 31) << 16) | (Widen5((p >> 5) & 31) << 8) | Widen5(p & 31);
}
constexpr std::uint32_t From565(std::uint32_t p) {
  return (Widen5((p >> 11) & 31) << 16) | (Widen6((p >> 5) & 63) << 8) | Widen5(p & 31);
}

// Widens `count` pixels of `row` into `out`. `colours` (256 entries,
// 0x00RRGGBB) is read for Indexed8 only. With `keep`, the row's bytes are
// copied there too as they are read, for a copy of the source that costs no
// second pass over it. The rows must not overlap.
void ExpandRow(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count,
               const std::uint32_t* colours = nullptr, std::uint8_t* keep = nullptr);
// For a row of 16-bit pixels (X1R5G5B5 or R5G6B5) whose bytes were kept at
// `kept` when it was last widened into `out`: widens only the pixels whose
// bytes differ from the kept ones, a block at a time, and keeps their bytes
// there. Each byte of the row is read once. Answers whether any differed.
// The rows must not overlap.
bool ExpandChangedRow(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* kept);
// The same for a row shown at twice its width: `out` gets 2 * `count`
// pixels, each pixel of `row` twice.
void ExpandRowDoubled(Layout layout, const std::uint8_t* row, std::uint32_t* out, int count,
                      const std::uint32_t* colours = nullptr);

// Rows of 8-bit indices widened through tables made of 256 colours once, and
// made anew only when they change: where the processor has AVX-512 with its
// byte permutes, 64 pixels a step through the colours' three channels, each
// kept as bytes in four registers; elsewhere two pixels a step, through a
// table of the two colours of every pair of indices (512 KiB).
class IndexedPairs {
 public:
  // How rows are widened: the fastest way the processor has, or the table
  // of pairs whatever it has.
  enum class Way { Fastest, Pairs };
  explicit IndexedPairs(Way way = Way::Fastest);
  // Takes these 256 colours (0x00RRGGBB) for the rows that follow.
  void Use(const std::uint32_t* colours);
  // As ExpandRow of Indexed8 with the colours last taken (and `keep`).
  void ExpandRow(const std::uint8_t* row, std::uint32_t* out, int count, std::uint8_t* keep = nullptr) const;

 private:
  bool permutes_;       // the rows go through channels_, not pairs_
  bool taken_ = false;  // colours were taken
  std::uint32_t colours_[256] = {};
  alignas(64) std::uint8_t channels_[3][256] = {};  // blue, green and red of each colour
  std::vector<std::uint64_t> pairs_;
};

}  // namespace Platform::Pixels
