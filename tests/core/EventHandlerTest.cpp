#include "core/EventHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> handlerCalls;

struct Receiver {
  std::string name;
  std::function<void(int)> action;
  void On(const int& e) {
    handlerCalls.push_back(name + std::to_string(e));
    if (action) action(e);
  }
  void Other(const int& e) { handlerCalls.push_back(name + "other" + std::to_string(e)); }
};

using Calls = std::vector<std::string>;
using Handler = IEventHandler<int>::Handler;

class EventHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handlerCalls.clear();
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) r[i].name = names[i];
  }
  Handler H(int i) { return Handler(&r[i], &Receiver::On); }
  Calls Send(int e) {
    handlerCalls.clear();
    EXPECT_FALSE(handler.SendEvent(e));
    return handlerCalls;
  }
  Receiver r[3];
  EventHandler<int> handler;
};

TEST_F(EventHandlerTest, EqualDelegatesAreAddedOnceAndRemovedTogether) {
  handler.AddHandler(H(1));
  handler.AddHandler(H(0));
  handler.AddHandler(H(1));
  handler.AddHandler(Handler(&r[1], &Receiver::Other));
  EXPECT_EQ(Send(1), (Calls{"B1", "A1", "Bother1"}));
  handler.RemoveHandler(H(1));
  EXPECT_EQ(Send(2), (Calls{"A2", "Bother2"}));
  handler.RemoveAllHandlers();
  EXPECT_EQ(Send(3), Calls{});
}

TEST_F(EventHandlerTest, QueuedEventsReachEveryDelegateOldestFirst) {
  handler.AddHandler(H(0));
  handler.AddHandler(H(1));
  handler.QueueEvent(1);
  handler.QueueEvent(2);
  EXPECT_TRUE(handlerCalls.empty());
  handler.ProcessQueuedEvents();
  EXPECT_EQ(handlerCalls, (Calls{"A1", "B1", "A2", "B2"}));
  handlerCalls.clear();
  handler.ProcessQueuedEvents();
  EXPECT_TRUE(handlerCalls.empty());
}

TEST_F(EventHandlerTest, ChangesDuringDeliveryWaitForItsEnd) {
  handler.AddHandler(H(2));
  handler.AddHandler(H(1));
  r[2].action = [&](int) {
    handler.RemoveHandler(H(1));
    handler.AddHandler(H(0));
  };
  // B, taken off, may be gone: it is not called again; A joins at the end.
  EXPECT_EQ(Send(1), (Calls{"C1"}));
  r[2].action = nullptr;
  EXPECT_EQ(Send(2), (Calls{"A2", "C2"}));  // in delegate order after the change

  // No early stop while working off the queue: A takes itself off, and the
  // rest of the queue still reaches C.
  r[0].action = [&](int) { handler.RemoveHandler(H(0)); };
  handler.QueueEvent(3);
  handler.QueueEvent(4);
  handlerCalls.clear();
  handler.ProcessQueuedEvents();
  EXPECT_EQ(handlerCalls, (Calls{"A3", "C3", "C4"}));
  EXPECT_EQ(Send(5), (Calls{"C5"}));

  r[2].action = [&](int) { handler.RemoveAllHandlers(); };
  handler.QueueEvent(6);
  handler.QueueEvent(7);
  handlerCalls.clear();
  handler.ProcessQueuedEvents();
  EXPECT_EQ(handlerCalls, (Calls{"C6"}));
  EXPECT_EQ(Send(8), Calls{});
}

TEST_F(EventHandlerTest, RemoveAllDuringSendStopsAfterTheCurrentDelegate) {
  handler.AddHandler(H(0));
  handler.AddHandler(H(1));
  r[0].action = [&](int) { handler.RemoveAllHandlers(); };
  EXPECT_EQ(Send(1), (Calls{"A1"}));
  EXPECT_EQ(Send(2), Calls{});
}

// The owner of a delegate's object takes the delegate off and destroys the
// object from inside a delivery: the delegate is not called again, in that
// delivery or later, while the others still are.
TEST_F(EventHandlerTest, ADelegateRemovedDuringADeliveryIsNotCalledForTheRestOfIt) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "queue" : "send");
    EventHandler<int> h;
    auto* doomed = new Receiver{"X", nullptr};
    h.AddHandler(H(0));
    h.AddHandler(Handler(doomed, &Receiver::On));
    h.AddHandler(H(1));  // in the order added: A, X, B
    r[0].action = [&](int e) {
      if (e != 1) return;
      h.RemoveHandler(Handler(doomed, &Receiver::On));
      delete doomed;
      doomed = nullptr;
    };
    handlerCalls.clear();
    if (queued) {
      h.QueueEvent(1);
      h.QueueEvent(2);
      h.ProcessQueuedEvents();
    } else {
      h.SendEvent(1);
      h.SendEvent(2);
    }
    // After a send that changed the list the order is by object: leave B out.
    std::erase_if(handlerCalls, [](const std::string& c) { return c[0] == 'B'; });
    EXPECT_EQ(handlerCalls, (Calls{"A1", "A2"}));
    r[0].action = nullptr;
  }
}

// Taking a delegate off and putting it back during a delivery keeps it, and
// it goes on being called.
TEST_F(EventHandlerTest, ADelegateRemovedAndAddedAgainDuringASendStaysCalled) {
  handler.AddHandler(H(0));
  handler.AddHandler(H(1));
  r[0].action = [&](int) {
    handler.RemoveHandler(H(1));
    handler.AddHandler(H(1));
  };
  EXPECT_EQ(Send(1), (Calls{"A1", "B1"}));
  r[0].action = nullptr;
  EXPECT_EQ(Send(2), (Calls{"A2", "B2"}));
}

TEST_F(EventHandlerTest, ADelegateThatDestroysTheHandlerEndsTheDelivery) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "queue" : "send");
    auto* h = new EventHandler<int>();
    h->AddHandler(H(0));
    h->AddHandler(H(1));
    r[0].action = [&](int) {
      delete h;
      h = nullptr;
    };
    handlerCalls.clear();
    if (queued) {
      h->QueueEvent(1);
      h->QueueEvent(2);
      h->ProcessQueuedEvents();
    } else {
      h->SendEvent(1);
    }
    EXPECT_EQ(handlerCalls, (Calls{"A1"}));  // the rest of the walk and of the queue went with it
    EXPECT_EQ(h, nullptr);
    r[0].action = nullptr;
  }
}

}  // namespace
