#include "gamebase/SimpleTable.h"

#include <algorithm>

#include "core/Format.h"
#include "gamebase/TableStream.h"

namespace Vek::Database {

namespace {
constexpr std::uint32_t kStoredTag = 1;
}

const SimpleTable::Entries* SimpleTable::Find(std::uint32_t language) const {
  auto it = languages_.find(language);
  return it == languages_.end() ? nullptr : &it->second;
}

std::size_t SimpleTable::Longest() const {
  std::size_t longest = 0;
  for (const auto& [language, entries] : languages_) longest = std::max(longest, entries.size());
  return longest;
}

void SimpleTable::PadLanguages() {
  const std::size_t longest = Longest();
  for (auto& [language, entries] : languages_) entries.resize(longest);
}

std::uint32_t SimpleTable::EntryCount() const {
  const Entries* entries = Find(Language());
  return entries ? static_cast<std::uint32_t>(entries->size()) : 0;
}

Vek::string SimpleTable::GetString(int index, std::uint32_t language) const {
  const Entries* entries = Find(Resolve(language));
  const auto at = static_cast<std::uint32_t>(index);
  if (entries != nullptr && at < entries->size()) return (*entries)[at];
  return (Misc::CFormat("Invalid Index (%1%)") % index).str();
}

bool SimpleTable::HasEntry(int index) const { return static_cast<std::uint32_t>(index) < EntryCount(); }

void SimpleTable::SetString(int index, const Vek::string& value, std::uint32_t language) {
  auto it = languages_.find(Resolve(language));
  if (it == languages_.end()) return;
  const auto at = static_cast<std::uint32_t>(index);
  if (at < it->second.size()) {
    it->second[at] = value;
  } else if (at == it->second.size()) {
    for (auto& [other, entries] : languages_) entries.push_back(value);
  }
}

void SimpleTable::InsertString(int index, const Vek::string& value) {
  const std::uint32_t current = Language();
  const Entries* entries = Find(current);
  const auto at = static_cast<std::uint32_t>(index);
  if (entries == nullptr || at > entries->size()) return;
  for (auto& [language, list] : languages_) {
    const std::size_t place = std::min<std::size_t>(at, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), language == current ? value : Vek::string());
  }
}

void SimpleTable::RemoveEntry(int index) {
  const auto at = static_cast<std::uint32_t>(index);
  for (auto& [language, list] : languages_)
    if (list.size() > at) list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
}

// A language repeated in the data continues its list; languages that end up
// shorter than the longest are padded with empty entries.
bool SimpleTable::Load(IIOStream& stream) {
  languages_.clear();
  TableReader reader(stream);
  std::uint32_t languages = 0, count = 0;
  if (!reader.ReadTableHead(kStoredTag, languages, count)) return true;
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
  }
  if (languages_.empty()) return true;
  PadLanguages();
  SetLanguage(languages_.begin()->first);
  return true;
}

void SimpleTable::Save(IIOStream& stream) const {
  const std::size_t count = Longest();
  stream.WriteU32(kStoredTag);
  stream.WriteU32(static_cast<std::uint32_t>(languages_.size()));
  stream.WriteU32(static_cast<std::uint32_t>(count));
  const Vek::string empty;
  for (const auto& [language, entries] : languages_) {
    stream.WriteU32(language);
    for (std::size_t i = 0; i < count; ++i) stream.WriteString(i < entries.size() ? entries[i] : empty);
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
  return true;
}

}  // namespace Vek::Database
