#include "gamebase/TableStream.h"

namespace Vek::Database {

TableReader::TableReader(IIOStream& stream) : stream_(stream), size_(stream.GetSize()) {}

std::uint64_t TableReader::Left() const {
  const std::int64_t position = stream_.GetPosition();
  if (position < 0 || static_cast<std::uint64_t>(position) > size_) return 0;
  return size_ - static_cast<std::uint64_t>(position);
}

// Data that reaches past the end is cut: the reader moves to the end, so the
// bytes left over are not read again as the next value.
bool TableReader::ToEnd() {
  stream_.SetPosition(0, 2);
  return false;
}

bool TableReader::ReadU32(std::uint32_t& value) {
  value = 0;
  if (Left() < 4) return ToEnd();
  std::uint32_t read = 0;
  if (stream_.ReadBlock(&read, 4) != 4) return false;
  value = read;
  return true;
}

bool TableReader::ReadText(Vek::string& text) {
  text.Clear();
  std::uint32_t count = 0;
  if (!ReadU32(count)) return false;
  if (count > Left()) return ToEnd();
  if (count == 0) return true;
  scratch_.resize(count);
  if (stream_.ReadBlock(scratch_.data(), count) != count) return false;
  text = Vek::string(scratch_.data(), count);
  return true;
}

bool TableReader::ReadTableHead(std::uint32_t tag, std::uint32_t& languages, std::uint32_t& count) {
  std::uint32_t read = 0;
  languages = count = 0;
  if (!ReadU32(read) || read != tag) return false;
  return ReadU32(languages) && ReadU32(count) && languages > 0;
}

void WriteTableHead(IIOStream& stream, std::uint32_t tag, std::size_t languages, std::size_t count) {
  stream.WriteU32(tag);
  stream.WriteU32(static_cast<std::uint32_t>(languages));
  stream.WriteU32(static_cast<std::uint32_t>(count));
}

}  // namespace Vek::Database
