// Drives the walks that call code they do not own, outside the event
// templates, from the input's bytes: the named-variable store's listeners,
// the environment's services and handlers, the window-procedure chain, the
// game-state manager's states and state handlers, the input service's
// listeners and key handlers, and the objects stored in the asset loaders.
// The first byte picks one of these worlds; the rest makes its actors, gives
// them rules and drives it.
//
// The actors act while the walks call them: they change what the walk holds
// (add, remove, replace), destroy themselves, their siblings or the object
// whose walk called them (the store, the environment, the chain, the
// manager, the input service), release it, and start nested walks. What an
// owner must do before destroying an actor it does not watch (take a
// delegate off, remove a service or a handler) the actors do too.
//
// A model of each world follows every change and checks every call as it
// happens: the order of the walks over a copy (a store's listeners, the
// environment's services in name order and its handlers), that what was
// removed or destroyed meanwhile is not called and what was added meanwhile
// waits, that nothing is called by an object that was destroyed, the chain's
// next handler and its answers, the states' places on the stack at each of
// their calls, and that every state goes exactly once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Common/Grafik/GFXPage.h"
#include "core/AppWindow.h"
#include "core/Environment.h"
#include "core/LocalRegistry.h"
#include "core/SubclassManager.h"
#include "devices/DXInput.h"
#include "devices/WinInput.h"
#include "fuzz/FuzzSupport.h"
#include "gamebase/AssetLoader.h"
#include "platform/Start.h"
#include "platform/Windows.h"
#include "platform/testing/InputDevices.h"
#include "shell/GameState.h"

namespace {

// Aborts the process, so a failed check is a crash to the fuzzer and nothing runs on with a model
// that no longer matches.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_walks: %s\n", what);
  std::abort();
}
void Expect(bool ok, const char* what) {
  if (!ok) Fail(what);
}

using Fuzz::Bytes;

constexpr int kMaxActions = 240;  // per input, the actors' included, so that every input ends
constexpr int kMaxDepth = 6;      // actors acting inside actors

// What an actor does at one of its triggers, while its budget lasts.
struct Rule {
  std::uint8_t trigger, action, a, b;
  int budget;
};

// Reads one count byte and then five bytes for each of 0 to 3 rules: a count byte of 6 gives 6 % 4
// = 2 rules, eleven bytes in all. triggers divides the trigger byte, so it must be above zero.
std::vector<Rule> ReadRules(Bytes& bytes, int triggers) {
  std::vector<Rule> rules;
  const int count = bytes.Next() % 4;
  for (int i = 0; i < count; ++i) {
    // Braces evaluate their initializers from left to right, so the bytes are taken in the order
    // trigger, action, a, b. The budget byte follows and allows 1 to 3 uses.
    Rule r{static_cast<std::uint8_t>(bytes.Next() % triggers), bytes.Next(), bytes.Next(), bytes.Next(), 0};
    r.budget = 1 + bytes.Next() % 3;
    rules.push_back(r);
  }
  return rules;
}

// Shared by a world's driver loop and the actors' rules. actions only grows during a run, while
// depth rises and falls with nested actions. Once either limit is met no further rule runs, and a
// used-up action count ends the driver loop too.
struct Pace {
  int actions = 0;
  int depth = 0;
  bool Allows() const { return actions < kMaxActions && depth < kMaxDepth; }
};

// Runs the rules of an actor for a trigger. rulesOf answers the actor's
// rules, or null once it is gone: an actor may destroy itself in any action.
template <class RulesOf, class Act>
void Fire(Pace& pace, RulesOf rulesOf, int trigger, Act act) {
  for (std::size_t i = 0; pace.Allows(); ++i) {
    // Fetched again on each turn and walked by index, because the action before may have destroyed
    // the actor and its vector of rules with it.
    std::vector<Rule>* rules = rulesOf();
    if (rules == nullptr || i >= rules->size()) return;
    Rule& rule = (*rules)[i];
    if (rule.trigger != trigger || rule.budget <= 0) continue;
    // The budget is paid before the action runs, so the same trigger firing again inside it finds
    // one use less. act gets a copy, since the rule itself may be freed by what it does.
    --rule.budget;
    const Rule copy = rule;
    ++pace.actions;
    ++pace.depth;
    act(copy);
    --pace.depth;
  }
}

template <class K>
bool Has(const std::vector<K>& list, const K& k) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

// A walk over a copy of a list, checked as it calls: an entry it passes over
// must not be called at that moment, one it calls must be.
template <class Entry>
struct CopyWalk {
  // The entries as they stood when the walk began; at is the first one not yet passed. An entry
  // added later is not in here, so a call of it fails in Reach.
  std::vector<Entry> held;
  std::size_t at = 0;

  // match finds the called entry from at onwards, and callable asks the model's present state.
  // With held {0, 2, 5} and at 1, a call of 5 is right only if 2 has been removed since; at then
  // becomes 3. An entry behind at is not found again, which catches a second call.
  template <class Match, class Callable>
  void Reach(Match match, Callable callable) {
    while (at < held.size() && !match(held[at])) {
      Expect(!callable(held[at]), "a walk passed over one it must call");
      ++at;
    }
    Expect(at < held.size(), "a walk called one it does not hold, or out of order");
    Expect(callable(held[at]), "a walk called one it must not");
    ++at;
  }
  // For when the real walk is over: whatever it did not reach must have been removed in the
  // meantime.
  template <class Callable>
  void End(Callable callable) {
    for (; at < held.size(); ++at) Expect(!callable(held[at]), "a walk ended before one it must call");
  }
};

// ---------------------------------------------------------------------------
// The named-variable store: listeners on two stores.

namespace store {

constexpr int kStores = 2, kEars = 6;
const char* const kNames[] = {"a", "b", "c", "d"};
using Event = LocalRegistry::LocalRegistryEvent;

// On may destroy the very Ear it runs in, so the model finds an Ear by its id, which is its slot
// in World::ears.
class Ear {
 public:
  explicit Ear(int id) : id(id) {}
  void On(Event event, const Vek::string& name);
  LocalRegistry::Listener Delegate() { return LocalRegistry::Listener(this, &Ear::On); }
  const int id;
  std::vector<Rule> rules;
};

// One walk of a store's listeners; a Clear makes one per name it tells.
struct Frame {
  int store;
  bool dead = false;
  bool clear = false;
  Event event = LocalRegistry::VariableAdded;
  std::string name;
  std::vector<std::string> names;  // a Clear's, in name order
  // Index of the first name not yet told. Until started is set, name and walk hold nothing for a
  // Clear.
  std::size_t nameAt = 0;
  bool started = false;
  CopyWalk<int> walk;
};

// The model beside the real stores; a null store or ear is destroyed or not made yet. frames is a
// stack: an operation that tells listeners pushes its frame before it calls the store and pops it
// afterwards, so the innermost walk is at the back, where Ear::On looks.
struct World {
  Pace pace;
  LocalRegistry* stores[kStores] = {};
  std::vector<int> listeners[kStores];
  std::map<std::string, std::string> vars[kStores];
  Ear* ears[kEars] = {};
  std::deque<Frame> frames;

  bool Listens(int s, int e) const { return stores[s] != nullptr && Has(listeners[s], e); }
  // Asks the live list at the moment of the check, not the walk's copy: a listener taken off and
  // put back before its turn counts as callable again.
  auto Callable(int s) const {
    return [this, s](int e) { return Listens(s, e); };
  }
  void Ended(std::size_t f) {
    if (!frames[f].dead) frames[f].walk.End(Callable(frames[f].store));
    frames.pop_back();
  }

  void Set(int s, int n) {
    if (stores[s] == nullptr) return;
    const std::string name = kNames[n % 4];
    Frame f;
    f.store = s;
    f.name = name;
    // The event depends on whether the name exists before the call. The model then takes the new
    // value ahead of the store, because Ear::On compares HasVar with vars while the walk still
    // runs.
    f.event = vars[s].count(name) ? LocalRegistry::VariableChanged : LocalRegistry::VariableAdded;
    vars[s][name] = "v";
    f.walk.held = listeners[s];
    frames.push_back(f);
    const std::size_t me = frames.size() - 1;
    stores[s]->SetVar(name.c_str(), "v");
    Ended(me);
  }
  void Delete(int s, int n) {
    if (stores[s] == nullptr) return;
    const std::string name = kNames[n % 4];
    // Erased from the model before the store is called, as listeners told of a deletion must
    // already find the variable gone.
    const bool present = vars[s].erase(name) != 0;
    Frame f;
    f.store = s;
    f.name = name;
    f.event = LocalRegistry::VariableRemoved;
    if (present) f.walk.held = listeners[s];  // a missing name tells nobody
    frames.push_back(f);
    const std::size_t me = frames.size() - 1;
    stores[s]->DeleteVar(name.c_str());
    Ended(me);
  }
  void Clear(int s) {
    if (stores[s] == nullptr) return;
    Frame f;
    f.store = s;
    f.clear = true;
    // A std::map yields its keys sorted, the order in which the names must be told. The model
    // keeps them until the call is over, because during a clear the store still has the variable
    // it tells of.
    for (const auto& [name, value] : vars[s]) f.names.push_back(name);
    frames.push_back(f);
    const std::size_t me = frames.size() - 1;
    stores[s]->Clear();
    Frame& done = frames[me];
    if (!done.dead) {
      if (done.started) done.walk.End(Callable(s));
      // A name whose walk called nobody: nobody listened.
      for (; done.nameAt < done.names.size(); ++done.nameAt)
        if (vars[s].count(done.names[done.nameAt])) Expect(listeners[s].empty(), "a clear skipped a listener");
      // The names there at the start go, even one deleted and set again during the clear. A name
      // first added meanwhile is not in the list and stays.
      for (const std::string& name : done.names) vars[s].erase(name);
    }
    frames.pop_back();
  }
  // Pushes no frame, so at the top level a listener called from Assign fails at once in Ear::On.
  // Without overwrite the target keeps the values it has and gains only the names it lacks.
  void Assign(int s, bool overwrite) {
    const int other = 1 - s;
    if (stores[s] == nullptr || stores[other] == nullptr) return;
    stores[s]->Assign(*stores[other], overwrite);  // tells nobody
    for (const auto& [name, value] : vars[other])
      if (overwrite || !vars[s].count(name)) vars[s][name] = value;
  }
  void Listen(int s, int e) {
    if (stores[s] == nullptr || ears[e] == nullptr) return;
    stores[s]->AddListener(ears[e]->Delegate());
    // Adding a delegate twice must leave it listed once, in its old place.
    if (!Has(listeners[s], e)) listeners[s].push_back(e);
  }
  void Unlisten(int s, int e) {
    if (stores[s] == nullptr || ears[e] == nullptr) return;
    stores[s]->RemoveListener(ears[e]->Delegate());
    std::erase(listeners[s], e);
  }
  void DestroyEar(int e) {
    if (ears[e] == nullptr) return;
    // Taken off both stores before the delete, since they hold delegates to it. The slot is null
    // before the memory goes, and Fire reads that as the actor being gone.
    for (int s = 0; s < kStores; ++s) Unlisten(s, e);
    delete std::exchange(ears[e], nullptr);
  }
  void DestroyStore(int s) {
    if (stores[s] == nullptr) return;
    // Calls into this store may still be on the C++ stack and will return to Set, Delete or Clear.
    // Marking their frames keeps those from checking against the emptied model; frames of the
    // other store are still checked.
    for (Frame& f : frames)
      if (f.store == s) f.dead = true;
    listeners[s].clear();
    vars[s].clear();
    delete std::exchange(stores[s], nullptr);
  }
  // Takes the first free slot, whose index becomes the id. Only Run calls it, so a slot emptied
  // during a walk stays empty until that walk is over and cannot be mistaken for the old listener.
  void NewEar(Bytes& bytes) {
    for (Ear*& ear : ears) {
      if (ear != nullptr) continue;
      ear = new Ear(static_cast<int>(&ear - ears));
      ear->rules = ReadRules(bytes, 3);
      return;
    }
  }

  void Act(std::uint8_t action, std::uint8_t a, std::uint8_t b) {
    // Bytes are reduced to slots: b = 9 means listener 9 % 6 = 3, and for Set and Delete the name
    // at 9 % 4 = 1. An action on a destroyed store or listener does nothing.
    const int s = a % kStores, e = b % kEars;
    switch (action % 8) {
      case 0: Set(s, b); break;
      case 1: Delete(s, b); break;
      case 2: Clear(s); break;
      case 3: Listen(s, e); break;
      case 4: Unlisten(s, e); break;
      case 5: DestroyEar(e); break;
      case 6: DestroyStore(s); break;
      default: Assign(s, (b & 1) != 0); break;
    }
  }
};

// Gives the listeners the model, which their callback has no parameter for. Set by Run and null
// outside it.
World* g = nullptr;

void Ear::On(Event event, const Vek::string& text) {
  World& w = *g;
  // Copied out because the rules run below may delete this object; from then on only w and me are
  // used.
  const int me = id;
  Expect(!w.frames.empty(), "a listener was told outside a walk");
  Frame& f = w.frames.back();
  Expect(!f.dead, "a destroyed store told a listener");
  const std::string name = text.CStr();
  if (f.clear) {
    Expect(event == LocalRegistry::VariableRemoved, "a clear told another change");
    // A name other than the last one starts a new walk within the same clear. The walk before it
    // is closed, names deleted since the start are skipped, and the next one left must be the name
    // told.
    if (!f.started || name != f.name) {
      if (f.started) f.walk.End(w.Callable(f.store));
      while (f.nameAt < f.names.size() && !w.vars[f.store].count(f.names[f.nameAt])) ++f.nameAt;
      Expect(f.nameAt < f.names.size() && f.names[f.nameAt] == name, "a clear told a name out of order or gone");
      ++f.nameAt;
      f.name = name;
      f.started = true;
      // A fresh copy for each name, so a listener added while one name was told is expected from
      // the next name on.
      f.walk = CopyWalk<int>{w.listeners[f.store], 0};
    }
  } else {
    Expect(name == f.name && event == f.event, "a listener was told another change");
  }
  f.walk.Reach([me](int e) { return e == me; }, w.Callable(f.store));
  Expect(w.stores[f.store]->HasVar(text) == (w.vars[f.store].count(name) != 0), "the store and its model differ");
  const int trigger = event == LocalRegistry::VariableAdded ? 0 : event == LocalRegistry::VariableChanged ? 1 : 2;
  Fire(
      w.pace, [&w, me] { return w.ears[me] ? &w.ears[me]->rules : nullptr; }, trigger,
      [&w](const Rule& r) { w.Act(r.action, r.a, r.b); });
}

void Run(Bytes& bytes) {
  World w;
  g = &w;
  // Bit 0 makes the second store and the bits above it set the number of listeners: shape 7 gives
  // both stores and 2 + 3 % 4 = 5 listeners.
  const std::uint8_t shape = bytes.Next();
  w.stores[0] = new LocalRegistry();
  if (shape & 1) w.stores[1] = new LocalRegistry();
  for (int i = 0; i < 2 + shape / 2 % 4; ++i) w.NewEar(bytes);
  for (int e = 0; e < kEars; ++e) {
    const std::uint8_t where = bytes.Next();
    if (where & 1) w.Listen(0, e);
    if (where & 2) w.Listen(1, e);
  }
  while (!bytes.Done() && w.pace.Allows()) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    ++w.pace.actions;
    // 8 and 9 of 10 are kept for creating, which Act has no case for. 18 makes a listener, while
    // 10 goes on to Act and is 10 % 8 = 2 there, a Clear.
    if (action % 10 == 8) {
      w.NewEar(bytes);
    } else if (action % 10 == 9) {
      if (w.stores[a % kStores] == nullptr) w.stores[a % kStores] = new LocalRegistry();
    } else {
      w.Act(action, a, b);
    }
    Expect(w.frames.empty(), "a walk was left running");
  }
  // With the stores gone first, DestroyEar has nothing left to unregister from and just deletes.
  for (int s = 0; s < kStores; ++s) w.DestroyStore(s);
  for (int e = 0; e < kEars; ++e) w.DestroyEar(e);
  g = nullptr;
}

}  // namespace store

// ---------------------------------------------------------------------------
// The environment: services told of each other, handlers told of changes.

namespace environment {

constexpr int kServices = 5, kHands = 3;
const char* const kNames[] = {"A", "B", "C", "D"};
enum Trigger { OnAdded, OnRemoved, OnInit, OnExit, OnNotified, OnSetEnvironment, kTriggers };
using Vek::IEnvironment;
using Vek::IService;

class Svc;

// One operation on the environment. A Set or Remove of a real service begins in Start with the
// calls on that service itself, moves to Walk while the other services are told, and ends in
// Handlers. On a null service it begins in Walk. A Notify passes through Walk with an empty list,
// and Quiet marks an operation that must call nobody.
struct Frame {
  enum Kind { Set, Remove, Notify, Quiet };
  enum Stage { Start, Walk, Handlers };
  explicit Frame(Kind k) : kind(k) {}
  Kind kind;
  Stage stage = Start;
  std::string name;
  Svc* service = nullptr;  // compared only: it may be gone
  std::string detail;
  std::string text;  // a notification's
  bool dead = false;
  bool cut = false;  // the service left during its own start or stop: nothing more is told
  bool environmentSet = false, exited = false;
  CopyWalk<std::pair<std::string, Svc*>> services;
  CopyWalk<int> handlers;
};

class Svc : public Vek::Service::Service {
 public:
  explicit Svc(int id) : id(id) {}
  bool ProcessNotification(const char* text, IService* sender) override;
  void ServiceAdded(const char* name, IService* service) override;
  void ServiceRemoved(const char* name, IService* service) override;
  void ServiceInit() override;
  void ServiceExit() override;
  void SetEnvironment(IEnvironment* environment) override;
  const int id;
  std::vector<Rule> rules;
};

class Hand {
 public:
  explicit Hand(int id) : id(id) {}
  void On(IEnvironment::EnvironmentEvent event, const char* name, const char* detail, IService* service);
  IEnvironment::Handler Delegate() { return IEnvironment::Handler(this, &Hand::On); }
  const int id;
  std::vector<Rule> rules;
};

struct World {
  Pace pace;
  Vek::Service::Environment* env = nullptr;
  // Ordered by name, as the environment's walk over its services must be. A value may be null: a
  // name can be registered without a service.
  std::map<std::string, Svc*> registered;
  std::vector<int> handlers;
  Svc* services[kServices] = {};
  Hand* hands[kHands] = {};
  std::deque<Frame> frames;

  std::vector<std::pair<std::string, Svc*>> Entries() const { return {registered.begin(), registered.end()}; }
  // The service being set or removed is not told of itself, a null one cannot be told, and an
  // entry whose name now holds another service no longer counts. The pointer is captured rather
  // than the frame, so the test does not depend on the frame staying.
  auto ServiceCallable(const Frame& f) const {
    Svc* const going = f.service;
    return [this, going](const std::pair<std::string, Svc*>& entry) {
      auto it = registered.find(entry.first);
      return entry.second != nullptr && entry.second != going && it != registered.end() && it->second == entry.second;
    };
  }
  auto HandlerCallable() const {
    return [this](int h) { return Has(handlers, h); };
  }
  void Watching(Frame& f) {
    f.stage = Frame::Walk;
    f.services.held = Entries();
  }
  // The services' walk ends and the handlers' begins, with the list they
  // hold then.
  void ToHandlers(Frame& f) {
    if (f.stage == Frame::Walk) {
      f.services.End(ServiceCallable(f));
      // During the services' walk a removed name is still registered; it goes before the first
      // handler is told. The pointer is compared because rules may have given the name to another
      // service meanwhile.
      if (f.kind == Frame::Remove) {
        auto it = registered.find(f.name);
        if (it != registered.end() && it->second == f.service) registered.erase(it);
      }
    }
    f.stage = Frame::Handlers;
    f.handlers.held = handlers;
  }
  bool Registered(const std::string& name, const Svc* service) const {
    auto it = registered.find(name);
    return it != registered.end() && it->second == service;
  }
  void Ended(std::size_t index) {
    Frame& f = frames[index];
    if (!f.dead && !f.cut && f.kind != Frame::Quiet) {
      Expect(f.stage != Frame::Start, "an operation left out its calls on the service");
      // Still in Walk means that no handler was called, which is right only if none is registered
      // now.
      if (f.stage == Frame::Walk) {
        ToHandlers(f);
        Expect(handlers.empty(), "an event reached no handler");
      } else {
        f.handlers.End(HandlerCallable());
      }
    }
    frames.pop_back();
  }
  std::size_t Push(Frame f) {
    frames.push_back(std::move(f));
    return frames.size() - 1;
  }
  Svc* PickService(std::uint8_t b) const {
    // b % 6 picks slot 0 to 4, or for 5 a null service on purpose. An empty slot gives null as
    // well, so Set tells the two apart by the number: 11 registers null, while 8 with slot 2 empty
    // does nothing.
    return b % (kServices + 1) == kServices ? nullptr : services[b % (kServices + 1)];
  }

  void Set(int n, std::uint8_t b) {
    if (env == nullptr) return;
    const std::string name = kNames[n % 4];
    Svc* service = PickService(b);
    if (service == nullptr && b % (kServices + 1) != kServices) return;  // a slot without a service
    // A name in use is refused. The Quiet frame makes Top fail should the environment call anyone
    // all the same.
    if (registered.count(name)) {
      const std::size_t me = Push(Frame{Frame::Quiet});
      env->SetService(name.c_str(), service);
      Ended(me);
      return;
    }
    // Entered before the call, since the services and handlers called during it check the name
    // against the model.
    registered[name] = service;
    Frame f{Frame::Set};
    f.name = name;
    f.service = service;
    if (service == nullptr) Watching(f);
    const std::size_t me = Push(std::move(f));
    env->SetService(name.c_str(), service);
    Ended(me);
  }
  void Remove(int n) {
    if (env == nullptr) return;
    const std::string name = kNames[n % 4];
    auto it = registered.find(name);
    if (it == registered.end()) {
      const std::size_t me = Push(Frame{Frame::Quiet});
      env->RemoveService(name.c_str());
      Ended(me);
      return;
    }
    // The name stays in registered for now; ToHandlers erases it at the point where the
    // environment must have let it go.
    Frame f{Frame::Remove};
    f.name = name;
    f.service = it->second;
    if (f.service == nullptr) Watching(f);
    const std::size_t me = Push(std::move(f));
    env->RemoveService(name.c_str());
    Ended(me);
  }
  void Notify(int n, std::uint8_t b) {
    if (env == nullptr) return;
    const std::string name = kNames[n % 4];
    Svc* sender = PickService(b);
    auto it = registered.find(name);
    if (it == registered.end()) {
      const std::size_t me = Push(Frame{Frame::Quiet});
      Expect(!env->NotifyService(name.c_str(), "M", sender), "a notification of nobody was handled");
      Ended(me);
      return;
    }
    Frame f{Frame::Notify};
    f.name = name;
    f.service = it->second;
    f.detail = "M";
    std::string senderName;
    // The text carries the first name, in order, under which the sender is registered. A sender
    // known as B and D gives "B.M"; a null or unregistered one gives ".M".
    for (const auto& [registeredName, s] : registered)
      if (sender != nullptr && s == sender) {
        senderName = registeredName;
        break;
      }
    f.text = senderName + ".M";
    if (f.service == nullptr) f.stage = Frame::Walk;
    // Worked out before the call, because the service may be deleted while it is being notified.
    // Services with an even id answer true; a null service must give false.
    const bool answer = f.service != nullptr && f.service->id % 2 == 0;
    const std::size_t me = Push(std::move(f));
    Expect(env->NotifyService(name.c_str(), "M", sender) == answer, "a notification's answer was lost");
    Ended(me);
  }
  void AddHandler(int h) {
    if (env == nullptr || hands[h] == nullptr) return;
    env->AddHandler(hands[h]->Delegate());
    if (!Has(handlers, h)) handlers.push_back(h);
  }
  void RemoveHandler(int h) {
    if (env == nullptr || hands[h] == nullptr) return;
    env->RemoveHandler(hands[h]->Delegate());
    std::erase(handlers, h);
  }
  // Its owner removes it under every name first.
  void DestroyService(int s) {
    Svc* service = services[s];
    if (service == nullptr) return;
    // One try for each of the four names. Removing fires rules that may register the service
    // again, so each turn looks up a name that holds it now.
    for (int tries = 0; tries < 4; ++tries) {
      std::string name;
      for (const auto& [n, held] : registered)
        if (held == service) name = n;
      if (name.empty()) break;
      Remove(static_cast<int>(std::find(std::begin(kNames), std::end(kNames), name) - std::begin(kNames)));
      if (services[s] != service) return;  // gone meanwhile
    }
    for (const auto& [n, held] : registered)
      if (held == service) return;  // registered again each time: it stays
    delete std::exchange(services[s], nullptr);
  }
  void DestroyHand(int h) {
    if (hands[h] == nullptr) return;
    RemoveHandler(h);
    delete std::exchange(hands[h], nullptr);
  }
  void DestroyEnvironment() {
    if (env == nullptr) return;
    // There is one environment at a time, so every running operation is on this one. With all
    // frames marked, Top fails if an interrupted operation still calls a service or a handler.
    for (Frame& f : frames) f.dead = true;
    registered.clear();
    handlers.clear();
    delete std::exchange(env, nullptr);
  }
  // Fills the first empty slot, whose index becomes the id. Only Run uses it, so while callbacks
  // run an emptied slot is not filled again, and a slot that is not null still holds the same
  // actor.
  template <class T, std::size_t N>
  static void Make(T* (&slots)[N], Bytes& bytes, int triggers) {
    for (T*& slot : slots) {
      if (slot != nullptr) continue;
      slot = new T(static_cast<int>(&slot - slots));
      slot->rules = ReadRules(bytes, triggers);
      return;
    }
  }

  void Act(std::uint8_t action, std::uint8_t a, std::uint8_t b) {
    switch (action % 9) {
      case 0: Set(a, b); break;
      case 1: Remove(a); break;
      case 2: Notify(a, b); break;
      case 3: AddHandler(b % kHands); break;
      case 4: RemoveHandler(b % kHands); break;
      case 5: DestroyService(b % kServices); break;
      case 6: DestroyHand(b % kHands); break;
      case 7: DestroyEnvironment(); break;
      default: break;
    }
  }
  // Takes the id instead of the service, which one of its own rules may delete.
  void FireService(int id, int trigger) {
    Fire(
        pace, [this, id] { return services[id] ? &services[id]->rules : nullptr; }, trigger,
        [this](const Rule& r) { Act(r.action, r.a, r.b); });
  }
};

World* g = nullptr;

// The entry check shared by the callbacks: an operation must be running, on a living environment,
// and still be allowed to call out. what is the message for the case that nothing runs.
Frame& Top(const char* what) {
  Expect(!g->frames.empty(), what);
  Frame& f = g->frames.back();
  Expect(!f.dead, "a destroyed environment called out");
  Expect(f.kind != Frame::Quiet, "a refused operation called out");
  Expect(!f.cut, "a service that left during its own start or stop was called on");
  return f;
}

void Svc::SetEnvironment(IEnvironment* environment) {
  World& w = *g;
  const int me = id;
  Frame& f = Top("a service's environment was set outside an operation");
  Expect(f.stage == Frame::Start && f.service == this && !f.environmentSet, "a service's environment set out of turn");
  // An added service gets its environment first and is started second; a removed one is stopped
  // first and loses its environment second.
  if (f.kind == Frame::Set) {
    Expect(environment == w.env, "a service got another environment");
  } else {
    Expect(f.kind == Frame::Remove && f.exited && environment == nullptr, "a service lost its environment out of turn");
  }
  f.environmentSet = true;
  Service::SetEnvironment(environment);
  // The rules may delete this service and run nested operations. Those push and pop behind this
  // frame, so its index still finds it afterwards, whether the service lives or not.
  const std::size_t index = w.frames.size() - 1;
  w.FireService(me, OnSetEnvironment);
  Frame& after = w.frames[index];
  if (after.dead) return;
  // The name no longer holds the service, so the rules took it out: the operation must end here
  // without telling anyone else.
  if (!w.Registered(after.name, after.service))
    after.cut = true;
  else if (after.kind == Frame::Remove)
    w.Watching(after);  // the walk over the services begins once the leaving one has let go
}

void Svc::ServiceInit() {
  World& w = *g;
  const int me = id;
  Frame& f = Top("a service was started outside an operation");
  Expect(f.kind == Frame::Set && f.stage == Frame::Start && f.service == this && f.environmentSet,
         "a service was started out of turn");
  const std::size_t index = w.frames.size() - 1;
  w.FireService(me, OnInit);
  Frame& after = w.frames[index];
  if (after.dead) return;
  // The start is the last call on the new service itself. If it is still registered the others are
  // told next, and their list is taken only now, so it includes what the rules have added.
  if (!w.Registered(after.name, after.service))
    after.cut = true;
  else
    w.Watching(after);
}

void Svc::ServiceExit() {
  World& w = *g;
  const int me = id;
  Frame& f = Top("a service was stopped outside an operation");
  Expect(f.kind == Frame::Remove && f.stage == Frame::Start && f.service == this && !f.exited,
         "a service was stopped out of turn");
  f.exited = true;
  const std::size_t index = w.frames.size() - 1;
  w.FireService(me, OnExit);
  Frame& after = w.frames[index];
  if (!after.dead && !w.Registered(after.name, after.service)) after.cut = true;
}

void Svc::ServiceAdded(const char* name, IService* service) {
  World& w = *g;
  const int me = id;
  Frame& f = Top("a service was told of another outside an operation");
  Expect(f.kind == Frame::Set && f.stage == Frame::Walk && f.name == name &&
             service == static_cast<IService*>(f.service),
         "a service was told of another addition");
  // A service held under several names is told once for each of them that
  // is still registered when the walk comes to it.
  const auto callable = w.ServiceCallable(f);
  // The pointer alone is not enough to match: for a service held under A and C, with A removed
  // since, the entry to find is C.
  f.services.Reach([this, &callable](const std::pair<std::string, Svc*>& e) { return e.second == this && callable(e); },
                   callable);
  w.FireService(me, OnAdded);
}

void Svc::ServiceRemoved(const char* name, IService* service) {
  World& w = *g;
  const int me = id;
  Frame& f = Top("a service was told of a removal outside an operation");
  Expect(f.kind == Frame::Remove && f.stage == Frame::Walk && f.name == name &&
             service == static_cast<IService*>(f.service),
         "a service was told of another removal");
  // A service held under several names is told once for each of them that
  // is still registered when the walk comes to it.
  const auto callable = w.ServiceCallable(f);
  f.services.Reach([this, &callable](const std::pair<std::string, Svc*>& e) { return e.second == this && callable(e); },
                   callable);
  w.FireService(me, OnRemoved);
}

bool Svc::ProcessNotification(const char* text, IService*) {
  World& w = *g;
  const int me = id;
  const bool answer = id % 2 == 0;
  Frame& f = Top("a service was notified outside an operation");
  Expect(f.kind == Frame::Notify && f.stage == Frame::Start && f.service == this && f.text == text,
         "a service was notified out of turn or with another text");
  // Moved on before the rules fire, so a second call for the same notification fails the check for
  // Start.
  f.stage = Frame::Walk;
  w.FireService(me, OnNotified);
  return answer;
}

void Hand::On(IEnvironment::EnvironmentEvent event, const char* name, const char* detail, IService* service) {
  World& w = *g;
  const int me = id;
  Frame& f = Top("a handler was told outside an operation");
  Expect(f.stage != Frame::Start, "a handler was told before the services");
  // The first handler called closes the services' walk and takes the copy of the handlers; the
  // later ones go on in that copy.
  if (f.stage != Frame::Handlers) w.ToHandlers(f);
  const IEnvironment::EnvironmentEvent expected = f.kind == Frame::Set      ? IEnvironment::EventServiceSet
                                                  : f.kind == Frame::Remove ? IEnvironment::EventServiceRemoved
                                                                            : IEnvironment::EventServiceNotified;
  Expect(event == expected && f.name == name && f.detail == detail && service == static_cast<IService*>(f.service),
         "a handler was told another change");
  f.handlers.Reach([me](int h) { return h == me; }, w.HandlerCallable());
  Fire(
      w.pace, [&w, me] { return w.hands[me] ? &w.hands[me]->rules : nullptr; }, 0,
      [&w](const Rule& r) { w.Act(r.action, r.a, r.b); });
}

void Run(Bytes& bytes) {
  World w;
  g = &w;
  w.env = new Vek::Service::Environment();
  // Shape 29, for example, makes 2 + 29 % 4 = 3 services and 1 + 7 % 3 = 2 handlers. Its bit 4
  // registers handler 0; bits 5 and 6 are clear and leave the others out.
  const std::uint8_t shape = bytes.Next();
  for (int i = 0; i < 2 + shape % 4; ++i) World::Make(w.services, bytes, kTriggers);
  for (int i = 0; i < 1 + shape / 4 % 3; ++i) World::Make(w.hands, bytes, 1);
  for (int h = 0; h < kHands; ++h)
    if (shape & (16 << h)) w.AddHandler(h);
  while (!bytes.Done() && w.pace.Allows()) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    ++w.pace.actions;
    if (action % 12 == 9) {
      World::Make(w.services, bytes, kTriggers);
    } else if (action % 12 == 10) {
      World::Make(w.hands, bytes, 1);
    } else if (action % 12 == 11) {
      if (w.env == nullptr) w.env = new Vek::Service::Environment();
    } else {
      w.Act(action, a, b);
    }
    Expect(w.frames.empty(), "a walk was left running");
  }
  // Removing by name first lets the stop calls be checked once more. Rules may put names back, but
  // DestroyEnvironment then clears the model, so DestroyService finds nothing registered and
  // deletes.
  for (int n = 0; n < 4; ++n) w.Remove(n);
  w.DestroyEnvironment();
  for (int s = 0; s < kServices; ++s) w.DestroyService(s);
  for (int h = 0; h < kHands; ++h) w.DestroyHand(h);
  g = nullptr;
}

}  // namespace environment

// ---------------------------------------------------------------------------
// The window-procedure chain: handlers that pass messages on, send messages
// back into the chain, take handlers out and destroy them, add and replace
// them, and destroy the chain.

namespace chain {

constexpr int kHandlers = 8;
const char* const kNames[] = {"A", "B", "C", "D", "E"};
constexpr UINT kMessage = WM_NCCREATE;  // DefWindowProcA answers it with TRUE

class H {
 public:
  explicit H(int id) : id(id) {}
  static LRESULT Proc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  const int id;
  std::vector<Rule> rules;
};

// leaving marks an entry removed while a handler runs. It is not called any more but keeps its
// place, so CallNext can still find where the chain stood.
struct Entry {
  std::string name;
  H* handler;
  bool leaving;
};

// One Dispatch or CallNext: the handler it must call (null: the default
// procedure or no call), and the answer that handler gave.
struct Call {
  H* expected = nullptr;
  LRESULT fallback = 0;  // the answer without a handler
  bool pushed = false;   // a dispatch that put a name on the running list
  bool reached = false;
  LRESULT answer = 0;
};

struct World {
  Pace pace;
  SubclassManager* chain = nullptr;
  int generation = 0;  // counts the chains destroyed
  std::vector<Entry> list;
  // One name for each dispatch in progress that found the list filled. The last is the handler
  // most recently chosen in the innermost dispatch, and CallNext goes on behind it.
  std::vector<std::string> running;
  // Handlers of the present chain that are running; above zero, Remove only marks entries.
  int depth = 0;
  H* handlers[kHandlers] = {};
  // A deque keeps references to its other elements valid while calls are pushed and popped at the
  // end. H::Proc holds one to its own Call across nested dispatches.
  std::deque<Call> calls;

  Entry* Find(const std::string& name) {
    for (Entry& e : list)
      if (e.name == name) return &e;
    return nullptr;
  }
  void WorkOff() {
    if (depth == 0) std::erase_if(list, [](const Entry& e) { return e.leaving; });
  }
  // The first handler from `from` on whose removal does not wait.
  Entry* CallableFrom(std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i)
      if (!list[i].leaving) return &list[i];
    return nullptr;
  }
  LRESULT Invoke(bool dispatch, Call call) {
    // A different generation afterwards means that a handler destroyed the chain during the call.
    // DestroyChain has then emptied running and list already, so there is nothing to pop or work
    // off.
    const int born = generation;
    calls.push_back(call);
    const std::size_t me = calls.size() - 1;
    const LRESULT result = dispatch ? chain->Dispatch(nullptr, kMessage, 0, 0)
                                    : chain->CallNext(nullptr, kMessage, 0, 0);
    const Call done = calls[me];
    calls.pop_back();
    if (done.expected != nullptr) {
      Expect(done.reached, "the chain left out the handler it had to call");
      Expect(result == done.answer, "the chain lost its handler's answer");
    } else {
      Expect(!done.reached, "the chain called a handler it must not");
      Expect(result == done.fallback, "the chain answered otherwise without a handler");
    }
    if (generation == born) {
      if (done.pushed) running.pop_back();
      WorkOff();
    }
    return result;
  }
  LRESULT Dispatch() {
    if (chain == nullptr) return 0;
    Call call;
    call.fallback = TRUE;
    // With an empty list no name is pushed and the default procedure answers. Otherwise the
    // front's name goes in and is replaced by the first that can be called: with A leaving and B
    // behind it, running ends with B.
    if (!list.empty()) {
      running.push_back(list.front().name);
      call.pushed = true;
      if (Entry* callee = CallableFrom(0)) {
        call.expected = callee->handler;
        running.back() = callee->name;
      }
    }
    return Invoke(true, call);
  }
  LRESULT CallNext() {
    if (chain == nullptr) return 0;
    Call call;
    call.fallback = 0;
    // With nothing running, or the running name no longer in the list, there is no place to go on
    // from and the answer is 0. A known place with nobody callable behind it gives the default
    // procedure's TRUE.
    if (!list.empty() && !running.empty()) {
      std::size_t at = 0;
      while (at < list.size() && list[at].name != running.back()) ++at;
      if (at < list.size()) {
        call.fallback = TRUE;
        if (Entry* callee = CallableFrom(at + 1)) {
          call.expected = callee->handler;
          // The place moves on and is not put back. With the list C, B, A and C running, CallNext
          // moves it to B and, if B passes the message on, to A; a second CallNext by C then finds
          // nobody.
          running.back() = callee->name;
        }
      }
    }
    return Invoke(false, call);
  }
  void Add(int n, int h) {
    if (chain == nullptr || handlers[h] == nullptr) return;
    const std::string name = kNames[n % 5];
    chain->AddHandler(name.c_str(), handlers[h], &H::Proc);
    // A known name keeps its place and gets the new handler, even if it was marked as leaving. A
    // new name goes to the front and is called first.
    if (Entry* e = Find(name)) {
      e->handler = handlers[h];
      e->leaving = false;
    } else {
      list.insert(list.begin(), Entry{name, handlers[h], false});
    }
  }
  void Remove(int n) {
    if (chain == nullptr) return;
    const std::string name = kNames[n % 5];
    chain->RemoveHandler(name.c_str());
    Entry* e = Find(name);
    if (e == nullptr) return;
    if (depth > 0)
      e->leaving = true;
    else
      std::erase_if(list, [&](const Entry& x) { return x.name == name; });
  }
  // Its owner takes it out of the chain first.
  void DestroyHandler(int h) {
    H* handler = handlers[h];
    if (handler == nullptr) return;
    for (int n = 0; n < 5; ++n) {
      Entry* e = Find(kNames[n]);
      // A marked entry may keep its pointer to the deleted handler: such entries are passed over
      // when a handler is chosen.
      if (e != nullptr && e->handler == handler && !e->leaving) Remove(n);
    }
    delete std::exchange(handlers[h], nullptr);
  }
  void DestroyChain() {
    if (chain == nullptr) return;
    // Lets Invoke and H::Proc, which may still be on the stack, see that the chain they belong to
    // is gone.
    ++generation;
    list.clear();
    running.clear();
    depth = 0;
    delete std::exchange(chain, nullptr);
  }
  void Make(Bytes& bytes) {
    for (H*& slot : handlers) {
      if (slot != nullptr) continue;
      slot = new H(static_cast<int>(&slot - handlers));
      slot->rules = ReadRules(bytes, 1);
      return;
    }
  }

  // Acts for a handler; answers whether the handler's own answer is set.
  bool Act(std::uint8_t action, std::uint8_t a, std::uint8_t b, LRESULT& answer) {
    // CallNext and the default case set the answer. The others return false, and H::Proc then
    // passes the message on itself. When several rules set an answer, the last one counts.
    switch (action % 7) {
      case 0: answer = CallNext(); return true;
      case 1: Dispatch(); break;
      case 2: Remove(a); break;
      case 3: DestroyHandler(b % kHandlers); break;
      case 4: Add(a, b % kHandlers); break;
      case 5: DestroyChain(); break;
      default: answer = 1000 + a; return true;
    }
    return false;
  }
};

World* g = nullptr;

LRESULT H::Proc(void* self, HWND, UINT message, WPARAM, LPARAM) {
  World& w = *g;
  auto* me = static_cast<H*>(self);
  const int id = me->id;
  Expect(message == kMessage, "a handler got another message");
  Expect(!w.calls.empty(), "a handler was called outside a dispatch");
  Call& call = w.calls.back();
  Expect(call.expected == me && !call.reached, "the chain called another handler");
  call.reached = true;
  const int born = w.generation;
  ++w.depth;
  bool answered = false;
  LRESULT answer = 0;
  // me is only compared until the slot shows that the handler is still alive; a handler may delete
  // itself in one of its rules.
  Fire(
      w.pace, [&w, id, me] { return w.handlers[id] == me ? &me->rules : nullptr; }, 0,
      [&](const Rule& r) {
        if (w.Act(r.action, r.a, r.b, answer)) answered = true;
      });
  // Without an answer of its own the handler passes the message on. With its chain gone it returns
  // 7, which differs from both fallback answers, so Invoke can tell it apart.
  if (!answered) answer = w.chain != nullptr && w.generation == born ? w.CallNext() : 7;
  // DestroyChain has already set depth to 0, so counting down after it would make it negative.
  if (w.generation == born) --w.depth;
  call.answer = answer;
  return answer;
}

void Run(Bytes& bytes) {
  World w;
  g = &w;
  w.chain = new SubclassManager();
  const std::uint8_t shape = bytes.Next();
  for (int i = 0; i < 2 + shape % 5; ++i) w.Make(bytes);
  // Each handler draws its name from a byte of its own. Two may draw the same name; the later then
  // replaces the earlier, which lives on outside the chain.
  for (int h = 0; h < kHandlers; ++h)
    if (w.handlers[h] != nullptr) w.Add(bytes.Next(), h);
  while (!bytes.Done() && w.pace.Allows()) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    ++w.pace.actions;
    LRESULT ignored = 0;
    switch (action % 10) {
      case 7: w.Make(bytes); break;
      case 8:
        if (w.chain == nullptr) w.chain = new SubclassManager();
        break;
      case 9: w.Dispatch(); break;
      default: w.Act(action, a, b, ignored); break;
    }
    Expect(w.calls.empty() && w.depth == 0, "a dispatch was left running");
  }
  w.DestroyChain();
  for (int h = 0; h < kHandlers; ++h) w.DestroyHandler(h);
  g = nullptr;
}

}  // namespace chain

// ---------------------------------------------------------------------------
// The game-state manager: states and state handlers that push, pop, change
// and remove states, walk the stack again, destroy handlers and the manager.

namespace states {

class Page : public Vek::Graphic::GFXPage {
 public:
  Page() { SetSize(8, 8, 8); }
};

using Manager = RDGameStateManager<Vek::Graphic::GFXPage>;
using StateEvent = IGameStateManager<Vek::Graphic::GFXPage>::GameStateEvent;
enum Trigger { OnInit, OnExit, OnReactivate, OnDisplay, OnFrame, OnGui, OnBusEvent, OnDelete, kTriggers };
constexpr int kStates = 32, kHands = 3;

// The manager deletes the states it takes, so the checks sit in the callbacks and the destructor.
// NewState enters a state in World::states and the destructor clears the entry.
class S : public RDGameState<Vek::Graphic::GFXPage> {
 public:
  explicit S(int id) : id(id) {}
  ~S() override;
  ICloneAble* Clone() override { return nullptr; }
  void Init() override;
  void Exit() override;
  void Reactivate() override;
  void Display(Vek::Graphic::GFXPage* page) override;
  void UpdateFrame(float elapsed) override;
  bool HandleGUIEvent(const GUI::OutputEvent& event) override;
  bool HandleEvent(const RondelEvent& event) override;
  const int id;
  std::vector<Rule> rules;
};

class SH {
 public:
  explicit SH(int id) : id(id) {}
  void On(const StateEvent& event);
  Manager::StateHandler Delegate() { return Manager::StateHandler(this, &SH::On); }
  const int id;
  std::vector<Rule> rules;
};

struct World {
  Pace pace;
  Bytes* bytes = nullptr;
  EventProducer<RondelEvent> bus;
  bool withBus = false;
  Manager* manager = nullptr;
  Manager* dying = nullptr;  // being destroyed: its destructor still calls the states
  S* states[kStates] = {};
  bool posted[kStates] = {};  // handed to a manager only through the bus
  int made = 0;
  SH* hands[kHands] = {};
  std::vector<int> handlers;
  Page page;

  // Also answers while the manager is being destroyed, when manager is already null but states and
  // handlers are still called.
  Manager* Current() const { return manager != nullptr ? manager : dying; }
  bool Stacked(const S* s) const {
    if (Current() == nullptr) return false;
    for (auto* state : Current()->States())
      if (state == s) return true;
    return false;
  }
  S* NewState() {
    // Slots are not used again, so one that has become null shows that its state was deleted.
    // After 32 states this gives null and Push does nothing.
    if (made >= kStates) return nullptr;
    S* s = new S(made);
    s->rules = ReadRules(*bytes, kTriggers);
    states[made++] = s;
    return s;
  }
  S* Pick(std::uint8_t b) const { return states[b % kStates]; }

  void Push() {
    if (manager == nullptr) return;
    if (S* s = NewState()) manager->PushState(s);
  }
  void Change(std::uint8_t b) {
    if (manager == nullptr) return;
    S* s = (b & 1) ? NewState() : nullptr;
    // With a bus the change is deferred, so the manager may be gone before it takes the state. The
    // mark lets Run's last check accept such a state and delete it.
    if (s != nullptr && withBus) posted[s->id] = true;
    manager->ChangeState(s);
  }
  void Pop() {
    if (manager != nullptr) manager->PopState();
  }
  void Remove(std::uint8_t b) {
    if (manager == nullptr) return;
    S::ParameterMap parameters;
    if (b & 1) {
      S* s = Pick(b / 2);
      const auto address = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(s));
      // The state is named by its address in decimal; an empty slot sends 12345 instead. b = 5
      // picks slot 2, and an even b leaves the parameter out.
      parameters[Vek::string("State")] = Vek::string(std::to_string(s ? address : 12345).c_str());
    }
    manager->RemoveState(parameters);
  }
  void DestroyManager() {
    if (manager == nullptr) return;
    // With manager null during the delete, pushes, pops and changes made by rules do nothing.
    // dying still serves the stack checks and the adding and removing of handlers.
    dying = std::exchange(manager, nullptr);
    delete dying;
    dying = nullptr;
  }
  void NewManager() {
    if (manager != nullptr) return;
    manager = new Manager();
    if (withBus) manager->SetEventProducer(&bus);
    // The handler objects can outlive a manager, so a new one gets them in the order in which they
    // were added.
    for (int h : handlers) manager->AddStateHandler(hands[h]->Delegate());
  }
  void AddHandler(int h) {
    if (hands[h] == nullptr) return;
    if (!Has(handlers, h)) handlers.push_back(h);
    if (Current() != nullptr) Current()->AddStateHandler(hands[h]->Delegate());
  }
  void RemoveHandler(int h) {
    if (hands[h] == nullptr) return;
    // Off the model first, so that a call of this handler from here on fails in SH::On.
    std::erase(handlers, h);
    if (Current() != nullptr) Current()->RemoveStateHandler(hands[h]->Delegate());
  }
  void DestroyHand(int h) {
    if (hands[h] == nullptr) return;
    RemoveHandler(h);
    delete std::exchange(hands[h], nullptr);
  }
  void Flags(std::uint8_t b) {
    // b = 7 toggles both flags of state 1: 7 / 4 is the slot, and bits 0 and 1 choose the flags.
    if (S* s = Pick(b / 4)) {
      if (b & 1) s->Passive = !s->Passive;
      if (b & 2) s->BlocksLowerStates = !s->BlocksLowerStates;
    }
  }

  void Act(std::uint8_t action, std::uint8_t a, std::uint8_t b) {
    switch (action % 12) {
      case 0: Push(); break;
      case 1: Pop(); break;
      case 2: Change(b); break;
      case 3: Remove(b); break;
      case 4: DestroyManager(); break;
      case 5:
        if (manager != nullptr) manager->UpdateStates(static_cast<float>(a) / 8.0f);
        break;
      case 6:
        if (manager != nullptr) manager->DisplayStates(&page);
        break;
      case 7:
        if (manager != nullptr) {
          GUI::OutputEvent event;
          event.id = a;
          manager->HandleEvent(event);
        }
        break;
      case 8:
        if (b & 1)
          AddHandler(a % kHands);
        else
          RemoveHandler(a % kHands);
        break;
      case 9: DestroyHand(a % kHands); break;
      case 10:
        if (withBus) bus.ProcessListenerQueues();
        break;
      default: Flags(b); break;
    }
  }
  void FireState(int id, int trigger) {
    Fire(
        pace, [this, id] { return states[id] ? &states[id]->rules : nullptr; }, trigger,
        [this](const Rule& r) { Act(r.action, r.a, r.b); });
  }
};

World* g = nullptr;

S::~S() {
  World& w = *g;
  Expect(w.states[id] == this, "a state was deleted twice");
  Expect(!w.Stacked(this), "a state was deleted on the stack");
  // The slot must still point here while the rules run, as FireState reads them through it; they
  // are intact inside the destructor's body. It is cleared only afterwards.
  w.FireState(id, OnDelete);
  w.states[id] = nullptr;
}
void S::Init() {
  Expect(g->Stacked(this) && Manager == g->Current(), "a state was started off the stack");
  g->FireState(id, OnInit);
}
void S::Exit() {
  Expect(g->Current() != nullptr && !g->Stacked(this), "a state left a stack it is still on");
  g->FireState(id, OnExit);
}
void S::Reactivate() {
  Expect(g->Stacked(this), "a state off the stack was reactivated");
  g->FireState(id, OnReactivate);
}
void S::Display(Vek::Graphic::GFXPage*) {
  Expect(g->Stacked(this), "a state off the stack was drawn");
  g->FireState(id, OnDisplay);
}
void S::UpdateFrame(float) {
  Expect(g->Stacked(this), "a state off the stack was updated");
  g->FireState(id, OnFrame);
}
bool S::HandleGUIEvent(const GUI::OutputEvent&) {
  Expect(g->Current() != nullptr && !g->Current()->States().empty() && g->Current()->States().back() == this,
         "a user-interface event reached a state that is not the top");
  g->FireState(id, OnGui);
  return false;
}
bool S::HandleEvent(const RondelEvent&) {
  g->FireState(id, OnBusEvent);
  return false;
}

void SH::On(const StateEvent& event) {
  World& w = *g;
  const int me = id;
  Expect(w.Current() != nullptr && Has(w.handlers, me), "a state handler was told that is not listening");
  auto* state = static_cast<S*>(event.State);
  Expect(state != nullptr && w.states[state->id] == state, "a state handler was told of a state that is gone");
  // Told of a removal while the state is still on the stack (unless a
  // handler before took it off), of its end once it has left.
  Expect(event.Type == StateEvent::Removing || !w.Stacked(state), "a state handler was told out of turn");
  Fire(
      w.pace, [&w, me] { return w.hands[me] ? &w.hands[me]->rules : nullptr; }, 0,
      [&w](const Rule& r) { w.Act(r.action, r.a, r.b); });
}

void Run(Bytes& bytes) {
  World w;
  g = &w;
  w.bytes = &bytes;
  // Shape 201, for example, uses the bus, makes 1 + 100 % 3 = 2 handlers, registers handler 0
  // through bit 3 and starts with 1 + 3 = 4 states.
  const std::uint8_t shape = bytes.Next();
  w.withBus = (shape & 1) != 0;
  for (int h = 0; h < 1 + shape / 2 % 3; ++h) {
    w.hands[h] = new SH(h);
    w.hands[h]->rules = ReadRules(bytes, 1);
    if (shape & (8 << h)) w.AddHandler(h);
  }
  w.NewManager();
  for (int i = 0; i < 1 + shape / 64; ++i) w.Push();
  while (!bytes.Done() && w.pace.Allows()) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    ++w.pace.actions;
    if (action % 14 == 12)
      w.NewManager();
    else
      w.Act(action, a, b);
  }
  // The deferred changes still queued, then the manager and what it owns.
  if (w.withBus && w.manager != nullptr) w.bus.ProcessListenerQueues();
  w.DestroyManager();
  for (int s = 0; s < kStates; ++s) {
    Expect(w.states[s] == nullptr || w.posted[s], "a state outlived its manager");
    delete w.states[s];  // a change the manager never took
  }
  for (int h = 0; h < kHands; ++h) w.DestroyHand(h);
  // Cleared only now, because the destructors of the states deleted above still read it.
  g = nullptr;
}

}  // namespace states

// ---------------------------------------------------------------------------
// The input service: listeners and key handlers that release, start again
// and destroy the service, destroy each other, and report keys again, while
// the service reports keys from window messages and polls.

namespace input {

class WindowService : public Vek::Service::ServiceImpl<Ostra::IAppWindow> {
 public:
  bool Create(const Ostra::tAppWindowCreate&) override { return false; }
  void Invalidate() override {}
  void Refresh() override {}
  HWND Handle() override { return window; }
  HWND window = nullptr;
};

// LLVMFuzzerInitialize creates this window once, and each run of this world uses the same one.
HWND& TheWindow() {
  static HWND window = nullptr;
  return window;
}

constexpr int kEars = 4;
enum Trigger { OnKeyEvent, OnOtherEvent, OnKeyHandler, kTriggers };

class Ear : public EventListener<Ostra::tInputEvent> {
 public:
  explicit Ear(int id) : id(id) {}
  bool HandleEvent(const Ostra::tInputEvent& event) override;
  void OnKey();
  Ostra::OsInput::Handler Delegate() { return Ostra::OsInput::Handler(this, &Ear::OnKey); }
  const int id;
  std::vector<Rule> rules;
  bool handlesKeys = false;
};

// Members are destroyed in reverse order, chain and window before env. Run therefore takes both
// services out of env first.
struct World {
  Pace pace;
  Vek::Service::Environment env;
  WindowService window;
  SubclassManager chain;
  Ostra::OsBasicInput* input = nullptr;
  bool directInput = false;
  Ear* ears[kEars] = {};
  unsigned keyboard = 0;

  void Message(UINT message, WPARAM wParam, LPARAM lParam) { chain.Dispatch(window.window, message, wParam, lParam); }
  void NewInput() {
    if (input != nullptr) return;
    // Switches the kind with each new service, so one input can drive both. As the flag flips
    // first, a set bit 0 of shape means a CWinInput to begin with.
    directInput = !directInput;
    input = directInput ? static_cast<Ostra::OsBasicInput*>(new Ostra::CDXInput())
                        : static_cast<Ostra::OsBasicInput*>(new Ostra::CWinInput());
    for (Ear* ear : ears) Attach(ear);
  }
  void Attach(Ear* ear) {
    if (input == nullptr || ear == nullptr) return;
    input->AddListener(ear);
    if (ear->handlesKeys) input->AddVKeyHandler(ear->Delegate(), 30, Ostra::IHS_PRESSED);
  }
  // input is null before the destructor starts, so rules fired from inside it cannot reach the
  // service being destroyed.
  void DestroyInput() { delete std::exchange(input, nullptr); }
  // Its key handler is taken off first; as a listener it is watched.
  void DestroyEar(int e) {
    if (ears[e] == nullptr) return;
    if (input != nullptr) input->RemoveVKeyHandler(ears[e]->Delegate());
    delete std::exchange(ears[e], nullptr);
  }
  void Poll(std::uint8_t a, std::uint8_t b) {
    // The key changes first and the poll follows, so that the update can see it. Keys 28 to 33 are
    // used, among them the 30 that Attach registers.
    Platform::Test::SetInputKey(keyboard, 28 + a % 6, (b & 1) != 0);
    if (input != nullptr) input->Update();
  }

  void Act(std::uint8_t action, std::uint8_t a, std::uint8_t b) {
    static const WPARAM kKeys[] = {'A', 'S', VK_CONTROL, VK_MENU, VK_RETURN, VK_SHIFT};
    static const int kScans[] = {0x1E, 0x1F, 0x1D, 0x38, 0x1C, 0x2A};
    const int k = a % 6;
    // As in a key message's lParam, the scan code is in bits 16 to 23 and the extended flag in bit
    // 24. In case 0, a = 2 and b = 3 press Ctrl with scan code 0x1D and the flag set.
    const LPARAM bits = static_cast<LPARAM>((kScans[k] << 16) | ((b & 2) ? 1 << 24 : 0));
    switch (action % 14) {
      case 0: Message((b & 1) ? WM_KEYDOWN : WM_KEYUP, kKeys[k], bits); break;
      case 1: Message(WM_CHAR, 'a' + a % 26, 0); break;
      case 2:
        // From two notches back to two forward: a % 5 = 4 gives 2 * 120 = 240, and 2 gives a turn
        // of 0.
        Message(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>((static_cast<int>(a % 5) - 2) * WHEEL_DELTA)), 0);
        break;
      case 3: Message(WM_MOUSEMOVE + b % 4, a & 3, MAKELPARAM(a, b)); break;
      case 4: Message((b & 1) ? WM_ACTIVATE : WM_ACTIVATEAPP, a & 1, 0); break;
      case 5: Poll(a, b); break;
      case 6:
        if (input != nullptr) input->Release();
        break;
      case 7:
        if (input != nullptr) input->Initialize(&env);
        break;
      case 8: DestroyInput(); break;
      case 9:
        if (input != nullptr && ears[b % kEars] != nullptr) input->RemoveListener(ears[b % kEars]);
        break;
      case 10: Attach(ears[b % kEars]); break;
      case 11: DestroyEar(b % kEars); break;
      case 12:
        if (input != nullptr) input->Stop();
        break;
      default:
        if (input != nullptr) input->RemoveAllListeners();
        break;
    }
  }
  void FireEar(int id, int trigger) {
    Fire(
        pace, [this, id] { return ears[id] ? &ears[id]->rules : nullptr; }, trigger,
        [this](const Rule& r) { Act(r.action, r.a, r.b); });
  }
};

World* g = nullptr;

bool Ear::HandleEvent(const Ostra::tInputEvent& event) {
  World& w = *g;
  const bool key = event.type == Ostra::IET_VKEY_DOWN || event.type == Ostra::IET_VKEY_UP;
  // A listener told after another released the service in the same send
  // hears it still; a service that runs reports only keys it has.
  if (key && w.input != nullptr && w.input->IsInitialized())
    Expect(static_cast<std::uint32_t>(event.param1) < w.input->VKeyCount(), "a key was reported past the keys");
  w.FireEar(id, key ? OnKeyEvent : OnOtherEvent);
  return false;
}

void Ear::OnKey() {
  // Stricter than for a listener: a key handler must not be called once the service has been
  // released, even within the same send.
  Expect(g->input != nullptr && g->input->IsInitialized(), "a key handler was called by a service not started");
  g->FireEar(id, OnKeyHandler);
}

void Run(Bytes& bytes) {
  World w;
  g = &w;
  // The devices belong to the layer and not to World, so they are reset here to keep an earlier
  // input's keys out of this one.
  Platform::Test::ResetInputDevices();
  w.keyboard = Platform::Test::AddStandardKeyboard();
  Platform::Test::AddStandardMouse();
  w.window.window = TheWindow();
  w.env.SetService("Window", &w.window);
  w.env.SetService("SubclassManager", &w.chain);
  const std::uint8_t shape = bytes.Next();
  w.directInput = (shape & 1) != 0;
  for (int e = 0; e < 1 + shape / 2 % kEars; ++e) {
    w.ears[e] = new Ear(e);
    w.ears[e]->rules = ReadRules(bytes, kTriggers);
    w.ears[e]->handlesKeys = (bytes.Next() & 1) != 0;
  }
  w.NewInput();
  w.input->Initialize(&w.env);
  while (!bytes.Done() && w.pace.Allows()) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    ++w.pace.actions;
    if (action % 16 == 14)
      w.NewInput();
    else
      w.Act(action, a, b);
  }
  // Destroyed while the listeners still live, so the service does not hold pointers to deleted
  // ones. DestroyEar then has only the objects to delete.
  w.DestroyInput();
  for (int e = 0; e < kEars; ++e) w.DestroyEar(e);
  Expect(w.chain.IsEmpty(), "a destroyed input service left its hook in the chain");
  w.env.RemoveService("SubclassManager");
  w.env.RemoveService("Window");
  g = nullptr;
}

}  // namespace input

}  // namespace

// ---------------------------------------------------------------------------
// The asset loader: objects stored for its assets whose destructors reach
// the loaders (release their assets, destroy them, destroy other objects,
// store new ones, read the project again) while the loader destroys the
// objects left, or one object goes.

namespace assets {

using Ostra::Asset::eOsAssetType;
constexpr int kLoaders = 2;
// Place.type and the t of the methods are indexes into this array, not values of the enumeration.
constexpr eOsAssetType kTypes[] = {Ostra::Asset::AssetImageSection, Ostra::Asset::AssetImage,
                                   Ostra::Asset::AssetSpline};
constexpr int kPerType = 3;  // the project's assets of each type, in name order
// Holds a group for each entry of kTypes with kPerType assets in it; a change to one must keep the
// others in step.
constexpr const char* kProject =
    "<Game><AssetProject>"
    "<AssetGroup Type=\"Image\"><Image Name=\"a\"/><Image Name=\"b\"/><Image Name=\"c\"/></AssetGroup>"
    "<AssetGroup Type=\"ImageSection\"><S Name=\"a\"/><S Name=\"b\"/><S Name=\"c\"/></AssetGroup>"
    "<AssetGroup Type=\"Spline\"><P Name=\"a\"/><P Name=\"b\"/><P Name=\"c\"/></AssetGroup>"
    "</AssetProject></Game>";

struct Place {
  int loader, type, index;
};

class Object;

struct World {
  Pace pace;
  Ostra::Asset::OsAssetLoader* loaders[kLoaders] = {};
  bool dying[kLoaders] = {};      // inside its destructor
  std::map<Object*, Place> live;  // every object made and not yet destroyed
  Bytes* bytes = nullptr;

  // Loading, releasing and destroying are refused inside the loader's destructor. DestroyAt and
  // Store ask only for a pointer, so they also act on a dying loader.
  bool Usable(int l) const { return loaders[l] != nullptr && !dying[l]; }
  void Load(int l) {
    if (!Usable(l)) return;
    XML document;
    Expect(document.Parse(kProject, static_cast<unsigned>(std::strlen(kProject))), "the project did not parse");
    Expect(loaders[l]->LoadAssets(document), "the project did not load");
  }
  void Release(int l) {
    if (!Usable(l)) return;
    loaders[l]->ReleaseAssets();
  }
  void DestroyLoader(int l) {
    if (!Usable(l)) return;
    // The pointer stays set during the delete, so that the objects' destructors can still reach
    // the loader; dying keeps them from deleting it a second time.
    dying[l] = true;
    delete loaders[l];
    loaders[l] = nullptr;
    dying[l] = false;
    for (const auto& [object, place] : live) Expect(place.loader != l, "a destroyed loader left an object");
  }
  void DestroyAt(int l, int t, int i) {
    if (loaders[l] == nullptr) return;
    Ostra::Asset::DestroyAsset(*loaders[l], kTypes[t], i);
  }
  void Store(int l, int t, int i);

  void Act(std::uint8_t action, std::uint8_t a, std::uint8_t b) {
    // b = 7 means type 7 % 3 = 1 and asset 7 / 3 % 3 = 2.
    const int l = a % kLoaders, t = b % 3, i = b / 3 % kPerType;
    switch (action % 6) {
      case 0: Release(l); break;
      case 1: DestroyLoader(l); break;
      case 2: DestroyAt(l, t, i); break;
      case 3: Store(l, t, i); break;
      case 4: Load(l); break;
      default:
        if (loaders[l] == nullptr) loaders[l] = new Ostra::Asset::OsAssetLoader();
        break;
    }
  }
};

World* g = nullptr;

class Object : public Ostra::Asset::OsAsset {
 public:
  explicit Object(std::vector<Rule> rules) : rules_(std::move(rules)) {}
  ~Object() override;
  bool Release() override { return false; }
  void* Get(const char*) override { return nullptr; }

 private:
  std::vector<Rule> rules_;
};

Object::~Object() {
  World& w = *g;
  auto it = w.live.find(this);
  Expect(it != w.live.end(), "an object was destroyed twice, or one never made");
  const Place place = it->second;
  // Out of the model before the rules run, so a DestroyLoader among them does not count this
  // object as left behind.
  w.live.erase(it);
  // The object is out of its entry before it goes.
  if (Ostra::Asset::OsAssetLoader* loader = w.loaders[place.loader])
    Expect(loader->Asset(kTypes[place.type], place.index) != this, "a destroyed object is still stored");
  // Run here directly and not through Fire: an object is destroyed once, so each rule gets one
  // turn and its trigger and budget are not used.
  std::vector<Rule> rules = std::move(rules_);
  for (Rule& rule : rules) {
    if (!w.pace.Allows()) break;
    ++w.pace.actions;
    ++w.pace.depth;
    w.Act(rule.action, rule.a, rule.b);
    --w.pace.depth;
  }
}

// Stores a new object for an asset, the old one destroyed first; also into
// a loader that is being released or destroyed, behind its walk.
void World::Store(int l, int t, int i) {
  if (loaders[l] == nullptr || i >= loaders[l]->AssetCount(kTypes[t])) return;
  // The old object's destructor may destroy or replace the loader, or store another object in this
  // very place, so everything is checked again before a new one is made.
  Ostra::Asset::DestroyAsset(*loaders[l], kTypes[t], i);
  if (loaders[l] == nullptr || i >= loaders[l]->AssetCount(kTypes[t]) || loaders[l]->Asset(kTypes[t], i) != nullptr)
    return;
  auto* object = new Object(ReadRules(*bytes, 1));
  live[object] = Place{l, t, i};
  loaders[l]->SetAsset(kTypes[t], i, object);
}

void Run(Bytes& bytes) {
  World w;
  g = &w;
  w.bytes = &bytes;
  const std::uint8_t shape = bytes.Next();
  for (int l = 0; l < 1 + (shape & 1); ++l) {
    w.loaders[l] = new Ostra::Asset::OsAssetLoader();
    w.Load(l);
  }
  while (!bytes.Done() && w.pace.Allows()) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    ++w.pace.actions;
    w.Act(action, a, b);
    Expect(w.pace.depth == 0, "a walk was left running");
  }
  for (int l = 0; l < kLoaders; ++l) {
    // Whatever the objects' destructors do, the loaders go.
    w.pace.actions = kMaxActions;
    // The used-up count makes Allows answer false: destructors still check but no longer act, so
    // none of them can bring back a loader or an object.
    w.DestroyLoader(l);
  }
  Expect(w.live.empty(), "an object outlived its loader");
  g = nullptr;
}

}  // namespace assets

// libFuzzer calls this once before the first input. The window made here stays for the whole
// process, and input::Run borrows it through TheWindow.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Platform::Start("headless");
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "FuzzWalksWindow";
  RegisterClassA(&wc);
  input::TheWindow() = CreateWindowExA(0, "FuzzWalksWindow", "walks", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                       nullptr, nullptr, nullptr);
  ShowWindow(input::TheWindow(), SW_SHOW);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  Bytes bytes(data, size);
  // A first byte of 9 gives 9 % 6 = 3, the game-state world. Each Run builds and tears down a
  // World of its own, so no model carries over to the next input.
  switch (bytes.Next() % 6) {
    case 0: store::Run(bytes); break;
    case 1: environment::Run(bytes); break;
    case 2: chain::Run(bytes); break;
    case 3: states::Run(bytes); break;
    case 4: input::Run(bytes); break;
    default: assets::Run(bytes); break;
  }
  return 0;
}
