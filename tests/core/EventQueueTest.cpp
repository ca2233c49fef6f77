/*
 * Checks a queue that gives event names numbers and delivers events to global listeners, either at
 * once through SendEvent or in passes through QueueEvent and ProcessEvents. A pass goes listener
 * by listener, giving each the whole batch before the next starts, and what is queued meanwhile
 * waits for the next pass. The queue is its own first listener and takes events 1 and 2 to add and
 * remove listeners, so the fixture's E1 and E2 are 3 and 4, and A3 in an expected list means that
 * A got E1. Listeners record into the shared queueCalls. Later tests destroy listeners or the
 * queue during delivery and check its reports, its memory and its single instance.
 */
#include "core/EventQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Environment.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "tests/core/ViewerLog.h"

namespace {

std::vector<std::string> queueCalls;

class QueueListener : public IGlobalEventListener {
 public:
  explicit QueueListener(std::string n) : name(std::move(n)) {}
  std::string name;
  std::function<void(const tGlobalEvent&)> action;
  void ProcessEvent(const tGlobalEvent& e) override {
    queueCalls.push_back(name + std::to_string(e.Type));
    if (action) action(e);
  }
};

using Calls = std::vector<std::string>;

// The queue's own add and remove events carry the listener as a number in their first parameter,
// so it must be an integer wide enough for a pointer.
std::intptr_t Ptr(IGlobalEventListener* l) { return reinterpret_cast<std::intptr_t>(l); }

class EventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queueCalls.clear();
    e1 = queue.RegisterEvent("E1");
    e2 = queue.RegisterEvent("E2");
  }
  Calls Process() {
    queueCalls.clear();
    // The record is emptied first, so the result holds the calls of this pass alone.
    queue.ProcessEvents();
    return queueCalls;
  }
  void QueueBoth() {
    queue.QueueEvent("E1", 0, 0, 0, 0);
    queue.QueueEvent("E2", 0, 0, 0, 0);
  }
  // Declared before the listeners and so destroyed after them. Tests that end with listeners still
  // listed rely on the queue coping with their death.
  EventQueue queue;
  int e1 = 0, e2 = 0;
  QueueListener a{"A"}, b{"B"}, c{"C"};
};

TEST(EventQueueNumbers, OwnEventsComeFirstAndNumbersAreNeverReused) {
  EventQueue queue;
  EXPECT_EQ(queue.GetEventID("Queue.AddListener"), 1);
  EXPECT_EQ(queue.GetEventID("Queue.RemoveListener"), 2);
  EXPECT_EQ(queue.RegisterEvent("App.ChangeState"), 3);
  EXPECT_EQ(queue.RegisterEvent("App.ChangeState"), 3);
  // The name was registered twice, yet a single unregistering frees it: registrations are not
  // counted. Registering it again gives 4, so an old number cannot come to mean a newer event.
  queue.UnregisterEvent(3);
  EXPECT_EQ(queue.GetEventID("App.ChangeState"), -1);
  EXPECT_EQ(queue.RegisterEvent("App.ChangeState"), 4);
  // A number that was not given out is ignored.
  queue.UnregisterEvent(99);
  // App.ChangeState is registered as 4 at this point, so the -1 shows that case matters in names.
  EXPECT_EQ(queue.GetEventID("app.changestate"), -1);
  queue.UnregisterEvent(4);
}

TEST_F(EventQueueTest, DeliversListenerByListener) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  queue.AddListener(&a);
  QueueBoth();
  EXPECT_TRUE(queueCalls.empty());
  EXPECT_EQ(Process(), (Calls{"A3", "A4", "B3", "B4"}));
  EXPECT_EQ(Process(), Calls{});
}

TEST_F(EventQueueTest, EventsQueuedDuringAPassWaitForTheNext) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  // A queues E2 while the pass is on its first listener. B comes later in the same pass and still
  // gets only E1, because the batch is fixed when the pass starts.
  a.action = [&](const tGlobalEvent& e) {
    if (e.Type == e1) queue.QueueEvent("E2", 0, 0, 0, 0);
  };
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), (Calls{"A3", "B3"}));
  EXPECT_EQ(Process(), (Calls{"A4", "B4"}));
}

TEST_F(EventQueueTest, RemovedListenersGetNothingMoreOfThePass) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  queue.AddListener(&c);
  // A removal takes effect at once for the receiver, even though B's turn has not come. C removes
  // itself on E1 and so misses the E2 that is left of its own batch.
  a.action = [&](const tGlobalEvent&) { queue.RemoveListener(&b); };
  c.action = [&](const tGlobalEvent& e) {
    if (e.Type == e1) queue.RemoveListener(&c);
  };
  QueueBoth();
  EXPECT_EQ(Process(), (Calls{"A3", "A4", "C3"}));
  EXPECT_TRUE(b.Removed);
  a.action = nullptr;
  QueueBoth();
  EXPECT_EQ(Process(), (Calls{"A3", "A4"}));
}

TEST_F(EventQueueTest, ListenersAddedDuringAPassJoinFromTheNext) {
  queue.AddListener(&a);
  // Runs for both E1 and E2, asking for C four times and B twice. Each joins once, in the order
  // first asked for, so C comes before B in the next pass.
  a.action = [&](const tGlobalEvent&) {
    queue.AddListener(&c);
    queue.AddListener(&b);
    queue.AddListener(&c);
  };
  QueueBoth();
  EXPECT_EQ(Process(), (Calls{"A3", "A4"}));
  a.action = nullptr;
  QueueBoth();
  EXPECT_EQ(Process(), (Calls{"A3", "A4", "C3", "C4", "B3", "B4"}));
  queue.RemoveListener(&c);  // listed once, so one removal takes it out
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), (Calls{"A3", "B3"}));
}

TEST_F(EventQueueTest, WaitingAddAndRemoveCancelEachOther) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  // Acts on E1 only. Each pair leaves things as they were: B keeps its place and its full batch,
  // and C is not listed.
  a.action = [&](const tGlobalEvent& e) {
    if (e.Type != e1) return;
    queue.RemoveListener(&b);  // waits ...
    queue.AddListener(&b);     // ... and is cancelled: B stays and gets the batch
    queue.AddListener(&c);     // waits ...
    queue.RemoveListener(&c);  // ... and is cancelled
  };
  QueueBoth();
  EXPECT_EQ(Process(), (Calls{"A3", "A4", "B3", "B4"}));
  EXPECT_FALSE(b.Removed);
  QueueBoth();
  a.action = nullptr;
  EXPECT_EQ(Process(), (Calls{"A3", "A4", "B3", "B4"}));
}

TEST_F(EventQueueTest, SendDeliversAtOnceAndSkipsListenersWhoseRemovalWaits) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  queue.AddListener(&c);
  // The send runs inside A's turn: after A3 come A4 and C4, then the pass resumes with C3. B is
  // left out of both, since its removal is already waiting.
  a.action = [&](const tGlobalEvent& e) {
    if (e.Type != e1) return;
    queue.RemoveListener(&b);
    queue.SendEvent("E2", nullptr, 0, 0, 0, 0);
  };
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), (Calls{"A3", "A4", "C4", "C3"}));

  // What counts is the waiting removal, not the listener's own mark.
  a.action = nullptr;
  c.Removed = true;
  queueCalls.clear();
  queue.SendEvent("E1", nullptr, 0, 0, 0, 0);
  EXPECT_EQ(queueCalls, (Calls{"A3", "C3"}));
}

TEST_F(EventQueueTest, ChangesDuringASendWaitUntilItEnds) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  // A has already been called when it removes itself, and B is skipped. C joins only when the send
  // ends, so it misses E1 but gets the queued E2 in the next pass.
  a.action = [&](const tGlobalEvent&) {
    queue.RemoveListener(&a);
    queue.RemoveListener(&b);
    queue.AddListener(&c);
    queue.QueueEvent("E2", 0, 0, 0, 0);
  };
  queue.SendEvent("E1", nullptr, 0, 0, 0, 0);
  EXPECT_EQ(queueCalls, (Calls{"A3"}));
  EXPECT_EQ(Process(), (Calls{"C4"}));  // the event queued during the send is kept
}

TEST_F(EventQueueTest, ProcessingFromInsideADeliveryReturnsAtOnce) {
  queue.AddListener(&a);
  queue.AddListener(&b);
  // The inner call has to return without doing anything, or A would start pass after pass from
  // within itself. The second half checks the same inside a send, where an event is really
  // waiting.
  a.action = [&](const tGlobalEvent&) { queue.ProcessEvents(); };
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), (Calls{"A3", "B3"}));
  queueCalls.clear();
  queue.QueueEvent("E2", 0, 0, 0, 0);
  queue.SendEvent("E1", nullptr, 0, 0, 0, 0);
  EXPECT_EQ(queueCalls, (Calls{"A3", "B3"}));  // the queued E2 waits for a real pass
  EXPECT_EQ(Process(), (Calls{"A4", "B4"}));
}

TEST_F(EventQueueTest, QueueEventsAddAndRemoveListeners) {
  queue.QueueEvent("Queue.AddListener", Ptr(&a), 0, 0, 0);
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), Calls{});  // joins after the pass that added it
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), (Calls{"A3"}));
  // The queue is the first listener, so it takes A out before A's turn.
  queue.QueueEvent("E1", 0, 0, 0, 0);
  // Queued after E1, yet A gets neither event: the queue works through the whole batch in its own
  // turn before A has one.
  queue.QueueEvent("Queue.RemoveListener", Ptr(&a), 0, 0, 0);
  EXPECT_EQ(Process(), Calls{});
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), Calls{});
  // A send works as well as a queued event here. The addition is complete once the send ends, so
  // the next pass already reaches B.
  queue.SendEvent("Queue.AddListener", nullptr, Ptr(&b), 0, 0, 0);
  queue.QueueEvent("E1", 0, 0, 0, 0);
  EXPECT_EQ(Process(), (Calls{"B3"}));
}

TEST_F(EventQueueTest, NamedOverloadsBuildTheEvent) {
  std::vector<tGlobalEvent> seen;
  a.action = [&](const tGlobalEvent& e) { seen.push_back(e); };
  queue.AddListener(&a);
  // More than 32 bits wide, so a first parameter cut down to an int would show up. Pointers travel
  // in that parameter.
  const std::intptr_t wide = static_cast<std::intptr_t>(0x123456789ABCDEF0ull);
  tGlobalEvent withParams;
  // Replaced by the number of the name given to QueueEvent or SendEvent, while the text and the
  // parameter map are kept.
  withParams.Type = 77;
  withParams.Text = "keep";
  withParams.Params["key"] = "value";
  queue.QueueEvent("E1", wide, 2, 3, 4);
  queue.QueueEvent("E2", "GSMenu", 5, 6, 7, 8);
  queue.QueueEvent("E1", withParams);
  {
    TestViewer::ViewerLog viewer;
    queue.QueueEvent("Nope", 1, 2, 3, 4);
    queue.QueueEvent("Nope", "text", 1, 2, 3, 4);
    queue.QueueEvent("Nope", withParams);
    queue.SendEvent("Nope", withParams);
    queue.SendEvent("Nope", "text", 1, 2, 3, 4);
    // Only the queuing form with a text reports the unknown name.
    EXPECT_EQ(viewer.Lines(), Calls{"Event Nope not found (4 Events registered)\n"});
  }
  EXPECT_TRUE(seen.empty());
  queue.ProcessEvents();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Type, e1);
  EXPECT_EQ(seen[0].Param1, wide);
  EXPECT_EQ(seen[0].Param4, 4);
  EXPECT_EQ(seen[0].Text, Vek::string());
  EXPECT_EQ(seen[1].Type, e2);
  EXPECT_EQ(seen[1].Text, Vek::string("GSMenu"));
  // 5 + 6 + 7 + 8 = 26.
  EXPECT_EQ(seen[1].Param1 + seen[1].Param2 + seen[1].Param3 + seen[1].Param4, 26);
  EXPECT_EQ(seen[2].Type, e1);
  EXPECT_EQ(seen[2].Text, Vek::string("keep"));
  EXPECT_EQ(seen[2].Params.at("key"), Vek::string("value"));
  seen.clear();
  queue.SendEvent("E2", withParams);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Type, e2);
  EXPECT_EQ(seen[0].Params.size(), 1u);
}

TEST_F(EventQueueTest, EventsOfAnUnregisteredNumberAlreadyQueuedAreDelivered) {
  queue.AddListener(&a);
  queue.QueueEvent("E1", 0, 0, 0, 0);
  // Frees the name only. The waiting event already holds the number 3 and is delivered by it.
  queue.UnregisterEvent(e1);
  EXPECT_EQ(Process(), (Calls{"A3"}));
  queue.UnregisterEvent(e2);
}

// A listener on the heap; with a queue to leave, its destructor takes it off
// that queue.
class Doomed : public QueueListener {
 public:
  explicit Doomed(IEventQueue* leaves) : QueueListener("D"), leaves_(leaves) {}
  ~Doomed() override {
    // With a null queue the listener dies without a word to the queue, which then has to notice by
    // itself.
    if (leaves_) leaves_->RemoveListener(this);
  }

 private:
  IEventQueue* leaves_;
};

TEST_F(EventQueueTest, AListenerDestroyedMeanwhileIsNeitherCalledNorTouchedAgain) {
  const struct {
    const char* name;
    bool removesItself;
    // Sets the scene with the listener d (listed after A unless said) and
    // destroys it through kill; the queueCalls of the next pass follow.
    std::function<void(Doomed*&, const std::function<void()>& kill)> act;
    Calls pass;
    Calls next;
  } cases[] = {
      {"its queued removal waits for the pass when it dies",
       false,
       [this](Doomed*& d, const std::function<void()>& kill) {
         queue.AddListener(d);
         // The event holds D's address as a plain number and outlives D, so the pass meets the
         // address of a dead object. A2 in the expected calls is this event itself, which A
         // receives like any other.
         queue.QueueEvent("Queue.RemoveListener", Ptr(d), 0, 0, 0);
         QueueBoth();
         kill();
       },
       {"A2", "A3", "A4"},
       {"A3", "A4"}},
      {"its queued addition waits for the pass when it dies",
       false,
       [this](Doomed*& d, const std::function<void()>& kill) {
         // When the pass reaches this event D is gone. The addition must be dropped, or the next
         // pass would call a dead listener.
         queue.QueueEvent("Queue.AddListener", Ptr(d), 0, 0, 0);
         kill();
       },
       {"A1"},
       {"A3", "A4"}},
      {"it dies listed between passes",
       false,
       [this](Doomed*& d, const std::function<void()>& kill) {
         queue.AddListener(d);
         QueueBoth();
         kill();
       },
       {"A3", "A4"},
       {"A3", "A4"}},
      {"an earlier listener destroys it during the pass",
       true,
       [this](Doomed*& d, const std::function<void()>& kill) {
         queue.AddListener(d);
         // Runs for both A3 and A4. The second time d is already null, and deleting null does
         // nothing.
         a.action = [kill](const tGlobalEvent&) { kill(); };
         QueueBoth();
       },
       {"A3", "A4"},
       {"A3", "A4"}},
      {"an earlier listener destroys it during the pass, and it leaves nothing behind",
       false,
       [this](Doomed*& d, const std::function<void()>& kill) {
         queue.AddListener(d);
         a.action = [kill](const tGlobalEvent&) { kill(); };
         QueueBoth();
       },
       {"A3", "A4"},
       {"A3", "A4"}},
      {"an earlier listener destroys it during a send",
       true,
       [this](Doomed*& d, const std::function<void()>& kill) {
         queue.AddListener(d);
         a.action = [kill](const tGlobalEvent&) { kill(); };
         queueCalls.clear();
         // The send delivers E1 at once and queues nothing, so the pass that follows is expected
         // to make no calls.
         queue.SendEvent("E1", nullptr, 0, 0, 0, 0);
         EXPECT_EQ(queueCalls, (Calls{"A3"}));
       },
       {},
       {"A3", "A4"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one queue. Taking A off and putting it back gives every case the same start,
    // with A listed ahead of the D it brings in.
    queue.RemoveListener(&a);
    queue.AddListener(&a);
    auto* d = new Doomed(test.removesItself ? &queue : nullptr);
    const std::function<void()> kill = [&d] {
      delete d;
      d = nullptr;
    };
    test.act(d, kill);
    EXPECT_EQ(Process(), test.pass);
    a.action = nullptr;
    EXPECT_EQ(d, nullptr);
    // A second round shows that nothing of D is left behind to disturb later passes.
    QueueBoth();
    EXPECT_EQ(Process(), test.next);
  }
}

TEST_F(EventQueueTest, AListenerThatDestroysTheQueueEndsThePassOrTheSend) {
  for (const bool pass : {true, false}) {
    SCOPED_TRACE(pass ? "pass" : "send");
    auto* q = new EventQueue();
    const int e = q->RegisterEvent("E");
    q->AddListener(&a);
    q->AddListener(&b);
    // Control returns from here into a member function of the deleted queue, which must not touch
    // its own data any more. In the pass this drops A's second event as well as B's turn.
    a.action = [&](const tGlobalEvent&) {
      delete q;
      q = nullptr;
    };
    queueCalls.clear();
    if (pass) {
      q->QueueEvent("E", 0, 0, 0, 0);
      q->QueueEvent("E", 0, 0, 0, 0);
      q->ProcessEvents();
    } else {
      q->SendEvent("E", nullptr, 0, 0, 0, 0);
    }
    EXPECT_EQ(queueCalls, (Calls{"A" + std::to_string(e)}));
    EXPECT_EQ(q, nullptr);
    a.action = nullptr;
  }
}

TEST(EventQueueDestruction, ReportsTheNamesLeftRegistered) {
  TestViewer::ViewerLog viewer;
  {
    EventQueue queue;
    queue.RegisterEvent("B");
    queue.RegisterEvent("A");
    // C is freed at once and must not be reported. A and B are listed by name, although B was
    // registered first.
    queue.UnregisterEvent(queue.RegisterEvent("C"));
  }
  EXPECT_EQ(viewer.Lines(), (Calls{"EventQueue 2 Events not unregistered!\n", "Event A\n", "Event B\n"}));
  { EventQueue clean; }
  // Still 3 after a queue with no registrations of its own has come and gone: the two built-in
  // events do not count as left over.
  EXPECT_EQ(viewer.Lines().size(), 3u);
}

TEST(EventQueueMemory, ListsComeFromTheGlobalHeap) {
  // Stands before the queue so that the allocations made while constructing it are counted.
  Platform::Test::CallCounter allocations("GlobalAlloc");
  EventQueue queue;
  EXPECT_GT(allocations.Count(), 0u);
}

TEST(EventQueueInstance, IsOneQueue) {
  EventQueue* queue = EventQueue::Instance();
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue, EventQueue::Instance());
  EXPECT_EQ(queue->GetEventID("Queue.RemoveListener"), 2);
}

// An exit handler registered before the first use of the queue and the
// environment runs after anything created on that first use would have been
// destroyed; the sanitizer reports it if they were.
void LeaveAtExit() {
  Vek::Service::Environment::Instance()->RemoveService("GlobalQueue");
  // After this the name has no number, so the QueueEvent below stores nothing. It still has to
  // look the name up, which needs a living queue.
  EventQueue::Instance()->UnregisterEvent(EventQueue::Instance()->GetEventID("App.ShutDown"));
  EventQueue::Instance()->QueueEvent("App.ShutDown", 0, 0, 0, 0);
}

TEST(EventQueueInstance, QueueAndEnvironmentOutliveExitHandlers) {
  ASSERT_EQ(std::atexit(LeaveAtExit), 0);
  EventQueue* queue = EventQueue::Instance();
  // Left registered on purpose: the exit handler looks up this name and frees it.
  queue->RegisterEvent("App.ShutDown");
  Vek::Service::Environment::Instance()->SetService("GlobalQueue", queue);
  EXPECT_EQ(Vek::Service::Environment::Instance()->GetService("GlobalQueue"), queue);
}

}  // namespace
