// The receiver list behind the event producer and the event handler.
//
// Receivers (listener pointers or delegates) are held in delivery order. While
// a delivery runs (depth above 0) the list itself never changes: additions and
// removals wait in two pending lists and are applied when the depth returns to
// 0. A removal of a receiver that is only waiting to be added cancels the
// addition, and an addition of one that is waiting to be removed cancels the
// removal. Once pending changes have been applied the list is in the order of
// Less (receiver address for listeners, delegate order for delegates).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

template <class Item, class Less = std::less<Item>>
class EventReceiverList {
 public:
  void Add(const Item& item) {
    if (depth_ == 0) {
      if (!Contains(items_, item)) items_.push_back(item);
      return;
    }
    if (EraseFirst(pendingRemove_, item)) return;  // was waiting to leave: it stays
    if (Contains(items_, item) || Contains(pendingAdd_, item)) return;
    pendingAdd_.push_back(item);
    changed_ = true;
  }

  void Remove(const Item& item) {
    if (depth_ == 0) {
      EraseFirst(items_, item);
      return;
    }
    if (EraseFirst(pendingAdd_, item)) return;  // was only waiting to be added
    if (!Contains(items_, item) || Contains(pendingRemove_, item)) return;
    pendingRemove_.push_back(item);
    changed_ = true;
  }

  void RemoveAll() {
    if (depth_ == 0) {
      items_.clear();
      return;
    }
    pendingRemove_ = items_;
    changed_ = true;
    allRemoved_ = true;
  }

  // Brackets a delivery; the outermost Leave applies what waited.
  void Enter() { ++depth_; }
  void Leave() {
    if (--depth_ == 0 && changed_) Apply();
  }

  // Set by RemoveAll during a delivery until the changes are applied.
  bool AllRemoved() const { return allRemoved_; }
  int Depth() const { return depth_; }
  std::size_t Size() const { return items_.size(); }
  const Item& At(std::size_t i) const { return items_[i]; }

  // Calls f with every receiver in order inside a delivery bracket. With
  // stopWhenAllRemoved, the walk ends after the receiver that removed all.
  template <class F>
  void Deliver(F&& f, bool stopWhenAllRemoved) {
    Enter();
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Item item = items_[i];
      f(item);
      if (stopWhenAllRemoved && allRemoved_) break;
    }
    Leave();
  }

 private:
  static bool Contains(const std::vector<Item>& list, const Item& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }
  static bool EraseFirst(std::vector<Item>& list, const Item& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }

  void Apply() {
    Less less;
    std::sort(items_.begin(), items_.end(), less);
    std::sort(pendingAdd_.begin(), pendingAdd_.end(), less);
    std::vector<Item> merged;
    merged.reserve(items_.size() + pendingAdd_.size());
    std::merge(items_.begin(), items_.end(), pendingAdd_.begin(), pendingAdd_.end(),
               std::back_inserter(merged), less);
    items_.swap(merged);
    pendingAdd_.clear();
    for (const Item& gone : pendingRemove_) std::erase(items_, gone);
    pendingRemove_.clear();
    changed_ = false;
    allRemoved_ = false;
  }

  std::vector<Item> items_;
  std::vector<Item> pendingAdd_;
  std::vector<Item> pendingRemove_;
  bool changed_ = false;
  bool allRemoved_ = false;
  int depth_ = 0;
};
