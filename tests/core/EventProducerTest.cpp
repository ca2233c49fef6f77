#include "core/EventProducer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Service.h"

namespace {

std::vector<std::string> producerCalls;

class ProducerListener : public EventListener<int> {
 public:
  std::string name;
  bool consume = false;
  std::function<void(int)> action;
  bool HandleEvent(const int& e) override {
    producerCalls.push_back(name + std::to_string(e));
    if (action) action(e);
    return consume;
  }
};

// Listeners live in one array, so their address order is A, B, C, D.
class EventProducerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    producerCalls.clear();
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) l[i].name = names[i];
  }
  std::vector<std::string> Send(int e) {
    producerCalls.clear();
    producer.SendEvent(e);
    return producerCalls;
  }
  ProducerListener l[4];
  ProducerListener& a = l[0];
  ProducerListener& b = l[1];
  ProducerListener& c = l[2];
  ProducerListener& d = l[3];
  EventProducer<int> producer;
};

using Calls = std::vector<std::string>;

TEST_F(EventProducerTest, SendReachesEveryListenerAndReportsConsumption) {
  producer.AddListener(&c);
  producer.AddListener(&a);
  producer.AddListener(&a);
  EXPECT_FALSE(producer.SendEvent(1));
  EXPECT_EQ(producerCalls, (Calls{"C1", "A1"}));
  c.consume = true;
  producerCalls.clear();
  EXPECT_TRUE(producer.SendEvent(2));
  EXPECT_EQ(producerCalls, (Calls{"C2", "A2"}));  // consuming does not stop the walk
}

TEST_F(EventProducerTest, NullListenerIsIgnored) {
  producer.AddListener(nullptr);
  producer.AddListener(&a);
  EXPECT_FALSE(producer.SendEvent(1));
  producer.PostEvent(2);
  producer.ProcessListenerQueues();
  EXPECT_EQ(producerCalls, (Calls{"A1", "A2"}));
}

TEST_F(EventProducerTest, RemovalOutsideDeliveryActsAtOnce) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.RemoveListener(&a);
  producer.RemoveListener(&d);
  EXPECT_EQ(Send(1), (Calls{"B1"}));
  producer.RemoveAllListeners();
  EXPECT_EQ(Send(2), Calls{});
}

TEST_F(EventProducerTest, RemovalsDuringSendWaitUntilItEnds) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.AddListener(&c);
  a.action = [&](int) { producer.RemoveListener(&c); };
  b.action = [&](int) { producer.RemoveListener(&b); };
  EXPECT_EQ(Send(1), (Calls{"A1", "B1", "C1"}));
  EXPECT_EQ(Send(2), (Calls{"A2"}));
}

TEST_F(EventProducerTest, RemoveAllDuringSendStopsAfterTheCurrentListener) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.AddListener(&c);
  b.action = [&](int) {
    producer.AddListener(&d);
    producer.RemoveAllListeners();
  };
  EXPECT_EQ(Send(1), (Calls{"A1", "B1"}));
  EXPECT_EQ(Send(2), (Calls{"D2"}));  // only the one added during that send stays
}

TEST_F(EventProducerTest, AdditionDuringSendJoinsAfterItInAddressOrder) {
  producer.AddListener(&d);
  producer.AddListener(&b);
  producer.AddListener(&c);
  d.action = [&](int) {
    producer.AddListener(&a);
    producer.AddListener(&a);
    producer.AddListener(&b);
  };
  EXPECT_EQ(Send(1), (Calls{"D1", "B1", "C1"}));
  d.action = nullptr;
  EXPECT_EQ(Send(2), (Calls{"A2", "B2", "C2", "D2"}));
  producer.RemoveListener(&a);  // added once, so one removal takes it out
  EXPECT_EQ(Send(3), (Calls{"B3", "C3", "D3"}));
}

TEST_F(EventProducerTest, PendingAddAndRemoveCancelEachOther) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  a.action = [&](int) {
    producer.AddListener(&c);     // waits to be added ...
    producer.RemoveListener(&c);  // ... and is cancelled
    producer.RemoveListener(&b);  // waits to be removed ...
    producer.AddListener(&b);     // ... and is cancelled
  };
  EXPECT_EQ(Send(1), (Calls{"A1", "B1"}));
  a.action = nullptr;
  EXPECT_EQ(Send(2), (Calls{"A2", "B2"}));
}

TEST_F(EventProducerTest, RemovedDuringSendAndAddedAfterItStays) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  a.action = [&](int) { producer.RemoveListener(&b); };
  Send(1);
  a.action = nullptr;
  producer.AddListener(&b);
  EXPECT_EQ(Send(2), (Calls{"A2", "B2"}));
  EXPECT_EQ(Send(3), (Calls{"A3", "B3"}));
}

TEST_F(EventProducerTest, NestedSendAppliesChangesOnlyWhenTheOutermostEnds) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.AddListener(&c);
  a.action = [&](int e) {
    if (e != 1) return;
    producer.RemoveListener(&b);
    producer.AddListener(&d);
    producer.SendEvent(2);
  };
  EXPECT_EQ(Send(1), (Calls{"A1", "A2", "B2", "C2", "B1", "C1"}));
  EXPECT_EQ(Send(3), (Calls{"A3", "C3", "D3"}));
}

TEST_F(EventProducerTest, PostQueuesAndProcessingDefersChangesToItsEnd) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.PostEvent(1);
  producer.PostEvent(2);
  EXPECT_TRUE(producerCalls.empty());
  a.action = [&](int) {
    producer.RemoveListener(&b);
    producer.AddListener(&c);
  };
  producer.ProcessListenerQueues();
  EXPECT_EQ(producerCalls, (Calls{"A1", "A2", "B1", "B2"}));
  a.action = nullptr;
  EXPECT_EQ(Send(3), (Calls{"A3", "C3"}));
}

// A listener that its owner destroys; its destructor takes it off the
// producer, as an owner must.
class Owned : public ProducerListener {
 public:
  Owned(IEventProducer<int>* producer, const char* n) : producer_(producer) {
    name = n;
    producer_->AddListener(this);
  }
  ~Owned() override { producer_->RemoveListener(this); }

 private:
  IEventProducer<int>* producer_;
};

// Sends 1 at once, or posts it and lets the listeners work off their queues.
Calls Deliver(IEventProducer<int>& producer, bool queued) {
  producerCalls.clear();
  if (queued) {
    producer.PostEvent(1);
    producer.ProcessListenerQueues();
  } else {
    producer.SendEvent(1);
  }
  return producerCalls;
}

TEST_F(EventProducerTest, AListenerDestroyedDuringADeliveryGetsNothingMoreWhileARemovedOneThatLivesDoes) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "queues" : "send");
    EventProducer<int> p;
    p.AddListener(&a);
    Owned* doomed = new Owned(&p, "X");
    Owned* removed = new Owned(&p, "Y");
    a.action = [&](int) {
      delete doomed;
      doomed = nullptr;
      p.RemoveListener(removed);
    };
    EXPECT_EQ(Deliver(p, queued), (Calls{"A1", "Y1"}));
    a.action = nullptr;
    EXPECT_EQ(Deliver(p, queued), (Calls{"A1"}));
    delete removed;
  }
}

TEST_F(EventProducerTest, AListenerThatDestroysTheProducerEndsTheDelivery) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "queues" : "send");
    auto* p = new EventProducer<int>();
    p->AddListener(&a);
    p->AddListener(&b);
    p->AddListener(&c);
    b.action = [&](int) {
      delete p;
      p = nullptr;
    };
    // A nested send of the same producer is ended too.
    a.action = [&](int e) {
      if (e == 1 && !queued) p->SendEvent(2);
    };
    const Calls got = Deliver(*p, queued);
    EXPECT_EQ(got, queued ? (Calls{"A1", "B1"}) : (Calls{"A1", "A2", "B2"}));
    EXPECT_EQ(p, nullptr);
    a.action = nullptr;
    b.action = nullptr;
  }
}

// A producer that is also a service, as the input service is.
class IProducingService : public Vek::IService, public IEventProducer<int> {};
class ProducingService : public EventProducerImpl<int, Vek::Service::ServiceImpl<IProducingService>> {};

TEST_F(EventProducerTest, ProducerOnAServiceBaseBehavesAlike) {
  ProducingService service;
  service.AddListener(&b);
  service.AddListener(&a);
  a.action = [&](int) { service.RemoveListener(&a); };
  b.consume = true;
  EXPECT_TRUE(service.SendEvent(1));
  b.consume = false;
  EXPECT_FALSE(service.SendEvent(2));
  EXPECT_EQ(producerCalls, (Calls{"B1", "A1", "B2"}));
  EXPECT_FALSE(service.NotifyService("Nobody", "Hello"));
}

}  // namespace
