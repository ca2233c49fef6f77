// Game states and the manager that keeps them on a stack.
//
// A game is a stack of states (menu, play, editor, end screen). The manager
// owns the states on its stack: it runs their lifecycle (Init when pushed,
// Exit when taken off, Reactivate on the state that becomes the top again),
// updates them top down and draws them bottom up.
//
// A state may ask for its own removal while one of its operations runs (a
// pop from its step, from a user-interface event or from a frame event). The
// manager therefore never deletes a state inside a dispatch: states taken off
// the stack while a dispatch runs are deleted when the outermost one ends.
//
// A state (or a state handler, or a state's destructor) may also destroy the
// manager: its destructor deletes every state it owns, the one that destroyed
// it too, and each walk of the manager that was running ends with the call
// that destroyed it (core/Watch.h), touching neither the manager nor a state.
#pragma once

#include <algorithm>
#include <list>
#include <map>
#include <vector>

#include "core/CloneAble.h"
#include "core/ComponentEvents.h"
#include "core/Conversion.h"
#include "core/DelegateList.h"
#include "core/EventListener.h"
#include "core/EventProducer.h"
#include "core/EventQueue.h"
#include "core/FastDelegate.h"
#include "core/String.h"
#include "core/Watch.h"
#include "shell/RondelEvent.h"

template <class TPage>
class IGameStateManager;

template <class TPage>
class IGameState : public ICloneAble {
 public:
  using ParameterMap = std::map<Vek::string, Vek::string>;

  ~IGameState() override { Parameters.clear(); }

  // Called once the state is on the stack.
  virtual void Init() {}
  // Called when the state leaves the stack, before it is deleted.
  virtual void Exit() {}
  virtual void Display(TPage* page) = 0;
  // Once per drawn frame, with the elapsed seconds.
  virtual void UpdateFrame(float /*elapsed*/) {}
  // Once per logic step, for the current state.
  virtual void UpdateFixed() {}
  virtual void Suspend() {}
  virtual void Resume(int /*reason*/) { Reactivate(); }
  // Called on the state that becomes the top after a pop or a removal.
  virtual void Reactivate() {}
  virtual void Show() {}
  virtual void Hide() {}
  // A user-interface event passed on by the manager; true when taken.
  virtual bool HandleGUIEvent(const GUI::OutputEvent& /*event*/) { return false; }

  // For the state's own use (the menu marks its sent change request).
  bool RequestFlag = false;
  IGameStateManager<TPage>* Manager = nullptr;
  ParameterMap Parameters;
  // States below this one count as blocked in the frame update.
  bool BlocksLowerStates = true;
  // Skipped by CurrentState; while blocked it still gets the real time.
  bool Passive = false;
  // While blocked the state still gets the real elapsed time.
  bool UpdatedWhileBlocked = true;
};

// The base of the game's states: a state with a queue of frame events.
template <class TPage>
class RDGameState : public IGameState<TPage>, public EventListener<RondelEvent> {
 public:
  RDGameState() = default;
  RDGameState(const RDGameState& other) : IGameState<TPage>(other), EventListener<RondelEvent>(other) {}
  RDGameState& operator=(const RDGameState&) = delete;

  bool HandleGUIEvent(const GUI::OutputEvent& /*event*/) override { return false; }
  bool HandleEvent(const RondelEvent& /*event*/) override { return false; }
};

// The manager also listens to the user interface: the application registers
// it with the displayer, and its events go to the states.
template <class TPage>
class IGameStateManager : public EventListener<GUI::OutputEvent> {
 public:
  struct GameStateEvent {
    // About to be removed (still on the stack).
    static constexpr int Removing = 3;
    // Left the stack and exited; deleted next.
    static constexpr int Removed = 4;
    int Type = 0;
    IGameState<TPage>* State = nullptr;
  };
  using StateHandler = fastdelegate::FastDelegate1<const GameStateEvent&>;
  using StateList = std::list<IGameState<TPage>*>;

  IGameStateManager() {
    IEventQueue* queue = EventQueue::Instance();
    StateInitializedId = queue->RegisterEvent("App.StateInitialized");
    StateExitedId = queue->RegisterEvent("App.StateExited");
    StatePushedId = queue->RegisterEvent("App.StatePushedOnStack");
    StateRemovedId = queue->RegisterEvent("App.StateRemovedFromStack");
    SendStateParamId = queue->RegisterEvent("App.SendStateParam");
  }
  ~IGameStateManager() override {
    IEventQueue* queue = EventQueue::Instance();
    for (int id : {StateInitializedId, StateExitedId, StatePushedId, StateRemovedId, SendStateParamId})
      queue->UnregisterEvent(id);
  }
  IGameStateManager(const IGameStateManager&) = delete;
  IGameStateManager& operator=(const IGameStateManager&) = delete;

  // Passed to the current state; always taken.
  bool HandleEvent(const GUI::OutputEvent& event) override = 0;
  virtual void PushState(IGameState<TPage>* state) = 0;
  virtual void ChangeState(IGameState<TPage>* state) = 0;
  virtual void PopState() = 0;

  const StateList& States() const { return stack_; }

  void AddStateHandler(const StateHandler& handler) { stateHandlers_.Add(handler); }
  void RemoveStateHandler(const StateHandler& handler) { stateHandlers_.Remove(handler); }

  int StateInitializedId = 0;
  int StateExitedId = 0;
  int StatePushedId = 0;
  int StateRemovedId = 0;
  int SendStateParamId = 0;

 protected:
  StateList stack_;  // bottom first; the last entry is the top
  Vek::DelegateList<StateHandler> stateHandlers_;
};

template <class TPage>
class RDGameStateManager : public IGameStateManager<TPage> {
 public:
  using State = IGameState<TPage>;
  using typename IGameStateManager<TPage>::GameStateEvent;
  using IGameStateManager<TPage>::stack_;

  // Brackets a call into the states; states taken off the stack meanwhile
  // are deleted when the outermost bracket closes. Lives() tells whether the
  // manager is still there after a call made inside the bracket.
  class Dispatch {
   public:
    explicit Dispatch(RDGameStateManager& manager) : manager_(manager), lives_(manager.life_) { ++manager_.depth_; }
    ~Dispatch() {
      if (lives_.Lives() && --manager_.depth_ == 0) manager_.DeleteRetired();
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    bool Lives() const { return lives_.Lives(); }

   private:
    RDGameStateManager& manager_;
    const Vek::Watch lives_;
  };

  RDGameStateManager() = default;
  // Removes every state, the top first, and deletes them all, also those
  // taken off the stack while a dispatch runs: nothing is left to delete
  // them once the manager is gone.
  ~RDGameStateManager() override {
    if (producer_ != nullptr) producer_->RemoveListener(&relay_);
    {
      Dispatch bracket(*this);
      while (!stack_.empty()) RemoveState({});
    }
    relayDepth_ = 0;
    DeleteRetired();
  }

  // With a producer, pops and changes travel as a StateChange frame event and
  // take effect when it is handled; without one they act at once. The pushed
  // states' frame-event listeners are added to it. Not owned.
  void SetEventProducer(EventProducer<RondelEvent>* producer) {
    if (producer_ != nullptr) producer_->RemoveListener(&relay_);
    producer_ = producer;
    if (producer_ != nullptr) producer_->AddListener(&relay_);
  }
  EventProducer<RondelEvent>* GetEventProducer() const { return producer_; }

  bool HandleEvent(const GUI::OutputEvent& event) override {
    if (!stack_.empty()) {
      Dispatch bracket(*this);
      stack_.back()->HandleGUIEvent(event);
    }
    return true;
  }

  // The deferred state change: pops, then pushes the state in p1 (if any).
  bool HandleEvent(const RondelEvent& event) {
    if (event.type != RondelEvent::StateChange) return false;
    ChangeNow(reinterpret_cast<State*>(event.p1));
    return false;
  }

  void PushState(State* state) override {
    if (state == nullptr) return;
    stack_.push_back(state);
    if (producer_ != nullptr) {
      if (auto* listener = dynamic_cast<IEventListener<RondelEvent>*>(state)) producer_->AddListener(listener);
    }
    state->Manager = this;
    const Vek::Watch lives(life_);
    TopStateChanged();
    if (lives.Lives()) state->Init();
  }

  void ChangeState(State* state) override {
    if (producer_ != nullptr) {
      PostStateChange(reinterpret_cast<std::intptr_t>(state));
      return;
    }
    ChangeNow(state);
  }

  void PopState() override {
    if (producer_ != nullptr) {
      PostStateChange(0);
      return;
    }
    PopNow();
  }

  // Removes the state whose address the parameter "State" holds (decimal,
  // or hexadecimal after "0x" or "#"); without it, or for 0, the top. A
  // "State" naming no stacked state removes nothing.
  void RemoveState(const typename State::ParameterMap& parameters) {
    if (stack_.empty()) return;
    State* state = stack_.back();
    auto it = parameters.find(Vek::string("State"));
    if (it != parameters.end()) {
      const std::int64_t address = Vek::Conversion::ToSigned(it->second, 10);
      if (address != 0) {
        state = nullptr;
        for (State* s : stack_) {
          if (reinterpret_cast<std::intptr_t>(s) == static_cast<std::intptr_t>(address)) state = s;
        }
        if (state == nullptr) return;
      }
    }
    Dispatch bracket(*this);
    const bool wasTop = state == stack_.back();
    if (!this->stateHandlers_.Call(GameStateEvent{GameStateEvent::Removing, state})) return;
    // Held for deletion before its Exit, which may destroy the manager.
    stack_.remove(state);
    Hold(state);
    state->Exit();
    if (!bracket.Lives()) return;
    EventQueue::Instance()->QueueEvent("App.StateExited", state->ClassName.CStr(), 0, 0, 0, 0);
    if (!this->stateHandlers_.Call(GameStateEvent{GameStateEvent::Removed, state})) return;
    Retire(state);
    if (wasTop && !stack_.empty() && stack_.back() != state) {
      TopStateChanged();
      if (!bracket.Lives()) return;
    }
    if (State* current = CurrentState()) current->Reactivate();
  }

  // The state nearest the top that is not passive.
  State* CurrentState() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      if (!(*it)->Passive) return *it;
    }
    return nullptr;
  }

  // A handler removed meanwhile is not called for the rest of the walk.
  void FireStateEvent(const GameStateEvent& event) { this->stateHandlers_.Call(event); }

  // Top down; below a blocking state the states get the real time only when
  // passive or updated while blocked, else 0.
  void UpdateStates(float elapsed) {
    Dispatch bracket(*this);
    const auto states = Snapshot();
    bool blocked = false;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
      State* state = *it;
      if (!IsStacked(state)) continue;
      if (!blocked) {
        state->UpdateFrame(elapsed);
        if (!bracket.Lives()) return;
        if (state->BlocksLowerStates) blocked = true;
      } else {
        state->UpdateFrame(state->Passive || state->UpdatedWhileBlocked ? elapsed : 0.0f);
        if (!bracket.Lives()) return;
      }
    }
  }

  // Bottom up, so the top is drawn last.
  void DisplayStates(TPage* page) {
    Dispatch bracket(*this);
    for (State* state : Snapshot()) {
      if (!IsStacked(state)) continue;
      state->Display(page);
      if (!bracket.Lives()) return;
    }
  }

 protected:
  // Pops the top at once: Exit, off the producer, deleted (after the running
  // dispatch), and the new top reactivated.
  // False when a state destroyed the manager meanwhile, the destructor of
  // the popped state included (it runs as the bracket closes).
  bool PopNow() {
    if (stack_.empty()) return true;
    const Vek::Watch lives(life_);
    {
      Dispatch bracket(*this);
      State* top = stack_.back();
      stack_.pop_back();
      Hold(top);
      top->Exit();
      if (!bracket.Lives()) return false;
      Retire(top);
      if (!stack_.empty()) {
        TopStateChanged();
        if (!bracket.Lives()) return false;
        stack_.back()->Reactivate();
      }
    }
    return lives.Lives();
  }

  // Pops, then pushes the state (if any). A state given to a manager that
  // the pop destroyed goes with the others.
  void ChangeNow(State* state) {
    if (!PopNow()) {
      delete state;
      return;
    }
    PushState(state);
  }

  // A state has become the top of the stack: pushed (before its Init), or
  // uncovered by a pop or by the removal of the top (before its Reactivate).
  virtual void TopStateChanged() {}

 private:
  // Frame events for the manager itself go through this listener, so that a
  // frame that is itself a frame-event listener keeps its own HandleEvent.
  class Relay : public EventListener<RondelEvent> {
   public:
    explicit Relay(RDGameStateManager& manager) : manager_(manager) {}
    // The producer may still walk its listeners (states among them) after
    // this returns: states retired here wait for the manager's next call.
    bool HandleEvent(const RondelEvent& event) override {
      const Vek::Watch lives(manager_.life_);
      ++manager_.relayDepth_;
      const bool taken = manager_.HandleEvent(event);
      if (lives.Lives()) --manager_.relayDepth_;
      return taken;
    }

   private:
    RDGameStateManager& manager_;
  };

  void PostStateChange(std::intptr_t state) {
    RondelEvent event;
    event.type = RondelEvent::StateChange;
    event.p1 = state;
    producer_->PostEvent(event);
  }

  // A state taken off the stack is held for deletion at once, before any
  // call can destroy the manager, so that a state the manager owns is always
  // on its stack or held: its destructor finds every one.
  void Hold(State* state) {
    if (std::find(retired_.begin(), retired_.end(), state) == retired_.end()) retired_.push_back(state);
  }

  // The state leaves every producer now and is deleted once no dispatch runs.
  void Retire(State* state) {
    if (producer_ != nullptr) {
      if (auto* listener = dynamic_cast<IEventListener<RondelEvent>*>(state)) producer_->RemoveListener(listener);
    }
    Hold(state);
  }

  // Oldest first, one at a time, so that a destructor may retire more, push
  // one again, or destroy the manager (whose destructor deletes the rest).
  void DeleteRetired() {
    if (relayDepth_ > 0) return;
    const Vek::Watch lives(life_);
    while (!retired_.empty()) {
      State* state = retired_.front();
      retired_.erase(retired_.begin());
      if (IsStacked(state)) continue;
      delete state;
      if (!lives.Lives()) return;
    }
  }

  std::vector<State*> Snapshot() const { return {stack_.begin(), stack_.end()}; }
  bool IsStacked(State* state) const { return std::find(stack_.begin(), stack_.end(), state) != stack_.end(); }

  EventProducer<RondelEvent>* producer_ = nullptr;
  Relay relay_{*this};
  std::vector<State*> retired_;
  int depth_ = 0;
  int relayDepth_ = 0;
  Vek::Watched life_;
};
