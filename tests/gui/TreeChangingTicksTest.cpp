// Ticks that change the tree while the update or the display pass walks it:
// components destroyed at once, detached, or replaced on every tick.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "tests/gui/GuiTestSupport.h"

namespace tree_changing_ticks {

using namespace GUI;
using GuiTest::Painted;
using GuiTest::RecordingDisplayer;

// A painted component that notes its destruction.
class Mortal : public Painted {
 public:
  Mortal(int x, int id, std::vector<std::string>* log, std::set<const Component*>* dead)
      : Painted(x, 0, 10, 10, id, log), dead_(dead) {}
  ~Mortal() override { dead_->insert(this); }

 private:
  std::set<const Component*>* dead_;
};

// Top-level components A, P and Q, and P's children c0, c1 and c2.
struct Tree {
  Tree() {
    a = Add(&d, 0, 1);
    p = Add(&d, 20, 2);
    q = Add(&d, 40, 3);
    p->SetSize(40, 40);
    c0 = Add(p, 0, 10);
    c1 = Add(p, 12, 11);
    c2 = Add(p, 24, 12);
  }
  Mortal* Add(ComponentContainer* parent, int x, int id) {
    auto* m = new Mortal(x, id, &log, &dead);
    parent->AddComponent(m);
    return m;
  }
  // The ticks of each component in the order A P c0 c1 c2 Q, x for one
  // destroyed.
  std::string Ticks() const {
    std::string out;
    for (const Mortal* m : {a, p, c0, c1, c2, q}) {
      if (!out.empty()) out += ' ';
      out += dead.count(m) ? "x" : std::to_string(m->ticks);
    }
    return out;
  }
  bool Drawn(std::int32_t id) const {
    for (const std::string& line : log)
      if (line.rfind(std::to_string(id) + " client", 0) == 0) return true;
    return false;
  }

  std::vector<std::string> log;
  std::set<const Component*> dead;
  RecordingDisplayer d;
  Mortal *a, *p, *q, *c0, *c1, *c2;
};

TEST(TreeChangingTicks, ATickMayDestroyAnyPartOfTheTreeAndTheWalkGoesOnWithWhatLives) {
  const struct {
    const char* name;
    Mortal* Tree::*actor;
    std::function<void(Tree&)> act;  // what the actor's first tick does
    // Ticks after one pass of each kind: Update, UpdateComponent (P),
    // Display, DisplayTree (the displayer), DisplayOneComponent (P). Where
    // the child just visited has gone, the update visits its index again,
    // while the display pass ends that level.
    const char* update;
    const char* updateP;
    const char* display;
    const char* displayTree;
    const char* displayP;
  } cases[] = {
      {"a child destroys itself", &Tree::c1, [](Tree& t) { delete t.c1; }, "1 1 1 x 1 1", "0 1 1 x 1 0", "1 1 1 x 0 1",
       "1 1 1 x 0 1", "0 1 1 x 0 0"},
      {"a child destroys its siblings", &Tree::c1,
       [](Tree& t) {
         delete t.c0;
         delete t.c2;
       },
       "1 1 x 1 x 1", "0 1 x 1 x 0", "1 1 x 1 x 1", "1 1 x 1 x 1", "0 1 x 1 x 0"},
      {"a child destroys its parent's children", &Tree::c1, [](Tree& t) { t.p->RemoveAllComponents(); }, "1 1 x x x 1",
       "0 1 x x x 0", "1 1 x x x 1", "1 1 x x x 1", "0 1 x x x 0"},
      {"a child destroys its parent", &Tree::c1, [](Tree& t) { delete t.p; }, "1 x x x x 1", "0 x x x x 0",
       "1 x x x x 0", "1 x x x x 1", "0 x x x x 0"},
      {"a top-level component destroys itself", &Tree::a, [](Tree& t) { delete t.a; }, "x 1 1 1 1 1", "0 1 1 1 1 0",
       "x 0 0 0 0 0", "x 1 1 1 1 1", "0 1 1 1 1 0"},
      {"a top-level component destroys its siblings", &Tree::a,
       [](Tree& t) {
         delete t.p;
         delete t.q;
       },
       // The list shrank under A, so its index runs again.
       "2 x x x x x", "0 1 1 1 1 0", "1 x x x x x", "1 x x x x x", "0 1 1 1 1 0"},
      {"a component destroys its own children", &Tree::p, [](Tree& t) { t.p->RemoveAllComponents(); }, "1 1 x x x 1",
       "0 1 x x x 0", "1 1 x x x 1", "1 1 x x x 1", "0 1 x x x 0"},
  };
  enum Pass { Update, UpdateP, Display, DisplayTree, DisplayP };
  for (const auto& test : cases) {
    for (const Pass pass : {Update, UpdateP, Display, DisplayTree, DisplayP}) {
      SCOPED_TRACE(std::string(test.name) + ", pass " + std::to_string(pass));
      Tree t;
      bool done = false;
      (t.*test.actor)->onTick = [&](Painted*) {
        if (done) return;
        done = true;
        test.act(t);
      };
      const char* expected = nullptr;
      switch (pass) {
        case Update:
          t.d.Update(0.05f);
          expected = test.update;
          break;
        case UpdateP:
          t.d.UpdateComponent(t.p, 0.05f);
          expected = test.updateP;
          break;
        case Display:
          t.d.Display();
          expected = test.display;
          break;
        case DisplayTree:
          t.d.DisplayTree(0.05f, &t.d);
          expected = test.displayTree;
          break;
        case DisplayP:
          t.d.DisplayOneComponent(t.p);
          expected = test.displayP;
          break;
      }
      EXPECT_EQ(t.Ticks(), expected);
      // Every live component that ticked in a display pass was drawn.
      if (pass == Display || pass == DisplayTree || pass == DisplayP) {
        for (const Mortal* m : {t.a, t.p, t.c0, t.c1, t.c2, t.q}) {
          if (!t.dead.count(m) && m->ticks > 0) {
            EXPECT_TRUE(t.Drawn(m->GetID())) << m->GetID();
          }
        }
      }
      // The tree that is left is whole: the next passes run over it.
      t.d.Update(0.05f);
      t.d.Display();
    }
  }
}

TEST(TreeChangingTicks, AChildThatLeavesItsLevelInItsTickIsStillDrawnAndEndsTheLevel) {
  enum Pass { Display, DisplayTree };
  for (const bool topLevel : {true, false}) {
    for (const Pass pass : {Display, DisplayTree}) {
      SCOPED_TRACE(std::string(topLevel ? "a top-level component" : "a child") + ", pass " + std::to_string(pass));
      Tree t;
      std::unique_ptr<Component> taken;  // what left, kept alive
      Mortal* leaver = topLevel ? t.a : t.c1;
      leaver->onTick = [&](Painted* self) {
        if (taken) return;
        self->GetParentContainer()->RemoveComponent(self);
        taken.reset(self);
      };
      if (pass == Display)
        t.d.Display();
      else
        t.d.DisplayTree(0.05f, &t.d);
      EXPECT_TRUE(t.Drawn(leaver->GetID()));
      if (pass == Display) {  // the level ends with it
        EXPECT_FALSE(t.Drawn((topLevel ? t.p : t.c2)->GetID()));
      }
    }
  }
}

// A component whose handling of a key event destroys its parent's children,
// itself among them, and answers that it took the event.
class ClearsItsParent : public Painted {
 public:
  using Painted::Painted;
  bool HandleEvent(const ComponentEvent& e) override {
    if (e.type != CE_KeyDown) return Painted::HandleEvent(e);
    GetParent()->RemoveAllComponents();
    return true;
  }
};

TEST(TreeChangingTicks, AnEventTheUpdateDeliversMayDestroyTheComponentItWasQueuedAt) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  auto* p = new Painted(0, 0, 40, 40, 1, &log);
  auto* q = new Painted(50, 0, 10, 10, 2, &log);
  d.AddComponent(p);
  d.AddComponent(q);
  auto* doomed = new ClearsItsParent(0, 0, 10, 10, 3, &log);
  p->AddComponent(doomed);
  p->AddComponent(new Painted(12, 0, 10, 10, 4, &log));
  doomed->QueueEvent(ComponentEvent(CE_KeyDown, nullptr));
  d.Update(0.05f);
  EXPECT_TRUE(p->Children().empty());
  EXPECT_EQ(p->ticks, 1);
  EXPECT_EQ(q->ticks, 1);
}

TEST(TreeChangingTicks, SiblingsThatDetachThemselvesInTheirFirstTickAreAllTicked) {
  for (const bool underAComponent : {false, true}) {
    for (const int n : {5, 20}) {
      SCOPED_TRACE(std::to_string(n) + (underAComponent ? " under a component" : " at the top level"));
      std::vector<std::string> log;
      RecordingDisplayer d;
      ComponentContainer* level = &d;
      if (underAComponent) {
        auto* parent = new Painted(0, 0, 100, 100, 1, &log);
        d.AddComponent(parent);
        level = parent;
      }
      std::vector<std::unique_ptr<Painted>> detached;
      std::vector<Painted*> siblings;
      for (int i = 0; i < n; ++i) {
        auto* s = new Painted(0, 0, 5, 5, 100 + i, &log);
        s->onTick = [&, level](Painted* self) {
          if (self->GetParentContainer() != level) return;
          level->RemoveComponent(self);
          detached.emplace_back(self);
        };
        siblings.push_back(s);
        level->AddComponent(s);
      }
      d.Update(0.05f);
      for (const Painted* s : siblings) EXPECT_EQ(s->ticks, 1) << s->GetID();
      EXPECT_TRUE(level->Children().empty());
    }
  }
}

TEST(TreeChangingTicks, APassWhoseTicksReplaceEveryVisitedChildStillEnds) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  std::vector<std::unique_ptr<Component>> replaced;
  int made = 0;
  // Each one leaves and puts two fresh ones of its kind in its place, so the
  // index never finds the same component twice and the list never stops
  // changing.
  std::function<void(Painted*)> replace = [&](Painted* self) {
    if (made > 5000 || self->GetParentContainer() != &d) return;  // keeps a walk without a bound finite
    d.RemoveComponent(self);
    replaced.emplace_back(self);
    for (int i = 0; i < 2; ++i) {
      auto* next = new Painted(0, 0, 1, 1, 9, &log);
      next->onTick = replace;
      ++made;
      d.AddComponent(next);
    }
  };
  auto* first = new Painted(0, 0, 1, 1, 1, &log);
  first->onTick = replace;
  d.AddComponent(first);
  auto* after = new Painted(0, 0, 1, 1, 2, &log);
  d.AddComponent(after);
  d.Update(0.0f);
  EXPECT_EQ(after->ticks, 1);
  EXPECT_GT(made, 2);
  EXPECT_LT(made, 1000);
}

}  // namespace tree_changing_ticks
