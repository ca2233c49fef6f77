// Builds a user-interface tree from the input's bytes and gives its
// components handlers that destroy components while the tree's walks call
// them: the component itself, its parent, siblings, children, the top level,
// the whole tree or the displayer, and more besides (closing, detaching and
// moving components, adding siblings, queuing events, moving the focus, the
// capture and the modal state, sending input and resizes, loading and
// writing trees, setting texture sections and fonts, taking children out
// from inside a handler). The handlers run on component events, output
// handlers, output listeners of a component or of the displayer, ticks, the
// display pass, the load hooks of trees built from XML, and the overrides
// that the walks over children and the edge questions call (client
// rectangle, edge sizes, font, hit test, search by ID, writing to XML,
// caption); the rest of the bytes drive the tree with updates, display
// passes, resizes, keys, characters, the mouse, queued events, deletes mixed
// with the container's RemoveAllComponents, and those walks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "core/Conversion.h"
#include "core/XML.h"
#include "devices/InputEvent.h"
#include "fuzz/FuzzSupport.h"
#include "gui/GUI.h"
#include "platform/Start.h"

namespace {

using namespace GUI;
using Vek::Strings::XMLElement;

constexpr std::uint32_t kPoke = 0x7777;  // a component event with no meaning
constexpr std::size_t kMaxNodes = 40;
constexpr int kMaxActions = 160;  // per input, so that every input ends
constexpr int kMaxDepth = 6;      // handlers acting inside handlers
constexpr int kExtent = 96;

class Page : public Vek::Graphic::GFXPage {
 public:
  Page() {
    SetSize(kExtent, 64, 16);
    buffer_.assign(static_cast<std::size_t>(Pitch()) * 64, 0);
    pixels_ = buffer_.data();
  }

 private:
  std::vector<std::uint8_t> buffer_;
};

using Fuzz::Bytes;

// Where a rule acts: a component event of a type, an output handler or an
// output listener (of the node, or of the displayer hearing the node) of a
// type, the tick, the client area or the frame drawn, the load hook of the
// node built from XML, and the node's overrides of the client rectangle,
// the edge sizes, the font, the hit test, the search by ID, the writing to
// XML and the caption.
enum Trigger : std::uint8_t {
  OnEvent,
  OnOutputHandler,
  OnListener,
  OnTopListener,
  OnTick,
  OnClient,
  OnFrame,
  OnLoad,
  OnRecalc,
  OnEdge,
  OnFont,
  OnInside,
  OnFind,
  OnSave,
  OnCaption,
  kTriggers
};

constexpr std::uint32_t kEventTypes[] = {
    CE_DisplayerResized, CE_KeyDown, CE_KeyUp,     CE_Char,        CE_MouseEnter,        CE_MouseLeave, CE_MouseMove,
    CE_LeftDown,         CE_LeftUp,  CE_RightDown, CE_FocusGained, CE_FocusLost,         CE_Added,      CE_Removed,
    CE_SetPosition,      kPoke,      CE_Close,     CE_DragQuery,   CE_NonClientMouseMove};
constexpr std::uint32_t kOutputTypes[] = {OE_LeftDown,        OE_LeftUp,  OE_MouseMove,      OE_MouseEnter,
                                          OE_MouseLeave,      OE_KeyDown, OE_Char,           OE_FocusLost,
                                          OE_FocusGained,     OE_Moved,   OE_Deleted,        OE_Closed,
                                          OE_Added,           OE_Removed, OE_ChildAdded,     OE_CaptureLost,
                                          OE_DragItemRequest, OE_Dropped, OE_DroppedNowhere, OE_DragStarted};

struct Rule {
  Trigger trigger;
  std::uint32_t type;  // the event type, for the triggers that have one
  std::uint8_t action;
  std::uint8_t target;
  std::uint8_t arg;
  int budget;
};

class Node;
class Ear;

// What one input built; every pointer it keeps into the tree is checked
// against the live marks before use.
struct Run {
  // The displayer, while it lives: a handler may destroy it.
  GUIComponentDisplayer* D() const { return displayerLives && displayerLives->Lives() ? displayer : nullptr; }
  GUIComponentDisplayer* displayer = nullptr;
  std::optional<ContainerWatch> displayerLives;
  Bytes* bytes = nullptr;  // what new nodes built from XML read their rules from
  std::vector<Node*> nodes;
  std::vector<char> alive;
  std::vector<std::vector<Rule>> rules;  // by node
  std::vector<std::unique_ptr<Ear>> ears;
  int actions = 0;
  int depth = 0;

  bool Lives(std::size_t i) const { return i < alive.size() && alive[i]; }
  Node* At(std::size_t i) const { return Lives(i) ? nodes[i] : nullptr; }
  Node* NewNode(Bytes* bytes, ComponentContainer* parent);
  int IndexOf(const Component* c) const;
  // Runs the rules of node i for a trigger; true when one acted.
  bool Fire(std::size_t i, Trigger trigger, std::uint32_t type, DragInfo* drag);
  void Act(std::size_t i, const Rule& rule, DragInfo* drag);
  Component* Target(std::size_t i, const Rule& rule);
  Component* Pick(std::size_t i, const Rule& rule);
  // Builds a tree from a description the bytes give, through the
  // displayer's registry, and places what it answers under parent (or the
  // displayer).
  void Load(Bytes* from, ComponentContainer* parent);
  // The load hook.
  void Loaded(XMLElement*, Component* c) {
    const int i = IndexOf(c);
    if (i >= 0) Fire(static_cast<std::size_t>(i), OnLoad, 0, nullptr);
  }
};

Run* g_run = nullptr;

class Node : public GUIComponent {
 public:
  Node(std::size_t index, int x, int y, int w, int h)
      : GUIComponent(x, y, w, h, static_cast<std::int32_t>(index + 1)), index_(index) {}
  ~Node() override { g_run->alive[index_] = 0; }
  std::size_t Index() const { return index_; }

  bool HandleEvent(const ComponentEvent& e) override {
    const std::size_t me = index_;
    DragInfo* drag = e.type == CE_DragQuery ? e.DragInfoParam() : nullptr;
    const bool acted = g_run->Fire(me, OnEvent, e.type, drag);
    if (!g_run->Lives(me)) return false;
    if (acted && e.type == CE_DragQuery) return true;
    return GUIComponent::HandleEvent(e);
  }
  void Tick(float) override { g_run->Fire(index_, OnTick, 0, nullptr); }
  // The overrides the walks call; each goes on only while the node lives.
  void RecalcClientRect() override {
    const std::size_t me = index_;
    g_run->Fire(me, OnRecalc, 0, nullptr);
    if (g_run->Lives(me)) GUIComponent::RecalcClientRect();
  }
  int GetEdgeWidth(int piece) override {
    const std::size_t me = index_;
    g_run->Fire(me, OnEdge, 0, nullptr);
    return g_run->Lives(me) ? GUIComponent::GetEdgeWidth(piece) : 0;
  }
  void SetFont(Vek::Font* font) override {
    const std::size_t me = index_;
    g_run->Fire(me, OnFont, 0, nullptr);
    if (g_run->Lives(me)) GUIComponent::SetFont(font);
  }
  bool IsInside(const math::vector2<int>& point) override {
    const std::size_t me = index_;
    g_run->Fire(me, OnInside, 0, nullptr);
    return !g_run->Lives(me) || GUIComponent::IsInside(point);  // one it destroyed was hit
  }
  Component* FindComponent(std::int32_t id) override {
    const std::size_t me = index_;
    g_run->Fire(me, OnFind, 0, nullptr);
    return g_run->Lives(me) ? GUIComponent::FindComponent(id) : nullptr;
  }
  void SaveToXML(XMLElement* element) override {
    const std::size_t me = index_;
    g_run->Fire(me, OnSave, 0, nullptr);
    if (g_run->Lives(me)) GUIComponent::SaveToXML(element);
  }
  Vek::string GetCaption() const override {
    const std::size_t me = index_;
    g_run->Fire(me, OnCaption, 0, nullptr);
    return g_run->Lives(me) ? GUIComponent::GetCaption() : Vek::string();
  }
  bool Display(ComponentDisplayerBase* d) override {
    const std::size_t me = index_;
    GUIComponent::Display(d);
    return g_run->Lives(me) && !g_run->Fire(me, OnClient, 0, nullptr);
  }
  bool DisplayNonClient(ComponentDisplayerBase* d) override {
    const std::size_t me = index_;
    GUIComponent::DisplayNonClient(d);
    return g_run->Lives(me) && !g_run->Fire(me, OnFrame, 0, nullptr);
  }
  // The output handler of this node.
  void OnOutput(const OutputEvent& e) {
    const bool drag = e.type >= OE_DragStarted && e.type <= OE_DragItemRequest && e.param1;
    g_run->Fire(index_, OnOutputHandler, e.type, drag ? e.DragInfoParam() : nullptr);
  }

 private:
  std::size_t index_;
};

// An output listener of a node or of the displayer; it takes itself off its
// producer when it goes, if that still lives.
class Ear : public EventListener<OutputEvent> {
 public:
  Ear(ComponentContainer* producer, std::size_t node, Trigger trigger)
      : producer_(producer), lives_(producer), node_(node), trigger_(trigger) {
    producer->AddListener(this);
  }
  ~Ear() override {
    if (lives_.Lives()) producer_->RemoveListener(this);
  }
  bool HandleEvent(const OutputEvent& e) override {
    if (trigger_ == OnTopListener && g_run->IndexOf(e.source) != static_cast<int>(node_)) return false;
    g_run->Fire(node_, trigger_, e.type, nullptr);
    return false;
  }

 private:
  ComponentContainer* producer_;
  ContainerWatch lives_;
  std::size_t node_;
  Trigger trigger_;
};

Node* Run::NewNode(Bytes* bytes, ComponentContainer* parent) {
  if (nodes.size() >= kMaxNodes) return nullptr;
  const std::size_t i = nodes.size();
  const int x = bytes ? bytes->Next() % kExtent : 4, y = bytes ? bytes->Next() % 64 : 4;
  const int w = bytes ? 1 + bytes->Next() % 48 : 8, h = bytes ? 1 + bytes->Next() % 32 : 8;
  auto* n = new Node(i, x, y, w, h);
  nodes.push_back(n);
  alive.push_back(1);
  rules.emplace_back();
  if (bytes) {
    static constexpr std::uint32_t kFlags[] = {CF_TabStop, CF_Movable, CF_DragSource, CF_DropTarget, CF_NoFocusOnClick};
    const std::uint8_t flags = bytes->Next();
    std::uint32_t set = 0;
    for (int b = 0; b < 5; ++b)
      if (flags & (1 << b)) set |= kFlags[b];
    n->ModifyFlags(set, 0);
    const int ruleCount = bytes->Next() % 4;
    for (int r = 0; r < ruleCount; ++r) {
      Rule rule{};
      rule.trigger = static_cast<Trigger>(bytes->Next() % kTriggers);
      const std::uint8_t t = bytes->Next();
      rule.type = rule.trigger == OnEvent ? kEventTypes[t % std::size(kEventTypes)]
                                          : kOutputTypes[t % std::size(kOutputTypes)];
      rule.action = bytes->Next();
      rule.target = bytes->Next();
      rule.arg = bytes->Next();
      rule.budget = 1 + bytes->Next() % 3;
      rules[i].push_back(rule);
      if (rule.trigger == OnOutputHandler) n->AddOutputHandler(rule.type, OutputHandler(n, &Node::OnOutput));
      if (rule.trigger == OnListener) ears.push_back(std::make_unique<Ear>(n, i, OnListener));
      if (rule.trigger == OnTopListener && D()) ears.push_back(std::make_unique<Ear>(D(), i, OnTopListener));
    }
  }
  if (parent) parent->AddComponent(n);
  return n;
}

int Run::IndexOf(const Component* c) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (alive[i] && nodes[i] == c) return static_cast<int>(i);
  return -1;
}

bool Run::Fire(std::size_t i, Trigger trigger, std::uint32_t type, DragInfo* drag) {
  bool acted = false;
  for (std::size_t r = 0; r < rules[i].size(); ++r) {
    if (!Lives(i) || actions >= kMaxActions || depth >= kMaxDepth) break;
    Rule& rule = rules[i][r];
    const bool typed = trigger < OnTick;
    if (rule.trigger != trigger || (typed && rule.type != type) || rule.budget <= 0) continue;
    --rule.budget;
    ++actions;
    ++depth;
    const Rule copy = rule;  // the rules may grow meanwhile
    Act(i, copy, drag);
    --depth;
    acted = true;
  }
  return acted;
}

// What the rule acts on, among the live nodes only.
Component* Run::Target(std::size_t i, const Rule& rule) {
  Component* t = Pick(i, rule);
  return IndexOf(t) >= 0 ? t : nullptr;
}

Component* Run::Pick(std::size_t i, const Rule& rule) {
  Node* self = At(i);
  if (!self) return nullptr;
  ComponentContainer* level = self->GetParentContainer();
  switch (rule.target % 9) {
    case 0: return self;
    case 1: return self->GetParent();
    case 2: return level ? level->GetPreviousChild(self) : nullptr;
    case 3: return level ? level->GetNextChild(self) : nullptr;
    case 4: return self->GetFirstChild();
    case 5: {
      Component* top = self;
      while (top->GetParent()) top = top->GetParent();
      return top;
    }
    case 6: return At(rule.arg % std::max<std::size_t>(nodes.size(), 1));
    case 7: return D() ? D()->GetFocus() : nullptr;
    default: return D() ? D()->GetHover() : nullptr;
  }
}

// The registry's creator of "Node": a node that reads its place and rules
// from the bytes of the run.
ICloneAble* CreateNode() { return g_run->NewNode(g_run->bytes, nullptr); }

// A description of up to eight elements, each under an earlier one, side
// by side; some name a class that is not registered.
std::unique_ptr<XMLElement> Describe(Bytes* from) {
  const auto element = [](bool registered, int x, int width) {
    auto e = std::make_unique<XMLElement>("C", "");
    e->SetAttribute("Class", registered ? "Node" : "Nowhere");
    e->SetAttribute("X", Vek::Conversion::ToDecimal(x));
    e->SetAttribute("Width", Vek::Conversion::ToDecimal(width));
    e->SetAttribute("Height", "12");
    return e;
  };
  const int count = 1 + from->Next() % 8;
  std::unique_ptr<XMLElement> root = element(true, 0, 40);
  std::vector<XMLElement*> made{root.get()};
  for (int i = 1; i < count; ++i) {
    const std::uint8_t b = from->Next();
    XMLElement* e = element(!(b & 0x80), b % 40, 4 + b % 12).release();
    made[b % made.size()]->AddChild(e);
    made.push_back(e);
  }
  return root;
}

void Run::Load(Bytes* from, ComponentContainer* parent) {
  GUIComponentDisplayer* d = D();
  if (!d || !from) return;
  const std::unique_ptr<XMLElement> description = Describe(from);
  const ContainerWatch parentLives(parent);
  Component* built = d->ComponentFromXML(description.get());
  if (!built) return;
  // What the load answers lives.
  if (IndexOf(built) < 0) __builtin_trap();
  if (built->GetParentContainer()) return;  // a hook placed it
  ComponentContainer* to = parentLives.Lives() ? parent : D();
  if (to)
    to->AddComponent(built);
  else
    delete built;
}

// The fonts a replacement swaps, by a byte: none (what the nodes start
// with) and two fonts.
Vek::Font* FontOf(std::uint8_t b) {
  static Vek::Font a, c;
  Vek::Font* const fonts[] = {nullptr, &a, &c};
  return fonts[b % 3];
}

void Run::Act(std::size_t i, const Rule& rule, DragInfo* drag) {
  Component* t = Target(i, rule);
  const std::uint8_t a = rule.arg;
  ComponentContainer* level = t ? t->GetParentContainer() : nullptr;
  GUIComponentDisplayer* d = D();
  // The target, or the displayer for none.
  ComponentContainer* here = t ? static_cast<ComponentContainer*>(t) : d;
  switch (rule.action % 36) {
    case 0: delete t; break;
    case 1:
      if (t) t->RemoveAllComponents();
      break;
    case 2:
      if (level) level->DeleteComponent(t);
      break;
    case 3:
      if (d) d->CloseComponent(t);
      break;
    case 4:
      if (t) t->PostClose(a);
      break;
    case 5:
      if (level) level->RemoveComponent(t);
      break;  // an orphan now, deleted at the end
    case 6: {
      // Under another node or the displayer; one without a parent (being
      // built from XML, or left alone) is given one.
      if (!t) break;
      const ContainerWatch moved(t);
      if (level) level->RemoveComponent(t);
      if (!moved.Lives()) break;  // its own notices may destroy it
      ComponentContainer* to = At(a % std::max<std::size_t>(nodes.size(), 1));
      if (!to) to = D();
      if (to) to->AddComponent(t);
      break;
    }
    case 7:
      if (d)
        while (!d->Children().empty()) delete d->Children().back();
      break;
    case 8:
      if (t) t->QueueComponentEvent(ComponentEvent(kPoke, nullptr));
      break;
    case 9:
      if (t) t->QueueEvent(ComponentEvent(kPoke, nullptr));
      break;
    case 10:
      if (t) t->RequestFocus();
      break;
    case 11:
      if (t) t->SetVisible(a & 1);
      break;
    case 12:
      if (t) t->Enable(a & 1);
      break;
    case 13:
      if (t && (a & 1))
        t->SetCapture();
      else if (d)
        d->ReleaseCapture();
      break;
    case 14:
      if (t && (a & 1))
        t->MakeModal();
      else if (d)
        d->SetModalComponent(nullptr);
      break;
    case 15:
      if (d) d->SetSize(a, a / 2);
      break;
    case 16: NewNode(nullptr, here); break;
    case 17:
      if (t) t->SetPosition(a % kExtent, a / 4);
      break;
    case 18:
      if (d) d->HandleEvent(Ostra::tInputEvent(Ostra::IET_MOUSE, ((a % kExtent) << 16) | (a / 4), a & 3));
      break;
    case 19:
      if (d) d->HandleEvent(Ostra::tInputEvent(Ostra::IET_BUTTON_DOWN, (a & 1) ? Ostra::IDB_RIGHT : 15, 0));
      break;
    case 20:
      if (t) t->GenerateEvent(kOutputTypes[a % std::size(kOutputTypes)]);
      break;
    case 21:
      if (!ears.empty()) ears.erase(ears.begin() + a % ears.size());
      break;
    case 22:
      if (t) t->DeleteAllComponents(a & 1);
      break;
    case 23:
      if (t) t->ToggleChildrenVisible();
      break;
    case 24:
      if (drag && !drag->item) drag->item = NewNode(nullptr, nullptr);  // an orphan until it is dropped
      break;
    case 25:
      if (d) (a & 1) ? d->Update(0.01f) : d->Display();
      break;
    case 26: delete d; break;
    case 27: {
      // More siblings than the level's sequence has room for.
      ComponentContainer* into = level ? level : d;
      const ContainerWatch intoLives(into);
      for (int k = 0; k < 6 && intoLives.Lives(); ++k) NewNode(nullptr, into);
      break;
    }
    case 28:
      if (t) t->SetTextureSectionAt(a % 4, OsTextureSection(), a);
      break;
    case 29:
      if (here) here->ReplaceFont(FontOf(a), FontOf(a / 3));
      break;
    case 30: Load(bytes, here); break;
    case 31:
      if (d) delete d->ComponentToXML(t);
      break;
    case 32:
      if (here) here->ComponentContainer::RemoveAllComponents();
      break;  // the children are orphans now
    case 33:
      if (!t) break;
      switch (a % 4) {
        case 0: t->SetSize(a % 48, a / 8); break;
        case 1: t->SetClientSize(a % 48, a / 8); break;
        case 2: t->ModifyEdge(a & 7, ~a & 7); break;
        default: t->ModifyStyle(a, 0); break;
      }
      break;
    case 34:
      if (here) here->DumpTree(0);
      break;
    default:
      if (here) here->FindComponent(static_cast<std::int32_t>(1 + a % kMaxNodes));
      break;
  }
}

// The references the top level keeps lead to live components only, and
// every live node stands under the displayer or a live node that lists it,
// or that it waits in for deletion.
void ExpectWhole(const Run& run) {
  if (GUIComponentDisplayer* d = run.D()) {
    for (Component* ref : {d->GetFocus(), d->GetHover(), d->GetCapture(), d->GetModalComponent(),
                           d->GetMovingComponent(), d->GetDragItem(), d->GetDragSource()})
      if (ref && run.IndexOf(ref) < 0) __builtin_trap();
  }
  for (std::size_t i = 0; i < run.nodes.size(); ++i) {
    if (!run.Lives(i)) continue;
    Node* n = run.nodes[i];
    ComponentContainer* parent = n->GetParentContainer();
    if (!parent) continue;
    bool known = parent == run.D();
    for (std::size_t j = 0; j < run.nodes.size() && !known; ++j)
      known = run.Lives(j) && static_cast<ComponentContainer*>(run.nodes[j]) == parent;
    if (!known || (!parent->HasChild(n) && !n->IsRemoved())) __builtin_trap();
  }
}

void Drive(Run& run, Bytes& bytes) {
  for (int step = 0; step < 48 && !bytes.Done(); ++step) {
    ExpectWhole(run);
    const std::uint8_t op = bytes.Next(), p = bytes.Next(), q = bytes.Next();
    Node* n = run.At(p % run.nodes.size());
    GUIComponentDisplayer* d = run.D();
    ComponentContainer* here = n ? static_cast<ComponentContainer*>(n) : d;
    switch (op % 21) {
      case 0:
        if (d) d->SetSize(1 + p, 1 + q);
        break;
      case 1:
        if (d) d->Update(0.02f);
        break;
      case 2:
        if (d) d->Display();
        break;
      case 3:
        if (d) d->HandleEvent(Ostra::tInputEvent(Ostra::IET_MOUSE, ((p % kExtent) << 16) | (q % 64), q >> 6));
        break;
      case 4: {
        static constexpr std::int32_t kKeys[] = {15, Ostra::IDB_UP, Ostra::IDB_LEFT, Ostra::IDB_RIGHT, Ostra::IDB_DOWN,
                                                 30};
        if (d)
          d->HandleEvent(Ostra::tInputEvent((q & 1) ? Ostra::IET_BUTTON_UP : Ostra::IET_BUTTON_DOWN,
                                            kKeys[p % std::size(kKeys)], q >> 4));
        break;
      }
      case 5:
        if (d) d->HandleEvent(Ostra::tInputEvent(Ostra::IET_CHAR, 0, 'a' + p % 26));
        break;
      case 6:
        if (d)
          d->HandleEvent(Ostra::tInputEvent((q & 1) ? Ostra::IET_WHEEL_UP : Ostra::IET_WHEEL_DOWN,
                                            ((p % kExtent) << 16) | (q % 64), 0));
        break;
      case 7:
        if (n) {
          n->QueueComponentEvent(ComponentEvent(kPoke, nullptr));
          n->QueueEvent(ComponentEvent(kPoke, nullptr));
        }
        break;
      case 8:
        if (n && n->GetParentContainer()) n->GetParentContainer()->DeleteComponent(n);
        break;
      case 9:
        if (d) (q & 1) ? d->DisplayTree(0.02f, d) : (n ? d->DisplayOneComponent(n) : void());
        break;
      case 10:
        if (d && n) d->UpdateComponent(n, 0.02f);
        break;
      case 11: {
        ComponentEvent resized(CE_DisplayerResized, nullptr);
        if (d && n) d->SendEventToSubtree(n, resized);
        break;
      }
      case 12:
        if (d) d->CloseComponentByID(p % (run.nodes.size() + 1));
        break;
      case 13:
        if (n) {
          ++run.depth;
          run.Act(n->Index(), Rule{OnEvent, 0, q, p, static_cast<std::uint8_t>(q >> 3), 1}, nullptr);
          --run.depth;
        }
        break;
      case 14: run.Load(&bytes, (q & 1) ? here : d); break;
      case 15:
        if (n) n->SetTextureSectionAt(q % 4, OsTextureSection(), q);
        break;
      case 16:
        if (here) here->ReplaceFont(FontOf(q), FontOf(q / 3));
        break;
      case 17:
        if (d && n) delete d->ComponentToXML(n);
        break;
      case 18: {
        // A deferred delete, then the children taken out by the container's
        // own RemoveAllComponents, and maybe the deferred deletes.
        if (!n || !n->GetParentContainer()) break;
        ComponentContainer* level = n->GetParentContainer();
        const ContainerWatch levelLives(level);
        level->DeleteComponent(n);
        if (levelLives.Lives()) level->ComponentContainer::RemoveAllComponents();
        if (levelLives.Lives() && (q & 1)) level->DeletePendingComponents(true);
        break;
      }
      case 19:
        if (n) {
          if (q & 1)
            n->SetSize(q % 48, p % 32);
          else
            n->SetClientSize(q % 48, p % 32);
        }
        break;
      default:
        if (here) (q & 1) ? here->DumpTree(0) : void(here->FindComponent(1 + p % kMaxNodes));
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Platform::Start("headless");
  GUIComponentDisplayer::Instance();  // the look new components take
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Bytes bytes(data, size);
  Page page;
  Run run;
  g_run = &run;
  run.bytes = &bytes;
  {
    // On the heap: a handler may destroy it.
    auto* d = new GUIComponentDisplayer;
    run.displayer = d;
    run.displayerLives.emplace(d);
    d->SetTargetPage(&page);
    d->SetSize(page.Width(), page.Height());
    d->RegisterClass("Node", &CreateNode, true);
    d->AddXMLLoadHook(XMLLoadHook(&run, &Run::Loaded));
    // The tree: each new node goes under the displayer or an earlier node.
    const int count = 1 + bytes.Next() % 16;
    for (int c = 0; c < count; ++c) {
      const std::uint8_t parent = bytes.Next();
      Node* under = (parent & 0x80) ? nullptr : run.At(parent % (run.nodes.size() + 1));
      run.NewNode(&bytes, under ? static_cast<ComponentContainer*>(under) : run.D());
    }
    Drive(run, bytes);
    ExpectWhole(run);
    if (run.D()) run.D()->Update(0.0f);
    if (run.D()) run.D()->Display();
    ExpectWhole(run);
    // Every listener leaves before what it listens to, then the detached
    // components go (with what waits in them for deletion), then the tree
    // with the displayer.
    run.ears.clear();
    for (bool any = true; any;) {
      any = false;
      for (std::size_t i = 0; i < run.nodes.size(); ++i) {
        if (run.Lives(i) && !run.nodes[i]->GetParentContainer()) {
          delete run.nodes[i];
          ExpectWhole(run);
          any = true;
        }
      }
    }
    delete run.D();
    // Nothing outlives its tree.
    for (std::size_t i = 0; i < run.nodes.size(); ++i)
      if (run.Lives(i)) __builtin_trap();
  }
  g_run = nullptr;
  return 0;
}
