/*
 * Exercises a listener that keeps its own queue: QueueEvent stores an event, and
 * ProcessQueuedEvents hands the stored ones to HandleEvent, oldest first. A true result ends the
 * call and leaves the rest queued, while false lets it go on to the next event. The listeners here
 * record what they get, so the tests compare whole sequences across one or more calls.
 */
#include "core/EventListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ListenerRecorder : public EventListener<int> {
 public:
  int stopAt = -1;
  int queueOnce = -1;
  std::vector<int> seen;
  bool HandleEvent(const int& e) override {
    seen.push_back(e);
    if (e == queueOnce) {
      // Cleared before queueing, so the same value arriving again queues nothing more.
      queueOnce = -1;
      QueueEvent(e * 10);
    }
    return e == stopAt;
  }
};

TEST(EventListener, ConsumedEventStopsTheCallAndTheRestWaits) {
  ListenerRecorder r;
  r.stopAt = 2;
  for (int e : {1, 2, 3}) r.QueueEvent(e);
  r.ProcessQueuedEvents();
  EXPECT_EQ(r.seen, (std::vector<int>{1, 2}));
  r.ProcessQueuedEvents();
  EXPECT_EQ(r.seen, (std::vector<int>{1, 2, 3}));
  r.ProcessQueuedEvents();
  EXPECT_EQ(r.seen.size(), 3u);
}

TEST(EventListener, EventsQueuedWhileHandlingAreReachedInTheSameCall) {
  ListenerRecorder r;
  r.queueOnce = 1;
  r.QueueEvent(1);
  r.QueueEvent(2);
  r.ProcessQueuedEvents();
  EXPECT_EQ(r.seen, (std::vector<int>{1, 2, 10}));
}

// Each event handled queues the one after the next and ends the call, so the
// queue never runs empty while it is worked off from the front for a long
// time.
TEST(EventListener, AQueueThatNeverRunsEmptyKeepsItsOrder) {
  class Relay : public EventListener<int> {
   public:
    std::vector<int> seen;
    bool HandleEvent(const int& e) override {
      seen.push_back(e);
      QueueEvent(e + 2);
      return true;
    }
  } relay;
  relay.QueueEvent(1);
  relay.QueueEvent(2);
  std::vector<int> expected;
  for (int i = 1; i <= 1000; ++i) {
    // HandleEvent returns true, so one call handles one event: call 1 takes 1 and queues 3, call 2
    // takes 2 and queues 4. Call i therefore sees i.
    relay.ProcessQueuedEvents();
    expected.push_back(i);
  }
  EXPECT_EQ(relay.seen, expected);
}

TEST(EventListener, CopyKeepsTheQueuedEvents) {
  ListenerRecorder r;
  r.QueueEvent(4);
  ListenerRecorder copy(r);
  copy.ProcessQueuedEvents();
  EXPECT_EQ(copy.seen, (std::vector<int>{4}));
}

// Handling its first queued event destroys the listener.
class SelfDestroying : public EventListener<int> {
 public:
  // The record lives outside the listener because it is read after the listener is gone.
  explicit SelfDestroying(std::vector<int>* seen) : seen_(seen) {}
  bool HandleEvent(const int& e) override {
    seen_->push_back(e);
    delete this;
    return false;
  }

 private:
  std::vector<int>* seen_;
};

TEST(EventListener, AHandlingThatDestroysTheListenerDropsTheRestOfItsQueue) {
  std::vector<int> seen;
  auto* l = new SelfDestroying(&seen);
  for (int e : {1, 2, 3}) l->QueueEvent(e);
  l->ProcessQueuedEvents();
  EXPECT_EQ(seen, (std::vector<int>{1}));
}

}  // namespace
