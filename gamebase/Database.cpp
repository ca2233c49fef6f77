/*
 * Holds the tables in a map ordered by name, which owns them, and turns the whole set into a
 * binary stream and back. Lookups hand out raw pointers that last until their table is replaced,
 * deleted or cleared, or until a load swaps the map. An index is a position in name order, so
 * adding, deleting or renaming a table can shift it. Load fills a map of its own and swaps it in
 * at the end, so a refused table leaves the current set untouched.
 */
#include "gamebase/Database.h"

#include <iterator>

#include "core/Debug.h"
#include "gamebase/KeyTable.h"
#include "gamebase/SimpleTable.h"
#include "gamebase/TableStream.h"

namespace Vek::Database {

namespace {

constexpr std::uint32_t kMagic = 0x1234;
constexpr std::uint32_t kVersion = 4;

// Gives null for an unknown type; Load turns such types away first and so uses the result without
// a test.
std::unique_ptr<Table> NewTable(std::uint32_t type) {
  if (type == Table::TypeSimple) return std::make_unique<SimpleTable>();
  if (type == Table::TypeKey) return std::make_unique<KeyTable>();
  return nullptr;
}

// Versions 1 and 2 hold simple tables in the old form.
ReadResult ReadStored(Table& table, std::uint32_t version, IIOStream& stream) {
  // The cast holds because Load reads a type only from version 4 on and makes simple tables for
  // earlier ones.
  if (version < 3) return static_cast<SimpleTable&>(table).ReadOldFormat(stream);
  if (table.Type() == Table::TypeKey) return static_cast<KeyTable&>(table).Read(stream);
  return static_cast<SimpleTable&>(table).Read(stream);
}

}  // namespace

Database::~Database() { Clear(); }

Database& Database::Instance() {
  static Database database;
  return database;
}

void Database::Clear() { tables_.clear(); }

Table* Database::GetTable(const Vek::string& name) const {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : it->second.get();
}

Table* Database::GetTable(int index) const {
  // A negative index turns into a huge unsigned one, -1 into 4294967295, so the one range test
  // catches it too.
  const auto at = static_cast<std::uint32_t>(index);
  if (at >= tables_.size()) return nullptr;
  return std::next(tables_.begin(), at)->second.get();
}

void Database::GetTableNames(std::vector<Vek::string>& names) const {
  for (const auto& [name, table] : tables_) names.push_back(name);
}

Vek::string Database::GetTableName(int index) const {
  const auto at = static_cast<std::uint32_t>(index);
  if (at >= tables_.size()) return Vek::string();
  return std::next(tables_.begin(), at)->first;
}

void Database::SetTable(const Vek::string& name, Table* table) {
  if (table == nullptr) return;
  auto it = tables_.find(name);
  if (it == tables_.end()) {
    tables_.emplace(name, std::unique_ptr<Table>(table));
  } else if (it->second.get() != table) {
    // Reached only for a different pointer: resetting to the table already held would destroy it
    // and keep a dangling pointer.
    it->second.reset(table);
  }
}

Database::Tables::const_iterator Database::FindHolder(const Table* table) const {
  if (table == nullptr) return tables_.end();
  for (auto it = tables_.begin(); it != tables_.end(); ++it)
    if (it->second.get() == table) return it;
  return tables_.end();
}

void Database::DeleteTable(Table* table) {
  auto it = FindHolder(table);
  if (it != tables_.end()) tables_.erase(it);
}

void Database::RenameTable(Table* table, const Vek::string& name) {
  auto it = FindHolder(table);
  if (it == tables_.end()) return;
  // A table's own present name counts as taken too.
  if (tables_.count(name) != 0) {
    LogToViewer("Database::RenameTable denied, target name already used");
    return;
  }
  // A map key can't be changed in place. Moving the node out and back keeps the table object, so
  // pointers to it stay valid.
  auto node = tables_.extract(it);
  node.key() = name;
  tables_.insert(std::move(node));
}

void Database::SetLanguage(std::uint32_t language) {
  language_ = language;
  for (auto& [name, table] : tables_) table->SetLanguage(language);
}

bool Database::Load(IIOStream& stream) {
  TableReader reader(stream);
  std::uint32_t magic = 0;
  reader.ReadU32(magic);
  if (magic != kMagic) {
    Clear();
    stream.Close();
    LogToViewer("Database::Load Missing Magic Number (Read %x)", magic);
    return false;
  }
  std::uint32_t version = 0, language = language_, count = 0, field = 0;
  reader.ReadU32(version);
  if (version >= 2 && reader.ReadU32(field)) language = field;
  if (version >= 1) reader.ReadU32(count);
  // A count of 0xFFFFFFFF becomes -1, and the loop then reads no table.
  const auto entries = static_cast<std::int32_t>(count);

  Tables loaded;
  Vek::string name;
  bool tableCut = false;
  for (std::int32_t i = 0; i < entries && !reader.Cut() && !tableCut; ++i) {
    std::uint32_t type = Table::TypeSimple;
    if (version >= 4) {
      if (!reader.ReadU32(type)) break;
      if (type != Table::TypeSimple && type != Table::TypeKey) {
        stream.Close();
        LogToViewer("Database::Load Unknown table type %u, file refused", type);
        return false;
      }
    }
    if (!reader.ReadText(name)) break;
    std::unique_ptr<Table> table = NewTable(type);
    const ReadResult read = ReadStored(*table, version, stream);
    if (read == ReadResult::Refused) {
      stream.Close();
      return false;
    }
    // A name that occurs twice keeps the later table. A cut table is stored as well, before the
    // flag ends the loop.
    loaded[name] = std::move(table);
    tableCut = read == ReadResult::Cut;
  }

  // The former tables end up in the local map and are destroyed on return.
  tables_.swap(loaded);
  language_ = language;
  stream.Close();
  return !reader.Cut() && !tableCut;
}

bool Database::Save(IIOStream& stream) const {
  TableWriter out(stream);
  out.U32(kMagic).U32(kVersion).U32(language_).U32(static_cast<std::uint32_t>(tables_.size()));
  // Whole is asked before the table saves itself, because the table writes to the stream directly
  // and not through the writer.
  for (const auto& [name, table] : tables_)
    if (!out.U32(table->Type()).Text(name).Whole() || !table->Save(stream)) return false;
  return out.Whole();
}

}  // namespace Vek::Database
