// Reading and writing the database file and the tables' stored forms. Every
// count and length the data announces is checked against the bytes the
// stream still holds, so a cut or forged file ends the reading instead of
// growing lists by what it claims; a table whose saved form would be far
// larger than the bytes it was read from is refused. A writer stops at the
// first write the stream refuses and answers that. The head the tables'
// forms share is written here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/IOStream.h"
#include "core/String.h"

namespace Vek::Database {

class TableReader {
 public:
  // The stream's size and position are taken once, as they stand now.
  explicit TableReader(IIOStream& stream);

  IIOStream& Stream() { return stream_; }
  // Bytes between the stream's position and its end.
  std::uint64_t Left() const;
  // Bytes read since the reader was made.
  std::uint64_t Taken() const;
  // Whether the stream still holds count items of at least itemBytes each.
  bool Holds(std::uint64_t count, std::uint64_t itemBytes) const { return count <= Left() / itemBytes; }
  // Whether a read found the data cut short.
  bool Cut() const { return cut_; }

  // A read that the data cannot satisfy moves the stream to its end, so one
  // cut value ends every reading after it.
  // False (and value 0) when fewer than four bytes are left.
  bool ReadU32(std::uint32_t& value);
  // A 32-bit byte count and that many bytes; false (and an empty text) when
  // the count reaches past the end.
  bool ReadText(Vek::string& text);
  // The head of a table's stored form: its tag, the number of languages and
  // the number of entries. False for another tag, no languages or a cut.
  bool ReadTableHead(std::uint32_t tag, std::uint32_t& languages, std::uint32_t& count);

 private:
  bool ToEnd();
  std::uint64_t Position() const;

  IIOStream& stream_;
  std::uint64_t size_;
  std::uint64_t start_;
  bool cut_ = false;
  std::string scratch_;
};

// A table read from a stored form stands for more than the form holds when
// its languages list keys or entries of their own: each of them then reads
// in every language, and a save writes it once per language. A saved form
// of `languages` times `perLanguage` bytes and `texts` bytes of texts is
// justified by the `read` bytes of the form when it is at most
// kSavedPerRead times as large. A table written by Save reads from as many
// bytes as it saves to.
inline constexpr std::uint64_t kSavedPerRead = 16;
bool Justified(std::uint64_t read, std::uint64_t languages, std::uint64_t perLanguage, std::uint64_t texts);

class TableWriter {
 public:
  explicit TableWriter(IIOStream& stream) : stream_(stream) {}

  TableWriter& U32(std::uint32_t value);
  // A 32-bit byte count and the bytes.
  TableWriter& Text(const Vek::string& text);
  // Whether the stream took every byte; after the first write it refused,
  // nothing more is written.
  bool Whole() const { return whole_; }

 private:
  IIOStream& stream_;
  bool whole_ = true;
};

// Writes the head that ReadTableHead reads.
void WriteTableHead(TableWriter& out, std::uint32_t tag, std::size_t languages, std::size_t count);

}  // namespace Vek::Database
