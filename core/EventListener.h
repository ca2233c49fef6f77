// Typed event listener: a queue of events worked off through HandleEvent.
#pragma once

#include <utility>

#include "core/PendingQueue.h"

template <class T>
class IEventListener {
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
  // meanwhile are reached in the same call.
  void ProcessQueuedEvents() override {
    while (!queue_.empty()) {
      T event = std::move(queue_.front());
      queue_.pop_front();
      if (this->HandleEvent(event)) break;
    }
  }

 private:
  PendingQueue<T> queue_;
};
