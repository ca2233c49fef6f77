// The receiver list behind the event producer and the event handler.
//
// Receivers (listener pointers or delegates) are held in delivery order. While
// a delivery runs (depth above 0) the list itself never changes: additions and
// removals wait in two pending lists and are applied when the depth returns to
// 0. A removal of a receiver that is only waiting to be added cancels the
// addition, and an addition of one that is waiting to be removed cancels the
// removal. Once pending changes have been applied the list is in the order of
// Less (receiver address for listeners, delegate order for delegates).
//
// Receivers may destroy what the delivery holds. The list is watched
// (core/Watch.h): when its owner is destroyed during a delivery, the delivery
// ends there. A listener whose removal waits is watched as well: one that is
// destroyed meanwhile (its owner takes it off the list first) leaves an empty
// place that no delivery calls, while one that lives still gets the delivery
// that is running.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

#include "core/Watch.h"

template <class Item, class Less = std::less<Item>>
class EventReceiverList : public Vek::Watched {
  // Listener pointers can be watched; delegates cannot.
  static constexpr bool kWatchable =
      std::is_pointer_v<Item> && std::is_base_of_v<Vek::Watched, std::remove_pointer_t<Item>>;

 public:
  EventReceiverList() = default;
  EventReceiverList(const EventReceiverList&) = delete;
  EventReceiverList& operator=(const EventReceiverList&) = delete;

  void Add(const Item& item) {
    if (depth_ == 0) {
      if (!Contains(items_, item)) items_.push_back(item);
      return;
    }
    if (CancelRemoval(item)) return;  // was waiting to leave: it stays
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
    const auto at = std::find(items_.begin(), items_.end(), item);
    if (at == items_.end() || WaitsToLeave(item)) return;
    pendingRemove_.emplace_back(this, item, static_cast<std::size_t>(at - items_.begin()));
    changed_ = true;
  }

  void RemoveAll() {
    if (depth_ == 0) {
      items_.clear();
      return;
    }
    pendingRemove_.clear();
    pendingRemove_.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!IsEmptyPlace(items_[i])) pendingRemove_.emplace_back(this, items_[i], i);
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

  // Calls f with every receiver in order inside a delivery bracket, passing
  // over the places of receivers destroyed meanwhile. With
  // stopWhenAllRemoved, the walk ends after the receiver that removed all.
  // False when a receiver destroyed the list's owner: nothing of it may be
  // touched then.
  template <class F>
  bool Deliver(F&& f, bool stopWhenAllRemoved) {
    const Vek::Watch lives(*this);
    Enter();
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Item item = items_[i];
      if (IsEmptyPlace(item)) continue;
      f(item);
      if (!lives.Lives()) return false;
      if (stopWhenAllRemoved && allRemoved_) break;
    }
    Leave();
    return true;
  }

 private:
  // A waiting removal, with a watch on the receiver where it can be watched:
  // the receiver's destruction empties its place in the list.
  class Removal : public Vek::Watch {
   public:
    Removal(EventReceiverList* list, const Item& item, std::size_t index)
        : Removal(list, item, index, std::bool_constant<kWatchable>{}) {}
    Removal(Removal&&) noexcept = default;
    Removal& operator=(Removal&&) noexcept = default;
    const Item& item() const { return item_; }
    bool dead() const { return dead_; }

   private:
    Removal(EventReceiverList* list, const Item& item, std::size_t index, std::true_type)
        : Vek::Watch(*item), list_(list), item_(item), index_(index) {}
    Removal(EventReceiverList* list, const Item& item, std::size_t index, std::false_type)
        : list_(list), item_(item), index_(index) {}
    void Lost() override {
      dead_ = true;
      list_->items_[index_] = Item{};
      list_->emptied_ = true;
    }
    EventReceiverList* list_;
    Item item_;
    std::size_t index_;
    bool dead_ = false;
  };

  static bool IsEmptyPlace(const Item& item) {
    if constexpr (kWatchable) return item == nullptr;
    return false;
  }
  static bool Contains(const std::vector<Item>& list, const Item& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }
  static bool EraseFirst(std::vector<Item>& list, const Item& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }
  // A removal of a receiver that was destroyed is no removal of one that
  // now stands at its address.
  bool WaitsToLeave(const Item& item) const {
    return std::any_of(pendingRemove_.begin(), pendingRemove_.end(),
                       [&](const Removal& r) { return !r.dead() && r.item() == item; });
  }
  bool CancelRemoval(const Item& item) {
    auto it = std::find_if(pendingRemove_.begin(), pendingRemove_.end(),
                           [&](const Removal& r) { return !r.dead() && r.item() == item; });
    if (it == pendingRemove_.end()) return false;
    pendingRemove_.erase(it);
    return true;
  }

  void Apply() {
    if (emptied_) std::erase_if(items_, IsEmptyPlace);
    Less less;
    std::sort(items_.begin(), items_.end(), less);
    std::sort(pendingAdd_.begin(), pendingAdd_.end(), less);
    std::vector<Item> merged;
    merged.reserve(items_.size() + pendingAdd_.size());
    std::merge(items_.begin(), items_.end(), pendingAdd_.begin(), pendingAdd_.end(),
               std::back_inserter(merged), less);
    items_.swap(merged);
    pendingAdd_.clear();
    for (const Removal& gone : pendingRemove_)
      if (!gone.dead()) std::erase(items_, gone.item());
    pendingRemove_.clear();
    changed_ = false;
    allRemoved_ = false;
    emptied_ = false;
  }

  std::vector<Item> items_;
  std::vector<Item> pendingAdd_;
  std::vector<Removal> pendingRemove_;
  bool changed_ = false;
  bool allRemoved_ = false;
  bool emptied_ = false;  // a destroyed receiver left an empty place in items_
  int depth_ = 0;
};
