// Handlers that destroy what the walk that called them holds: the component
// they run on, its siblings, its children, its parent, other top-level
// components, the whole tree or the displayer, on every path that calls out
// to a handler or to a virtual function an override may replace. Each walk
// goes on with what lives and never touches what died.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/XML.h"
#include "devices/InputEvent.h"
#include "gui/GUI.h"
#include "tests/gui/GuiTestSupport.h"

namespace destroying_handlers {

using namespace GUI;
using GuiTest::Mouse;
using GuiTest::RecordingDisplayer;

constexpr std::uint32_t kPoke = 0x7777;  // a component event with no meaning of its own

struct World;

// A component that records what reaches it and lets the world's trigger act
// at it; after the trigger acted it touches nothing of itself, and after an
// override acted it goes on only while it lives.
class Node : public Component {
 public:
  Node(World* world, int x, int y, int w, int h, std::int32_t id) : Component(x, y, w, h, id), world_(world) {}
  ~Node() override;
  bool HandleEvent(const ComponentEvent& e) override;
  void Tick(float) override;
  bool Display(ComponentDisplayerBase*) override;
  bool DisplayNonClient(ComponentDisplayerBase*) override;
  // The overrides the walks over children and the edge questions call.
  void RecalcClientRect() override;
  int GetEdgeWidth(int piece) override;
  void SetFont(Vek::Font* font) override;
  Vek::string GetCaption() const override;
  Component* FindComponent(std::int32_t id) override;
  bool IsInside(const math::vector2<int>& point) override;
  void SaveToXML(Vek::Strings::XMLElement* element) override;

  std::vector<std::uint32_t> events;
  int ticks = 0;
  int frames = 0;
  int clients = 0;
  int deletedNotices = 0;

  int Count(std::uint32_t type) const {
    int n = 0;
    for (std::uint32_t t : events) n += t == type;
    return n;
  }

 private:
  World* world_;
};

// An output listener that notes what it hears and may act.
class Ear : public EventListener<OutputEvent> {
 public:
  // Acts on the first event of the type it is given (0: never).
  Ear(World* world, const char* name, std::uint32_t actsOn) : world_(world), name_(name), actsOn_(actsOn) {}
  bool HandleEvent(const OutputEvent& e) override;

 private:
  World* world_;
  const char* name_;
  std::uint32_t actsOn_;
};

// The displayer with top-level components A, W (a window) and Q; W holds S0,
// the actor X and S2, and X holds K. Every leaf is a tab stop.
struct World {
  World() {
    a = Add(&d, 0, 0, 10, 10, 1);
    w = Add(&d, 100, 100, 100, 100, 2);
    q = Add(&d, 300, 300, 10, 10, 3);
    s0 = Add(w, 0, 0, 15, 15, 10);
    x = Add(w, 20, 0, 15, 15, 11);
    s2 = Add(w, 40, 0, 15, 15, 12);
    k = Add(x, 8, 8, 4, 4, 20);
    for (Node* n : All())
      if (n != w) n->ModifyFlags(CF_TabStop, 0);
  }
  Node* Add(ComponentContainer* parent, int px, int py, int pw, int ph, std::int32_t id) {
    auto* n = new Node(this, px, py, pw, ph, id);
    parent->AddComponent(n);
    return n;
  }
  ~World() {
    if (displayerLives.Lives()) delete &d;
  }
  std::vector<Node*> All() const { return {a, w, q, s0, x, s2, k}; }
  bool Lives(const Component* c) const { return c && !dead.count(c); }
  // The override named acts when the actor's runs for the actingCall-th
  // time; true when it acted.
  bool Called(Node* n, const char* override) {
    if (n != x || !acting || std::strcmp(acting, override) != 0 || acted || ++calls < actingCall) return false;
    Act();
    return true;
  }
  // Runs the action once, at the first trigger.
  void Act() {
    if (acted) return;
    acted = true;
    action(*this);
    xStands = Lives(x) && !x->IsRemoved();
    xInW = Lives(x) && x->GetParentContainer() == w;
    wInD = Lives(w) && w->GetParentContainer() == &d;
    xVisible = Lives(x) && x->IsVisible();
  }
  // The output handler that acts, and one registered after it.
  void Acting(const OutputEvent& e) {
    heard.emplace_back("h1", e.type);
    Act();
  }
  void After(const OutputEvent& e) { heard.emplace_back("h2", e.type); }
  void Deleted(const OutputEvent& e) {
    if (Lives(e.source)) static_cast<Node*>(e.source)->deletedNotices++;
  }
  OutputHandler ActingHandler() { return OutputHandler(this, &World::Acting); }
  OutputHandler AfterHandler() { return OutputHandler(this, &World::After); }
  bool Heard(const std::string& who, std::uint32_t type) const {
    for (const auto& h : heard)
      if (h.first == who && h.second == type) return true;
    return false;
  }

  // Every container reachable from the displayer lists live children that
  // point back at it, and the top level's references lead to live ones.
  void ExpectWhole() {
    std::vector<ComponentContainer*> levels{&d};
    while (!levels.empty()) {
      ComponentContainer* level = levels.back();
      levels.pop_back();
      for (Component* c : level->Children()) {
        ASSERT_TRUE(Lives(c));
        EXPECT_EQ(c->GetParentContainer(), level);
        levels.push_back(c);
      }
    }
    for (Component* ref : {d.GetFocus(), d.GetHover(), d.GetCapture(), d.GetModalComponent()})
      if (ref) {
        EXPECT_TRUE(Lives(ref));
      }
  }

  // Declared before the displayer: the nodes report to them while it goes.
  std::set<const Component*> dead;
  std::vector<std::pair<std::string, std::uint32_t>> heard;
  Ear l1{this, "L1", OE_Moved};
  Ear l2{this, "L2", 0};
  Ear top{this, "top", OE_Char};
  std::function<bool(Node*, const ComponentEvent&)> onEvent;  // true: acted
  std::function<void(Node*)> onFrame;
  std::function<void(Node*)> onClient;
  std::function<void(World&)> action;
  const char* acting = nullptr;  // the override of the actor that acts
  int actingCall = 1, calls = 0;
  bool acted = false;
  // What stood right after the action: X neither destroyed nor closed, X
  // still in W, W still at the top, X visible.
  bool xStands = false, xInW = false, wInD = false, xVisible = false;
  GuiTest::FixedFont oldFont, newFont;
  std::optional<GuiTest::LogViewer> viewer;
  Component* found = nullptr;
  std::unique_ptr<Vek::Strings::XMLElement> written;
  // On the heap: a handler may destroy it.
  RecordingDisplayer& d = *new RecordingDisplayer;
  const ContainerWatch displayerLives{&d};
  Node *a, *w, *q, *s0, *x, *s2, *k;
};

Node::~Node() { world_->dead.insert(this); }

void Node::Tick(float) {
  ++ticks;
  world_->Called(this, "Tick");
}

void Node::RecalcClientRect() {
  World* world = world_;  // this may be gone after the call
  world->Called(this, "RecalcClientRect");
  if (world->Lives(this)) Component::RecalcClientRect();
}

int Node::GetEdgeWidth(int piece) {
  World* world = world_;  // this may be gone after the call
  world->Called(this, "GetEdgeWidth");
  return world->Lives(this) ? Component::GetEdgeWidth(piece) : 0;
}

void Node::SetFont(Vek::Font* font) {
  World* world = world_;  // this may be gone after the call
  world->Called(this, "SetFont");
  if (world->Lives(this)) Component::SetFont(font);
}

Vek::string Node::GetCaption() const {
  World* world = world_;  // this may be gone after the call
  world->Called(const_cast<Node*>(this), "GetCaption");
  return world->Lives(this) ? Component::GetCaption() : Vek::string();
}

Component* Node::FindComponent(std::int32_t id) {
  World* world = world_;  // this may be gone after the call
  world->Called(this, "FindComponent");
  return world->Lives(this) ? Component::FindComponent(id) : nullptr;
}

// One that its own test destroyed still answers that the point was inside.
bool Node::IsInside(const math::vector2<int>& point) {
  World* world = world_;  // this may be gone after the call
  world->Called(this, "IsInside");
  return !world->Lives(this) || Component::IsInside(point);
}

void Node::SaveToXML(Vek::Strings::XMLElement* element) {
  World* world = world_;  // this may be gone after the call
  world->Called(this, "SaveToXML");
  if (world->Lives(this)) Component::SaveToXML(element);
}

bool Node::HandleEvent(const ComponentEvent& e) {
  events.push_back(e.type);
  if (world_->onEvent && world_->onEvent(this, e)) return false;  // this may be gone
  return Component::HandleEvent(e);
}

bool Node::Display(ComponentDisplayerBase*) {
  ++clients;
  if (world_->onClient) world_->onClient(this);
  return true;
}

bool Node::DisplayNonClient(ComponentDisplayerBase*) {
  ++frames;
  if (world_->onFrame) world_->onFrame(this);
  return true;
}

bool Ear::HandleEvent(const OutputEvent& e) {
  world_->heard.emplace_back(name_, e.type);
  if (actsOn_ != 0 && e.type == actsOn_) world_->Act();
  return false;
}

// The trigger acts when the actor receives a component event of a type.
std::function<bool(Node*, const ComponentEvent&)> ActsOn(World& t, std::uint32_t type, std::uint16_t key = 0) {
  return [&t, type, key](Node* n, const ComponentEvent& e) {
    if (n != t.x || e.type != type || e.key != key || t.acted) return false;
    t.Act();
    return true;
  };
}

ComponentEvent Key(std::uint32_t type, std::uint16_t key) {
  ComponentEvent e(type, nullptr);
  e.key = key;
  return e;
}

// Points in the displayer's coordinates: the middle of X's client area and
// of S2's, and a point of S0's.
constexpr int kOverX = 125, kOverS2 = 148, kOverS0 = 106, kRow = 105;

// The window's subtree as it stood at the start.
std::vector<Node*> WindowSubtree(const World& t) { return {t.w, t.s0, t.x, t.k, t.s2}; }

// Every component of the window's subtree that lives holds the pair set at
// index 2.
void ExpectSectionsSet(World& t) {
  for (const Node* n : WindowSubtree(t))
    if (t.Lives(n)) {
      EXPECT_EQ(n->GetTextureSectionAt(2).second, 9u) << n->GetID();
    }
}

// The actor, if it lives, got both of its queued events, and the update
// went on with every component that lives.
void ExpectQueueWorkedOff(World& t) {
  if (t.Lives(t.x)) {
    EXPECT_EQ(t.x->Count(kPoke), 2);
  }
  for (const Node* n : t.All())
    if (t.Lives(n)) {
      EXPECT_GE(n->ticks, 1) << n->GetID();
    }
}

// The display pass draws every level up to a child that left it.
void ExpectDrawnUpToWhatLeft(const World& t, bool childrenOfAClosedActor) {
  if (t.Lives(t.a)) {
    EXPECT_EQ(t.a->frames, 1);
  }
  if (t.Lives(t.s0)) {
    EXPECT_EQ(t.s0->frames, 1);
  }
  if (t.Lives(t.s2)) {
    EXPECT_EQ(t.s2->frames, t.xInW ? 1 : 0);
  }
  if (t.Lives(t.q)) {
    EXPECT_EQ(t.q->frames, t.wInD ? 1 : 0);
  }
  if (t.Lives(t.k)) {
    EXPECT_EQ(t.k->frames, t.Lives(t.x) && (childrenOfAClosedActor || t.xVisible) ? 1 : 0);
  }
}

struct Action {
  const char* name;
  std::function<void(World&)> act;
};
struct Path {
  const char* name;
  std::function<void(World&)> setUp;  // the trigger and what it needs
  std::function<void(World&)> run;
  std::function<void(World&)> check;
};

// What the handler destroys.
const Action kActions[] = {
    {"itself", [](World& t) { delete t.x; }},
    {"an earlier sibling", [](World& t) { delete t.s0; }},
    {"a later sibling", [](World& t) { delete t.s2; }},
    {"its own children", [](World& t) { t.x->RemoveAllComponents(); }},
    {"its parent", [](World& t) { delete t.w; }},
    {"its parent's children", [](World& t) { t.w->RemoveAllComponents(); }},
    {"a later top-level component", [](World& t) { delete t.q; }},
    {"the whole tree",
     [](World& t) {
       while (!t.d.Children().empty()) delete t.d.Children().back();
     }},
    {"itself, deferred", [](World& t) { t.d.CloseComponent(t.x); }},
    // More siblings than the window's sequence of children has room for.
    {"nothing, adding siblings",
     [](World& t) {
       for (int i = 0; i < 8; ++i) t.Add(t.w, 0, 80, 5, 5, 30 + i);
     }},
    {"the displayer", [](World& t) { delete &t.d; }},
};

// Where the handler runs: what sets the trigger, the call that reaches it,
// and what the walk must have done with what lives.
const Path kPaths[] = {
    {"the resize sent to the tree", [](World& t) { t.onEvent = ActsOn(t, CE_DisplayerResized); },
     [](World& t) { t.d.SetSize(640, 480); },
     [](World& t) {
       for (const Node* n : t.All())
         if (t.Lives(n)) {
           EXPECT_EQ(n->Count(CE_DisplayerResized), 1) << n->GetID();
         }
     }},
    {"an event in the container queue",
     [](World& t) {
       t.onEvent = ActsOn(t, kPoke);
       t.x->QueueComponentEvent(ComponentEvent(kPoke, nullptr));
       t.x->QueueComponentEvent(ComponentEvent(kPoke, nullptr));
     },
     [](World& t) { t.d.Update(0.0f); }, ExpectQueueWorkedOff},
    {"an event in the listener queue",
     [](World& t) {
       t.onEvent = ActsOn(t, kPoke);
       t.x->QueueEvent(ComponentEvent(kPoke, nullptr));
       t.x->QueueEvent(ComponentEvent(kPoke, nullptr));
     },
     [](World& t) { t.d.Update(0.0f); }, ExpectQueueWorkedOff},
    {"an output handler of a raised event",
     [](World& t) {
       t.x->AddOutputHandler(OE_Moved, t.ActingHandler());
       t.x->AddOutputHandler(OE_Moved, t.AfterHandler());
       t.x->AddListener(&t.l2);
     },
     [](World& t) { t.x->SetPosition(21, 0); },
     [](World& t) {
       EXPECT_EQ(t.Heard("h2", OE_Moved), t.Lives(t.x));
       EXPECT_EQ(t.Heard("L2", OE_Moved), t.xStands);
     }},
    {"a listener of a raised event",
     [](World& t) {
       t.x->AddListener(&t.l1);
       t.x->AddListener(&t.l2);
     },
     [](World& t) { t.x->SetPosition(21, 0); }, [](World& t) { EXPECT_EQ(t.Heard("L2", OE_Moved), t.xStands); }},
    {"the top level's listener of a generated event",
     [](World& t) {
       t.d.AddListener(&t.top);
       t.x->AddOutputHandler(OE_Char, t.AfterHandler());
       t.x->AddListener(&t.l2);
       t.x->RequestFocus();
     },
     [](World& t) { t.d.HandleEvent(Key(CE_Char, 'a')); },
     [](World& t) {
       EXPECT_TRUE(t.Heard("top", OE_Char));
       EXPECT_EQ(t.Heard("h2", OE_Char), t.Lives(t.x));
       EXPECT_EQ(t.Heard("L2", OE_Char), t.xStands);
     }},
    {"the deleted notice of a deleted subtree",
     [](World& t) {
       t.x->AddOutputHandler(OE_Deleted, t.ActingHandler());
       for (Node* n : t.All()) n->AddOutputHandler(OE_Deleted, OutputHandler(&t, &World::Deleted));
     },
     [](World& t) { t.d.DeleteComponent(t.w); },
     [](World& t) {
       for (const Node* n : {t.w, t.s0, t.x, t.k, t.s2})
         if (t.Lives(n)) {
           EXPECT_GE(n->deletedNotices, 1) << n->GetID();
         }
       if (t.Lives(t.w)) {
         EXPECT_TRUE(t.w->IsRemoved());
       }
       t.d.Update(0.0f);  // the deferred deletion still takes the window
       EXPECT_FALSE(t.Lives(t.w));
     }},
    {"the frame drawn",
     [](World& t) {
       t.onFrame = [&t](Node* n) {
         if (n == t.x) t.Act();
       };
     },
     [](World& t) { t.d.Display(); }, [](World& t) { ExpectDrawnUpToWhatLeft(t, false); }},
    {"the frame of the top-level window drawn",
     [](World& t) {
       t.onFrame = [&t](Node* n) {
         if (n == t.w) t.Act();
       };
     },
     [](World& t) { t.d.Display(); },
     [](World& t) {
       // The window's client area and children follow its frame while it
       // lives; the top level ends with a window that died in its frame.
       if (t.Lives(t.a)) {
         EXPECT_EQ(t.a->frames, 1);
       }
       if (t.Lives(t.w)) {
         EXPECT_EQ(t.w->clients, 1);
       }
       for (const Node* n : {t.s0, t.x, t.s2})
         if (t.Lives(n)) {
           EXPECT_EQ(n->frames, t.wInD && n->IsVisible() ? 1 : 0) << n->GetID();
         }
       if (t.Lives(t.k)) {
         EXPECT_EQ(t.k->frames, t.wInD && t.xVisible ? 1 : 0);
       }
       if (t.Lives(t.q)) {
         EXPECT_EQ(t.q->frames, t.wInD ? 1 : 0);
       }
     }},
    {"the client area drawn before the children",
     [](World& t) {
       t.onClient = [&t](Node* n) {
         if (n == t.x) t.Act();
       };
     },
     [](World& t) { t.d.Display(); }, [](World& t) { ExpectDrawnUpToWhatLeft(t, true); }},
    {"the arrow key at the focus",
     [](World& t) {
       t.onEvent = ActsOn(t, CE_KeyDown, Ostra::IDB_RIGHT);
       t.x->RequestFocus();
     },
     [](World& t) { t.d.HandleEvent(Key(CE_KeyDown, Ostra::IDB_RIGHT)); },
     [](World& t) {
       if (t.Lives(t.s2) && t.Lives(t.x)) {
         EXPECT_EQ(t.d.GetFocus(), t.s2);
       }
       if (Component* focus = t.d.GetFocus()) {
         ASSERT_TRUE(t.Lives(focus));
         EXPECT_TRUE(focus->HasFocus());
       }
     }},
    {"the mouse leaving for a sibling",
     [](World& t) {
       t.d.HandleEvent(Mouse(CE_MouseMove, kOverX, kRow));
       ASSERT_EQ(t.w->GetHover(), t.x);
       t.onEvent = ActsOn(t, CE_MouseLeave);
     },
     [](World& t) { t.d.HandleEvent(Mouse(CE_MouseMove, kOverS2, kRow)); },
     [](World& t) {
       if (t.Lives(t.s2)) {
         EXPECT_EQ(t.s2->Count(CE_MouseMove), t.Lives(t.w) ? 1 : 0);
       }
       if (t.Lives(t.w)) {
         EXPECT_TRUE(t.w->GetHover() == nullptr || t.Lives(t.w->GetHover()));
       }
     }},
    {"the handler of a click",
     [](World& t) {
       t.x->AddOutputHandler(OE_LeftUp, t.ActingHandler());
       t.d.HandleEvent(Mouse(CE_MouseMove, kOverX, kRow, 1));
     },
     [](World& t) { t.d.HandleEvent(Mouse(CE_MouseMove, kOverX, kRow, 0)); },
     [](World& t) {
       if (t.Lives(t.w)) {
         EXPECT_EQ(t.w->Count(CE_LeftUp), 1);
       }
       if (t.xStands) {
         EXPECT_EQ(t.d.GetFocus(), t.x);
       }
     }},
    {"the tick of the update", [](World& t) { t.acting = "Tick"; }, [](World& t) { t.d.Update(0.0f); },
     [](World& t) {
       for (const Node* n : t.All())
         if (t.Lives(n)) {
           EXPECT_GE(n->ticks, 1) << n->GetID();
         }
     }},
    {"the client rectangles recalculated for the texture sections", [](World& t) { t.acting = "RecalcClientRect"; },
     [](World& t) { t.w->SetTextureSectionAt(2, OsTextureSection(), 9); }, ExpectSectionsSet},
    {"the edges asked for the texture sections", [](World& t) { t.acting = "GetEdgeWidth"; },
     [](World& t) { t.w->SetTextureSectionAt(2, OsTextureSection(), 9); }, ExpectSectionsSet},
    {"the edges asked for a client size", [](World& t) { t.acting = "GetEdgeWidth"; },
     [](World& t) { t.x->SetClientSize(12, 12); },
     [](World& t) {
       if (t.Lives(t.x)) {
         EXPECT_EQ(t.x->GetWidth(), 14);
       }
     }},
    {"the font replaced",
     [](World& t) {
       for (Node* n : t.All()) n->SetFont(&t.oldFont);
       t.acting = "SetFont";
     },
     [](World& t) { t.d.ReplaceFont(&t.oldFont, &t.newFont); },
     [](World& t) {
       for (const Node* n : t.All())
         if (t.Lives(n)) {
           EXPECT_EQ(n->GetFont(), &t.newFont) << n->GetID();
         }
     }},
    {"the caption of the tree dumped",
     [](World& t) {
       t.q->SetCaption("q");
       t.viewer.emplace();
       t.acting = "GetCaption";
     },
     [](World& t) { t.d.DumpTree(0); }, [](World& t) { EXPECT_EQ(t.viewer->Has("Component - (q)"), t.Lives(t.q)); }},
    {"the search by ID", [](World& t) { t.acting = "FindComponent"; }, [](World& t) { t.found = t.d.FindComponent(3); },
     [](World& t) { EXPECT_EQ(t.found, t.Lives(t.q) ? t.q : nullptr); }},
    {"the hit test", [](World& t) { t.acting = "IsInside"; },
     [](World& t) { t.d.HandleEvent(Mouse(CE_MouseMove, kOverS0, kRow)); },
     [](World& t) {
       if (t.Lives(t.w) && t.Lives(t.s0)) {
         EXPECT_EQ(t.s0->Count(CE_MouseMove), 1);
       }
     }},
    {"the hit test of the component holding the capture",
     [](World& t) {
       t.x->SetCapture();
       t.acting = "IsInside";
     },
     [](World& t) { t.d.HandleEvent(Mouse(CE_MouseMove, kOverS2, kRow)); },
     [](World& t) {
       if (t.xStands) {
         EXPECT_EQ(t.d.GetCapture(), t.x);
       }
       if (Component* holder = t.d.GetCapture()) {
         EXPECT_TRUE(t.Lives(holder));
       }
     }},
    {"the component's own hit test as the mouse moves over it",
     [](World& t) {
       t.acting = "IsInside";
       t.actingCall = 2;  // the first is the window's search for the child under the mouse
     },
     [](World& t) { t.d.HandleEvent(Mouse(CE_MouseMove, kOverX, kRow)); },
     [](World& t) {
       if (t.xStands) {
         EXPECT_EQ(t.x->Count(CE_MouseEnter), 1);
       }
     }},
    {"the window written to XML", [](World& t) { t.acting = "SaveToXML"; },
     [](World& t) { t.written.reset(t.d.ComponentToXML(t.w)); },
     [](World& t) {
       // What was written before the actor acted stays; what died before
       // its turn, or while it wrote itself, is left out.
       if (!t.Lives(t.w)) {
         EXPECT_EQ(t.written, nullptr);
         return;
       }
       ASSERT_NE(t.written, nullptr);
       EXPECT_EQ(t.written->ChildCount(), 1u + t.Lives(t.x) + t.Lives(t.s2));
       if (t.Lives(t.x)) {
         const Vek::Strings::XMLElement* x = t.written->NextSibling(t.written->FirstChild());
         ASSERT_NE(x, nullptr);
         EXPECT_EQ(x->ChildCount(), t.Lives(t.k) ? 1u : 0u);
       }
     }},
};

class DestroyingHandlers : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DestroyingHandlers, TheWalkGoesOnWithWhatLives) {
  const Path& path = kPaths[std::get<0>(GetParam())];
  const Action& action = kActions[std::get<1>(GetParam())];
  SCOPED_TRACE(std::string(path.name) + ", destroying " + action.name);
  World t;
  t.action = action.act;
  path.setUp(t);
  path.run(t);
  EXPECT_TRUE(t.acted);
  if (!t.displayerLives.Lives()) {
    // Its whole tree went with it.
    for (const Node* n : t.All()) EXPECT_FALSE(t.Lives(n)) << n->GetID();
    return;
  }
  path.check(t);
  t.ExpectWhole();
  // The tree that is left takes every further pass.
  t.onEvent = nullptr;
  t.onFrame = nullptr;
  t.onClient = nullptr;
  t.acting = nullptr;
  t.d.Update(0.0f);
  t.d.Display();
  t.d.SetSize(320, 240);
  t.d.HandleEvent(Mouse(CE_MouseMove, kOverS2, kRow, 1));
  t.d.HandleEvent(Mouse(CE_MouseMove, 5, 5, 0));
  t.d.HandleEvent(Key(CE_KeyDown, Ostra::IDB_LEFT));
  t.d.Update(0.0f);
  t.ExpectWhole();
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  std::string name = std::string(kPaths[std::get<0>(info.param)].name) + " destroying " +
                     kActions[std::get<1>(info.param)].name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(PathsByActions, DestroyingHandlers,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kPaths))),
                                            ::testing::Range(0, static_cast<int>(std::size(kActions)))),
                         CaseName);

// An input event whose handling destroys the displayer counts as taken:
// nobody else is to act on it.
TEST(DestroyedDisplayer, AnInputEventWhoseHandlerDestroysTheDisplayerIsTaken) {
  const struct {
    const char* name;
    std::function<void(World&)> setUp;
    ComponentEvent event;
  } cases[] = {
      {"the focus's key",
       [](World& t) {
         t.onEvent = ActsOn(t, CE_KeyDown, 30);
         t.x->RequestFocus();
       },
       Key(CE_KeyDown, 30)},
      {"the focus's arrow key",
       [](World& t) {
         t.onEvent = ActsOn(t, CE_KeyDown, Ostra::IDB_RIGHT);
         t.x->RequestFocus();
       },
       Key(CE_KeyDown, Ostra::IDB_RIGHT)},
      {"the focus's character heard at the top",
       [](World& t) {
         t.d.AddListener(&t.top);
         t.x->RequestFocus();
       },
       Key(CE_Char, 'a')},
      {"the button released over it",
       [](World& t) {
         t.x->AddOutputHandler(OE_LeftUp, t.ActingHandler());
         t.d.HandleEvent(Mouse(CE_MouseMove, kOverX, kRow, 1));
       },
       Mouse(CE_MouseMove, kOverX, kRow, 0)},
      {"the button pressed over it", [](World& t) { t.onEvent = ActsOn(t, CE_LeftDown); },
       Mouse(CE_MouseMove, kOverX, kRow, 1)},
      {"the mouse moved over it", [](World& t) { t.onEvent = ActsOn(t, CE_MouseMove); },
       Mouse(CE_MouseMove, kOverX, kRow)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World t;
    t.action = [](World& world) { delete &world.d; };
    c.setUp(t);
    EXPECT_TRUE(t.d.HandleEvent(c.event));
    EXPECT_TRUE(t.acted);
    EXPECT_FALSE(t.displayerLives.Lives());
  }
}

}  // namespace destroying_handlers
