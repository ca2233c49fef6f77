/*
 * Checks how a producer passes events to its listeners, either at once through SendEvent or
 * through PostEvent, which fills the listeners' own queues until ProcessListenerQueues works them
 * off. Listeners write their name and the event to the shared producerCalls, so an expected list
 * such as A1, B1 fixes both who was called and in what order. Additions and removals made during a
 * delivery wait until the outermost one ends, but a destroyed listener drops out at once. The
 * later tests destroy listeners or the producer itself in the middle of a delivery, through
 * actions that run inside HandleEvent.
 */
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
    // The action runs after the call is recorded and may change the producer's list, send again or
    // destroy other objects. The listener itself has to survive it, since consume is read
    // afterwards.
    if (action) action(e);
    return consume;
  }
};

// Listeners live in one array, so their address order is A, B, C, D.
class EventProducerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record is global and outlives each fixture, so it has to be emptied here or the calls of
    // an earlier test would show up.
    producerCalls.clear();
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) l[i].name = names[i];
  }
  std::vector<std::string> Send(int e) {
    producerCalls.clear();
    producer.SendEvent(e);
    return producerCalls;
  }
  // Declared before the producer, so the producer is destroyed first, while the listeners it may
  // still list are alive.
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
  // One true result is enough for the whole send: C returns true and A, called later, returns
  // false, yet SendEvent reports true.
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
  // D was never added; removing it changes nothing.
  producer.RemoveListener(&d);
  EXPECT_EQ(Send(1), (Calls{"B1"}));
  producer.RemoveAllListeners();
  EXPECT_EQ(Send(2), Calls{});
}

TEST_F(EventProducerTest, RemovalsDuringSendWaitUntilItEnds) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.AddListener(&c);
  // A asks for C's removal before C's turn, yet C still gets 1, because the list stays as it is
  // until the send ends. B taking itself off follows the same rule.
  a.action = [&](int) { producer.RemoveListener(&c); };
  b.action = [&](int) { producer.RemoveListener(&b); };
  EXPECT_EQ(Send(1), (Calls{"A1", "B1", "C1"}));
  EXPECT_EQ(Send(2), (Calls{"A2"}));
}

TEST_F(EventProducerTest, RemoveAllDuringSendStopsAfterTheCurrentListener) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.AddListener(&c);
  // RemoveAllListeners cuts the walk short, unlike a single removal, so C misses event 1. D is
  // still waiting to be added at that moment and is not among the listeners taken off.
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
  // A is asked for twice but joins once, and B is already listed, so its addition has no effect.
  // The first send keeps the order of adding, D, B, C; merging the newcomer puts the whole list in
  // address order.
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
  // The removal was carried out when the first send ended, so this lists B afresh. The third send
  // shows that no leftover removal takes B out again later.
  producer.AddListener(&b);
  EXPECT_EQ(Send(2), (Calls{"A2", "B2"}));
  EXPECT_EQ(Send(3), (Calls{"A3", "B3"}));
}

TEST_F(EventProducerTest, NestedSendAppliesChangesOnlyWhenTheOutermostEnds) {
  producer.AddListener(&a);
  producer.AddListener(&b);
  producer.AddListener(&c);
  // Event 1 reaches A, which sends 2 to A, B and C before the outer walk goes on with B1 and C1.
  // B's removal and D's addition have to outlast the end of the inner send, or the outer walk
  // would run over a changed list. The test on e keeps A from sending again when it receives 2.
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
  // Each listener empties its queue before the next one starts, hence A1, A2, B1, B2 and not A1,
  // B1. B's removal waits, so it still handles both events, while C joins too late to have been
  // given either.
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
    // By now the base class part is complete, so the producer gets a pointer to a usable listener.
    producer_->AddListener(this);
  }
  // Runs before the base class destructors, so the producer hears of the removal while the
  // listener part still exists. The producer must be alive at that point.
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
    // X is destroyed and Y only removed, both before their turn. X must be skipped because its
    // memory is gone, while Y lives and is treated like any listener whose removal waits: it gets
    // this delivery and not the next.
    a.action = [&](int) {
      delete doomed;
      doomed = nullptr;
      p.RemoveListener(removed);
    };
    EXPECT_EQ(Deliver(p, queued), (Calls{"A1", "Y1"}));
    a.action = nullptr;
    EXPECT_EQ(Deliver(p, queued), (Calls{"A1"}));
    // The destructor removes Y a second time, which has no effect. It must happen inside the loop
    // body, while p still exists.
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
    // In the send case A1 starts a nested send, which gives A2 and B2, and there B deletes the
    // producer. Both walks have to stop without touching it, so neither B1 nor C follows. In the
    // queued case B deletes it while handling 1, and C's queue is not worked off.
    b.action = [&](int) {
      delete p;
      p = nullptr;
    };
    // A nested send of the same producer is ended too.
    a.action = [&](int e) {
      if (e == 1 && !queued) p->SendEvent(2);
    };
    // The reference handed over dangles once B has run; Deliver only copies the record after that.
    const Calls got = Deliver(*p, queued);
    EXPECT_EQ(got, queued ? (Calls{"A1", "B1"}) : (Calls{"A1", "A2", "B2"}));
    EXPECT_EQ(p, nullptr);
    a.action = nullptr;
    b.action = nullptr;
  }
}

// A listener whose owner destroys it without taking it off the producer.
class Loose : public ProducerListener {
 public:
  explicit Loose(const char* n) { name = n; }
};

// Each case lists X, destroys it without a removal at some point and sends
// 2 afterwards: X is called neither by the delivery that was running nor by
// any later one, and nothing touches it.
TEST_F(EventProducerTest, AListenerDestroyedWithoutARemovalLeavesTheListAtOnce) {
  const struct {
    const char* name;
    // Sets the scene around kill, which destroys X; the calls of the
    // delivery it makes follow.
    std::function<void(EventProducer<int>&, Loose*&, const std::function<void()>& kill)> act;
    Calls during;
    Calls after;
  } cases[] = {
      {"an earlier listener destroys it during a send",
       [this](EventProducer<int>& p, Loose*& x, const std::function<void()>& kill) {
         p.AddListener(x);
         // X is listed after A and B, so it dies before its turn, and B, listed between them, must
         // still be called.
         a.action = [kill](int) { kill(); };
         p.SendEvent(1);
       },
       {"A1", "B1"},
       {"A2", "B2"}},
      {"an earlier listener destroys it while the queues are worked off",
       [this](EventProducer<int>& p, Loose*& x, const std::function<void()>& kill) {
         p.AddListener(x);
         p.PostEvent(1);
         a.action = [kill](int) { kill(); };
         p.ProcessListenerQueues();
       },
       {"A1", "B1"},
       {"A2", "B2"}},
      {"it is destroyed between deliveries",
       [](EventProducer<int>& p, Loose*& x, const std::function<void()>& kill) {
         p.AddListener(x);
         kill();
         p.SendEvent(1);
       },
       {"A1", "B1"},
       {"A2", "B2"}},
      {"it is added during a send and destroyed before the send ends",
       [this](EventProducer<int>& p, Loose*& x, const std::function<void()>& kill) {
         // X is still waiting to be added when B destroys it, so it has to vanish from the waiting
         // additions too, or the end of the send would list a dead object.
         a.action = [&p, &x](int) { p.AddListener(x); };
         b.action = [kill](int) { kill(); };
         p.SendEvent(1);
       },
       {"A1", "B1"},
       {"A2", "B2"}},
      {"a nested send destroys it, and the outer send goes on",
       [this](EventProducer<int>& p, Loose*& x, const std::function<void()>& kill) {
         p.AddListener(x);
         // The inner send of 9 calls A and B, and B destroys X there. The outer walk still has B
         // and X ahead of it: it goes on with B1 and must pass over X.
         a.action = [&p](int e) {
           if (e == 1) p.SendEvent(9);
         };
         b.action = [kill](int e) {
           if (e == 9) kill();
         };
         p.SendEvent(1);
       },
       {"A1", "A9", "B9", "B1"},
       {"A2", "B2"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EventProducer<int> p;
    p.AddListener(&a);
    p.AddListener(&b);
    auto* x = new Loose("X");
    // Shared by the cases through a reference to x, so x turns null as soon as the listener is
    // gone, which is checked below.
    const std::function<void()> kill = [&x] {
      delete x;
      x = nullptr;
    };
    producerCalls.clear();
    test.act(p, x, kill);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(producerCalls, test.during);
    a.action = nullptr;
    b.action = nullptr;
    producerCalls.clear();
    p.SendEvent(2);
    EXPECT_EQ(producerCalls, test.after);
    producerCalls.clear();
    // The last round takes the other route, through the listeners' queues, because posting walks
    // the list as well and must not meet X there.
    p.PostEvent(3);
    p.ProcessListenerQueues();
    EXPECT_EQ(producerCalls, (Calls{"A3", "B3"}));
  }
}

// Posting from inside a send, after a listener was taken off and destroyed
// there, reaches only the listeners that live.
TEST_F(EventProducerTest, APostAfterARemovedListenerDiedReachesTheLivingOnes) {
  producer.AddListener(&a);
  Owned* x = new Owned(&producer, "X");
  producer.AddListener(&c);
  a.action = [&](int e) {
    if (e != 1) return;
    // The removal is still waiting when the post below walks the list, so the post has to skip X
    // by itself.
    delete x;  // takes itself off first
    producer.PostEvent(5);
  };
  EXPECT_EQ(Send(1), (Calls{"A1", "C1"}));
  a.action = nullptr;
  producerCalls.clear();
  producer.ProcessListenerQueues();
  EXPECT_EQ(producerCalls, (Calls{"A5", "C5"}));
}

// A listener that queues: its QueueEvent may act like a handling does.
class Queuing : public ProducerListener {
 public:
  std::function<void()> onQueue;
  void QueueEvent(const int& e) override {
    producerCalls.push_back(name + "q" + std::to_string(e));
    ProducerListener::QueueEvent(e);
    // Comes last, after the event is stored, because it may destroy the producer that is calling.
    // The listener itself stays alive.
    if (onQueue) onQueue();
  }
};

TEST_F(EventProducerTest, APostSurvivesListenersThatDestroyWhileTheyQueue) {
  const struct {
    const char* name;
    bool producerDies;
    Calls posted;
  } cases[] = {
      {"the first destroys the second", false, {"Pq1", "Rq1"}},
      {"the first destroys the producer", true, {"Pq1"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto* p = new EventProducer<int>();
    Queuing q[3];
    q[0].name = "P";
    q[2].name = "R";
    auto* doomed = new Loose("Q");
    p->AddListener(&q[0]);
    p->AddListener(doomed);
    p->AddListener(&q[2]);
    // P's QueueEvent runs inside PostEvent's walk. If Q dies there the walk must step over it and
    // reach R; if the producer dies the walk must end without reading its list again.
    q[0].onQueue = [&] {
      if (test.producerDies) {
        delete p;
        p = nullptr;
      } else {
        delete doomed;
        doomed = nullptr;
      }
    };
    producerCalls.clear();
    p->PostEvent(1);
    EXPECT_EQ(producerCalls, test.posted);
    // Deleting null does nothing, so these two lines fit both cases. When P destroyed the
    // producer, Q is still alive and is freed here after it.
    delete p;
    delete doomed;
  }
}

// A producer that is also a service, as the input service is.
class IProducingService : public Vek::IService, public IEventProducer<int> {};
// EventProducerImpl puts the listener handling on top of a given base class, here a service
// implementation, so one object serves both interfaces.
class ProducingService : public EventProducerImpl<int, Vek::Service::ServiceImpl<IProducingService>> {};

TEST_F(EventProducerTest, ProducerOnAServiceBaseBehavesAlike) {
  ProducingService service;
  service.AddListener(&b);
  service.AddListener(&a);
  // A takes itself off during the first send, so the second reaches B alone. The record is not
  // cleared between the two and holds both.
  a.action = [&](int) { service.RemoveListener(&a); };
  b.consume = true;
  EXPECT_TRUE(service.SendEvent(1));
  b.consume = false;
  EXPECT_FALSE(service.SendEvent(2));
  EXPECT_EQ(producerCalls, (Calls{"B1", "A1", "B2"}));
  EXPECT_FALSE(service.NotifyService("Nobody", "Hello"));
}

}  // namespace
