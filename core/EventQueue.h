// The process-wide queue of named global events.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/GlobalAllocator.h"
#include "core/Service.h"
#include "core/String.h"
#include "core/Watch.h"

// One event, copied by value into and out of the queue.
struct tGlobalEvent {
  int Type = 0;  // the number of the event's name
  // Pointer-wide, since some events carry an object pointer in Param1.
  std::intptr_t Param1 = 0;
  std::intptr_t Param2 = 0;
  std::intptr_t Param3 = 0;
  std::intptr_t Param4 = 0;
  Vek::string Text;
  std::map<Vek::string, Vek::string> Params;
};

// A listener is watched (core/Watch.h): a queue learns when one it knows of
// is destroyed.
class IGlobalEventListener : public Vek::Watched {
 public:
  virtual ~IGlobalEventListener() = default;
  virtual void ProcessEvent(const tGlobalEvent& event) = 0;

  // Set by the queue when it defers the listener's removal; cleared when the
  // listener is added again.
  bool Removed = false;
};

class IEventQueue : public Vek::Service::Service {
 public:
  // A registered name keeps its number; new names get the next one.
  virtual int RegisterEvent(const char* name) = 0;
  virtual void UnregisterEvent(int id) = 0;
  // -1 when the name is not registered.
  virtual int GetEventID(const char* name) = 0;
  virtual void AddListener(IGlobalEventListener* listener) = 0;
  virtual void RemoveListener(IGlobalEventListener* listener) = 0;
  virtual void QueueEvent(const char* name, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) = 0;
  virtual void QueueEvent(const char* name, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                          std::intptr_t p4) = 0;
  virtual void QueueEvent(const char* name, const tGlobalEvent& event) = 0;
  virtual void QueueEvent(const tGlobalEvent& event) = 0;
  virtual void SendEvent(const char* name, const tGlobalEvent& event) = 0;
  virtual void SendEvent(const char* name, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                         std::intptr_t p4) = 0;
  virtual void SendEvent(const tGlobalEvent& event) = 0;
  virtual void ProcessEvents() = 0;
};

// Listeners are not owned. While a delivery runs (a processing pass or a
// send, nested or not) listener changes wait until the outermost one ends,
// and events queued meanwhile wait for the next pass. A listener whose
// removal waits gets no further event.
//
// The queue watches every listener it lists or holds a queued addition of.
// One that is destroyed is gone from the queue at once: no delivery calls it
// and nothing writes into it, and the additions and removals queued for it
// are dropped. A listener that destroys the queue ends the delivery.
class EventQueue : public IGlobalEventListener, public IEventQueue {
 public:
  // Registers "Queue.AddListener" (1) and "Queue.RemoveListener" (2) and
  // listens to them itself.
  EventQueue();
  // Reports the names still registered.
  ~EventQueue() override;

  // The one queue of the process, created on first use and never destroyed,
  // so that nothing running at exit reaches a dead queue.
  static EventQueue* Instance();

  int RegisterEvent(const char* name) override;
  void UnregisterEvent(int id) override;
  int GetEventID(const char* name) override;
  void AddListener(IGlobalEventListener* listener) override;
  void RemoveListener(IGlobalEventListener* listener) override;
  void QueueEvent(const char* name, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) override;
  void QueueEvent(const char* name, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                  std::intptr_t p4) override;
  void QueueEvent(const char* name, const tGlobalEvent& event) override;
  void QueueEvent(const tGlobalEvent& event) override;
  void SendEvent(const char* name, const tGlobalEvent& event) override;
  void SendEvent(const char* name, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                 std::intptr_t p4) override;
  void SendEvent(const tGlobalEvent& event) override;
  void ProcessEvents() override;

  // "Queue.AddListener" and "Queue.RemoveListener" with the listener in Param1.
  void ProcessEvent(const tGlobalEvent& event) override;

 private:
  template <class T>
  using GlobalList = std::vector<T, Vek::STL::global_allocator<T>>;
  using ListenerSet = std::set<IGlobalEventListener*, std::less<IGlobalEventListener*>,
                               Vek::STL::global_allocator<IGlobalEventListener*>>;

  static tGlobalEvent MakeEvent(int type, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                                std::intptr_t p4);
  bool IsListed(IGlobalEventListener* listener) const;
  void EndDelivery();
  // The watch on a listener the queue knows of.
  class Known : public Vek::Watch {
   public:
    Known(EventQueue* queue, IGlobalEventListener* listener)
        : Vek::Watch(*listener), queue_(queue), listener_(listener) {}

   private:
    void Lost() override { queue_->Forget(listener_); }
    EventQueue* queue_;
    IGlobalEventListener* listener_;
  };
  void Know(IGlobalEventListener* listener);
  // Takes a destroyed listener out of everything the queue holds.
  void Forget(IGlobalEventListener* listener);

  int counter_ = 0;
  int addListenerId_ = 0;
  int removeListenerId_ = 0;
  GlobalList<IGlobalEventListener*> listeners_;
  GlobalList<IGlobalEventListener*> pendingAdd_;
  ListenerSet removed_;
  GlobalList<tGlobalEvent> current_;
  GlobalList<tGlobalEvent> next_;
  std::map<Vek::string, int> names_;
  std::map<IGlobalEventListener*, Known> known_;
  int depth_ = 0;  // running deliveries: processing passes and sends
};
