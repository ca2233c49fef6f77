// State keys to their numbers: open addressing over a power-of-two table
// that doubles when half full, kept small so that it stays in the caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/route/StateKey.h"

namespace Tools {

// No key uses all the bits of a word (kStateKeyBits), so the all-ones word
// marks an empty slot.
class StateIndex {
 public:
  void Clear() {
    if (bits_ != kFirstBits) {
      bits_ = kFirstBits;
      slots_.assign(std::size_t{1} << bits_, Slot{kEmpty, -1});
    } else {
      for (std::size_t i : used_) slots_[i].key = kEmpty;
    }
    used_.clear();
  }
  std::int32_t Find(std::uint64_t key) const {
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return slots_[i].value;
      if (slots_[i].key == kEmpty) return -1;
    }
  }
  // The key must not be in the table yet.
  void Insert(std::uint64_t key, std::int32_t value) {
    if (slots_.empty()) Clear();
    if (2 * (used_.size() + 1) > slots_.size()) Grow();
    Place(key, value);
  }
  std::size_t Bytes() const { return slots_.size() * sizeof(Slot) + used_.capacity() * sizeof(std::size_t); }

 private:
  static constexpr int kFirstBits = 12;
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  struct Slot {
    std::uint64_t key;
    std::int32_t value;
  };
  std::size_t Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  void Place(std::uint64_t key, std::int32_t value) {
    std::size_t i = Home(key);
    while (slots_[i].key != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {key, value};
    used_.push_back(i);
  }
  void Grow() {
    std::vector<Slot> old(std::size_t{1} << (bits_ + 1), Slot{kEmpty, -1});
    old.swap(slots_);
    ++bits_;
    std::vector<std::size_t> was;
    was.swap(used_);
    used_.reserve(was.size() * 2);
    for (std::size_t i : was) Place(old[i].key, old[i].value);
  }
  int bits_ = 0;
  std::vector<Slot> slots_;
  std::vector<std::size_t> used_;
};

}  // namespace Tools
