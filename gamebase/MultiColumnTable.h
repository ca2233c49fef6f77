// A small table of named columns and rows of cells, in order. Every row has
// one cell per column; a column added later is appended to every row.
#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

namespace Vek::Collections {

template <class T>
class MultiColumnTable {
 public:
  struct MultiColumnRow {
    std::vector<T> cells;
  };

  // False for a non-empty name that a column already has; empty names may
  // repeat. The default becomes the new last cell of every row.
  bool AddColumn(const Vek::string& name, const T& defaultValue) {
    if (name.Length() > 0)
      for (const Vek::string& column : columns_)
        if (column == name) return false;
    columns_.push_back(name);
    for (MultiColumnRow& row : rows_) row.cells.push_back(defaultValue);
    return true;
  }

  // A copy of the row with exactly one cell per column (missing cells are
  // default values, surplus cells are cut); answers its index.
  std::uint32_t AddRow(const MultiColumnRow& row) {
    rows_.push_back(row);
    rows_.back().cells.resize(columns_.size());
    return static_cast<std::uint32_t>(rows_.size() - 1);
  }

  // A shared empty row (no cells) for an index out of range.
  const MultiColumnRow& Row(int index) const {
    const auto at = static_cast<std::uint32_t>(index);
    return at < rows_.size() ? rows_[at] : EmptyRow();
  }

  void RemoveRow(int index) {
    const auto at = static_cast<std::uint32_t>(index);
    if (at < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Stores the value in a cell the table holds; false otherwise.
  bool SetCell(int index, std::uint32_t column, const T& value) {
    const auto at = static_cast<std::uint32_t>(index);
    if (at >= rows_.size() || column >= rows_[at].cells.size()) return false;
    rows_[at].cells[column] = value;
    return true;
  }

  std::uint32_t ColumnCount() const { return static_cast<std::uint32_t>(columns_.size()); }
  std::uint32_t RowCount() const { return static_cast<std::uint32_t>(rows_.size()); }
  // The empty text past the last column.
  Vek::string ColumnName(std::uint32_t column) const {
    return column < columns_.size() ? columns_[column] : Vek::string();
  }

 private:
  static const MultiColumnRow& EmptyRow() {
    static const MultiColumnRow empty;
    return empty;
  }

  std::vector<Vek::string> columns_;
  std::vector<MultiColumnRow> rows_;
};

}  // namespace Vek::Collections
