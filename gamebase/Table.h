// The table interface of the string-table database: texts per language,
// addressed by a 32-bit index. Language 0 in GetString and SetString stands
// for the table's current language. Indices are compared as unsigned
// numbers, so a negative index is out of range.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "core/IOStream.h"
#include "core/String.h"

namespace Vek::Database {

// How a stored form was read: whole; cut short, the table holding what it
// read; or refused, the table as it was before.
enum class ReadResult { Whole, Cut, Refused };

class Table {
 public:
  // The type codes stored in the database file.
  enum : std::uint32_t { TypeSimple = 0, TypeKey = 1 };

  Table() = default;
  Table(const Table&) = default;
  Table& operator=(const Table&) = default;
  virtual ~Table() = default;

  virtual std::uint32_t EntryCount() const = 0;
  virtual Vek::string GetString(int index, std::uint32_t language) const = 0;
  virtual bool HasEntry(int index) const = 0;
  virtual void SetString(int index, const Vek::string& value, std::uint32_t language) = 0;
  virtual void InsertString(int index, const Vek::string& value) = 0;
  virtual void RemoveEntry(int index) = 0;
  // True when the stored form was read whole.
  virtual bool Load(IIOStream& stream) = 0;
  // False when the stream did not take every byte.
  virtual bool Save(IIOStream& stream) const = 0;
  virtual std::uint32_t LanguageCount() const = 0;
  // 0 when the position is not below LanguageCount.
  virtual std::uint32_t LanguageID(int position) const = 0;
  virtual bool RenameLanguage(std::uint32_t oldLanguage, std::uint32_t newLanguage) = 0;
  virtual bool AddLanguage(std::uint32_t language, std::uint32_t copyFrom) = 0;
  virtual void RemoveLanguage(std::uint32_t language) = 0;
  virtual bool HasLanguage(std::uint32_t language) const = 0;
  virtual std::uint32_t Type() const = 0;

  std::uint32_t Language() const { return language_; }
  // Not checked against the languages the table holds.
  void SetLanguage(std::uint32_t language) { language_ = language; }

 protected:
  // Language 0 stands for the current one.
  std::uint32_t Resolve(std::uint32_t language) const { return language == 0 ? language_ : language; }

 private:
  std::uint32_t language_ = 0;
};

// The language operations of a table that keeps its texts in one map from
// language number to Texts, languages in ascending order.
template <class Texts>
class LanguageMapTable : public Table {
 public:
  std::uint32_t LanguageCount() const override { return static_cast<std::uint32_t>(languages_.size()); }

  std::uint32_t LanguageID(int position) const override {
    const auto at = static_cast<std::uint32_t>(position);
    if (at >= languages_.size()) return 0;
    auto it = languages_.begin();
    for (std::uint32_t i = 0; i < at; ++i) ++it;
    return it->first;
  }

  // The current language is not changed.
  bool RenameLanguage(std::uint32_t oldLanguage, std::uint32_t newLanguage) override {
    auto it = languages_.find(oldLanguage);
    if (it == languages_.end() || languages_.count(newLanguage) != 0) return false;
    auto node = languages_.extract(it);
    node.key() = newLanguage;
    languages_.insert(std::move(node));
    return true;
  }

  // A copy of copyFrom's texts, else of the lowest language's, else
  // EmptyTexts.
  bool AddLanguage(std::uint32_t language, std::uint32_t copyFrom) override {
    if (languages_.count(language) != 0) return false;
    auto source = languages_.find(copyFrom);
    if (source == languages_.end()) source = languages_.begin();
    languages_.emplace(language, source != languages_.end() ? source->second : EmptyTexts());
    return true;
  }

  // The current language is not changed.
  void RemoveLanguage(std::uint32_t language) override { languages_.erase(language); }
  bool HasLanguage(std::uint32_t language) const override { return languages_.count(language) != 0; }

 protected:
  // The texts of a language added to a table that holds none.
  virtual Texts EmptyTexts() const = 0;

  std::map<std::uint32_t, Texts> languages_;
};

}  // namespace Vek::Database
