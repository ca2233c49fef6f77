#include "gamebase/SimpleTable.h"

#include <algorithm>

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
  if (languages_.empty()) count_ = 0;
}

// A language repeated in the data continues its list; languages that end up
// shorter than the longest read as padded with empty entries.
bool SimpleTable::Load(IIOStream& stream) {
  languages_.clear();
  count_ = 0;
  TableReader reader(stream);
  std::uint32_t languages = 0, count = 0;
  if (!reader.ReadTableHead(kSimpleTableTag, languages, count)) return true;
  bool complete = true;
  for (std::uint32_t l = 0; l < languages && complete; ++l) {
    std::uint32_t language = 0;
    if (!reader.ReadU32(language)) break;
    Entries& list = languages_[language];
    Vek::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!reader.ReadText(text)) {
        complete = false;
        break;
      }
      list.push_back(text);
    }
    count_ = std::max(count_, list.size());
  }
  if (languages_.empty()) return true;
  SetLanguage(languages_.begin()->first);
  return true;
}

void SimpleTable::Save(IIOStream& stream) const {
  WriteTableHead(stream, kSimpleTableTag, languages_.size(), count_);
  const Vek::string empty;
  for (const auto& [language, entries] : languages_) {
    stream.WriteU32(language);
    for (std::size_t i = 0; i < count_; ++i) stream.WriteString(i < entries.size() ? entries[i] : empty);
  }
}

bool SimpleTable::LoadOldFormat(IIOStream& stream) {
  languages_.clear();
  Entries& list = languages_[Language()];
  TableReader reader(stream);
  std::uint32_t count = 0;
  reader.ReadU32(count);
  Vek::string text, dropped;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!reader.ReadText(text)) break;
    list.push_back(text);
    if (!reader.ReadText(dropped)) break;
  }
  count_ = list.size();
  return true;
}

}  // namespace Vek::Database
