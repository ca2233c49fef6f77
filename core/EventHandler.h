// Typed event handler: like the producer, but its receivers are delegates,
// and it keeps a queue of events of its own.
#pragma once

#include <deque>
#include <utility>

#include "core/EventReceiverList.h"
#include "core/FastDelegate.h"

template <class T>
class IEventHandler {
 public:
  using Handler = fastdelegate::FastDelegate1<const T&>;

  virtual ~IEventHandler() = default;
  virtual void AddHandler(Handler handler) = 0;
  virtual void RemoveHandler(Handler handler) = 0;
  virtual void RemoveAllHandlers() = 0;
  virtual void QueueEvent(const T& event) = 0;
  // Always false.
  virtual bool SendEvent(const T& event) = 0;
  virtual void ProcessQueuedEvents() = 0;
};

// Delegates are not owned and are compared by object and member function.
// Changes made while a delivery runs take effect when the outermost one ends;
// a delegate removed meanwhile is not called for the rest of it, since its
// object may be gone (EventReceiverList.h).
template <class T>
class EventHandler : public IEventHandler<T> {
 public:
  using typename IEventHandler<T>::Handler;

  void AddHandler(Handler handler) override { handlers_.Add(handler); }
  void RemoveHandler(Handler handler) override { handlers_.Remove(handler); }
  void RemoveAllHandlers() override { handlers_.RemoveAll(); }
  void QueueEvent(const T& event) override { queue_.push_back(event); }

  bool SendEvent(const T& event) override {
    handlers_.Deliver([&](const Handler& h) { h(event); }, true);
    return false;
  }

  // Every queued event, oldest first, reaches every delegate; events queued
  // meanwhile are reached in the same call, and changes wait for the end of
  // the whole queue. A delegate that destroys the handler ends the call, and
  // the rest of the queue goes with the handler.
  void ProcessQueuedEvents() override {
    handlers_.Bracket([&] {
      while (!queue_.empty()) {
        T event = std::move(queue_.front());
        queue_.pop_front();
        if (!handlers_.Deliver([&](const Handler& h) { h(event); }, false)) return false;
      }
      return true;
    });
  }

 private:
  std::deque<T> queue_;
  EventReceiverList<Handler> handlers_;
};
