#include "gamebase/TableStream.h"

namespace Vek::Database {

TableReader::TableReader(IIOStream& stream) : stream_(stream), size_(stream.GetSize()) {}

std::uint64_t TableReader::Left() const {
  const std::int64_t position = stream_.GetPosition();
  if (position < 0 || static_cast<std::uint64_t>(position) > size_) return 0;
  return size_ - static_cast<std::uint64_t>(position);
}

bool TableReader::ReadU32(std::uint32_t& value) {
  value = 0;
  if (Left() < 4) return false;
  std::uint32_t read = 0;
  if (stream_.ReadBlock(&read, 4) != 4) return false;
  value = read;
  return true;
}

bool TableReader::ReadText(Vek::string& text) {
  text.Clear();
  std::uint32_t count = 0;
  if (!ReadU32(count) || count > Left()) return false;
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

}  // namespace Vek::Database
