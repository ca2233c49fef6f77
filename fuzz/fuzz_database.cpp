// Reads arbitrary bytes as a string-table database file. Whatever was read
// (all of it, what a cut file held, or nothing of a refused one) is written
// out, read again and written again: the second read is whole and both
// writes are equal. A save never takes room out of proportion to the input:
// the reader refuses a table whose saved form would be far larger than the
// bytes it was read from (many languages that each name keys of their own,
// every key then reading in every language). A save into a stream that
// takes nothing answers false.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "gamebase/Database.h"
#include "gamebase/KeyTable.h"
#include "gamebase/TableStream.h"

namespace {

using Vek::Database::Database;
using Vek::Database::KeyTable;
using Vek::Database::Table;

// At most the bytes Save writes: every text it holds was read from the
// input once, the rest are counts, names and keys, the keys and counts
// once per language.
std::uint64_t SavedBound(const Database& db, std::size_t input) {
  std::uint64_t bound = 16 + input;
  std::vector<Vek::string> names;
  db.GetTableNames(names);
  for (const Vek::string& name : names) {
    Table* table = db.GetTable(name);
    const std::uint64_t languages = table->LanguageCount();
    bound += 8 + name.Length() + 12 + 4 * languages;
    std::uint64_t perLanguage = 0;
    if (const auto* keys = dynamic_cast<const KeyTable*>(table)) {
      for (std::uint32_t k = 0; k < keys->EntryCount(); ++k)
        perLanguage += 8 + keys->GetKey(static_cast<int>(k)).Length();
    } else {
      // Every language of a simple table has the entry count of any one.
      const std::uint32_t current = table->Language();
      table->SetLanguage(table->LanguageID(0));
      perLanguage = 4 * std::uint64_t{table->EntryCount()};
      table->SetLanguage(current);
    }
    bound += languages * perLanguage;
  }
  return bound;
}

ByteBuffer Written(const Database& db, std::uint64_t bound) {
  ByteBuffer bytes;
  // A byte buffer grows by exactly what is appended: room first.
  bytes.Reserve(static_cast<std::uint32_t>(bound));
  MemoryStream out(bytes, 2);
  if (!db.Save(out)) __builtin_trap();
  if (bytes.Size() > bound) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  Database db;
  MemoryStream in(data, static_cast<std::uint32_t>(size), 1);
  db.Load(in);
  db.SetLanguage(db.Language());
  // Each table's saved form is at most kSavedPerRead times the bytes it was
  // read from; names, heads and the counts of old forms add a few times the
  // input.
  const std::uint64_t bound = SavedBound(db, size);
  if (bound > (Vek::Database::kSavedPerRead + 8) * std::uint64_t{size} + 1024) __builtin_trap();
  const ByteBuffer once = Written(db, bound);

  MemoryStream closed;
  if (db.Save(closed)) __builtin_trap();

  Database again;
  MemoryStream back(once.Data(), once.Size(), 1);
  if (!again.Load(back)) __builtin_trap();
  const ByteBuffer twice = Written(again, SavedBound(again, once.Size()));
  if (once.Size() != twice.Size() || std::memcmp(once.Data(), twice.Data(), once.Size()) != 0) __builtin_trap();
  return 0;
}
