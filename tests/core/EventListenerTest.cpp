#include "core/EventListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Recorder : public EventListener<int> {
 public:
  int stopAt = -1;
  int queueOnce = -1;
  std::vector<int> seen;
  bool HandleEvent(const int& e) override {
    seen.push_back(e);
    if (e == queueOnce) {
      queueOnce = -1;
      QueueEvent(e * 10);
    }
    return e == stopAt;
  }
};

TEST(EventListener, ConsumedEventStopsTheCallAndTheRestWaits) {
  Recorder r;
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
  Recorder r;
  r.queueOnce = 1;
  r.QueueEvent(1);
  r.QueueEvent(2);
  r.ProcessQueuedEvents();
  EXPECT_EQ(r.seen, (std::vector<int>{1, 2, 10}));
}

TEST(EventListener, CopyKeepsTheQueuedEvents) {
  Recorder r;
  r.QueueEvent(4);
  Recorder copy(r);
  copy.ProcessQueuedEvents();
  EXPECT_EQ(copy.seen, (std::vector<int>{4}));
}

}  // namespace
