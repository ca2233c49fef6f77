// Helpers the fuzz targets share: the input read byte by byte, a stream that
// knows nothing of its size, and the split of one input into several files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/IOStream.h"

namespace Fuzz {

// The input read one byte at a time, as the choices of a run; past its end
// every byte reads 0, so that a run always ends.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool Done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A reading stream over bytes that offers only what a pipe or a socket can:
// ReadBlock and IsOpen. Its size and position answer 0, as IIOStream's own.
class SizelessStream : public IIOStream {
 public:
  SizelessStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { open_ = true; }

  bool IsOpen() const override { return open_; }
  void Close() override { open_ = false; }
  std::uint32_t ReadBlock(void* dest, std::uint32_t count) override {
    const std::size_t n = open_ ? std::min<std::size_t>(count, size_ - read_) : 0;
    if (n) std::memcpy(dest, data_ + read_, n);
    read_ += n;
    if (n < count) eof_ = true;
    return static_cast<std::uint32_t>(n);
  }
  std::size_t Consumed() const { return read_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t read_ = 0;
};

// The input cut at each occurrence of the marker, at most `parts` pieces
// (the last one keeps the rest, markers and all).
inline std::vector<std::string> Split(const std::uint8_t* data, std::size_t size, std::string_view marker,
                                      std::size_t parts) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (pieces.size() + 1 < parts) {
    const std::size_t at = all.find(marker, from);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(all.substr(from, at - from));
    from = at + marker.size();
  }
  pieces.emplace_back(all.substr(from));
  return pieces;
}

}  // namespace Fuzz
