// The simple table: per language, a list of texts addressed by position.
// Every language holds the same number of entries, and entry i of every
// language is the same entry in different languages.
//
// A language's list may stop short of the entry count: the entries past its
// end are empty texts that are not stored. A stored form whose languages
// came out of different lengths pads the short ones that way, so the room a
// table takes follows the texts it was given; one whose padding would save
// to far more than it holds is refused (TableStream.h).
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
  bool Save(IIOStream& stream) const override;
  // The current language is not changed.
  void RemoveLanguage(std::uint32_t language) override;
  std::uint32_t Type() const override { return TypeSimple; }

  // Load, telling a cut form from one refused (with a log line) because its
  // saved form would be far larger than the bytes it was read from.
  ReadResult Read(IIOStream& stream);

  // The stored form of database files before version 3: a count, then per
  // entry its text and a second text that is dropped. The entries land in
  // the current language. True when it was read whole.
  bool LoadOldFormat(IIOStream& stream);
  ReadResult ReadOldFormat(IIOStream& stream);

  // The number of texts the table keeps in memory; the empty entries that
  // pad a short language are not among them.
  std::size_t StoredTexts() const;

 private:
  using Entries = std::vector<Vek::string>;

  Entries EmptyTexts() const override { return Entries(); }
  const Entries* Find(std::uint32_t language) const;
  // Stores the value as entry at of the list, below the entry count. An
  // empty value past the list's end stays implied.
  static void Put(Entries& list, std::size_t at, const Vek::string& value);

  // The number of entries of every language; 0 without languages.
  std::size_t count_ = 0;
};

}  // namespace Vek::Database
