// The receiver list behind the event producer and the event handler.
//
// Receivers (listener pointers or delegates) are held in delivery order. While
// a delivery runs (depth above 0) the list itself never changes: additions
// wait in a pending list and removals as marks on the receivers, and both are
// applied when the depth returns to 0. A removal of a receiver that is only
// waiting to be added cancels the addition, and an addition of one whose
// removal waits cancels the removal. Once pending changes have been applied
// the list is in the order of Less (receiver address for listeners, delegate
// order for delegates).
//
// Receivers may destroy what a delivery holds, and the one walk, Deliver,
// serves every delivery:
// - The list is watched (core/Watch.h): when its owner is destroyed during a
//   delivery, the delivery ends there.
// - A listener is watched wherever the list holds it, listed or waiting to be
//   added: one that is destroyed leaves the list at once, whether or not it
//   was removed first, and no delivery calls it again. A listener removed
//   during a delivery that lives still gets that delivery.
// - A delegate cannot be watched: its object is not known to be of a watched
//   type. Its owner takes it off before destroying the object, so a delegate
//   removed during a delivery is not called for the rest of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Watch.h"

namespace Vek::detail {

// A receiver the list holds, with its removal mark.
template <class Item, class List, bool kWatched>
class Receiver {
 public:
  Receiver(List*, const Item& item) : item_(item) {}
  const Item& item() const { return item_; }
  // Whether a delivery calls it: a delegate whose removal waits may be gone.
  bool Called() const { return !leaving; }
  bool Dead() const { return false; }
  bool leaving = false;

 private:
  Item item_;
};

// A listener the list holds, watched: its destruction empties its place.
template <class Item, class List>
class Receiver<Item, List, true> : public Watch {
 public:
  Receiver(List* list, const Item& item) : Watch(*item), list_(list), item_(item) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  const Item& item() const { return item_; }
  bool Called() const { return item_ != nullptr; }
  bool Dead() const { return item_ == nullptr; }
  bool leaving = false;

 private:
  void Lost() override {
    item_ = nullptr;
    list_->Lost();  // its last act: the list may drop this place
  }
  List* list_;
  Item item_;
};

}  // namespace Vek::detail

template <class Item, class Less = std::less<Item>>
class EventReceiverList : public Vek::Watched {
  // Listener pointers can be watched; delegates cannot.
  static constexpr bool kWatched = std::is_pointer_v<Item> &&
                                   std::is_base_of_v<Vek::Watched, std::remove_pointer_t<Item>>;
  using Receiver = Vek::detail::Receiver<Item, EventReceiverList, kWatched>;
  friend Receiver;

 public:
  EventReceiverList() = default;
  EventReceiverList(const EventReceiverList&) = delete;
  EventReceiverList& operator=(const EventReceiverList&) = delete;

  // A null listener is never held.
  void Add(const Item& item) {
    if constexpr (kWatched)
      if (item == nullptr) return;
    if (Receiver* listed = Find(items_, item)) {
      listed->leaving = false;  // a waiting removal is cancelled: it stays
      return;
    }
    if (depth_ == 0) {
      items_.emplace_back(this, item);
    } else if (!Find(pendingAdd_, item)) {
      pendingAdd_.emplace_back(this, item);
      changed_ = true;
    }
  }

  void Remove(const Item& item) {
    if (depth_ == 0) {
      Erase(items_, item);
    } else if (!Erase(pendingAdd_, item)) {  // one only waiting to be added is not
      Receiver* listed = Find(items_, item);
      if (!listed || listed->leaving) return;
      listed->leaving = true;
      changed_ = true;
    }
  }

  void RemoveAll() {
    if (depth_ == 0) {
      items_.clear();
      return;
    }
    for (Receiver& r : items_) r.leaving = true;
    changed_ = true;
    allRemoved_ = true;
  }

  // Calls f with every receiver in order, passing over those that a delivery
  // does not call (see above), with the depth raised: changes made meanwhile
  // wait for the outermost delivery's end. With stopWhenAllRemoved, the walk
  // ends after the receiver that removed all. False when a receiver destroyed
  // the list's owner: nothing of it may be touched then.
  template <class F>
  bool Deliver(F&& f, bool stopWhenAllRemoved) {
    const Vek::Watch lives(*this);
    ++depth_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i].Called()) continue;
      const Item item = items_[i].item();
      f(item);
      if (!lives.Lives()) return false;
      if (stopWhenAllRemoved && allRemoved_) break;
    }
    Leave();
    return true;
  }

  // Brackets a stretch of deliveries made by f, so that changes wait for its
  // end as they do for one delivery's. f answers false, as Deliver does, when
  // the list's owner was destroyed; so does Bracket then.
  template <class F>
  bool Bracket(F&& f) {
    ++depth_;
    if (!f()) return false;
    Leave();
    return true;
  }

 private:
  static Receiver* Find(std::vector<Receiver>& list, const Item& item) {
    // The empty place of a destroyed listener matches no listener.
    auto it = std::find_if(list.begin(), list.end(), [&](const Receiver& r) { return r.item() == item; });
    return it == list.end() ? nullptr : &*it;
  }
  static bool Erase(std::vector<Receiver>& list, const Item& item) {
    Receiver* at = Find(list, item);
    if (!at) return false;
    list.erase(list.begin() + (at - list.data()));
    return true;
  }

  // A listener the list holds was destroyed; its place is empty now.
  void Lost() {
    if (depth_ == 0)
      std::erase_if(items_, [](const Receiver& r) { return r.Dead(); });
    else
      emptied_ = true;
  }

  // The outermost delivery's end applies what waited: the places of
  // destroyed listeners go; after changes the removed receivers go and the
  // added ones join, all in the order of Less.
  void Leave() {
    if (--depth_ > 0) return;
    if (changed_) {
      std::erase_if(items_, [](const Receiver& r) { return r.Dead() || r.leaving; });
      for (Receiver& r : pendingAdd_)
        if (!r.Dead()) items_.push_back(std::move(r));
      pendingAdd_.clear();
      std::sort(items_.begin(), items_.end(),
                [](const Receiver& x, const Receiver& y) { return Less()(x.item(), y.item()); });
    } else if (emptied_) {
      std::erase_if(items_, [](const Receiver& r) { return r.Dead(); });
    }
    changed_ = false;
    allRemoved_ = false;
    emptied_ = false;
  }

  std::vector<Receiver> items_;
  std::vector<Receiver> pendingAdd_;
  bool changed_ = false;
  bool allRemoved_ = false;
  bool emptied_ = false;  // a destroyed listener left an empty place in items_
  int depth_ = 0;
};
