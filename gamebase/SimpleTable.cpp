/*
 * Keeps one list of texts per language under a shared entry count, and reads and writes the whole
 * as a stored form. No list is longer than count_, but one may be shorter, and the entries it
 * lacks read as empty. Edits must keep that, so inserts, appends and removals run over every
 * language before count_ moves by one. Read builds a second table and moves it in once Justified
 * accepts its size, while the old format is read straight into this one.
 */
#include "gamebase/SimpleTable.h"

#include <algorithm>

#include "core/Debug.h"
#include "core/Format.h"
#include "gamebase/TableStream.h"

namespace Vek::Database {

namespace {
constexpr std::uint32_t kSimpleTableTag = 1;
}

const SimpleTable::Entries* SimpleTable::Find(std::uint32_t language) const {
  auto it = languages_.find(language);
  return it == languages_.end() ? nullptr : &it->second;
}

// Overwrites inside the list, even with an empty text. Past the end, a non-empty value first fills
// the gap: with 2 texts stored and at = 4, the list grows to 4 and the value makes it 5, entries 2
// and 3 being empty.
void SimpleTable::Put(Entries& list, std::size_t at, const Vek::string& value) {
  if (at < list.size()) {
    list[at] = value;
  } else if (value.Length() > 0) {
    list.resize(at);
    list.push_back(value);
  }
}

std::size_t SimpleTable::StoredTexts() const {
  std::size_t stored = 0;
  for (const auto& [language, entries] : languages_) stored += entries.size();
  return stored;
}

std::uint32_t SimpleTable::EntryCount() const {
  return Find(Language()) != nullptr ? static_cast<std::uint32_t>(count_) : 0;
}

Vek::string SimpleTable::GetString(int index, std::uint32_t language) const {
  const Entries* entries = Find(Resolve(language));
  const auto at = static_cast<std::uint32_t>(index);
  // An entry that is merely unstored reads empty; the message is for a language not held or an
  // index from count_ up, -1 included, as it converts to 4294967295.
  if (entries != nullptr && at < count_) return at < entries->size() ? (*entries)[at] : Vek::string();
  return (Misc::CFormat("Invalid Index (%1%)") % index).str();
}

bool SimpleTable::HasEntry(int index) const { return static_cast<std::uint32_t>(index) < EntryCount(); }

void SimpleTable::SetString(int index, const Vek::string& value, std::uint32_t language) {
  auto it = languages_.find(Resolve(language));
  if (it == languages_.end()) return;
  const auto at = static_cast<std::uint32_t>(index);
  if (at < count_) {
    Put(it->second, at, value);
  } else if (at == count_) {
    // Appending goes to every language, so the entry means the same in each; an index above count_
    // changes nothing.
    for (auto& [other, entries] : languages_) Put(entries, at, value);
    ++count_;
  }
}

void SimpleTable::InsertString(int index, const Vek::string& value) {
  const std::uint32_t current = Language();
  const auto at = static_cast<std::uint32_t>(index);
  if (Find(current) == nullptr || at > count_) return;
  for (auto& [language, list] : languages_) {
    const Vek::string& inserted = language == current ? value : Vek::string();
    // Past the stored texts there is nothing to shift, so Put either pads up to the entry or, for
    // an empty text, stores nothing.
    if (at < list.size())
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), inserted);
    else
      Put(list, at, inserted);
  }
  ++count_;
}

void SimpleTable::RemoveEntry(int index) {
  const auto at = static_cast<std::uint32_t>(index);
  if (at >= count_) return;
  for (auto& [language, list] : languages_)
    if (list.size() > at) list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  --count_;
}

void SimpleTable::RemoveLanguage(std::uint32_t language) {
  LanguageMapTable::RemoveLanguage(language);
  // Without this reset, a language added later would start with an empty list yet show the old
  // number of entries.
  if (languages_.empty()) count_ = 0;
}

// A language repeated in the data continues its list; languages that end up
// shorter than the longest read as padded with empty entries. The table is
// read aside and takes its place only when it is not refused.
ReadResult SimpleTable::Read(IIOStream& stream) {
  SimpleTable loaded;
  loaded.SetLanguage(Language());
  TableReader reader(stream);
  std::uint32_t languages = 0, count = 0;
  if (reader.ReadTableHead(kSimpleTableTag, languages, count)) {
    Vek::string text;
    for (std::uint32_t l = 0; l < languages && !reader.Cut(); ++l) {
      std::uint32_t language = 0;
      if (!reader.ReadU32(language)) break;
      Entries& list = loaded.languages_[language];
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader.ReadText(text)) break;
        list.push_back(text);
      }
      // Takes the list's length, not count, since a repeated language can exceed it: a count of 2
      // with one language listed twice gives 4 entries.
      loaded.count_ = std::max(loaded.count_, list.size());
    }
    if (!loaded.languages_.empty()) loaded.SetLanguage(loaded.languages_.begin()->first);
  }
  // Each language saves every entry, the padding among them.
  std::uint64_t texts = 0;
  for (const auto& [language, entries] : loaded.languages_)
    for (const Vek::string& entry : entries) texts += entry.Length();
  // Per language a save writes 4 bytes for its number and 4 for the length of each entry: 10
  // entries cost 44 bytes before their texts.
  if (!Justified(reader.Taken(), loaded.languages_.size(), 4 + 4 * std::uint64_t{loaded.count_}, texts)) {
    LogToViewer("SimpleTable::Load %zu languages by %zu entries from %llu bytes, table refused",
                loaded.languages_.size(), loaded.count_, static_cast<unsigned long long>(reader.Taken()));
    return ReadResult::Refused;
  }
  *this = std::move(loaded);
  return reader.Cut() ? ReadResult::Cut : ReadResult::Whole;
}

bool SimpleTable::Load(IIOStream& stream) { return Read(stream) == ReadResult::Whole; }

bool SimpleTable::Save(IIOStream& stream) const {
  TableWriter out(stream);
  WriteTableHead(out, kSimpleTableTag, languages_.size(), count_);
  const Vek::string empty;
  for (const auto& [language, entries] : languages_) {
    out.U32(language);
    for (std::size_t i = 0; i < count_ && out.Whole(); ++i) out.Text(i < entries.size() ? entries[i] : empty);
  }
  return out.Whole();
}

// One language, whose saved form is no larger than the bytes it is read
// from: nothing to refuse.
ReadResult SimpleTable::ReadOldFormat(IIOStream& stream) {
  languages_.clear();
  Entries& list = languages_[Language()];
  TableReader reader(stream);
  std::uint32_t count = 0;
  reader.ReadU32(count);
  Vek::string text, dropped;
  for (std::uint32_t i = 0; i < count && !reader.Cut(); ++i) {
    if (!reader.ReadText(text)) break;
    list.push_back(text);
    // The entry is already stored, so a cut in its second text keeps the first and ends the loop
    // through Cut().
    reader.ReadText(dropped);
  }
  count_ = list.size();
  return reader.Cut() ? ReadResult::Cut : ReadResult::Whole;
}

bool SimpleTable::LoadOldFormat(IIOStream& stream) { return ReadOldFormat(stream) == ReadResult::Whole; }

}  // namespace Vek::Database
