// Typed event producer: sends events to its listeners at once, or posts them
// into each listener's own queue.
#pragma once

#include "core/EventListener.h"
#include "core/EventReceiverList.h"

template <class T>
class IEventProducer {
 public:
  virtual ~IEventProducer() = default;
  virtual void AddListener(IEventListener<T>* listener) = 0;
  virtual void RemoveListener(IEventListener<T>* listener) = 0;
  virtual void RemoveAllListeners() = 0;
  virtual void PostEvent(const T& event) = 0;
  // True when at least one listener consumed the event.
  virtual bool SendEvent(const T& event) = 0;
  virtual void ProcessListenerQueues() = 0;
};

// The producer operations on top of Base, a class that has IEventProducer<T>
// among its bases (a service interface, for example). Listeners are not owned.
// List changes made while a send, a post or a queue pass runs take effect when
// the outermost one ends; a listener removed meanwhile still gets the running
// one, unless it is destroyed first (EventReceiverList.h).
template <class T, class Base>
class EventProducerImpl : public Base {
 public:
  using Base::Base;

  void AddListener(IEventListener<T>* listener) override { listeners_.Add(listener); }
  void RemoveListener(IEventListener<T>* listener) override { listeners_.Remove(listener); }
  void RemoveAllListeners() override { listeners_.RemoveAll(); }

  void PostEvent(const T& event) override {
    listeners_.Deliver([&](IEventListener<T>* l) { l->QueueEvent(event); }, false);
  }

  bool SendEvent(const T& event) override {
    bool consumed = false;
    listeners_.Deliver([&](IEventListener<T>* l) { consumed = l->HandleEvent(event) || consumed; }, true);
    return consumed;
  }

  void ProcessListenerQueues() override {
    listeners_.Deliver([](IEventListener<T>* l) { l->ProcessQueuedEvents(); }, false);
  }

 private:
  EventReceiverList<IEventListener<T>*> listeners_;
};

template <class T>
class EventProducer : public EventProducerImpl<T, IEventProducer<T>> {};
