/*
 * Checks how a stack of program states is run by comparing a written record of calls with an
 * expected list, so order counts as much as content. The test states add a line to a shared
 * journal from their lifecycle calls and destructors, and the fixture points that journal at its
 * own log while a test runs. A pushed state belongs to the manager, so the tests hold plain
 * pointers that are good only until the state is removed. Many tests clear the log after the
 * setup, which leaves just the lines of the operation being tested. Later tests destroy the
 * manager from inside its own calls and check that the call ends cleanly.
 */
#include "shell/GameState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Grafik/GFXPage.h"
#include "core/EventQueue.h"

namespace {

using Page = Vek::Graphic::GFXPage;

using Manager = RDGameStateManager<Page>;
using Event = IGameStateManager<Page>::GameStateEvent;

// Null outside a running test, which turns Note into a no-op. It is a global because states and
// handlers have no link to the fixture.
std::vector<std::string>* journal = nullptr;

void Note(const std::string& what) {
  if (journal != nullptr) journal->push_back(what);
}

// Records the calls it gets and can pop itself in the middle of one. Inside this class, Manager
// means the inherited back pointer, not the type alias above, and it is set by the time the state
// has been pushed.
class TestState : public RDGameState<Page> {
 public:
  explicit TestState(std::string name) : name_(std::move(name)) { ClassName = name_.c_str(); }
  // The body runs before name_ is destroyed, so the name can still be read here.
  ~TestState() override { Note("delete " + name_); }
  ICloneAble* Clone() override { return new TestState(*this); }
  void Init() override { Note("init " + name_); }
  void Exit() override { Note("exit " + name_); }
  void Reactivate() override { Note("reactivate " + name_); }
  void Display(Page*) override { Note("display " + name_); }
  void UpdateFrame(float elapsed) override {
    // std::to_string writes a float with six decimals, so 0.5f is noted as "0.500000"; the
    // expected strings depend on that.
    Note("frame " + name_ + " " + std::to_string(elapsed));
    // The note comes first, so "frame" precedes the "exit" that the pop causes. The object must
    // outlive PopState, as this method still has to return through it.
    if (popOnFrame) Manager->PopState();
  }
  bool HandleEvent(const RondelEvent& event) override {
    Note("event " + name_ + " " + std::to_string(event.p1));
    return false;
  }
  bool HandleGUIEvent(const GUI::OutputEvent& event) override {
    Note("gui " + name_ + " " + std::to_string(event.id));
    if (popOnGui) Manager->PopState();
    // Returning false shows that the true which SendEvent gives in the tests comes from the
    // manager and not from the state.
    return false;
  }
  bool popOnFrame = false;
  bool popOnGui = false;

 private:
  std::string name_;
};

// Records events as type and state name, for example "3 b". A removal sends type 3 before the
// state's Exit and type 4 after it, and the state must still exist both times because its
// ClassName is read.
class StateHandlers {
 public:
  void OnEvent(const Event& event) {
    seen.push_back(std::to_string(event.Type) + " " + std::string(event.State->ClassName.CStr()));
  }
  std::vector<std::string> seen;
};

class Listener : public IGlobalEventListener {
 public:
  // Keeps just the events whose type equals id, so id has to be set from the manager's
  // StateExitedId before the queue is processed. The event carries the state's name as text, which
  // stays usable after the state is deleted.
  void ProcessEvent(const tGlobalEvent& event) override {
    if (event.Type == id) exited.push_back(event.Text.CStr());
  }
  int id = 0;
  std::vector<std::string> exited;
};

// googletest builds a new fixture for each test, so log starts empty. Managers local to a test
// body are destroyed before TearDown, and their last lines still reach the log.
class GameStates : public ::testing::Test {
 protected:
  void SetUp() override { journal = &log; }
  void TearDown() override { journal = nullptr; }
  std::vector<std::string> log;
};

TEST_F(GameStates, PushPopAndChangeRunTheLifecycleAtOnce) {
  Manager manager;
  manager.PopState();  // empty: nothing
  // A null state is ignored: the expected list below starts with "init menu".
  manager.PushState(nullptr);
  auto* menu = new TestState("menu");
  manager.PushState(menu);
  EXPECT_EQ(menu->Manager, &manager);
  manager.PushState(new TestState("game"));
  // A change is a complete pop followed by a push. That is why "reactivate menu" and "delete game"
  // both appear before "init done".
  manager.ChangeState(new TestState("done"));
  manager.PopState();
  manager.ChangeState(nullptr);  // pops only
  EXPECT_TRUE(manager.States().empty());
  EXPECT_EQ(manager.CurrentState(), nullptr);
  // A state taken off the stack is deleted once the operation that took it
  // off has ended.
  const std::vector<std::string> expected = {"init menu",   "init game", "exit game",  "reactivate menu",
                                             "delete game", "init done", "exit done",  "reactivate menu",
                                             "delete done", "exit menu", "delete menu"};
  // The last pop gives "exit menu" with no reactivate line, since nothing lies below it.
  EXPECT_EQ(log, expected);
}

// CurrentState looks down from the top for the first state that is not passive and gives null when
// there is none. Drawing ignores the flag and runs from the bottom up.
TEST_F(GameStates, CurrentStateSkipsPassiveStatesAndGuiEventsGoToTheTop) {
  Manager manager;
  auto* bottom = new TestState("bottom");
  auto* top = new TestState("top");
  manager.PushState(bottom);
  manager.PushState(top);
  top->Passive = true;
  EXPECT_EQ(manager.CurrentState(), bottom);
  bottom->Passive = true;
  EXPECT_EQ(manager.CurrentState(), nullptr);
  // A null page will do, because TestState never touches it.
  manager.DisplayStates(nullptr);
  EXPECT_EQ(log.back(), "display top");  // passive states are drawn, the top last
  EXPECT_EQ(log[log.size() - 2], "display bottom");
}

// A blocked state is still called, but with an elapsed time of 0. The top never blocks here, so
// middle gets 0.5 in each case, and only middle's flag decides whether bottom is blocked.
TEST_F(GameStates, BlockedStatesGetTheRealTimeOnlyWhenPassiveOrUpdatedWhileBlocked) {
  struct Case {
    bool middleBlocks, bottomPassive, bottomUpdated;
    const char* bottomFrame;
  } cases[] = {
      {true, false, false, "frame bottom 0.000000"},
      {true, true, false, "frame bottom 0.500000"},
      {true, false, true, "frame bottom 0.500000"},
      {false, false, false, "frame bottom 0.500000"},
  };
  for (const Case& c : cases) {
    // A fresh manager for each case; its destructor removes the three states and adds lines to the
    // log, which the next round clears.
    Manager manager;
    auto* bottom = new TestState("bottom");
    auto* middle = new TestState("middle");
    auto* top = new TestState("top");
    manager.PushState(bottom);
    manager.PushState(middle);
    manager.PushState(top);
    top->BlocksLowerStates = false;
    middle->BlocksLowerStates = c.middleBlocks;
    bottom->Passive = c.bottomPassive;
    bottom->UpdatedWhileBlocked = c.bottomUpdated;
    log.clear();
    manager.UpdateStates(0.5f);
    const std::vector<std::string> expected = {"frame top 0.500000", "frame middle 0.500000", c.bottomFrame};
    // The streamed flags identify the failing case, for instance "100" for the first one.
    EXPECT_EQ(log, expected) << c.middleBlocks << c.bottomPassive << c.bottomUpdated;
  }
}

// The "State" parameter holds an address as text, either hexadecimal with 0x or decimal. Without
// it the top state is removed.
TEST_F(GameStates, RemoveStateByAddressFiresBothEventsAndQueuesStateExited) {
  Listener listener;
  EventQueue::Instance()->AddListener(&listener);
  // Declared outside the inner block so that it outlives the manager, which keeps a handler
  // pointing at it.
  StateHandlers handlers;
  {
    Manager manager;
    listener.id = manager.StateExitedId;
    // Delivers whatever is already waiting, before this test queues events of its own.
    EventQueue::Instance()->ProcessEvents();
    manager.AddStateHandler(IGameStateManager<Page>::StateHandler(&handlers, &StateHandlers::OnEvent));
    auto* a = new TestState("a");
    auto* b = new TestState("b");
    auto* c = new TestState("c");
    manager.PushState(a);
    manager.PushState(b);
    manager.PushState(c);
    char hex[40];
    // The cast gives the argument the exact type that %llx expects, whatever the width of
    // uintptr_t. A 64-bit address needs at most 2 + 16 characters and the terminator, so 40 are
    // enough.
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(b)));
    log.clear();
    manager.RemoveState({{"State", hex}});
    EXPECT_EQ(manager.States().size(), 2u);
    // State c is reactivated although it was the top both before and after b was taken out from
    // below it.
    EXPECT_EQ((std::vector<std::string>{"exit b", "reactivate c", "delete b"}), log);
    // An odd number cannot be the address of an object that holds pointers, so no state can match
    // by chance.
    manager.RemoveState({{"State", "12345"}});  // no such state
    EXPECT_EQ(manager.States().size(), 2u);
    const std::string decimal = std::to_string(reinterpret_cast<std::uintptr_t>(a));
    manager.RemoveState({{"State", decimal.c_str()}});
    EXPECT_EQ(manager.States().back(), c);
    manager.RemoveState({});  // the top
    EXPECT_TRUE(manager.States().empty());
    // StateExited is only queued by a removal and reaches the listener here. This runs inside the
    // block, before the manager's destructor unregisters its event names.
    EventQueue::Instance()->ProcessEvents();
  }
  // Three pairs for three removals; the unmatched address sent nothing.
  EXPECT_EQ(handlers.seen, (std::vector<std::string>{"3 b", "4 b", "3 a", "4 a", "3 c", "4 c"}));
  EXPECT_EQ(listener.exited, (std::vector<std::string>{"b", "a", "c"}));
  // The queue outlives this test and holds a pointer to a local object, so the listener has to
  // leave it before the function returns.
  EventQueue::Instance()->RemoveListener(&listener);
}

TEST_F(GameStates, AStatePoppingItselfDuringItsUpdateIsDeletedAfterTheDispatch) {
  Manager manager;
  auto* below = new TestState("below");
  auto* top = new TestState("top");
  manager.PushState(below);
  manager.PushState(top);
  top->popOnFrame = true;
  // Keeps top from stopping the time of the states below, so that below is expected to get the
  // full 1.0.
  top->BlocksLowerStates = false;
  log.clear();
  manager.UpdateStates(1.0f);
  // The popped state has left the stack, so the one below still gets its
  // update; the popped one is deleted only after the walk.
  const std::vector<std::string> expected = {"frame top 1.000000", "exit top", "reactivate below",
                                             "frame below 1.000000", "delete top"};
  EXPECT_EQ(log, expected);
}

TEST_F(GameStates, TheManagerListensToTheUserInterfaceAndPassesItsEventsToTheTop) {
  Manager manager;
  EventProducer<GUI::OutputEvent> displayer;
  displayer.AddListener(&manager);
  GUI::OutputEvent event;
  event.id = 7;
  // With an empty stack there is no state to pass the event to, yet the manager still reports it
  // as handled.
  EXPECT_TRUE(displayer.SendEvent(event));  // taken also without a state
  auto* bottom = new TestState("bottom");
  auto* top = new TestState("top");
  manager.PushState(bottom);
  manager.PushState(top);
  top->Passive = true;  // the top gets it even when passive
  top->popOnGui = true;
  log.clear();
  EXPECT_TRUE(displayer.SendEvent(event));
  // A state popping itself from its event is deleted after the dispatch.
  const std::vector<std::string> sent = {"gui top 7", "exit top", "reactivate bottom", "delete top"};
  EXPECT_EQ(log, sent);
  // Posted events wait in the manager's queue; each pass delivers one,
  // since the manager takes every event.
  log.clear();
  event.id = 8;
  // Top has popped itself by now, so bottom is the one that receives both posted events.
  displayer.PostEvent(event);
  event.id = 9;
  displayer.PostEvent(event);
  EXPECT_TRUE(log.empty());
  displayer.ProcessListenerQueues();
  EXPECT_EQ(log, std::vector<std::string>{"gui bottom 8"});
  displayer.ProcessListenerQueues();
  EXPECT_EQ(log, (std::vector<std::string>{"gui bottom 8", "gui bottom 9"}));
  // Ends the registration while both objects are alive; displayer is declared later and so is
  // destroyed first.
  displayer.RemoveListener(&manager);
}

// Once a producer is set, a change is only requested, and it is carried out when the bus processes
// its queues. A push still takes effect at once, as first is on the stack before any pass.
TEST_F(GameStates, WithAProducerChangesWaitForTheStateChangeEventAndListenersFollowTheStack) {
  // Declared before the manager so that it is destroyed after it, since the manager is given its
  // address.
  EventProducer<RondelEvent> bus;
  Manager manager;
  manager.SetEventProducer(&bus);
  auto* first = new TestState("first");
  manager.PushState(first);
  manager.ChangeState(new TestState("second"));
  EXPECT_EQ(manager.States().back(), first);  // not yet
  bus.ProcessListenerQueues();
  // An assertion that stops the test, because back() on an empty stack would be undefined.
  ASSERT_EQ(manager.States().size(), 1u);
  EXPECT_EQ(manager.States().back()->ClassName, Vek::string("second"));
  // The removed state left the bus: a frame event reaches only the new top.
  log.clear();
  RondelEvent ping;
  ping.p1 = 7;
  bus.PostEvent(ping);
  bus.ProcessListenerQueues();
  // Exactly one line: second has joined the bus, and first no longer listens.
  EXPECT_EQ(log, (std::vector<std::string>{"event second 7"}));
  manager.PopState();
  bus.ProcessListenerQueues();
  EXPECT_TRUE(manager.States().empty());
}

TEST_F(GameStates, TheDestructorRemovesFromTheTopAndUnregistersTheLifecycleEvents) {
  {
    Manager manager;
    EXPECT_GT(EventQueue::Instance()->GetEventID("App.SendStateParam"), 0);
    manager.PushState(new TestState("low"));
    manager.PushState(new TestState("high"));
    log.clear();
  }
  // Deletion waits until the whole stack has been exited, so both "delete" lines come last. Low is
  // even reactivated for a moment when high leaves.
  EXPECT_EQ(log, (std::vector<std::string>{"exit high", "reactivate low", "exit low", "delete high", "delete low"}));
  // The lookup gives -1 for a name that is not registered.
  EXPECT_EQ(EventQueue::Instance()->GetEventID("App.StateInitialized"), -1);
  EventQueue::Instance()->ProcessEvents();
}

// Inside a state, Manager names its field.
using StateOwner = Manager;

// A state that destroys its manager from one of its operations, or from its
// destructor, as a state that ends the program might.
class DoomState : public TestState {
 public:
  // Takes the test's manager pointer by reference, so that clearing it in Doom is seen by the test
  // as well. The value of when names the one operation that destroys the manager.
  DoomState(StateOwner*& owner, std::string when) : TestState("doom"), owner_(owner), when_(std::move(when)) {}
  // With "delete", the manager is destroyed from here, before the base destructor has run. The
  // lines of the manager's own destructor, such as "delete bottom", therefore precede "delete
  // doom".
  ~DoomState() override { Doom("delete"); }
  void Init() override {
    TestState::Init();
    Doom("init");
  }
  void Exit() override {
    TestState::Exit();
    Doom("exit");
  }
  void Reactivate() override {
    TestState::Reactivate();
    Doom("reactivate");
  }
  void Display(Page* page) override {
    TestState::Display(page);
    Doom("display");
  }
  void UpdateFrame(float elapsed) override {
    TestState::UpdateFrame(elapsed);
    Doom("frame");
  }
  bool HandleGUIEvent(const GUI::OutputEvent& event) override {
    TestState::HandleGUIEvent(event);
    Doom("gui");
    return false;
  }

 private:
  // The manager's destructor deletes this state too: nothing of it is
  // touched afterwards.
  void Doom(const char* now) {
    // Compares the text, so just the chosen operation gets further. A null owner means that the
    // manager is already gone or going.
    if (when_ != now || owner_ == nullptr) return;
    StateOwner* manager = owner_;
    // Cleared before the delete, because the manager's destructor calls back into this state. The
    // local copy is needed since neither owner_ nor the object itself may be used once the delete
    // has run.
    owner_ = nullptr;
    delete manager;
  }
  StateOwner*& owner_;
  std::string when_;
};

// Notes the state events it is told; the first one may destroy the manager,
// or take another handler out and destroy it.
class StateNoter {
 public:
  StateNoter(std::string name, StateOwner*& owner) : name_(std::move(name)), owner_(owner) {}
  void On(const Event& event) {
    Note(name_ + " " + std::to_string(event.Type) + " " + event.State->ClassName.CStr());
    if (destroyManager && owner_ != nullptr) {
      // Both the flag and the pointer are reset first: the manager's destructor removes the states
      // anew and calls this handler again before the delete returns.
      destroyManager = false;
      StateOwner* manager = owner_;
      owner_ = nullptr;
      delete manager;
    } else if (victim != nullptr) {
      // Taken off the manager before it is destroyed, or the walk in progress would call a deleted
      // object. A newly built handler for the same object and method is enough to find the
      // registered one.
      owner_->RemoveStateHandler(Handler(victim));
      delete victim;
      // The type 4 event of the same removal comes here next and must not remove the handler a
      // second time.
      victim = nullptr;
    }
  }
  static IGameStateManager<Page>::StateHandler Handler(StateNoter* noter) {
    return IGameStateManager<Page>::StateHandler(noter, &StateNoter::On);
  }
  bool destroyManager = false;
  StateNoter* victim = nullptr;

 private:
  std::string name_;
  StateOwner*& owner_;
};

// A state, a state handler or a state's destructor may destroy the manager
// from inside any of its walks: the walk ends there, every state is deleted
// once (the destroyer too, by the manager's destructor) and nothing of the
// manager is touched afterwards. A handler taken out and destroyed by another
// is not called again.
TEST_F(GameStates, AManagerDestroyedFromInsideItsWalksEndsThem) {
  struct Case {
    const char* what;
    const char* doomWhen;  // the doomed state's operation, or "" for none
    bool doomBelow;        // the doomed state is the bottom, under "top"
    std::function<void(Manager&, EventProducer<RondelEvent>&)> act;
    std::vector<std::string> expected;
  };
  // What the manager's destructor writes when doom is on top of bottom. Cases that leave both on
  // the stack when the destruction starts expect this tail after their first line.
  const std::vector<std::string> destroyed = {"exit doom", "reactivate bottom", "exit bottom", "delete doom",
                                              "delete bottom"};
  auto with = [&](std::string first) {
    std::vector<std::string> all{std::move(first)};
    all.insert(all.end(), destroyed.begin(), destroyed.end());
    return all;
  };
  const Case cases[] = {
      {"update", "frame", false, [](Manager& m, auto&) { m.UpdateStates(1.0f); }, with("frame doom 1.000000")},
      {"display",
       "display",
       false,
       [](Manager& m, auto&) { m.DisplayStates(nullptr); },
       {"display bottom", "display doom", "exit doom", "reactivate bottom", "exit bottom", "delete doom",
        "delete bottom"}},
      {"user interface", "gui", false,
       [](Manager& m, auto&) {
         GUI::OutputEvent event;
         event.id = 7;
         // Called directly on the manager, so no producer is in the middle of its own walk when
         // the manager disappears.
         m.HandleEvent(event);
       },
       with("gui doom 7")},
      {"exit of a pop",
       "exit",
       false,
       [](Manager& m, auto&) { m.PopState(); },
       {"exit doom", "exit bottom", "delete doom", "delete bottom"}},
      {"reactivate after a pop",
       "reactivate",
       true,
       [](Manager& m, auto&) { m.PopState(); },
       {"exit top", "reactivate doom", "exit doom", "delete top", "delete doom"}},
      {"removal's exit",
       "exit",
       false,
       [](Manager& m, auto&) { m.RemoveState({}); },
       {"exit doom", "exit bottom", "delete doom", "delete bottom"}},
      {"a state's destructor",
       "delete",
       false,
       [](Manager& m, auto&) { m.PopState(); },
       {"exit doom", "reactivate bottom", "exit bottom", "delete bottom", "delete doom"}},
      // The state handed over goes with the manager its pop destroyed.
      {"a state's destructor during a change",
       "delete",
       false,
       [](Manager& m, auto&) { m.ChangeState(new TestState("next")); },
       {"exit doom", "reactivate bottom", "exit bottom", "delete bottom", "delete doom", "delete next"}},
      {"a frame event's pop",
       "exit",
       false,
       [](Manager& m, EventProducer<RondelEvent>& bus) {
         // Makes the pop wait for the bus, so the manager is destroyed while the producer is
         // delivering an event to it.
         m.SetEventProducer(&bus);
         m.PopState();
         bus.ProcessListenerQueues();
       },
       {"exit doom", "exit bottom", "delete doom", "delete bottom"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventProducer<RondelEvent> bus;
    // On the heap, because a state deletes it. The variable itself is handed to DoomState by
    // reference and must stay in scope until the case ends.
    Manager* manager = new Manager();
    if (c.doomBelow) {
      manager->PushState(new DoomState(manager, c.doomWhen));
      manager->PushState(new TestState("top"));
    } else {
      manager->PushState(new TestState("bottom"));
      manager->PushState(new DoomState(manager, c.doomWhen));
    }
    log.clear();
    c.act(*manager, bus);
    // States on the bus also note the events they see, and these lines are dropped to compare the
    // lifecycle alone. Searching with rfind from position 0 matches only at the start of a line.
    std::erase_if(log, [](const std::string& line) { return line.rfind("event ", 0) == 0; });
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(log, c.expected);
    // Does nothing when the case has cleared the pointer, and otherwise frees the manager after a
    // failed check.
    delete manager;
    EventQueue::Instance()->ProcessEvents();
  }

  // The state handlers' walk.
  for (const bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "a handler destroys the manager" : "a handler destroys another");
    Manager* manager = new Manager();
    StateNoter first("first", manager);
    // On the heap because, in the second round, first deletes it.
    auto* second = new StateNoter("second", manager);
    manager->AddStateHandler(StateNoter::Handler(&first));
    manager->AddStateHandler(StateNoter::Handler(second));
    manager->PushState(new TestState("bottom"));
    manager->PushState(new TestState("top"));
    first.destroyManager = destroy;
    first.victim = destroy ? nullptr : second;
    log.clear();
    manager->RemoveState({});
    if (destroy) {
      // The destructor removes "top" anew, with the second handler told too.
      EXPECT_EQ(manager, nullptr);
      // The opening "first 3 top" belongs to the outer walk, which ends there. The rest comes from
      // the destructor, which starts again with top and reaches both handlers.
      EXPECT_EQ(log, (std::vector<std::string>{"first 3 top", "first 3 top", "second 3 top", "exit top", "first 4 top",
                                               "second 4 top", "reactivate bottom", "first 3 bottom", "second 3 bottom",
                                               "exit bottom", "first 4 bottom", "second 4 bottom", "delete top",
                                               "delete bottom"}));
      // The manager does not own its handlers, so in this round the test has to delete it.
      delete second;
    } else {
      // Second has no line at all: it was removed during the first event, before its turn came.
      EXPECT_EQ(log, (std::vector<std::string>{"first 3 top", "exit top", "first 4 top", "reactivate bottom",
                                               "delete top"}));
      delete manager;
    }
    EventQueue::Instance()->ProcessEvents();
  }
}

TEST_F(GameStates, CopiesKeepTheStateFields) {
  TestState original("orig");
  original.Parameters["LoadGame"] = "1";
  original.Passive = true;
  original.RequestFlag = true;
  // The clone belongs to the caller and never joins a manager, so the test has to delete it.
  std::unique_ptr<ICloneAble> copy(original.Clone());
  auto* state = dynamic_cast<TestState*>(copy.get());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Parameters[Vek::string("LoadGame")], Vek::string("1"));
  EXPECT_TRUE(state->Passive);
  EXPECT_TRUE(state->RequestFlag);
  EXPECT_EQ(state->ClassName, Vek::string("orig"));
}

}  // namespace

namespace {

// A manager that notes when a state has become the top.
class TopWatcher : public Manager {
 protected:
  // Reading back() relies on the hook being called only with a state on the stack; removing the
  // last state does not call it. The stack has already changed by then, so back() is the new top.
  void TopStateChanged() override { Note("top " + std::string(stack_.back()->ClassName.CStr())); }
};

TEST_F(GameStates, AStateBecomingTheTopIsAnnouncedBeforeItsInitOrReactivate) {
  TopWatcher manager;
  manager.PushState(new TestState("menu"));
  manager.PushState(new TestState("game"));
  // The change uncovers menu for a moment, so menu is announced and reactivated before done is
  // announced.
  manager.ChangeState(new TestState("done"));
  manager.PopState();
  EXPECT_EQ(log, (std::vector<std::string>{"top menu", "init menu", "top game", "init game", "exit game", "top menu",
                                           "reactivate menu", "delete game", "top done", "init done", "exit done",
                                           "top menu", "reactivate menu", "delete done"}));
  // Taking away a lower state leaves the top as it was; taking the top
  // uncovers the one below; the last state uncovers nothing.
  auto* lower = new TestState("lower");
  manager.PushState(lower);
  manager.PushState(new TestState("upper"));
  log.clear();
  const std::string address = std::to_string(reinterpret_cast<std::uintptr_t>(lower));
  manager.RemoveState({{"State", address.c_str()}});
  manager.RemoveState({});
  // Removing lower reactivates upper without a "top" line, whereas removing upper announces menu
  // first and then reactivates it.
  EXPECT_EQ(log, (std::vector<std::string>{"exit lower", "reactivate upper", "delete lower", "exit upper", "top menu",
                                           "reactivate menu", "delete upper"}));
  log.clear();
  manager.PopState();
  EXPECT_EQ(log, (std::vector<std::string>{"exit menu", "delete menu"}));
}

}  // namespace
