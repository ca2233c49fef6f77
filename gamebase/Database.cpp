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

std::unique_ptr<Table> NewTable(std::uint32_t type) {
  if (type == Table::TypeSimple) return std::make_unique<SimpleTable>();
  if (type == Table::TypeKey) return std::make_unique<KeyTable>();
  return nullptr;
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
  if (tables_.count(name) != 0) {
    LogToViewer("Database::RenameTable denied, target name already used");
    return;
  }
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
  std::uint32_t version = 0, language = language_, count = 0;
  reader.ReadU32(version);
  if (version >= 2) reader.ReadU32(language);
  if (version >= 1) reader.ReadU32(count);
  const auto entries = static_cast<std::int32_t>(count);

  Tables loaded;
  Vek::string name;
  for (std::int32_t i = 0; i < entries; ++i) {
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
    if (version >= 3)
      table->Load(stream);
    else
      static_cast<SimpleTable&>(*table).LoadOldFormat(stream);
    loaded[name] = std::move(table);
  }

  tables_.swap(loaded);
  language_ = language;
  stream.Close();
  return true;
}

void Database::Save(IIOStream& stream) const {
  stream.WriteU32(kMagic);
  stream.WriteU32(kVersion);
  stream.WriteU32(language_);
  stream.WriteU32(static_cast<std::uint32_t>(tables_.size()));
  for (const auto& [name, table] : tables_) {
    stream.WriteU32(table->Type());
    stream.WriteString(name);
    table->Save(stream);
  }
}

}  // namespace Vek::Database
