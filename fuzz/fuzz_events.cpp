// Drives the typed event templates and the global event queue from the
// input's bytes: producers, listeners, handlers with delegates, and queues,
// whose listeners and delegates act while the walks call them. They add,
// remove and destroy listeners (themselves or others, removed or not), take
// delegates off and destroy their objects, destroy producers, handlers and
// queues, post, send nested and work off queues.
//
// A model of every list follows each change, and every call that a walk
// makes is checked against it as it happens: the receivers in the list's
// order; a listener removed during a send that lives still gets that send,
// one destroyed meanwhile gets nothing, one added meanwhile gets nothing of
// it; a removed delegate is not called again; a removal of all ends a send
// after the receiver that made it; the consumed answer of a send; a
// listener's own queue worked off oldest first up to a consumed event; a
// handler's queue reaching every delegate with every event; the queue's
// passes listener by listener, with deferred changes and events queued
// meanwhile waiting for the next pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "core/EventHandler.h"
#include "core/EventProducer.h"
#include "core/EventQueue.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Handler = IEventHandler<int>::Handler;

// Places, not living objects: an index is never handed out again, so a destroyed listener still
// counts towards its limit, and the New functions answer -1 once the limit is reached.
constexpr std::size_t kMaxEars = 12, kMaxProducers = 4, kMaxHandlers = 3, kMaxTargets = 6, kMaxQueues = 3;
constexpr int kMaxActions = 240;  // per input, so that every input ends
// Fire checks this before each rule, which bounds the nesting when a rule sends an event that sets
// off further rules.
constexpr int kMaxDepth = 6;      // actions inside actions
constexpr int kSelf = -1;         // a queue's own place in its listener list
// Both markers are negative, so EarLives refuses them and they can never be used as an index.
constexpr int kNobody = -2;       // the listener of a queue event, once it died

// Aborting stops the run at the first disagreement, since later checks would compare against a
// model that no longer matches the objects.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_events: %s\n", what);
  std::abort();
}
void Expect(bool ok, const char* what) {
  if (!ok) Fail(what);
}

using Fuzz::Bytes;

// Where a rule acts: a listener's handling, its queuing, its global event,
// or a delegate's call.
enum Trigger : std::uint8_t { OnHandle, OnQueue, OnGlobal, kTriggers };

// An action to take when its trigger comes up. The bytes action, a and b go to Act as they are,
// and budget counts how often the rule may still fire.
struct Rule {
  Trigger trigger;
  std::uint8_t action, a, b;
  int budget;
};

// The walks that call out, as the model follows them.
enum class Walk { Send, Post, Queues, Own, Direct, HandlerSend, HandlerQueue, QueueSend, QueuePass };

// One entry of a global event queue as the model sees it. The serial travels in Param2, which lets
// two events of the same type be told apart on arrival.
struct QueuedEvent {
  int type;
  int ear;  // the listener a queue event names
  int serial;
};

// One walk running: what it holds and how far it came.
struct Frame {
  Walk walk;
  // An index whose meaning follows the walk: into producers, hands or queues, or into ears for Own
  // and Direct.
  int owner;
  int event = 0;
  // Copies of the receiver lists taken when the walk starts, so whatever joins later is not
  // expected in this walk.
  std::vector<int> ears;           // listeners held (kSelf for the queue's own place)
  std::vector<Handler> delegates;  // delegates held
  std::vector<QueuedEvent> batch;  // a pass's events
  // Here at is the first held receiver not yet accounted for. In a pass, ev is the next event of
  // the batch for that listener; in a Direct walk it holds the expected kind of call, as a Walk
  // value.
  std::size_t at = 0, ev = 0;
  // Once stopped is set no further call may come. consumed gathers the answers of a send, and
  // current says that a handler's queue walk has an event under delivery.
  bool stopped = false, consumed = false, current = false;
};

// While depth is above 0 only net follows additions and removals; order stays as the running walks
// took it until ProducerApply brings the two together.
struct ProducerModel {
  std::vector<int> order;  // the list the walks follow
  std::set<int> net;       // what the list holds once the running deliveries end
  bool changed = false, allRemoved = false;
  int depth = 0;
};

// Built like ProducerModel, but net also decides during a walk whether a delegate may still be
// called. The queue holds the events that were queued and not yet delivered.
struct HandlerModel {
  std::vector<Handler> order, net;
  bool changed = false, allRemoved = false;
  int depth = 0;
  std::deque<int> queue;
};

// Changes made during a delivery wait in pendingAdd, removed and next until QueueEnd merges them.
// The list starts with the queue itself, which the walks rely on.
struct QueueModel {
  std::vector<int> list{kSelf};
  std::vector<int> pendingAdd;
  std::set<int> removed;
  int depth = 0;
  std::vector<QueuedEvent> current, next;
  int e1 = 0, e2 = 0;
};

class Ear;
class Target;
class Producer;
class Hand;
class Queue;

struct Run;
// The callbacks carry nothing but an index, so they find the model here. It must be set before the
// first object is made and stay set until the last listener is gone, because the listener's
// destructor uses it.
Run* g_run = nullptr;

// A listener of producers and of queues alike. A tidy one takes itself off
// everything that lives when it goes; a loose one leaves that to the watches.
class Ear : public EventListener<int>, public IGlobalEventListener {
 public:
  explicit Ear(int id) : id_(id) {}
  ~Ear() override;
  bool HandleEvent(const int& e) override;
  void QueueEvent(const int& e) override;
  void ProcessQueuedEvents() override;
  void ProcessEvent(const tGlobalEvent& e) override;

 private:
  int id_;
};

// Two methods of the same signature let one object supply two different delegates, so removing one
// can be told from removing the other.
class Target {
 public:
  explicit Target(int id) : id_(id) {}
  void On(const int& e);
  void Other(const int& e);

 private:
  int id_;
};

class Producer : public EventProducer<int> {};
class Hand : public EventHandler<int> {};

class Queue : public EventQueue {
 public:
  Queue() : e1(RegisterEvent("E1")), e2(RegisterEvent("E2")) {}
  // The names are given back here, while the base part of the queue still exists.
  ~Queue() override {
    UnregisterEvent(e1);
    UnregisterEvent(e2);
  }
  const int e1, e2;
};

template <class K>
bool Has(const std::vector<K>& list, const K& k) {
  return std::find(list.begin(), list.end(), k) != list.end();
}
template <class K>
bool EraseFirst(std::vector<K>& list, const K& k) {
  // The answer tells the callers whether anything was taken off; the models mark a change only
  // then.
  auto it = std::find(list.begin(), list.end(), k);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// The walk, having called nothing since its last call, passes over what it
// must not call and comes to `who`.
template <class K, class Called>
void Advance(const std::vector<K>& held, std::size_t& at, const K& who, Called called) {
  // With held {3, 5, 7}, at 0 and a call to 7, both 3 and 5 must be ones that may not be called,
  // and at becomes 3. A later call to 5 then runs off the end and fails as out of order. The state
  // is judged at the moment of the call, which is right because nothing ran since the previous
  // one.
  while (at < held.size() && !(held[at] == who)) {
    Expect(!called(held[at]), "a walk passed over a receiver it must call");
    ++at;
  }
  Expect(at < held.size(), "a walk called a receiver it does not hold, or out of order");
  Expect(called(held[at]), "a walk called a receiver it must not");
  ++at;
}
template <class K, class Called>
void Rest(const std::vector<K>& held, std::size_t at, Called called) {
  // Run after a walk has returned: whatever is left from at onwards must be receivers that were
  // not due.
  for (; at < held.size(); ++at) Expect(!called(held[at]), "a walk ended before a receiver it must call");
}

// Holds the real objects beside the model of them, in parallel containers with one index per
// object. Entries are never erased, so an index stays valid after the object dies; its pointer may
// be used only while the alive flag is set.
struct Run {
  std::vector<Ear*> ears;
  std::vector<char> earAlive;
  std::vector<int> earConsume;  // consumes events that are multiples of it; 0 never
  std::vector<char> earTidy;
  // Deques: rules run while new entries are made.
  std::deque<std::vector<Rule>> earRules;
  std::deque<std::deque<int>> own;  // each listener's queue

  std::vector<Target*> targets;
  std::vector<char> targetAlive;
  std::deque<std::vector<Rule>> targetRules;

  std::vector<Producer*> producers;
  std::vector<char> producerAlive;
  std::deque<ProducerModel> pm;

  std::vector<Hand*> hands;
  std::vector<char> handAlive;
  std::deque<HandlerModel> hm;

  std::vector<Queue*> queues;
  std::vector<char> queueAlive;
  std::deque<QueueModel> qm;

  std::deque<Frame> frames;
  int serial = 0;
  int actions = 0;
  int depth = 0;

  bool EarLives(int x) const { return x >= 0 && static_cast<std::size_t>(x) < ears.size() && earAlive[x]; }
  bool ProducerLives(int p) const {
    return p >= 0 && static_cast<std::size_t>(p) < producers.size() && producerAlive[p];
  }
  bool HandLives(int h) const { return h >= 0 && static_cast<std::size_t>(h) < hands.size() && handAlive[h]; }
  bool TargetLives(int t) const { return t >= 0 && static_cast<std::size_t>(t) < targets.size() && targetAlive[t]; }
  bool QueueLives(int q) const { return q >= 0 && static_cast<std::size_t>(q) < queues.size() && queueAlive[q]; }
  // The conversion matters: an Ear has two listener bases, and the producers keep and order the
  // address of this one.
  IEventListener<int>* Listener(int x) const { return ears[x]; }
  IGlobalEventListener* GlobalListener(int x) const { return ears[x]; }
  static Handler Delegate(Target* t, int fn) { return fn ? Handler(t, &Target::Other) : Handler(t, &Target::On); }

  // ---- creation -------------------------------------------------------------

  static Rule ReadRule(Bytes& bytes, Trigger trigger) {
    // Values in braces are evaluated from left to right, so action, a and b are read from the
    // input in that order.
    Rule r{trigger, bytes.Next(), bytes.Next(), bytes.Next(), 0};
    // Between one and three firings: an action byte of 26 gives 1 + 26 % 3 = 3.
    r.budget = 1 + r.action % 3;
    return r;
  }
  int NewEar(Bytes* bytes) {
    if (ears.size() >= kMaxEars) return -1;
    const int id = static_cast<int>(ears.size());
    ears.push_back(new Ear(id));
    earAlive.push_back(1);
    own.emplace_back();
    earRules.emplace_back();
    // Bit 0 makes the listener tidy, bits 1 and 2 pick what it consumes, bits 3 and 4 the number
    // of rules. 0x1D gives a tidy one that consumes multiples of 3 and has three rules. A newcomer
    // made by an action reads no input: its index serves as flags and it gets no rules.
    const std::uint8_t flags = bytes ? bytes->Next() : static_cast<std::uint8_t>(id);
    earTidy.push_back(flags & 1);
    static constexpr int kConsume[] = {0, 2, 3, 0};
    earConsume.push_back(kConsume[(flags >> 1) & 3]);
    if (bytes) {
      const int count = (flags >> 3) % 4;
      for (int i = 0; i < count; ++i)
        earRules[id].push_back(ReadRule(*bytes, static_cast<Trigger>(bytes->Next() % kTriggers)));
    }
    return id;
  }
  int NewTarget(Bytes* bytes) {
    if (targets.size() >= kMaxTargets) return -1;
    const int id = static_cast<int>(targets.size());
    targets.push_back(new Target(id));
    targetAlive.push_back(1);
    targetRules.emplace_back();
    if (bytes) {
      const int count = bytes->Next() % 3;
      // Only OnHandle, since that is the one trigger a delegate's call fires.
      for (int i = 0; i < count; ++i) targetRules[id].push_back(ReadRule(*bytes, OnHandle));
    }
    return id;
  }
  int NewProducer() {
    if (producers.size() >= kMaxProducers) return -1;
    producers.push_back(new Producer());
    producerAlive.push_back(1);
    pm.emplace_back();
    return static_cast<int>(producers.size()) - 1;
  }
  int NewHand() {
    if (hands.size() >= kMaxHandlers) return -1;
    hands.push_back(new Hand());
    handAlive.push_back(1);
    hm.emplace_back();
    return static_cast<int>(hands.size()) - 1;
  }
  int NewQueue() {
    if (queues.size() >= kMaxQueues) return -1;
    auto* q = new Queue();
    queues.push_back(q);
    queueAlive.push_back(1);
    qm.emplace_back();
    // The ids come from the real queue, so the model assumes nothing about which numbers the
    // registration gives out.
    qm.back().e1 = q->e1;
    qm.back().e2 = q->e2;
    // QueueSelf and MakeQueued use 1 and 2 directly for these two events, so a different numbering
    // has to show up here.
    Expect(q->GetEventID("Queue.AddListener") == 1 && q->GetEventID("Queue.RemoveListener") == 2,
           "the queue's own events are not the first two");
    return static_cast<int>(queues.size()) - 1;
  }

  // ---- producers ------------------------------------------------------------

  void ProducerAdd(int p, int x) {
    if (!ProducerLives(p) || !EarLives(x)) return;
    producers[p]->AddListener(Listener(x));
    ProducerModel& m = pm[p];
    // Adding a listener that is already held leaves the model as it was, without even marking a
    // change.
    if (!m.net.insert(x).second) return;
    if (m.depth == 0)
      m.order.push_back(x);
    else
      m.changed = true;
  }
  void ProducerRemove(int p, int x) {
    if (!ProducerLives(p) || !EarLives(x)) return;
    // The real removal comes first and the model follows; both need the listener alive, which is
    // why EarGone calls this before it clears the flag.
    producers[p]->RemoveListener(Listener(x));
    ProducerModel& m = pm[p];
    if (!m.net.erase(x)) return;
    if (m.depth == 0)
      EraseFirst(m.order, x);
    else
      m.changed = true;
  }
  void ProducerRemoveAll(int p) {
    if (!ProducerLives(p)) return;
    producers[p]->RemoveAllListeners();
    ProducerModel& m = pm[p];
    if (m.depth == 0) {
      m.net.clear();
      m.order.clear();
      return;
    }
    // With order {1, 2} and 3 added during the delivery, net goes from {1, 2, 3} to {3}. The order
    // is left alone so that ProducerApply replaces it at the end.
    for (int x : m.order) m.net.erase(x);  // those waiting to join stay
    // allRemoved outlives the call until the outermost delivery ends, so Handle stops every nested
    // send of this producer after its current receiver.
    m.changed = m.allRemoved = true;
  }
  // The end of the outermost delivery: after a change the list is in
  // address order.
  void ProducerApply(int p) {
    ProducerModel& m = pm[p];
    // A removal followed by adding the same listener leaves net equal but changed set, so the list
    // is still sorted. If listeners only died, the old sequence is kept and just the dead are
    // dropped.
    if (m.changed) {
      m.order.assign(m.net.begin(), m.net.end());
      // Indices would sort by creation, so the listeners' addresses are compared instead;
      // std::less gives a total order even for pointers to unrelated objects.
      std::sort(m.order.begin(), m.order.end(),
                [&](int x, int y) { return std::less<IEventListener<int>*>()(Listener(x), Listener(y)); });
    } else {
      std::erase_if(m.order, [&](int x) { return !EarLives(x); });
    }
    m.changed = m.allRemoved = false;
  }
  void ProducerWalk(int p, Walk walk) {
    if (!ProducerLives(p)) return;
    // Each walk gets a fresh number, which identifies the event and also decides, by its
    // multiples, which listeners consume it.
    const int event = ++serial;
    // Pushed before the real call, because the callbacks look for their walk at the back of
    // frames.
    frames.push_back(Frame{.walk = walk, .owner = p, .event = event, .ears = pm[p].order});
    const std::size_t mine = frames.size() - 1;
    ++pm[p].depth;
    bool consumed = false;
    Producer* producer = producers[p];
    if (walk == Walk::Send)
      consumed = producer->SendEvent(event);
    else if (walk == Walk::Post)
      producer->PostEvent(event);
    else
      producer->ProcessListenerQueues();
    // Every nested walk must have taken its own frame off by now, otherwise the frame popped next
    // would belong to another.
    Expect(frames.size() == mine + 1, "a walk ended inside another");
    const Frame done = std::move(frames.back());
    frames.pop_back();
    // A listener may have destroyed the producer during the call. Its walk may then end early, so
    // neither the remaining receivers nor the answer are checked.
    if (!ProducerLives(p)) return;
    if (!done.stopped) Rest(done.ears, done.at, [&](int x) { return EarLives(x); });
    if (walk == Walk::Send) Expect(consumed == done.consumed, "a send answered other than its listeners");
    if (--pm[p].depth == 0) ProducerApply(p);
  }
  void ProducerDestroy(int p) {
    if (!ProducerLives(p)) return;
    // Cleared before the delete, so that anything the destructor sets off already finds the
    // producer dead.
    producerAlive[p] = 0;
    delete producers[p];
  }

  // ---- listeners ------------------------------------------------------------

  // A walk of a producer (or a direct call) reaches listener x.
  void Reached(int x, Walk walk, int event) {
    Expect(!frames.empty(), "a listener was called outside any walk");
    Frame& f = frames.back();
    // A direct call has no list to follow. It checks the listener and the kind of call kept in ev,
    // then sets stopped so that a second arrival fails.
    if (f.walk == Walk::Direct) {
      Expect(f.owner == x && !f.stopped && f.ev == static_cast<std::size_t>(walk),
             "a direct call reached another listener");
      f.stopped = true;
      return;
    }
    Expect(f.walk == walk && ProducerLives(f.owner), "a listener was called by a walk that does not hold it");
    Expect(!f.stopped, "a send went on after a removal of all");
    Expect(walk == Walk::Queues || f.event == event, "a walk delivered another event");
    // Only life counts here, not net: a listener taken off during the walk is still due, while one
    // that died must be skipped.
    Advance(f.ears, f.at, x, [&](int y) { return EarLives(y); });
  }
  bool Handle(int x, int e) {
    Expect(!frames.empty(), "a listener was called outside any walk");
    // Kept as an index because the rules fired below may push and pop frames of their own; the
    // frame is looked up again afterwards.
    const std::size_t fi = frames.size() - 1;
    // The top frame tells the two ways in apart: the listener working off its own queue, or a
    // producer's send.
    if (frames[fi].walk == Walk::Own) {
      Frame& f = frames[fi];
      Expect(f.owner == x && !f.stopped, "a listener's queue went on after a consumed event");
      Expect(!own[x].empty() && own[x].front() == e, "a listener's queue is not worked off oldest first");
      own[x].pop_front();
    } else {
      Reached(x, Walk::Send, e);
    }
    // Worked out before the rules run, which may destroy the listener. With 3 as its number, event
    // 6 is consumed and event 7 is not.
    const bool consumed = earConsume[x] != 0 && e % earConsume[x] == 0;
    Fire(earRules[x], x, -1, OnHandle);
    Frame& f = frames[fi];
    if (f.walk == Walk::Own) {
      // A consumed event ends the working off of the listener's own queue, whereas in a send it
      // only adds to the answer and the later listeners are still called.
      if (consumed) f.stopped = true;
    } else {
      f.consumed = f.consumed || consumed;
      // Read after the rules, since one of them may have removed all listeners, directly or from a
      // nested walk.
      if (ProducerLives(f.owner) && pm[f.owner].allRemoved) f.stopped = true;
    }
    return consumed;
  }
  void Queued(int x, int e) {
    Reached(x, Walk::Post, e);
    own[x].push_back(e);
  }
  std::size_t OwnStarts(int x) {
    // Checks the outer walk first; the new frame then covers it, so the events handled next are
    // matched against the listener's own queue.
    Reached(x, Walk::Queues, 0);
    frames.push_back(Frame{.walk = Walk::Own, .owner = x});
    return frames.size() - 1;
  }
  void OwnEnds(int x, std::size_t mine) {
    Expect(frames.size() == mine + 1, "a walk ended inside another");
    const bool stopped = frames.back().stopped;
    frames.pop_back();
    // Events queued by rules while the queue is worked off must be handled in the same run too,
    // unless a consumed event ended it. A listener that died on the way is not held to this.
    if (EarLives(x)) Expect(stopped || own[x].empty(), "a listener's queue was left before a consumed event");
  }
  void EarDirect(int x, bool queue) {
    if (!EarLives(x)) return;
    const int event = ++serial;
    frames.push_back(Frame{.walk = Walk::Direct, .owner = x, .event = event});
    // Direct walks have no batch, so ev carries the kind of call that Reached is to expect.
    frames.back().ev = static_cast<std::size_t>(queue ? Walk::Post : Walk::Queues);
    const std::size_t mine = frames.size() - 1;
    if (queue)
      ears[x]->QueueEvent(event);
    else
      ears[x]->ProcessQueuedEvents();
    Expect(frames.size() == mine + 1, "a walk ended inside another");
    frames.pop_back();
  }
  void EarDestroy(int x) {
    // The alive flag is not cleared here but in EarGone, because a tidy listener must still count
    // as living while it takes itself off the lists.
    if (EarLives(x)) delete ears[x];
  }
  // From the listener's destructor: what the watches then do follows.
  void EarGone(int x) {
    if (earTidy[x]) {
      for (std::size_t p = 0; p < producers.size(); ++p) ProducerRemove(static_cast<int>(p), x);
      for (std::size_t q = 0; q < queues.size(); ++q) QueueRemove(static_cast<int>(q), x);
    }
    // From here the model treats the listener as dead. The steps above need it alive, as
    // ProducerRemove and QueueRemove ignore dead ones.
    earAlive[x] = 0;
    for (std::size_t p = 0; p < producers.size(); ++p) {
      if (!producerAlive[p]) continue;
      ProducerModel& m = pm[p];
      m.net.erase(x);
      // During a delivery the order is left untouched; ProducerApply drops the dead at the end.
      // Outside one nothing would do so later, hence the removal at once.
      if (m.depth == 0) std::erase(m.order, x);
    }
    for (std::size_t q = 0; q < queues.size(); ++q) {
      if (!queueAlive[q]) continue;
      QueueModel& m = qm[q];
      if (m.depth == 0) std::erase(m.list, x);
      std::erase(m.pendingAdd, x);
      m.removed.erase(x);
      // Waiting events that name the listener lose the name, so QueueSelf later passes over them
      // and does not add or remove a dead index.
      for (auto* batch : {&m.current, &m.next})
        for (QueuedEvent& e : *batch)
          if (e.ear == x) e.ear = kNobody;
    }
  }

  // ---- handlers -------------------------------------------------------------

  bool DelegateCalled(int h, const Handler& d) const { return Has(hm[h].net, d); }
  void HandAdd(int h, const Handler& d) {
    if (!HandLives(h)) return;
    hands[h]->AddHandler(d);
    HandlerModel& m = hm[h];
    // A delegate equal to one already held counts as the same and is not entered twice.
    if (Has(m.net, d)) return;
    m.net.push_back(d);
    if (m.depth == 0)
      m.order.push_back(d);
    else
      m.changed = true;
  }
  void HandRemove(int h, const Handler& d) {
    if (!HandLives(h)) return;
    hands[h]->RemoveHandler(d);
    HandlerModel& m = hm[h];
    if (!EraseFirst(m.net, d)) return;
    if (m.depth == 0)
      EraseFirst(m.order, d);
    else
      m.changed = true;
  }
  void HandRemoveAll(int h) {
    if (!HandLives(h)) return;
    hands[h]->RemoveAllHandlers();
    HandlerModel& m = hm[h];
    if (m.depth == 0) {
      m.net.clear();
      m.order.clear();
      return;
    }
    // Takes off what the list held when the outermost delivery began; delegates added since then
    // are not in order and stay.
    std::erase_if(m.net, [&](const Handler& d) { return Has(m.order, d); });
    m.changed = m.allRemoved = true;
  }
  void HandApply(int h) {
    HandlerModel& m = hm[h];
    if (m.changed) {
      // No search for dead objects is needed, because TargetDestroy takes an object's delegates
      // off every living handler first.
      m.order = m.net;
      std::sort(m.order.begin(), m.order.end());
    }
    m.changed = m.allRemoved = false;
  }
  void HandQueue(int h) {
    if (!HandLives(h)) return;
    const int event = ++serial;
    hands[h]->QueueEvent(event);
    hm[h].queue.push_back(event);
  }
  // The handler's queue: the events that reached no delegate are passed.
  void NextQueued(Frame& f, int e) {
    std::deque<int>& queue = hm[f.owner].queue;
    // With {4, 5, 6} queued and a call for 6, events 4 and 5 were passed without any call. That is
    // right only if no held delegate is due, which Rest checks for each of them from the start of
    // the list.
    for (;;) {
      Expect(!queue.empty(), "a handler delivered an event it did not hold");
      const int v = queue.front();
      queue.pop_front();
      if (v == e) break;
      Rest(f.delegates, 0, [&](const Handler& d) { return DelegateCalled(f.owner, d); });
    }
    f.current = true;
    f.event = e;
    f.at = 0;
  }
  void HandWalk(int h, Walk walk) {
    if (!HandLives(h)) return;
    // A queue walk has no event of its own; NextQueued fills in the one being delivered when the
    // first call comes.
    const int event = walk == Walk::HandlerSend ? ++serial : 0;
    frames.push_back(Frame{.walk = walk, .owner = h, .event = event, .delegates = hm[h].order});
    const std::size_t mine = frames.size() - 1;
    ++hm[h].depth;
    Hand* hand = hands[h];
    if (walk == Walk::HandlerSend)
      Expect(!hand->SendEvent(event), "a handler's send answered true");
    else
      hand->ProcessQueuedEvents();
    Expect(frames.size() == mine + 1, "a walk ended inside another");
    Frame done = std::move(frames.back());
    frames.pop_back();
    if (!HandLives(h)) return;
    auto called = [&](const Handler& d) { return DelegateCalled(h, d); };
    if (walk == Walk::HandlerSend) {
      if (!done.stopped) Rest(done.delegates, done.at, called);
    } else {
      // First the event under delivery must have reached every delegate still due, then each event
      // left in the queue must be one that had nobody to go to. The loop empties the model's queue
      // as it checks.
      if (done.current) Rest(done.delegates, done.at, called);
      for (; !hm[h].queue.empty(); hm[h].queue.pop_front()) Rest(done.delegates, 0, called);
    }
    if (--hm[h].depth == 0) HandApply(h);
  }
  void HandDestroy(int h) {
    if (!HandLives(h)) return;
    handAlive[h] = 0;
    delete hands[h];
  }
  void DelegateReached(int t, int fn, int e) {
    Expect(!frames.empty(), "a delegate was called outside any walk");
    const std::size_t fi = frames.size() - 1;
    // The delegate is rebuilt from the object and the method's number, so it can be compared with
    // the held ones.
    const Handler d = Delegate(targets[t], fn);
    {
      Frame& f = frames[fi];
      Expect((f.walk == Walk::HandlerSend || f.walk == Walk::HandlerQueue) && HandLives(f.owner),
             "a delegate was called by a walk that does not hold it");
      auto called = [&](const Handler& x) { return DelegateCalled(f.owner, x); };
      if (f.walk == Walk::HandlerSend) {
        Expect(!f.stopped, "a send went on after a removal of all");
        Expect(f.event == e, "a handler delivered another event");
      } else if (!f.current || f.event != e) {
        // A call with a new event number means the previous event is finished, so no delegate
        // still due for it may have been left out.
        if (f.current) Rest(f.delegates, f.at, called);
        NextQueued(f, e);
      }
      Advance(f.delegates, f.at, d, called);
    }
    Fire(targetRules[t], -1, t, OnHandle);
    Frame& f = frames[fi];
    // Only a send is stopped this way. A queue walk needs no flag, because after a removal of all
    // the removed delegates are no longer in net and so no longer due.
    if (f.walk == Walk::HandlerSend && HandLives(f.owner) && hm[f.owner].allRemoved) f.stopped = true;
  }
  // The owner of a delegate's object takes its delegates off every handler
  // before destroying it.
  void TargetDestroy(int t) {
    if (!TargetLives(t)) return;
    for (std::size_t h = 0; h < hands.size(); ++h)
      for (int fn : {0, 1}) HandRemove(static_cast<int>(h), Delegate(targets[t], fn));
    targetAlive[t] = 0;
    delete targets[t];
  }

  // ---- queues ---------------------------------------------------------------

  bool QueueCalls(int q, int x) const { return x != kSelf && EarLives(x) && !qm[q].removed.count(x); }
  void QueueAddModel(int q, int x) {
    QueueModel& m = qm[q];
    // Adding a listener that was removed during the same delivery only cancels the removal: it
    // keeps its old place and is due again in the running walk.
    if (m.depth > 0 && m.removed.erase(x)) return;
    if (Has(m.list, x)) return;
    if (m.depth == 0)
      m.list.push_back(x);
    else if (!Has(m.pendingAdd, x))
      m.pendingAdd.push_back(x);
  }
  void QueueRemoveModel(int q, int x) {
    QueueModel& m = qm[q];
    if (m.depth == 0) {
      EraseFirst(m.list, x);
    } else if (!EraseFirst(m.pendingAdd, x) && Has(m.list, x)) {
      m.removed.insert(x);
    }
  }
  void QueueAdd(int q, int x) {
    if (!QueueLives(q) || !EarLives(x)) return;
    queues[q]->AddListener(GlobalListener(x));
    QueueAddModel(q, x);
  }
  void QueueRemove(int q, int x) {
    if (!QueueLives(q) || !EarLives(x)) return;
    queues[q]->RemoveListener(GlobalListener(x));
    QueueRemoveModel(q, x);
  }
  // The queue's own turn: it is first in its list.
  void QueueSelf(int q, const QueuedEvent& e) {
    // Covers the named events, which concern no listener, and those whose listener died while they
    // waited.
    if (e.ear < 0) return;
    if (e.type == 1) QueueAddModel(q, e.ear);
    if (e.type == 2) QueueRemoveModel(q, e.ear);
  }
  // An event: one of the two named ones, or one of the queue's own about
  // listener x.
  bool MakeQueued(int q, std::uint8_t kind, int x, QueuedEvent* e) {
    // The two low bits pick the event and bit 2 the form of the call. Kind 6 is an event to add a
    // listener: QueueQueue passes it as a struct, QueueSend by name.
    const int which = kind % 4;
    if (which >= 2 && !EarLives(x)) return false;
    static constexpr int kOwn[] = {1, 2};
    *e = {which < 2 ? (which ? qm[q].e2 : qm[q].e1) : kOwn[which - 2], which < 2 ? kNobody : x, ++serial};
    return true;
  }
  static const char* Name(int which) {
    static const char* const kNames[] = {"E1", "E2", "Queue.AddListener", "Queue.RemoveListener"};
    return kNames[which % 4];
  }
  std::intptr_t Param1(const QueuedEvent& e) const {
    // Must be the same base pointer that QueueAdd hands over, as an Ear converted to its other
    // base may have a different address.
    return e.ear >= 0 ? reinterpret_cast<std::intptr_t>(GlobalListener(e.ear)) : 0;
  }
  void QueueQueue(int q, std::uint8_t kind, int x) {
    QueuedEvent e{};
    if (!QueueLives(q) || !MakeQueued(q, kind, x, &e)) return;
    if (kind & 4) {
      tGlobalEvent g{
          .Type = e.type, .Param1 = Param1(e), .Param2 = e.serial, .Param3 = 0, .Param4 = 0, .Text = "", .Params = {}};
      queues[q]->QueueEvent(g);
    } else {
      queues[q]->QueueEvent(Name(kind), Param1(e), e.serial, 0, 0);
    }
    // Events queued during a delivery go to next, so the batch of a running pass does not grow
    // under it.
    QueueModel& m = qm[q];
    (m.depth > 0 ? m.next : m.current).push_back(e);
  }
  void QueueEnd(int q) {
    QueueModel& m = qm[q];
    // The order of steps counts: the dead leave first, then waiting events join those still in
    // current, which a plain send does not clear, then new listeners go to the end, and finally
    // the removed ones leave.
    std::erase_if(m.list, [&](int x) { return x != kSelf && !EarLives(x); });
    m.current.insert(m.current.end(), m.next.begin(), m.next.end());
    m.next.clear();
    m.list.insert(m.list.end(), m.pendingAdd.begin(), m.pendingAdd.end());
    m.pendingAdd.clear();
    for (int x : m.removed) std::erase(m.list, x);
    m.removed.clear();
  }
  void QueueSend(int q, std::uint8_t kind, int x) {
    QueuedEvent e{};
    if (!QueueLives(q) || !MakeQueued(q, kind, x, &e)) return;
    Expect(qm[q].list.front() == kSelf, "the queue is not first in its own list");
    // The list is copied before QueueSelf runs, so a listener that this very event adds does not
    // receive it.
    frames.push_back(Frame{.walk = Walk::QueueSend, .owner = q, .event = e.serial, .ears = qm[q].list});
    const std::size_t mine = frames.size() - 1;
    // Raised before QueueSelf, so that an add or remove event is modelled as a change made inside
    // a delivery and waits for QueueEnd.
    ++qm[q].depth;
    QueueSelf(q, e);
    if (kind & 4)
      queues[q]->SendEvent(Name(kind), "", Param1(e), e.serial, 0, 0);
    else
      queues[q]->SendEvent(tGlobalEvent{
          .Type = e.type, .Param1 = Param1(e), .Param2 = e.serial, .Param3 = 0, .Param4 = 0, .Text = "", .Params = {}});
    Expect(frames.size() == mine + 1, "a walk ended inside another");
    const Frame done = std::move(frames.back());
    frames.pop_back();
    if (!QueueLives(q)) return;
    Rest(done.ears, done.at, [&](int y) { return QueueCalls(q, y); });
    if (--qm[q].depth == 0) QueueEnd(q);
  }
  // A pass, listener by listener: the pairs it passes over are those of
  // listeners it must not call, each ending that listener's share.
  void PassTo(Frame& f, int x, int serialOf) {
    // With listeners {self, 2, 5} and events {10, 11}, the call (2, 10) skips the queue's place
    // and sets ev to 1. If (5, 10) comes next, listener 2 missed event 11, which is accepted only
    // if it died or was removed; then 5 starts again at ev 0.
    for (;;) {
      Expect(f.at < f.ears.size(), "a pass called a listener it does not hold, or out of order");
      const int y = f.ears[f.at];
      // The queue's own place and a listener that has had the whole batch are passed without a
      // check.
      if (y == kSelf || f.ev == f.batch.size()) {
        ++f.at;
        f.ev = 0;
        continue;
      }
      if (y == x && f.batch[f.ev].serial == serialOf) {
        Expect(QueueCalls(f.owner, x), "a pass called a listener it must not");
        ++f.ev;
        return;
      }
      // This also catches a listener that is due but gets its events out of sequence, since the
      // wrong serial does not match above.
      Expect(!QueueCalls(f.owner, y), "a pass passed over a listener it must call");
      ++f.at;
      f.ev = 0;
    }
  }
  void QueueProcess(int q) {
    if (!QueueLives(q)) return;
    if (qm[q].depth > 0) {  // from inside a delivery: nothing happens
      queues[q]->ProcessEvents();
      return;
    }
    Expect(qm[q].list.front() == kSelf, "the queue is not first in its own list");
    frames.push_back(Frame{.walk = Walk::QueuePass, .owner = q, .ears = qm[q].list, .batch = qm[q].current});
    const std::size_t mine = frames.size() - 1;
    ++qm[q].depth;
    // The queue comes first in its list and gets the whole batch before any other listener, so all
    // its own events are applied to the model before the real pass starts.
    for (const QueuedEvent& e : qm[q].current) QueueSelf(q, e);
    queues[q]->ProcessEvents();
    Expect(frames.size() == mine + 1, "a walk ended inside another");
    Frame done = std::move(frames.back());
    frames.pop_back();
    if (!QueueLives(q)) return;
    // Goes on from the last call made: each listener with events left over must be one that may
    // not be called any more. ev returns to 0 for every listener after the first.
    for (; done.at < done.ears.size(); ++done.at, done.ev = 0) {
      const int y = done.ears[done.at];
      if (y != kSelf && done.ev < done.batch.size())
        Expect(!QueueCalls(q, y), "a pass ended before a listener it must call");
    }
    // Cleared before QueueEnd, which puts the events queued meanwhile into current for the next
    // pass.
    qm[q].current.clear();
    if (--qm[q].depth == 0) QueueEnd(q);
  }
  void QueueDestroy(int q) {
    if (!QueueLives(q)) return;
    queueAlive[q] = 0;
    delete queues[q];
  }
  void GlobalReached(int x, const tGlobalEvent& e) {
    Expect(!frames.empty(), "a global listener was called outside any walk");
    Frame& f = frames.back();
    Expect((f.walk == Walk::QueueSend || f.walk == Walk::QueuePass) && QueueLives(f.owner),
           "a global listener was called by a walk that does not hold it");
    if (f.walk == Walk::QueueSend) {
      Expect(e.Param2 == f.event, "a send delivered another event");
      Advance(f.ears, f.at, x, [&](int y) { return QueueCalls(f.owner, y); });
    } else {
      PassTo(f, x, static_cast<int>(e.Param2));
    }
    // Comes last because a rule may destroy the listener or the queue; nothing of the frame is
    // used after it.
    Fire(earRules[x], x, -1, OnGlobal);
  }

  // ---- actions --------------------------------------------------------------

  int PickEar(std::uint8_t b, int self) const {
    // Inside a rule a quarter of the byte values mean the acting listener itself. Otherwise 13
    // with five listeners gives 13 / 4 = 3. The choice may be a dead one, which the actions then
    // ignore.
    if (self >= 0 && b % 4 == 0) return self;
    return ears.empty() ? -1 : static_cast<int>((b / 4) % ears.size());
  }
  Handler PickDelegate(std::uint8_t b) const {
    const int t = static_cast<int>((b / 2) % targets.size());
    // A dead object gives an empty delegate, which Act tests for before using it. With three
    // objects, 5 picks object 2 and its method Other.
    return TargetLives(t) ? Delegate(targets[t], b & 1) : Handler();
  }
  void Fire(std::vector<Rule>& rules, int ear, int target, Trigger trigger) {
    for (std::size_t r = 0; r < rules.size(); ++r) {
      if (actions >= kMaxActions || depth >= kMaxDepth) return;
      if (rules[r].trigger != trigger || rules[r].budget <= 0) continue;
      // Spent before the action runs, so a rule that sets itself off again finds its budget
      // already reduced.
      --rules[r].budget;
      ++actions;
      ++depth;
      const Rule copy = rules[r];
      Act(copy.action, copy.a, copy.b, ear, target);
      --depth;
      // The listener may have been destroyed by its own action, and the dead take no further
      // action.
      if (ear >= 0 && !EarLives(ear)) return;  // its rules went with it
      if (target >= 0 && !TargetLives(target)) return;
    }
  }
  void Act(std::uint8_t action, std::uint8_t a, std::uint8_t b, int self, int selfTarget) {
    // The remainders need containers that are never empty. The entry point creates at least one
    // object of each kind before the first action, and entries are never erased.
    const int p = static_cast<int>(a % producers.size());
    const int h = static_cast<int>(a % hands.size());
    const int q = static_cast<int>(a % queues.size());
    const int x = PickEar(b, self);
    const int t = selfTarget >= 0 && b % 4 == 0 ? selfTarget : static_cast<int>((b / 4) % targets.size());
    const Handler d = PickDelegate(b);
    switch (action % 27) {
      case 0: ProducerAdd(p, x); break;
      case 1: ProducerRemove(p, x); break;
      case 2: ProducerRemoveAll(p); break;
      case 3: ProducerWalk(p, Walk::Send); break;
      case 4: ProducerWalk(p, Walk::Post); break;
      case 5: ProducerWalk(p, Walk::Queues); break;
      case 6: ProducerDestroy(p); break;
      case 7: EarDestroy(x); break;
      case 8: EarDirect(x, false); break;
      case 9: EarDirect(x, true); break;
      case 10:
        if (d) HandAdd(h, d);
        break;
      case 11:
        if (d) HandRemove(h, d);
        break;
      case 12: HandRemoveAll(h); break;
      case 13: HandWalk(h, Walk::HandlerSend); break;
      case 14: HandQueue(h); break;
      case 15: HandWalk(h, Walk::HandlerQueue); break;
      case 16: HandDestroy(h); break;
      case 17: TargetDestroy(t); break;
      case 18: QueueAdd(q, x); break;
      case 19: QueueRemove(q, x); break;
      // The listener comes from a here, because b already holds the kind of event.
      case 20: QueueQueue(q, b, PickEar(a, self)); break;
      case 21: QueueSend(q, b, PickEar(a, self)); break;
      case 22: QueueProcess(q); break;
      case 23: QueueDestroy(q); break;
      case 24: {  // a newcomer joins a producer, or a queue
        // No bytes are passed, so a creation in the middle of a walk does not consume input.
        const int n = NewEar(nullptr);
        if (n < 0) break;
        (b & 1) ? QueueAdd(q, n) : ProducerAdd(p, n);
        break;
      }
      case 25: {
        const int n = NewTarget(nullptr);
        if (n >= 0) HandAdd(h, Delegate(targets[n], b & 1));
        break;
      }
      // Reached by remainder 26 alone; b then chooses which of the three kinds is created.
      default:
        if (b % 3 == 0)
          NewProducer();
        else if (b % 3 == 1)
          NewHand();
        else
          NewQueue();
        break;
    }
  }

  // Everything that lives goes, in an order the input picks.
  void End(std::uint8_t order) {
    // Destroying the listeners first leaves the producers and queues to cope with their going; the
    // other order leaves the listeners to outlive their lists. Objects already dead are skipped.
    auto ears_ = [&] {
      for (std::size_t x = 0; x < ears.size(); ++x) EarDestroy(static_cast<int>(x));
    };
    auto targets_ = [&] {
      for (std::size_t t = 0; t < targets.size(); ++t) TargetDestroy(static_cast<int>(t));
    };
    auto rest = [&] {
      for (std::size_t p = 0; p < producers.size(); ++p) ProducerDestroy(static_cast<int>(p));
      for (std::size_t h = 0; h < hands.size(); ++h) HandDestroy(static_cast<int>(h));
      for (std::size_t q = 0; q < queues.size(); ++q) QueueDestroy(static_cast<int>(q));
    };
    if (order & 1) {
      ears_();
      targets_();
      rest();
    } else {
      rest();
      targets_();
      ears_();
    }
  }
};

// The listener's bases still exist at this point, so its pointers can be handed to RemoveListener.
Ear::~Ear() { g_run->EarGone(id_); }
bool Ear::HandleEvent(const int& e) { return g_run->Handle(id_, e); }
void Ear::QueueEvent(const int& e) {
  // Copied because the listener may be gone by the time the index is needed again.
  const int id = id_;
  g_run->Queued(id, e);
  // The event is stored before the rules run, so a rule that works off this queue at once finds it
  // there.
  EventListener<int>::QueueEvent(e);
  g_run->Fire(g_run->earRules[id], id, -1, OnQueue);
}
void Ear::ProcessQueuedEvents() {
  const int id = id_;
  const std::size_t mine = g_run->OwnStarts(id);
  // Handling the events fires rules that may destroy this listener, so afterwards only the local
  // copies are used.
  EventListener<int>::ProcessQueuedEvents();
  g_run->OwnEnds(id, mine);
}
void Ear::ProcessEvent(const tGlobalEvent& e) { g_run->GlobalReached(id_, e); }
void Target::On(const int& e) { g_run->DelegateReached(id_, 0, e); }
void Target::Other(const int& e) { g_run->DelegateReached(id_, 1, e); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  Bytes bytes(data, size);
  Run run;
  g_run = &run;
  // Bit 0 asks for a second handler, and the higher bits give the counts and the order of
  // destruction. 0x2B makes two handlers, three listeners and four delegate objects, and destroys
  // the listeners first.
  const std::uint8_t shape = bytes.Next();
  run.NewProducer();
  run.NewProducer();
  run.NewHand();
  if (shape & 1) run.NewHand();
  run.NewQueue();
  const int earCount = 2 + (shape >> 1) % 4;
  for (int i = 0; i < earCount; ++i) run.NewEar(&bytes);
  const int targetCount = 2 + (shape >> 3) % 3;
  for (int i = 0; i < targetCount; ++i) run.NewTarget(&bytes);
  // Who starts where: each listener on the producers and the queue its
  // bits name, each handler with the delegates its bits name.
  for (int x = 0; x < earCount; ++x) {
    const std::uint8_t where = bytes.Next();
    if (where & 1) run.ProducerAdd(0, x);
    if (where & 2) run.ProducerAdd(1, x);
    if (where & 4) run.QueueAdd(0, x);
  }
  for (std::size_t h = 0; h < run.hands.size(); ++h) {
    const std::uint8_t which = bytes.Next();
    // Bit i names object i / 2 and method i % 2. With only two objects, bits 4 to 7 name the same
    // delegates as bits 0 to 3, so adding a delegate twice is covered as well.
    for (int i = 0; i < 8; ++i)
      if (which & (1 << i)) run.HandAdd(static_cast<int>(h), run.PickDelegate(static_cast<std::uint8_t>(i)));
  }
  while (!bytes.Done() && run.actions < kMaxActions) {
    const std::uint8_t action = bytes.Next(), a = bytes.Next(), b = bytes.Next();
    // The same counter is raised by Fire, so rules and top-level actions share one limit.
    ++run.actions;
    run.Act(action, a, b, -1, -1);
    // Outside any action no walk may be open; a frame left here would be taken for the caller of
    // the next callback.
    Expect(run.frames.empty(), "a walk was left running");
  }
  // Must come before g_run is cleared, since every listener destroyed here still reports to the
  // model.
  run.End(shape >> 5);
  g_run = nullptr;
  return 0;
}
