// The key table: per language, the texts of a set of keys (any texts, such
// as a word or a number in digits). Through the table interface, index i
// stands for the key spelled as i in unsigned decimal digits.
//
// Each language keeps its texts in a one-column table whose row r belongs to
// the key with row index r. Every language has a row for every key, so a
// language added later starts with one empty row per key. Removing a
// language keeps the keys.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamebase/MultiColumnTable.h"
#include "gamebase/Table.h"

namespace Vek::Database {

class KeyTable : public LanguageMapTable<Vek::Collections::MultiColumnTable<Vek::string>> {
 public:
  using Column = Vek::Collections::MultiColumnTable<Vek::string>;

  // Operations by key. Language 0 stands for the current language.
  // The empty text for a key or language the table does not hold.
  Vek::string GetString(const Vek::string& key, std::uint32_t language) const;
  // A new key gets the value in every language; an existing key changes in
  // the given language only. A language not held yet is added first.
  void SetString(const Vek::string& key, const Vek::string& value, std::uint32_t language);
  bool HasKey(const Vek::string& key) const;
  // False when the old key is missing or the new one is taken.
  bool RenameKey(const Vek::string& oldKey, const Vek::string& newKey);
  void RemoveKey(const Vek::string& key);
  // The key at a position in key order; empty past the end.
  Vek::string GetKey(int position) const;

  // The table interface, by the index's key.
  std::uint32_t EntryCount() const override;
  Vek::string GetString(int index, std::uint32_t language) const override;
  bool HasEntry(int index) const override;
  void SetString(int index, const Vek::string& value, std::uint32_t language) override;
  // Sets the text in the current language; nothing moves.
  void InsertString(int index, const Vek::string& value) override;
  void RemoveEntry(int index) override;
  bool Load(IIOStream& stream) override;
  void Save(IIOStream& stream) const override;
  std::uint32_t Type() const override { return TypeKey; }

  // The key an index stands for.
  static Vek::string KeyOf(int index);

 private:
  struct KeyHash {
    std::size_t operator()(const Vek::string& key) const {
      return std::hash<std::string_view>{}(std::string_view(key.CStr(), key.Length()));
    }
  };
  using Keys = std::unordered_map<Vek::string, std::uint32_t, KeyHash>;
  using KeyEntry = Keys::value_type;

  // The keys in key order, built when first asked for after a change. A copy
  // of a table starts without it, as the entries it points to are the
  // source's.
  struct KeyOrder {
    KeyOrder() = default;
    KeyOrder(const KeyOrder&) {}
    KeyOrder& operator=(const KeyOrder&) {
      Forget();
      return *this;
    }
    void Forget() {
      entries.clear();
      valid = false;
    }
    std::vector<const KeyEntry*> entries;
    bool valid = false;
  };

  const std::vector<const KeyEntry*>& Ordered() const;

  // One column with an empty name and an empty row for every key, so that
  // a language added to a table without languages fits its keys.
  Column EmptyTexts() const override;
  static Vek::string Text(const Column& column, std::uint32_t row);
  // The row of a key, added (empty in every language) when the key is new.
  std::uint32_t RowOf(const Vek::string& key);

  // Every key and the row that holds its texts.
  Keys keys_;
  mutable KeyOrder order_;
};

}  // namespace Vek::Database
