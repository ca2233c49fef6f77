// What a copy into a picture last read from its source, so that the next
// copy made the same way writes only the rows whose source changed: the
// bytes of each source row it read, and a description of how it turned them
// into pixels (layouts, colours, places and sizes, as bytes the copy makes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Platform::Display {

class CopiedRows {
 public:
  // Adds `count` bytes to a description of how a copy is made.
  static void Describe(std::vector<std::uint8_t>& how, const void* bytes, std::size_t count);

  // A copy of up to `rows` source rows of `rowBytes` bytes each, made as
  // `how` describes, into a picture that is at `version`. Answers whether the
  // record serves it: the last copy was made the same way and the picture is
  // as that copy left it. Otherwise the record starts afresh and every row
  // counts as new.
  bool Begin(const std::vector<std::uint8_t>& how, std::uint64_t version, int rows, std::size_t rowBytes);
  // How many of the first bytes of source row `row` (one of the rows Begin
  // was given), as `bytes`, are as the last copy read them: all rowBytes
  // when the row is unchanged, none when the record does not serve it. The
  // picture shows the rows' bytes read before as the copy made them, so a
  // copy of a row that changed may start at the first pixel these bytes do
  // not hold whole. The row's bytes from there on are kept for the next
  // copy: here, or with `keep` false by the caller, who writes them to
  // Kept(row) at the same place (as ExpandRow does with its `keep`).
  std::size_t Same(int row, const std::uint8_t* bytes, bool keep = true) {
    // An unchanged row costs one memcmp here; a row that changed is looked
    // into for where.
    if (serving_ && row >= 0 && static_cast<std::size_t>(row) < read_.size() && read_[static_cast<std::size_t>(row)] &&
        std::memcmp(bytes_.data() + static_cast<std::size_t>(row) * rowBytes_, bytes, rowBytes_) == 0)
      return rowBytes_;
    return Changed(row, bytes, keep);
  }
  // For a copy that compares a row with what the last copy read itself, as
  // ExpandChangedRow does: where the record keeps source row `row` when it
  // serves the row, or null when it does not (the row counts as new: all of
  // it is widened). Either way the caller writes the bytes of the row it
  // read to Kept(row) for the next copy.
  std::uint8_t* Served(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= read_.size()) return nullptr;
    const bool served = serving_ && read_[static_cast<std::size_t>(row)];
    read_[static_cast<std::size_t>(row)] = true;
    return served ? Kept(row) : nullptr;
  }
  // Where the record keeps source row `row` (null for a row outside it).
  std::uint8_t* Kept(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= read_.size()) return nullptr;
    return bytes_.data() + static_cast<std::size_t>(row) * rowBytes_;
  }
  // The copy ended, leaving the picture at `version`; it read `source` (an
  // identity of the source's pixels, or null when it has none).
  void End(std::uint64_t version, const void* source = nullptr);
  // Whether a copy made as `how` from `source`, whose bytes are known to be
  // as they were when it was last copied here, would find every row as the
  // last copy read it: that copy was made the same way from the same
  // source, and the picture is as it left it, at `version`.
  bool Repeats(const std::vector<std::uint8_t>& how, std::uint64_t version, int rows, std::size_t rowBytes,
               const void* source) const {
    const std::size_t count = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    return kept_ && source != nullptr && source == source_ && version == version_ && rowBytes == rowBytes_ &&
           count == read_.size() && how == how_;
  }
  // The picture changed in a way the record cannot follow.
  void Forget() { kept_ = false; }

 private:
  // Same for a row that is not known unchanged.
  std::size_t Changed(int row, const std::uint8_t* bytes, bool keep);

  std::vector<std::uint8_t> how_;
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> read_;  // rows whose bytes are kept
  std::size_t rowBytes_ = 0;
  std::uint64_t version_ = 0;
  const void* source_ = nullptr;  // what the last copy read
  bool kept_ = false;             // the record describes the picture
  bool serving_ = false;          // the copy under way may trust it
};

}  // namespace Platform::Display
