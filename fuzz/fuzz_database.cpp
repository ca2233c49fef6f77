// Reads arbitrary bytes as a string-table database file. Whatever loads is
// written out, read again and written again: both writes must be equal.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "gamebase/Database.h"

namespace {

ByteBuffer Written(const Vek::Database::Database& db) {
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  db.Save(out);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  Vek::Database::Database db;
  MemoryStream in(data, static_cast<std::uint32_t>(size), 1);
  if (!db.Load(in)) return 0;
  db.SetLanguage(db.Language());
  const ByteBuffer once = Written(db);

  Vek::Database::Database again;
  MemoryStream back(once.Data(), once.Size(), 1);
  if (!again.Load(back)) __builtin_trap();
  const ByteBuffer twice = Written(again);
  if (once.Size() != twice.Size() || std::memcmp(once.Data(), twice.Data(), once.Size()) != 0) __builtin_trap();
  return 0;
}
