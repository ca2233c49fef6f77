// A first-in first-out queue for events waiting to be delivered. It holds no
// memory until the first event arrives (most listeners never queue one, and
// a user-interface tree holds a few such queues per component), and taking
// events off the front costs constant time.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class PendingQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  T& front() { return items_[head_]; }
  const T& front() const { return items_[head_]; }

  void push_back(const T& item) { items_.push_back(item); }
  void push_back(T&& item) { items_.push_back(std::move(item)); }

  // The taken entries are dropped when the queue runs empty, or in one move
  // once they are the larger part, so a queue that never runs empty keeps
  // no more than twice what it holds.
  void pop_front() {
    ++head_;
    if (head_ == items_.size()) {
      clear();
    } else if (head_ >= kCompactFrom && head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  void clear() {
    items_.clear();
    head_ = 0;
  }

 private:
  static constexpr std::size_t kCompactFrom = 32;

  std::vector<T> items_;
  std::size_t head_ = 0;
};
