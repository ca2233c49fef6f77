// The key table: per language, the texts of a set of keys (any texts, such
// as a word or a number in digits). Through the table interface, index i
// stands for the key spelled as i in unsigned decimal digits.
//
// Every key has a row number, the same in every language, and each language
// keeps the texts it holds by row. A row a language holds no text for reads
// as the empty text, so every key reads in every language while a language
// stores only the texts it was given (a stored form whose languages list
// different keys takes the room of its texts, not of keys times languages).
// A save writes every key in every language, so a stored form that would
// save to far more than it holds is refused (TableStream.h). Removing a
// language keeps the keys.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamebase/Table.h"

namespace Vek::Database {

// The texts of one language of a key table, by row; rows without a text
// read as the empty text and take no room. The rows from 0 up that the
// language has texts for (all of them in a table read from a well-formed
// file, or filled by setting keys one after the other) are kept in a list;
// texts of rows past a gap are kept by row beside it.
class KeyTexts {
 public:
  // Null for a row without a text.
  const Vek::string* Find(std::uint32_t row) const {
    if (row < dense_.size()) return &dense_[row];
    auto it = sparse_.find(row);
    return it == sparse_.end() ? nullptr : &it->second;
  }
  // An empty text past the list lets go of the row's.
  void Set(std::uint32_t row, const Vek::string& text);
  // The rows above the removed one move down by one.
  void RemoveRow(std::uint32_t row);
  std::size_t Stored() const { return dense_.size() + sparse_.size(); }
  // The bytes of the texts it stores.
  std::uint64_t TextBytes() const;

 private:
  // Moves the texts of the rows that follow the list on into it.
  void Absorb();

  std::vector<Vek::string> dense_;
  std::unordered_map<std::uint32_t, Vek::string> sparse_;
};

class KeyTable : public LanguageMapTable<KeyTexts> {
 public:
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
  bool Save(IIOStream& stream) const override;
  std::uint32_t Type() const override { return TypeKey; }
  // Load, telling a cut form from one refused (with a log line) because its
  // saved form would be far larger than the bytes it was read from.
  ReadResult Read(IIOStream& stream);

  // The key an index stands for.
  static Vek::string KeyOf(int index);

  // The number of texts the table keeps in memory: the texts a language
  // lacks are not among them.
  std::size_t StoredTexts() const;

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

  // A language added to a table without languages: every key reads empty.
  KeyTexts EmptyTexts() const override { return KeyTexts(); }
  static Vek::string Text(const KeyTexts& texts, std::uint32_t row);
  // The row of a key, given the next free row (empty in every language)
  // when the key is new.
  std::uint32_t RowOf(const Vek::string& key);

  // Every key and the row that holds its texts.
  Keys keys_;
  mutable KeyOrder order_;
};

}  // namespace Vek::Database
