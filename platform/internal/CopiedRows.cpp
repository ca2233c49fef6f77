#include "platform/internal/CopiedRows.h"

#include <cstring>

namespace Platform::Display {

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

bool CopiedRows::Unchanged(int row, const std::uint8_t* bytes) {
  if (row < 0 || static_cast<std::size_t>(row) >= read_.size()) return false;
  std::uint8_t* kept = bytes_.data() + static_cast<std::size_t>(row) * rowBytes_;
  if (serving_ && read_[static_cast<std::size_t>(row)] && std::memcmp(kept, bytes, rowBytes_) == 0) return true;
  std::memcpy(kept, bytes, rowBytes_);
  read_[static_cast<std::size_t>(row)] = true;
  return false;
}

void CopiedRows::End(std::uint64_t version) {
  version_ = version;
  kept_ = true;
  serving_ = false;
}

}  // namespace Platform::Display
