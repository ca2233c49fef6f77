// Typed event listener: a queue of events worked off through HandleEvent.
#pragma once

#include <utility>

#include "core/PendingQueue.h"
#include "core/Watch.h"

// A listener is watched (core/Watch.h): the walks that call it learn when it
// is destroyed.
template <class T>
class IEventListener : public Vek::Watched {
 public:
  virtual ~IEventListener() = default;
  virtual void QueueEvent(const T& event) = 0;
  // True when the event was consumed.
  virtual bool HandleEvent(const T& event) = 0;
  virtual void ProcessQueuedEvents() = 0;
};

template <class T>
class EventListener : public IEventListener<T> {
 public:
  void QueueEvent(const T& event) override { queue_.push_back(event); }

  // Delivers the queued events oldest first. An event answered true ends the
  // call; the events after it stay queued for the next one. Events queued
  // meanwhile are reached in the same call. A listener that a handling
  // destroys takes the rest of its queue with it.
  void ProcessQueuedEvents() override {
    if (queue_.empty()) return;
    const Vek::Watch lives(*this);
    while (!queue_.empty()) {
      T event = std::move(queue_.front());
      queue_.pop_front();
      const bool consumed = this->HandleEvent(event);
      if (!lives.Lives() || consumed) return;
    }
  }

 private:
  PendingQueue<T> queue_;
};
