// The simple table: per language, a list of texts addressed by position.
// Every language holds the same number of entries, and entry i of every
// language is the same entry in different languages.
#pragma once

#include <vector>

#include "gamebase/Table.h"

namespace Vek::Database {

class SimpleTable : public LanguageMapTable<std::vector<Vek::string>> {
 public:
  std::uint32_t EntryCount() const override;
  // "Invalid Index (n)" for an entry the language lacks.
  Vek::string GetString(int index, std::uint32_t language) const override;
  bool HasEntry(int index) const override;
  // An index equal to the entry count appends the value to every language.
  void SetString(int index, const Vek::string& value, std::uint32_t language) override;
  // The value in the current language, an empty text in the others.
  void InsertString(int index, const Vek::string& value) override;
  void RemoveEntry(int index) override;
  bool Load(IIOStream& stream) override;
  void Save(IIOStream& stream) const override;
  std::uint32_t Type() const override { return TypeSimple; }

  // The stored form of database files before version 3: a count, then per
  // entry its text and a second text that is dropped. The entries land in
  // the current language.
  bool LoadOldFormat(IIOStream& stream);

 private:
  using Entries = std::vector<Vek::string>;

  Entries EmptyTexts() const override { return Entries(); }
  const Entries* Find(std::uint32_t language) const;
  // The length of the longest language.
  std::size_t Longest() const;
  // Gives every language as many entries as the longest one.
  void PadLanguages();
};

}  // namespace Vek::Database
