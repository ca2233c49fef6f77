/*
 * Stores texts by key and language: a key owns a row number, and each language keeps its texts
 * under those rows, so a lookup goes from key to row to text. Rows from 0 up lie in a dense list,
 * and later ones wait in a hash map until the gap before them closes. Adding, renaming or removing
 * a key outdates the sorted view, which GetKey and Save rebuild when needed. The methods taking an
 * index use its decimal text as the key.
 */
#include "gamebase/KeyTable.h"

#include <algorithm>
#include <cstring>

#include "core/Conversion.h"
#include "core/Debug.h"
#include "gamebase/TableStream.h"

namespace Vek::Database {

namespace {
constexpr std::uint32_t kKeyTableTag = 256;
}

// Index 7 is the key "7"; -1 passes through the unsigned cast and becomes "4294967295".
Vek::string KeyTable::KeyOf(int index) { return Vek::Conversion::ToDecimal(static_cast<std::uint32_t>(index)); }

// Beyond the dense rows an empty text is not stored, as a missing one reads as empty anyway. With
// 3 dense rows, a text for row 5 goes to the sparse map, while one for row 3 is appended and
// Absorb then looks for row 4.
void KeyTexts::Set(std::uint32_t row, const Vek::string& text) {
  if (row < dense_.size()) {
    dense_[row] = text;
  } else if (text.Length() == 0) {
    sparse_.erase(row);
  } else if (row == dense_.size()) {
    dense_.push_back(text);
    sparse_.erase(row);
    Absorb();
  } else {
    sparse_[row] = text;
  }
}

std::uint64_t KeyTexts::TextBytes() const {
  std::uint64_t bytes = 0;
  for (const Vek::string& text : dense_) bytes += text.Length();
  for (const auto& [row, text] : sparse_) bytes += text.Length();
  return bytes;
}

void KeyTexts::Absorb() {
  for (auto it = sparse_.find(static_cast<std::uint32_t>(dense_.size())); it != sparse_.end();
       it = sparse_.find(static_cast<std::uint32_t>(dense_.size()))) {
    dense_.push_back(std::move(it->second));
    sparse_.erase(it);
  }
}

// Rows behind the removed one move down by one, as RemoveKey does with the key numbers. Removing
// row 3 from 3 dense rows and a sparse row 4 turns that 4 into 3, now the next dense row, which is
// why Absorb runs last.
void KeyTexts::RemoveRow(std::uint32_t row) {
  if (row < dense_.size()) dense_.erase(dense_.begin() + static_cast<std::ptrdiff_t>(row));
  if (!sparse_.empty()) {
    std::unordered_map<std::uint32_t, Vek::string> moved;
    moved.reserve(sparse_.size());
    for (auto& [at, text] : sparse_)
      if (at != row) moved.emplace(at > row ? at - 1 : at, std::move(text));
    sparse_.swap(moved);
  }
  Absorb();
}

Vek::string KeyTable::Text(const KeyTexts& texts, std::uint32_t row) {
  const Vek::string* text = texts.Find(row);
  return text ? *text : Vek::string();
}

// Keys are ordered by their bytes up to the first zero byte; keys alike up
// to there follow by length and then all their bytes, so the order is
// always the same for the same keys.
const std::vector<const KeyTable::KeyEntry*>& KeyTable::Ordered() const {
  // The view holds pointers to the entries of keys_, so whatever adds or erases a key must call
  // Forget. Changing only row numbers leaves the order valid.
  if (order_.valid) return order_.entries;
  order_.entries.clear();
  order_.entries.reserve(keys_.size());
  for (const KeyEntry& entry : keys_) order_.entries.push_back(&entry);
  std::sort(order_.entries.begin(), order_.entries.end(), [](const KeyEntry* a, const KeyEntry* b) {
    if (a->first < b->first) return true;
    if (b->first < a->first) return false;
    if (a->first.Length() != b->first.Length()) return a->first.Length() < b->first.Length();
    return std::memcmp(a->first.CStr(), b->first.CStr(), a->first.Length()) < 0;
  });
  order_.valid = true;
  return order_.entries;
}

std::uint32_t KeyTable::RowOf(const Vek::string& key) {
  auto it = keys_.find(key);
  if (it != keys_.end()) return it->second;
  // Rows run from 0 to the key count less one, so the next one is free.
  const auto row = static_cast<std::uint32_t>(keys_.size());
  keys_.emplace(key, row);
  order_.Forget();
  return row;
}

Vek::string KeyTable::GetString(const Vek::string& key, std::uint32_t language) const {
  auto key_it = keys_.find(key);
  if (key_it == keys_.end()) return Vek::string();
  auto it = languages_.find(Resolve(language));
  if (it == languages_.end()) return Vek::string();
  return Text(it->second, key_it->second);
}

void KeyTable::SetString(const Vek::string& key, const Vek::string& value, std::uint32_t language) {
  const std::uint32_t target = Resolve(language);
  auto it = languages_.find(target);
  // A new language is added before the key is handled, so the loop at the end reaches it too.
  if (it == languages_.end()) it = languages_.emplace(target, EmptyTexts()).first;
  auto key_it = keys_.find(key);
  if (key_it != keys_.end()) {
    it->second.Set(key_it->second, value);
    return;
  }
  const std::uint32_t row = RowOf(key);
  // A new key gets the value in every language; setting an existing key changes the target
  // language alone.
  for (auto& [number, texts] : languages_) texts.Set(row, value);
}

bool KeyTable::HasKey(const Vek::string& key) const { return keys_.count(key) != 0; }

bool KeyTable::RenameKey(const Vek::string& oldKey, const Vek::string& newKey) {
  auto it = keys_.find(oldKey);
  // Also false when both names are the same existing key. The row is kept, so no language has to
  // change.
  if (it == keys_.end() || keys_.count(newKey) != 0) return false;
  const std::uint32_t row = it->second;
  keys_.erase(it);
  keys_.emplace(newKey, row);
  order_.Forget();
  return true;
}

void KeyTable::RemoveKey(const Vek::string& key) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return;
  const std::uint32_t row = it->second;
  for (auto& [language, texts] : languages_) texts.RemoveRow(row);
  keys_.erase(it);
  order_.Forget();
  // Closes the gap: after removing row 1 of 0 to 3, rows 2 and 3 become 1 and 2, and RowOf can
  // again take the key count, 3, as the next free row.
  for (auto& [other, index] : keys_)
    if (index > row) --index;
}

Vek::string KeyTable::GetKey(int position) const {
  const auto at = static_cast<std::uint32_t>(position);
  // A negative position has become a huge number by the cast and is caught here too.
  if (at >= keys_.size()) return Vek::string();
  return Ordered()[at]->first;
}

std::size_t KeyTable::StoredTexts() const {
  std::size_t stored = 0;
  for (const auto& [language, texts] : languages_) stored += texts.Stored();
  return stored;
}

std::uint32_t KeyTable::EntryCount() const { return static_cast<std::uint32_t>(keys_.size()); }

Vek::string KeyTable::GetString(int index, std::uint32_t language) const { return GetString(KeyOf(index), language); }

bool KeyTable::HasEntry(int index) const { return HasKey(KeyOf(index)); }

void KeyTable::SetString(int index, const Vek::string& value, std::uint32_t language) {
  SetString(KeyOf(index), value, language);
}

// Nothing is shifted: an index already present has its text overwritten.
void KeyTable::InsertString(int index, const Vek::string& value) { SetString(index, value, 0); }

void KeyTable::RemoveEntry(int index) { RemoveKey(KeyOf(index)); }

// Texts are placed by their key, so a file whose languages list different
// keys, or a key twice, still gives every key one row in every language.
// A language stores only the texts the file gives it. The table is read
// aside and takes its place only when it is not refused.
ReadResult KeyTable::Read(IIOStream& stream) {
  KeyTable loaded;
  loaded.SetLanguage(Language());
  TableReader reader(stream);
  std::uint32_t languages = 0, count = 0;
  if (reader.ReadTableHead(kKeyTableTag, languages, count)) {
    Vek::string key, text;
    for (std::uint32_t l = 0; l < languages && !reader.Cut(); ++l) {
      std::uint32_t number = 0;
      if (!reader.ReadU32(number)) break;
      // A language number listed twice continues in the same texts, the later text winning.
      auto it = loaded.languages_.try_emplace(number).first;
      for (std::uint32_t k = 0; k < count; ++k) {
        if (!reader.ReadText(key) || !reader.ReadText(text)) break;
        it->second.Set(loaded.RowOf(key), text);
      }
    }
    if (!loaded.languages_.empty()) loaded.SetLanguage(loaded.languages_.begin()->first);
  }
  // Each language saves every key with its text.
  std::uint64_t perLanguage = 4, texts = 0;
  // Four bytes for the language number, then two lengths and the key per entry: keys "a" and "bc"
  // give 4 + 9 + 10 = 23. The texts are summed apart, since languages may lack some.
  for (const auto& [key, row] : loaded.keys_) perLanguage += 8 + std::uint64_t{key.Length()};
  for (const auto& [language, stored] : loaded.languages_) texts += stored.TextBytes();
  if (!Justified(reader.Taken(), loaded.languages_.size(), perLanguage, texts)) {
    LogToViewer("KeyTable::Load %zu languages by %zu keys from %llu bytes, table refused", loaded.languages_.size(),
                loaded.keys_.size(), static_cast<unsigned long long>(reader.Taken()));
    return ReadResult::Refused;
  }
  *this = std::move(loaded);
  // A cut table is still taken over with what was read, although Load then returns false.
  return reader.Cut() ? ReadResult::Cut : ReadResult::Whole;
}

bool KeyTable::Load(IIOStream& stream) { return Read(stream) == ReadResult::Whole; }

bool KeyTable::Save(IIOStream& stream) const {
  TableWriter out(stream);
  WriteTableHead(out, kKeyTableTag, languages_.size(), keys_.size());
  const Vek::string empty;
  for (const auto& [language, texts] : languages_) {
    out.U32(language);
    for (const KeyEntry* entry : Ordered()) {
      const Vek::string* text = texts.Find(entry->second);
      // A missing text is written as empty, because each language must list as many pairs as the
      // head announces.
      if (!out.Text(entry->first).Text(text ? *text : empty).Whole()) return false;
    }
  }
  return out.Whole();
}

}  // namespace Vek::Database
