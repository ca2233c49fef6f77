// Reading the database file and the tables' stored forms: every count and
// length the data announces is checked against the bytes the stream still
// holds, so a cut or forged file ends the reading instead of growing lists
// by what it claims. The head the tables' forms share is written here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/IOStream.h"
#include "core/String.h"

namespace Vek::Database {

class TableReader {
 public:
  // The stream's size is taken once, at the position it stands on now.
  explicit TableReader(IIOStream& stream);

  IIOStream& Stream() { return stream_; }
  // Bytes between the stream's position and its end.
  std::uint64_t Left() const;
  // Whether the stream still holds count items of at least itemBytes each.
  bool Holds(std::uint64_t count, std::uint64_t itemBytes) const { return count <= Left() / itemBytes; }

  // A read that the data cannot satisfy moves the stream to its end, so one
  // cut value ends every reading after it.
  // False (and value 0) when fewer than four bytes are left.
  bool ReadU32(std::uint32_t& value);
  // A 32-bit byte count and that many bytes; false (and an empty text) when
  // the count reaches past the end.
  bool ReadText(Vek::string& text);
  // The head of a table's stored form: its tag, the number of languages and
  // the number of entries. False for another tag or no languages.
  bool ReadTableHead(std::uint32_t tag, std::uint32_t& languages, std::uint32_t& count);

 private:
  bool ToEnd();

  IIOStream& stream_;
  std::uint64_t size_;
  std::string scratch_;
};

// Writes the head that ReadTableHead reads.
void WriteTableHead(IIOStream& stream, std::uint32_t tag, std::size_t languages, std::size_t count);

}  // namespace Vek::Database
