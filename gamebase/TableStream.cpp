/*
 * Reads and writes 32-bit values and length-prefixed texts over a stream, checking each announced
 * length before using it. A read that runs short ends in ToEnd, so later reads fail too, and
 * whole_ stops a writer in the same way. Justified bounds what a table that was read may save to.
 */
#include "gamebase/TableStream.h"

namespace Vek::Database {

// stream_ is declared first and so is bound before Position uses it.
TableReader::TableReader(IIOStream& stream) : stream_(stream), size_(stream.GetSize()), start_(Position()) {}

std::uint64_t TableReader::Position() const {
  const std::int64_t position = stream_.GetPosition();
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

std::uint64_t TableReader::Left() const {
  const std::int64_t position = stream_.GetPosition();
  if (position < 0 || static_cast<std::uint64_t>(position) > size_) return 0;
  return size_ - static_cast<std::uint64_t>(position);
}

// Measured by position, so after a cut it includes the bytes ToEnd skipped.
std::uint64_t TableReader::Taken() const {
  const std::uint64_t position = Position();
  return position > start_ ? position - start_ : 0;
}

// Data that reaches past the end is cut: the reader moves to the end, so the
// bytes left over are not read again as the next value.
bool TableReader::ToEnd() {
  stream_.SetPosition(0, 2);
  cut_ = true;
  return false;
}

bool TableReader::ReadU32(std::uint32_t& value) {
  value = 0;
  if (Left() < 4) return ToEnd();
  std::uint32_t read = 0;
  if (stream_.ReadBlock(&read, 4) != 4) return ToEnd();
  value = read;
  return true;
}

bool TableReader::ReadText(Vek::string& text) {
  text.Clear();
  std::uint32_t count = 0;
  if (!ReadU32(count)) return false;
  // Compared before scratch_ grows, so a length of 1000 with 12 bytes left allocates nothing.
  if (count > Left()) return ToEnd();
  if (count == 0) return true;
  scratch_.resize(count);
  if (stream_.ReadBlock(scratch_.data(), count) != count) return ToEnd();
  text = Vek::string(scratch_.data(), count);
  return true;
}

bool TableReader::ReadTableHead(std::uint32_t tag, std::uint32_t& languages, std::uint32_t& count) {
  std::uint32_t read = 0;
  languages = count = 0;
  // Another tag is not a cut: Cut() stays false and the stream stands just past the tag.
  if (!ReadU32(read) || read != tag) return false;
  return ReadU32(languages) && ReadU32(count) && languages > 0;
}

bool Justified(std::uint64_t read, std::uint64_t languages, std::uint64_t perLanguage, std::uint64_t texts) {
  const std::uint64_t most = read > UINT64_MAX / kSavedPerRead ? UINT64_MAX : read * kSavedPerRead;
  // Dividing avoids overflow and keeps the subtraction below from wrapping. With 100 bytes read
  // the limit is 1600, so 3 languages of 44 bytes leave 1468 for texts.
  if (languages != 0 && perLanguage > most / languages) return false;
  return texts <= most - languages * perLanguage;
}

TableWriter& TableWriter::U32(std::uint32_t value) {
  if (whole_) whole_ = stream_.WriteU32(value) == 4;
  return *this;
}

TableWriter& TableWriter::Text(const Vek::string& text) {
  const std::uint32_t length = text.Length();
  U32(length);
  // An empty text is written as its zero length alone.
  if (whole_ && length > 0) whole_ = static_cast<std::uint32_t>(stream_.WriteBlock(text.CStr(), length)) == length;
  return *this;
}

void WriteTableHead(TableWriter& out, std::uint32_t tag, std::size_t languages, std::size_t count) {
  out.U32(tag).U32(static_cast<std::uint32_t>(languages)).U32(static_cast<std::uint32_t>(count));
}

}  // namespace Vek::Database
