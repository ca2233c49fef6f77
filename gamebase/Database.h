// The string-table database: named tables of localised texts, a current
// language handed to every table, and the database file.
//
// File: u32 magic 0x1234, u32 version (4 written, 0 to 4 read, above 4 read
// as 4), from version 2 the u32 language, from version 1 the table count
// (signed), then the tables. Version 4 stores per table its u32 type, its
// name and its stored form; versions 1 to 3 store only simple tables, by
// name (versions 1 and 2 in the old simple-table form).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/IOStream.h"
#include "core/Service.h"
#include "core/String.h"
#include "gamebase/Table.h"

namespace Vek::Database {

class Database : public Vek::Service::Service {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() override;

  // The process-wide database, built on first use.
  static Database& Instance();

  void Clear();
  Table* GetTable(const Vek::string& name) const;
  // By position in name order; null out of range.
  Table* GetTable(int index) const;
  std::uint32_t TableCount() const { return static_cast<std::uint32_t>(tables_.size()); }
  // Appends the names, in name order, to the list.
  void GetTableNames(std::vector<Vek::string>& names) const;
  Vek::string GetTableName(int index) const;
  // Takes the table (not null); a table held under the name before is
  // destroyed.
  void SetTable(const Vek::string& name, Table* table);
  // Destroys the table when the database holds it.
  void DeleteTable(Table* table);
  // Refused (with a log line) when the new name is taken.
  void RenameTable(Table* table, const Vek::string& name);

  std::uint32_t Language() const { return language_; }
  // Also makes it the current language of every table.
  void SetLanguage(std::uint32_t language);

  // Reads a database file and closes the stream. A wrong magic number leaves
  // the database empty; a table of unknown type, or one whose saved form
  // would be far larger than the bytes it was read from, refuses the whole
  // file and keeps the database as it was; a cut file loads the tables it
  // holds up to the cut. All of them answer false.
  bool Load(IIOStream& stream);
  // Writes the file in version 4; the stream stays open. False when the
  // stream did not take every byte (nothing more is written after a refused
  // write).
  bool Save(IIOStream& stream) const;

 private:
  using Tables = std::map<Vek::string, std::unique_ptr<Table>>;

  Tables::const_iterator FindHolder(const Table* table) const;

  Tables tables_;
  std::uint32_t language_ = 0;
};

}  // namespace Vek::Database
