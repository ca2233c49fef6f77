/*
 * Turns event names into numbers and delivers events to listeners, either at once through
 * SendEvent or as a batch through ProcessEvents. Both walk the listener list by index with depth_
 * raised, so anything that would change the list or the running batch goes to pendingAdd_,
 * removed_ or next_ instead. EndDelivery merges these when depth_ is back at 0. The queue is a
 * listener of itself, which lets additions and removals travel as ordinary events. The watches in
 * known_ call Forget when a listener is destroyed.
 */
#include "core/EventQueue.h"

#include <algorithm>

#include "core/Debug.h"

EventQueue::EventQueue() {
  addListenerId_ = RegisterEvent("Queue.AddListener");
  removeListenerId_ = RegisterEvent("Queue.RemoveListener");
  AddListener(this);
}

EventQueue::~EventQueue() {
  // Its own two names go first, so that the report below lists just what others left registered.
  UnregisterEvent(addListenerId_);
  UnregisterEvent(removeListenerId_);
  if (names_.empty()) return;
  LogToViewer("EventQueue %d Events not unregistered!", static_cast<int>(names_.size()));
  for (const auto& entry : names_) LogToViewer("Event %s", entry.first.CStr());
}

EventQueue* EventQueue::Instance() {
  static EventQueue* queue = new EventQueue();  // never destroyed: used during exit
  return queue;
}

int EventQueue::RegisterEvent(const char* name) {
  // The counter moves on only for a new name, so a number is not used again: a name that had 3,
  // unregistered and registered anew, gets the next unused number.
  auto [it, added] = names_.emplace(name, counter_ + 1);
  if (added) ++counter_;
  return it->second;
}

void EventQueue::UnregisterEvent(int id) {
  auto it = std::find_if(names_.begin(), names_.end(), [id](const auto& e) { return e.second == id; });
  if (it != names_.end()) names_.erase(it);
}

int EventQueue::GetEventID(const char* name) {
  auto it = names_.find(name);
  return it == names_.end() ? -1 : it->second;
}

bool EventQueue::IsListed(IGlobalEventListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void EventQueue::AddListener(IGlobalEventListener* listener) {
  if (!listener) return;
  // A listener whose removal waits is still in listeners_, so dropping the mark keeps its old
  // place in the order.
  if (depth_ > 0 && removed_.erase(listener)) {
    listener->Removed = false;  // its removal was waiting: it simply stays
    return;
  }
  if (IsListed(listener)) return;
  listener->Removed = false;
  Know(listener);
  if (depth_ == 0) {
    listeners_.push_back(listener);
  } else if (std::find(pendingAdd_.begin(), pendingAdd_.end(), listener) == pendingAdd_.end()) {
    pendingAdd_.push_back(listener);
  }
}

// An existing watch is kept. RemoveListener leaves it in place too, so it lasts until the listener
// is destroyed.
void EventQueue::Know(IGlobalEventListener* listener) { known_.try_emplace(listener, this, listener); }

// Runs while the listener is being destroyed, so the pointer is compared but not followed. During
// a delivery its place is set to null rather than erased, because erasing would shift the later
// listeners under the running index and one would be skipped. Queued additions and removals that
// name it get a Param1 of 0, which AddListener and RemoveListener ignore.
void EventQueue::Forget(IGlobalEventListener* listener) {
  if (depth_ == 0)
    std::erase(listeners_, listener);
  else
    std::replace(listeners_.begin(), listeners_.end(), listener, static_cast<IGlobalEventListener*>(nullptr));
  std::erase(pendingAdd_, listener);
  removed_.erase(listener);
  const std::intptr_t named = reinterpret_cast<std::intptr_t>(listener);
  for (GlobalList<tGlobalEvent>* batch : {&current_, &next_})
    for (tGlobalEvent& e : *batch)
      if ((e.Type == addListenerId_ || e.Type == removeListenerId_) && e.Param1 == named) e.Param1 = 0;
  known_.erase(listener);  // ends the watch that called this: nothing may follow
}

void EventQueue::RemoveListener(IGlobalEventListener* listener) {
  if (!listener) return;
  if (depth_ == 0) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
    return;
  }
  auto pending = std::find(pendingAdd_.begin(), pendingAdd_.end(), listener);
  if (pending != pendingAdd_.end()) {
    pendingAdd_.erase(pending);  // it was only waiting to be added
    return;
  }
  if (!IsListed(listener)) return;
  // The mark stays set after the removal has been applied, until AddListener clears it.
  listener->Removed = true;
  removed_.insert(listener);
}

tGlobalEvent EventQueue::MakeEvent(int type, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                                   std::intptr_t p4) {
  return {.Type = type, .Param1 = p1, .Param2 = p2, .Param3 = p3, .Param4 = p4, .Text = text ? text : "", .Params = {}};
}

namespace {

// A copy of the event under another type number.
tGlobalEvent WithType(const tGlobalEvent& event, int type) {
  tGlobalEvent copy = event;
  copy.Type = type;
  return copy;
}

}  // namespace

void EventQueue::QueueEvent(const char* name, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) {
  const int id = GetEventID(name);
  if (id != -1) QueueEvent(MakeEvent(id, nullptr, p1, p2, p3, p4));
}

void EventQueue::QueueEvent(const char* name, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                            std::intptr_t p4) {
  const int id = GetEventID(name);
  if (id == -1) {
    LogToViewer("Event %s not found (%d Events registered)", name, static_cast<int>(names_.size()));
    return;
  }
  QueueEvent(MakeEvent(id, text, p1, p2, p3, p4));
}

void EventQueue::QueueEvent(const char* name, const tGlobalEvent& event) {
  const int id = GetEventID(name);
  if (id != -1) QueueEvent(WithType(event, id));
}

// During a delivery the event goes to next_, since listeners hold references into current_ and
// growing it could move the elements.
void EventQueue::QueueEvent(const tGlobalEvent& event) {
  // A listener whose addition waits in a batch is watched from now on.
  if (event.Type == addListenerId_ && event.Param1 != 0) Know(reinterpret_cast<IGlobalEventListener*>(event.Param1));
  (depth_ > 0 ? next_ : current_).push_back(event);
}

void EventQueue::SendEvent(const char* name, const tGlobalEvent& event) {
  const int id = GetEventID(name);
  if (id != -1) SendEvent(WithType(event, id));
}

void EventQueue::SendEvent(const char* name, const char* text, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                           std::intptr_t p4) {
  const int id = GetEventID(name);
  if (id != -1) SendEvent(MakeEvent(id, text, p1, p2, p3, p4));
}

// A listener destroyed meanwhile leaves an empty place in the list; one that
// destroys the queue ends the delivery.
void EventQueue::SendEvent(const tGlobalEvent& event) {
  const Vek::Watch lives(*this);
  ++depth_;
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    IGlobalEventListener* listener = listeners_[i];
    if (!listener || removed_.count(listener)) continue;
    listener->ProcessEvent(event);
    // The depth is not lowered here: depth_ went with the queue.
    if (!lives.Lives()) return;
  }
  EndDelivery();
}

// With listeners A and B and events 1 and 2, the calls are A1, A2, B1, B2. The constructor lists
// the queue first, and while it keeps that place, a queued removal takes effect before the other
// listeners see the batch, even for events queued ahead of it. A queued addition joins after the
// pass and misses the batch.
void EventQueue::ProcessEvents() {
  if (depth_ > 0) return;  // called from inside a delivery
  const Vek::Watch lives(*this);
  ++depth_;
  // Listener by listener: each one receives the whole batch before the next.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    for (std::size_t e = 0; e < current_.size(); ++e) {
      // Read again for each event, since handling the previous one may have removed or destroyed
      // this listener.
      IGlobalEventListener* listener = listeners_[i];
      if (!listener || removed_.count(listener)) break;
      listener->ProcessEvent(current_[e]);
      if (!lives.Lives()) return;
    }
  }
  // Must come before EndDelivery, which moves the events queued meanwhile into current_.
  current_.clear();
  EndDelivery();
}

// Applies what waited once the outermost delivery ends: events queued meanwhile
// join the batch, then waiting listeners join the list and waiting removals
// take effect.
void EventQueue::EndDelivery() {
  // A send made inside a pass lowers the depth from 2 to 1 and leaves the merging to the pass.
  if (--depth_ > 0) return;
  std::erase(listeners_, nullptr);
  current_.insert(current_.end(), next_.begin(), next_.end());
  next_.clear();
  listeners_.insert(listeners_.end(), pendingAdd_.begin(), pendingAdd_.end());
  pendingAdd_.clear();
  for (IGlobalEventListener* gone : removed_) std::erase(listeners_, gone);
  removed_.clear();
}

void EventQueue::ProcessEvent(const tGlobalEvent& event) {
  auto* listener = reinterpret_cast<IGlobalEventListener*>(event.Param1);
  if (event.Type == addListenerId_) {
    AddListener(listener);
  } else if (event.Type == removeListenerId_) {
    RemoveListener(listener);
  }
}
