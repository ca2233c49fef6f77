/*
 * Checks the service registry: who is called, in which order, when services are added, removed or
 * notified, and when event handlers are told. Recording services and handlers write each call into
 * one shared list, and the tests compare that list as a whole, so order matters as much as
 * content. Hooks inside the recorders let a test change or destroy the registry in the middle of a
 * walk. The later tests use them to pin down what a running walk may still touch. The list must be
 * cleared once the set-up of a test is done.
 */
#include "core/Environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/ViewerLog.h"

namespace {

using Vek::IEnvironment;
using Vek::IService;

// Shared by all recorders and handlers, so calls on different objects stand in one sequence.
std::vector<std::string> calls;

std::string Text(const char* s) { return s ? s : "(null)"; }

// Records every operation the environment calls on it.
class Recorder : public Vek::Service::Service {
 public:
  explicit Recorder(std::string n) : name(std::move(n)) {}
  std::string name;
  // Hooks run after their call has been recorded, so nested calls appear behind the call that
  // caused them.
  std::function<void(const char*)> onAdded, onRemoved;
  std::function<void()> onInit, onExit, onNotified;
  bool answer = false;

  bool ProcessNotification(const char* text, IService*) override {
    calls.push_back(name + ".Notified(" + Text(text) + ")");
    if (onNotified) onNotified();
    return answer;
  }
  void ServiceAdded(const char* n, IService*) override {
    calls.push_back(name + ".Added(" + Text(n) + ")");
    if (onAdded) onAdded(n);
  }
  void ServiceRemoved(const char* n, IService*) override {
    calls.push_back(name + ".Removed(" + Text(n) + ")");
    if (onRemoved) onRemoved(n);
  }
  void ServiceInit() override {
    calls.push_back(name + ".Init");
    if (onInit) onInit();
  }
  void ServiceExit() override {
    calls.push_back(name + ".Exit");
    // This hook may delete the recorder itself, so no member may be used after it. The same holds
    // for the one in ServiceInit.
    if (onExit) onExit();
  }
  void SetEnvironment(IEnvironment* e) override {
    calls.push_back(name + (e ? ".SetEnvironment" : ".SetEnvironment(null)"));
    // The base class has to receive the pointer too, or GetEnvironment would not report it.
    Service::SetEnvironment(e);
  }
};

class HandlerLog {
 public:
  std::function<void()> action;
  void On(IEnvironment::EnvironmentEvent event, const char* name, const char* detail, IService*) {
    // Events are recorded by number: 1 for a service set, 2 for one removed, 3 for one notified.
    calls.push_back("event" + std::to_string(event) + "(" + Text(name) + "," + Text(detail) + ")");
    if (action) action();
  }
  // A second method on the same object shows that handlers are told apart by method as well as by
  // object.
  void Other(IEnvironment::EnvironmentEvent, const char*, const char*, IService*) { calls.push_back("other"); }
};

using Calls = std::vector<std::string>;

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  Vek::Service::Environment env;
  Recorder a{"A"}, b{"B"}, c{"C"}, ab{"AB"};
};

// The newcomer gets its environment before Init, so it can use it there. The others hear of it
// only once it has started, and it is not told of itself.
TEST_F(EnvironmentTest, NewServiceIsInitialisedAndTheOthersAreTold) {
  env.SetService("A", &a);
  env.SetService("B", &b);
  EXPECT_EQ(calls, (Calls{"A.SetEnvironment", "A.Init", "B.SetEnvironment", "B.Init", "A.Added(B)"}));
  EXPECT_EQ(env.GetService("A"), &a);
  EXPECT_EQ(b.GetEnvironment(), &env);
}

TEST_F(EnvironmentTest, TakenNameIsRefusedAndTheFirstStays) {
  env.SetService("A", &a);
  calls.clear();
  TestViewer::ViewerLog viewer;
  ASSERT_TRUE(viewer.Open());
  env.SetService("A", &b);
  EXPECT_EQ(viewer.Lines(), std::vector<std::string>{"IEnvironment::SetService Service A already registered!\n"});
  // A refusal happens before anything is called, so b gets neither Init nor an environment.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(env.GetService("A"), &a);
  EXPECT_EQ(b.GetEnvironment(), nullptr);
}

// The services are registered as C, A, B but told as A, B, C. The newcomer is skipped by object
// and not by name, so its older entry Z hears nothing.
TEST_F(EnvironmentTest, OthersAreToldInNameOrder) {
  env.SetService("C", &c);
  env.SetService("A", &a);
  env.SetService("B", &b);
  env.SetService("Z", &ab);  // the newcomer is not told under its other name either
  calls.clear();
  env.SetService("AB", &ab);
  EXPECT_EQ(calls, (Calls{"AB.SetEnvironment", "AB.Init", "A.Added(AB)", "B.Added(AB)", "C.Added(AB)"}));
}

TEST_F(EnvironmentTest, RemovalExitsThenTellsTheOthersThenErases) {
  HandlerLog h;
  env.SetService("A", &a);
  env.SetService("B", &b);
  env.SetService("C", &c);
  env.AddHandler(IEnvironment::Handler(&h, &HandlerLog::On));
  calls.clear();
  // Shows that the name can still be looked up while the others are told, although B has already
  // stopped and lost its environment.
  a.onRemoved = [&](const char*) { calls.push_back(env.GetService("B") ? "B still there" : "B gone"); };
  env.RemoveService("B");
  EXPECT_EQ(calls,
            (Calls{"B.Exit", "B.SetEnvironment(null)", "A.Removed(B)", "B still there", "C.Removed(B)", "event2(B,)"}));
  EXPECT_EQ(env.GetService("B"), nullptr);
  calls.clear();
  // Removing a name a second time, or one that was not registered, does nothing and tells nobody.
  env.RemoveService("B");
  env.RemoveService("X");
  EXPECT_TRUE(calls.empty());
}

// The receiver sees the sender's registered name, a dot and the text. A sender that is not
// registered leaves the part before the dot empty. The receiver's answer is passed back as the
// result.
TEST_F(EnvironmentTest, NotificationCarriesTheSenderName) {
  env.SetService("Src", &a);
  env.SetService("Dst", &b);
  b.answer = true;
  calls.clear();
  EXPECT_TRUE(env.NotifyService("Dst", "Reload", &a));
  EXPECT_TRUE(env.NotifyService("Dst", "Reload", &c));
  EXPECT_TRUE(a.NotifyService("Dst", "Go"));
  EXPECT_EQ(calls, (Calls{"B.Notified(Src.Reload)", "B.Notified(.Reload)", "B.Notified(Src.Go)"}));
  TestViewer::ViewerLog viewer;
  EXPECT_FALSE(env.NotifyService("dst", "Reload", &a));
  EXPECT_EQ(viewer.Lines(), std::vector<std::string>{"IEnvironment::NotifyService Service dst unknown!\n"});
  EXPECT_FALSE(c.NotifyService("Dst", "Reload"));  // no environment
}

TEST_F(EnvironmentTest, LongNotificationIsCut) {
  env.SetService("Dst", &b);
  std::string longText(5000, 'x');
  calls.clear();
  env.NotifyService("Dst", longText.c_str(), nullptr);
  ASSERT_EQ(calls.size(), 1u);
  // The dot and 2046 characters remain, 2047 in total; the rest is dropped without an error.
  EXPECT_EQ(calls[0], "B.Notified(." + std::string(2046, 'x') + ")");
}

TEST_F(EnvironmentTest, LookupsAreCaseSensitiveAndNamesNeverNull) {
  env.SetService("Logger", &a);
  env.SetService("Alias", &a);
  EXPECT_EQ(env.GetService("logger"), nullptr);
  // One service may hold several names, and the reverse lookup returns the first in name order,
  // not the first registered.
  EXPECT_STREQ(env.GetServiceName(&a), "Alias");  // first in name order
  ASSERT_NE(env.GetServiceName(&b), nullptr);
  // An unknown or null service gives "", so callers can use the result as text without a check.
  EXPECT_STREQ(env.GetServiceName(&b), "");
  EXPECT_STREQ(env.GetServiceName(nullptr), "");
}

// A null service takes up its name, yet GetService gives the same answer as for an unknown name.
// Its removal is still announced to the others.
TEST_F(EnvironmentTest, NullServiceIsHeldButNeverCalled) {
  env.SetService("A", &a);
  env.SetService("Empty", nullptr);
  env.SetService("C", &c);
  EXPECT_EQ(env.GetService("Empty"), nullptr);
  EXPECT_FALSE(env.NotifyService("Empty", "Hi", &a));
  calls.clear();
  env.RemoveService("Empty");
  EXPECT_EQ(calls, (Calls{"A.Removed(Empty)", "C.Removed(Empty)"}));
}

// Adding an equal handler again changes nothing, so one RemoveHandler call is enough. Handlers are
// told last, after the service has started, answered or stopped.
TEST_F(EnvironmentTest, HandlersAreHeldOnceAndToldOfEveryChange) {
  HandlerLog h;
  IEnvironment::Handler on(&h, &HandlerLog::On);
  env.AddHandler(on);
  env.AddHandler(on);
  env.AddHandler(IEnvironment::Handler(&h, &HandlerLog::Other));
  env.AddHandler(IEnvironment::Handler());  // unbound: kept but never called
  env.SetService("Dst", &b);
  env.NotifyService("Dst", "Ping", nullptr);
  env.RemoveService("Dst");
  EXPECT_EQ(calls, (Calls{"B.SetEnvironment", "B.Init", "event1(Dst,)", "other", "B.Notified(.Ping)",
                          "event3(Dst,Ping)", "other", "B.Exit", "B.SetEnvironment(null)", "event2(Dst,)", "other"}));
  env.RemoveHandler(on);
  calls.clear();
  env.FireEvent(IEnvironment::EventServiceSet, "x", "y", nullptr);
  EXPECT_EQ(calls, (Calls{"other"}));
}

TEST_F(EnvironmentTest, ServicesMayRegisterAndRemoveWhileBeingTold) {
  env.SetService("A", &a);
  env.SetService("B", &b);
  env.SetService("C", &c);
  // A reacts to the newcomer by removing C (later in the walk) and adding AB.
  a.onAdded = [&](const char* n) {
    // A is told of AB as well; this check limits its reaction to the arrival of D.
    if (std::string(n) != "D") return;
    env.RemoveService("C");
    env.SetService("AB", &ab);
  };
  Recorder d("D");
  calls.clear();
  env.SetService("D", &d);
  // The removal of C and the addition of AB run completely inside A's call. Then the outer walk
  // goes on with B alone: C has gone, and AB, which joined during the walk, is not told of D.
  EXPECT_EQ(calls, (Calls{"D.SetEnvironment", "D.Init", "A.Added(D)", "C.Exit", "C.SetEnvironment(null)",
                          "A.Removed(C)", "B.Removed(C)", "D.Removed(C)", "AB.SetEnvironment", "AB.Init", "A.Added(AB)",
                          "B.Added(AB)", "D.Added(AB)", "B.Added(D)"}));
  EXPECT_EQ(env.GetService("C"), nullptr);

  // B removes itself while told of a removal; the walk goes on without it.
  b.onRemoved = [&](const char*) { env.RemoveService("B"); };
  calls.clear();
  env.RemoveService("AB");
  // AB still hears of B's removal because its own entry is erased only when its walk has ended.
  EXPECT_EQ(calls, (Calls{"AB.Exit", "AB.SetEnvironment(null)", "A.Removed(AB)", "B.Removed(AB)", "B.Exit",
                          "B.SetEnvironment(null)", "A.Removed(B)", "AB.Removed(B)", "D.Removed(B)", "D.Removed(AB)"}));
  EXPECT_EQ(env.GetService("B"), nullptr);
  EXPECT_EQ(env.GetService("AB"), nullptr);
}

// A handler removed during an event is no longer called for it, and one added during the event is
// first called for the next.
TEST_F(EnvironmentTest, HandlersMayChangeTheListWhileCalled) {
  HandlerLog first, second, late;
  IEnvironment::Handler firstOn(&first, &HandlerLog::On), secondOn(&second, &HandlerLog::On);
  first.action = [&] {
    env.RemoveHandler(secondOn);
    env.AddHandler(IEnvironment::Handler(&late, &HandlerLog::Other));
  };
  env.AddHandler(firstOn);
  env.AddHandler(secondOn);
  env.FireEvent(IEnvironment::EventServiceNotified, "n", "d", nullptr);
  EXPECT_EQ(calls, (Calls{"event3(n,d)"}));
  // Without this, the second event would change the list again.
  first.action = nullptr;
  calls.clear();
  env.FireEvent(IEnvironment::EventServiceNotified, "n", "d", nullptr);
  EXPECT_EQ(calls, (Calls{"event3(n,d)", "other"}));
}

// A service or a handler may destroy the environment that is telling it:
// the walk ends with that call, and nothing after it is called or touched.
TEST(EnvironmentDestroyed, TheWalkThatCalledTheDestroyerEndsWithIt) {
  enum class Hook { Added, Init, Removed, Notified, Handler };
  struct Case {
    const char* what;
    Hook hook;
    // The call during which the environment is destroyed.
    std::function<void(IEnvironment&, Recorder& d)> act;
    Calls expected;
  };
  auto setD = [](IEnvironment& env, Recorder& d) { env.SetService("D", &d); };
  // Each expected list ends with the call that destroys the environment. In the last row all
  // services have been told already, and only the second handler is left out.
  const Case cases[] = {
      {"A told of D", Hook::Added, setD, {"D.SetEnvironment", "D.Init", "A.Added(D)"}},
      {"D's start", Hook::Init, setD, {"D.SetEnvironment", "D.Init"}},
      {"A told of C's removal",
       Hook::Removed,
       [](IEnvironment& env, Recorder&) { env.RemoveService("C"); },
       {"C.Exit", "C.SetEnvironment(null)", "A.Removed(C)"}},
      {"A notified",
       Hook::Notified,
       [](IEnvironment& env, Recorder&) { env.NotifyService("A", "Ping", nullptr); },
       {"A.Notified(.Ping)"}},
      {"the first handler",
       Hook::Handler,
       setD,
       {"D.SetEnvironment", "D.Init", "A.Added(D)", "B.Added(D)", "C.Added(D)", "event1(D,)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder a("A"), b("B"), cc("C"), d("D");
    HandlerLog first, second;
    IEnvironment* env = new Vek::Service::Environment();
    env->SetService("A", &a);
    env->SetService("B", &b);
    env->SetService("C", &cc);
    env->AddHandler(IEnvironment::Handler(&first, &HandlerLog::On));
    env->AddHandler(IEnvironment::Handler(&second, &HandlerLog::Other));
    calls.clear();
    // Clearing the pointer shows later that the hook ran, and makes the final delete do nothing.
    auto destroy = [&env] {
      delete env;
      env = nullptr;
    };
    // Hooks are set only after the registrations above, which would otherwise set off onAdded too
    // early.
    switch (c.hook) {
      case Hook::Added: a.onAdded = [&](const char*) { destroy(); }; break;
      case Hook::Init: d.onInit = destroy; break;
      case Hook::Removed: a.onRemoved = [&](const char*) { destroy(); }; break;
      case Hook::Notified: a.onNotified = destroy; break;
      case Hook::Handler: first.action = destroy; break;
    }
    c.act(*env, d);
    EXPECT_EQ(env, nullptr);
    EXPECT_EQ(calls, c.expected);
    // Frees the environment when the hook did not run and the test has failed.
    delete env;
  }
}

// The owner of a service removes it, and destroys it, while the service is
// being started or stopped: nothing more is called on it, and the others
// are not told of an addition that is gone already.
TEST_F(EnvironmentTest, AServiceRemovedWhileItStartsOrStopsIsToldNothingMore) {
  HandlerLog h;
  env.AddHandler(IEnvironment::Handler(&h, &HandlerLog::On));
  env.SetService("A", &a);
  env.SetService("B", &b);
  struct Case {
    const char* what;
    bool start;
    Calls expected;
  };
  // In the first row the whole removal runs inside Init, and the outer SetService then announces
  // nothing. In the second, Exit appears twice because the hook starts a removal of its own during
  // the first Exit; the outer removal then adds nothing further.
  const Case cases[] = {
      {"while it starts",
       true,
       {"D.SetEnvironment", "D.Init", "D.Exit", "D.SetEnvironment(null)", "A.Removed(D)", "B.Removed(D)",
        "event2(D,)"}},
      {"while it stops",
       false,
       {"D.Exit", "D.Exit", "D.SetEnvironment(null)", "A.Removed(D)", "B.Removed(D)", "event2(D,)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* d = new Recorder("D");
    // To be stopped, D must be registered first; its hook is set only afterwards.
    if (!c.start) env.SetService("D", d);
    calls.clear();
    bool fired = false;
    auto goes = [&] {  // held by d: nothing of it is touched once d is gone
      // The nested removal calls Exit and so this hook again; exchange returns true then and ends
      // the recursion. The flag lives outside the recorder and outlasts it.
      if (std::exchange(fired, true)) return;
      env.RemoveService("D");
      // The pointer is cleared before the delete begins. Deleting d also destroys the stored copy
      // of this lambda, so this has to be its last statement.
      delete std::exchange(d, nullptr);
    };
    (c.start ? d->onInit : d->onExit) = goes;
    if (c.start)
      env.SetService("D", d);
    else
      env.RemoveService("D");
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(env.GetService("D"), nullptr);
  }
}

// Repeated calls return the same object, so callers share one registry.
TEST(EnvironmentInstance, IsOneEnvironment) {
  IEnvironment* env = Vek::Service::Environment::Instance();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env, Vek::Service::Environment::Instance());
}

}  // namespace
