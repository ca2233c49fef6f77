// A long random run of tree operations: adds, removals, moves, focus,
// capture and modal changes, deletes (also from inside event handlers while a
// dispatch runs), routed mouse events with moves and drags, and the deferred
// destruction. After every step no container may hold a reference outside its
// own subtree; the sanitizers catch any use of a dead component.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gui/Component.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;

constexpr int kOperations = 100000;
// Limits the whole population, free components and their subtrees included, so that the frequent
// adds cannot make the run grow without end.
constexpr std::size_t kMaxComponents = 200;
// The consistency walk is the costly part; the sanitizers watch every step.
constexpr int kCheckEvery = 20;

class Soak;
// Lets component handlers reach the running test. Null means that handlers must take no random
// steps.
Soak* g_soak = nullptr;

class SoakComponent : public Component {
 public:
  SoakComponent(int x, int y, int w, int h, int id) : Component(x, y, w, h, id) {
    // The handler is bound to this object, so OnMove can later remove it again by building an
    // equal one.
    AddOutputHandler(OE_MouseMove, OutputHandler(this, &SoakComponent::OnMove));
  }
  bool HandleEvent(const ComponentEvent& e) override;
  void OnMove(const OutputEvent&);
};

class Soak {
 public:
  explicit Soak(unsigned seed) : rng_(seed) {}
  ~Soak() {
    // The body of this destructor runs before the members go, and root, declared first, is
    // destroyed last. A handler stepping in at that point would use the free list and the random
    // generator after their end.
    g_soak = nullptr;  // no random steps while the tree is torn down
    for (Component* c : free_) delete c;
  }

  // Zero is answered without a draw, because n - 1 would wrap around to the largest unsigned
  // value.
  unsigned Pick(unsigned n) { return n ? std::uniform_int_distribution<unsigned>(0, n - 1)(rng_) : 0; }
  bool Chance(unsigned oneIn) { return Pick(oneIn) == 0; }

  // Every component of the tree below the root, removed ones included.
  const std::vector<Component*>& TreeComponents() {
    // The result refers to a shared buffer that the next call refills, and handlers call this too.
    // Do not hold it across anything that may dispatch an event; Check takes a copy.
    scratch_.clear();
    Collect(root, scratch_);
    return scratch_;
  }
  std::size_t Total() {
    std::size_t n = Count(root);
    for (Component* f : free_) n += 1 + Count(*f);
    return n;
  }

  Component* RandomTreeComponent() {
    const auto& all = TreeComponents();
    return all.empty() ? nullptr : all[Pick(static_cast<unsigned>(all.size()))];
  }
  ComponentContainer* RandomContainer() {
    Component* c = RandomTreeComponent();
    // An empty tree leaves the root as the one choice; otherwise the root is taken about one time
    // in three.
    if (!c || Chance(3)) return &root;
    return c;
  }

  Component* NewComponent() {
    return new SoakComponent(static_cast<int>(Pick(300)), static_cast<int>(Pick(300)), 1 + static_cast<int>(Pick(120)),
                             1 + static_cast<int>(Pick(120)), static_cast<int>(Pick(50)));
  }

  // A component taken out of the tree belongs to the test until it is added
  // again or destroyed.
  void Remove(Component* c) {
    ComponentContainer* parent = c->GetParentContainer();
    // Without a parent it is already out of the tree, and a second entry in free_ would lead to a
    // double delete.
    if (!parent) return;
    // The qualified call skips virtual dispatch and runs the ComponentContainer version even when
    // the parent is a Component, so both ways in are exercised.
    if (Chance(2))
      parent->RemoveComponent(c);
    else
      parent->ComponentContainer::RemoveComponent(c);
    // Ownership passes to the test only if the removal took effect; otherwise the tree still owns
    // the component.
    if (!c->GetParentContainer()) free_.push_back(c);
  }
  void AddFree(Component* c, ComponentContainer* into) {
    into->AddComponent(c);
    // The container may refuse the component, which then stays in free_ and so keeps its owner.
    if (c->GetParentContainer()) std::erase(free_, c);
  }

  // One step that a handler may also take in the middle of a dispatch. It
  // never destroys at once.
  void NestedStep(Component* self) {
    switch (Pick(5)) {
      case 0:
        if (Component* c = RandomTreeComponent())
          if (ComponentContainer* p = c->GetParentContainer()) p->DeleteComponent(c);
        break;
      case 1:
        // A component already being destroyed must not enter free_, or the list would keep a dead
        // pointer that is deleted again later.
        if (self->GetParentContainer() && !self->IsDestroying()) Remove(self);
        break;
      case 2:
        if (Total() < kMaxComponents) {
          Component* c = NewComponent();
          self->AddComponent(c);
          // A refused component has no owner and would leak; nothing else has seen it yet, so it
          // can go right away.
          if (!c->GetParentContainer()) delete c;
        }
        break;
      case 3:
        // self is still inside its own handler here. This works because DeleteComponent defers the
        // destruction until after the dispatch.
        if (ComponentContainer* p = self->GetParentContainer()) p->DeleteComponent(self);
        break;
      default:
        if (Component* c = RandomTreeComponent()) c->RequestFocus();
        break;
    }
  }

  void Step() {
    unsigned op = Pick(24);
    // Of the 24 draws, 17 to 20 become adds and 21 to 23 mouse events. With their own cases that
    // makes 6 in 24 for each of the two, while the key step in the default case is left with 16
    // alone.
    if (op >= 17) op = op < 21 ? 0 : 9;  // more adds and mouse events
    switch (op) {
      case 0:
      case 1:
        if (Total() < kMaxComponents) {
          Component* c = NewComponent();
          RandomContainer()->AddComponent(c);
          if (!c->GetParentContainer()) delete c;
        }
        break;
      case 2:
        if (Component* c = RandomTreeComponent()) Remove(c);
        break;
      case 3:
        if (Component* c = RandomTreeComponent()) {
          Remove(c);
          // The new container is drawn after the removal, when c and its subtree are no longer in
          // the tree, so c cannot be put below itself.
          if (!c->GetParentContainer()) AddFree(c, RandomContainer());
        }
        break;
      case 4:
        if (!free_.empty()) AddFree(free_[Pick(static_cast<unsigned>(free_.size()))], RandomContainer());
        break;
      case 5:
        if (Component* c = RandomTreeComponent(); c && !Chance(4))
          c->RequestFocus();
        else
          root.SetFocus(nullptr);
        break;
      case 6:
        if (Component* c = RandomTreeComponent(); c && Chance(4))
          c->SetCapture();
        else
          root.ReleaseCapture();
        break;
      case 7:
        if (Component* c = RandomTreeComponent(); c && Chance(5))
          c->MakeModal();
        else
          root.SetModalComponent(nullptr);
        break;
      case 8:
        if (Component* c = RandomTreeComponent())
          if (ComponentContainer* p = c->GetParentContainer()) p->DeleteComponent(c);
        break;
      case 9:
      case 10:
      case 11: {
        static const std::uint32_t kTypes[] = {CE_MouseMove, CE_MouseMove, CE_MouseMove, CE_MouseWheel, CE_LeftDown,
                                               CE_LeftUp,    CE_RightDown, CE_RightUp,   CE_MouseLeave};
        // Coordinates run from -20 to 429. A component placed directly in the root ends at 299 +
        // 120 = 419 at most when created, so some points miss on either side.
        ComponentEvent e = GuiTest::Mouse(kTypes[Pick(9)], static_cast<int>(Pick(450)) - 20,
                                          static_cast<int>(Pick(450)) - 20, Pick(4));
        root.HandleEvent(e);
        break;
      }
      case 12:
        // Deferred destruction happens here, between steps and outside a running dispatch, in
        // about one step of 96.
        if (Chance(4)) root.DeletePendingComponents(true);
        break;
      case 13:
        if (Component* c = RandomTreeComponent()) {
          switch (Pick(4)) {
            case 0: c->SetVisible(!c->IsVisible()); break;
            case 1: c->Enable(!c->IsEnabled()); break;
            case 2: c->ModifyFlags(Pick(2) ? CF_DragSource : CF_DropTarget, 0); break;
            default:
              c->ModifyFlags(Pick(2) ? std::uint32_t{CF_Movable | CF_TabStop} : 0u,
                             Pick(2) ? std::uint32_t{CF_NoFocusOnClick} : 0u);
              break;
          }
        }
        break;
      case 14:
        if (Component* c = RandomTreeComponent()) {
          if (Chance(2)) {
            c->Close(1);
          } else {
            // Unlike Close, this puts the request in the queue; processing it at once covers the
            // delayed path within the same step.
            c->PostClose(2);
            c->ProcessQueuedComponentEvents();
          }
        }
        break;
      case 15:
        if (Component* c = RandomTreeComponent(); c && Chance(8))
          c->RemoveAllComponents();
        else if (!free_.empty() && Chance(2)) {
          const unsigned i = Pick(static_cast<unsigned>(free_.size()));
          // A free component has no parent that could still list it, so it may be deleted
          // directly, together with its subtree.
          delete free_[i];
          free_.erase(free_.begin() + i);
        }
        break;
      default:
        if (Component* focus = root.GetFocus()) {
          ComponentEvent key(Pick(2) ? CE_KeyDown : CE_Char, nullptr);
          key.key = static_cast<std::uint16_t>(Pick(256));
          focus->HandleEvent(key);
          // The focus is asked for again because handling the key may have moved it or removed its
          // holder.
          if (Component* next = root.GetNextFocusable(root.GetFocus(), Chance(2))) next->RequestFocus();
        }
        break;
    }
  }

  // No container refers outside its own subtree; children point back.
  void Check() {
    CheckContainer(root);
    const std::vector<Component*> all = TreeComponents();
    for (Component* c : all) CheckContainer(*c);
    // Free components are roots of trees of their own, which the walk from root does not reach.
    for (Component* f : free_) {
      ASSERT_EQ(f->GetParentContainer(), nullptr);
      CheckContainer(*f);
      std::vector<Component*> below;
      Collect(*f, below);
      for (Component* c : below) CheckContainer(*c);
    }
  }

  ComponentContainer root;

 private:
  static void Collect(ComponentContainer& c, std::vector<Component*>& out) {
    for (Component* child : c.Children()) {
      out.push_back(child);
      Collect(*child, out);
    }
  }
  static std::size_t Count(const ComponentContainer& c) {
    std::size_t n = c.Children().size();
    for (const Component* child : c.Children()) n += Count(*child);
    return n;
  }
  // A failed ASSERT leaves only this function, which must therefore return void. Check goes on
  // with the next container, and ASSERT_NO_FATAL_FAILURE in the test ends the run.
  static void CheckContainer(ComponentContainer& c) {
    for (Component* held : {c.GetFocus(), c.GetCapture(), c.GetModalComponent(), c.GetMovingComponent(),
                            c.GetDragItem(), c.GetDragSource()})
      if (held) {
        ASSERT_TRUE(c.Contains(held));
      }
    // Hover is held to a stricter rule than the references above: it must be a direct child and
    // not just somewhere in the subtree.
    if (Component* hover = c.GetHover()) {
      ASSERT_TRUE(c.HasChild(hover));
    }
    for (Component* child : c.Children()) ASSERT_EQ(child->GetParentContainer(), &c);
  }

  std::mt19937 rng_;
  std::vector<Component*> free_;
  std::vector<Component*> scratch_;
};

bool SoakComponent::HandleEvent(const ComponentEvent& e) {
  // Half of the drag queries get a random answer: a component from the tree one time in three,
  // otherwise a new one while there is room. At the limit the query may end without an item and
  // then answers false.
  if (g_soak && e.type == CE_DragQuery && !IsRemoved() && g_soak->Chance(2)) {
    if (g_soak->Chance(3)) {
      e.DragInfoParam()->item = g_soak->RandomTreeComponent();  // may already have a parent
    } else if (g_soak->Total() < kMaxComponents) {
      e.DragInfoParam()->item = g_soak->NewComponent();
    }
    return e.DragInfoParam()->item != nullptr;
  }
  // The step may remove this component or mark it for deletion, yet the base handler still runs on
  // it afterwards. That is why a nested step must not destroy at once.
  if (g_soak && e.type <= CE_Char && !IsRemoved() && g_soak->Chance(40)) g_soak->NestedStep(this);
  return Component::HandleEvent(e);
}

void SoakComponent::OnMove(const OutputEvent&) {
  if (!g_soak || !g_soak->Chance(7)) return;
  // Handler lists changed from inside a dispatch.
  RemoveOutputHandler(OE_MouseMove, OutputHandler(this, &SoakComponent::OnMove));
  // In the other half of the cases the handler stays off, and this component takes no more part in
  // move handling.
  if (g_soak->Chance(2)) AddOutputHandler(OE_MouseMove, OutputHandler(this, &SoakComponent::OnMove));
  if (g_soak->Chance(3)) g_soak->NestedStep(this);
}

TEST(ComponentSoak, RandomTreeOperationsStayConsistent) {
  // The fixed seed makes a failing step repeatable with the same standard library;
  // uniform_int_distribution may give other numbers with another one.
  Soak soak(20261215);
  g_soak = &soak;
  for (int i = 0; i < kOperations; ++i) {
    soak.Step();
    // Step 0 is checked and then each twentieth, which makes 5000 checks.
    if (i % kCheckEvery != 0) continue;
    ASSERT_NO_FATAL_FAILURE(soak.Check()) << "after step " << i;
    ASSERT_LE(soak.Total(), kMaxComponents + 2);  // a drag may add one new item
  }
  soak.root.DeletePendingComponents(true);
  // A failed ASSERT returns before this line; the destructor of soak clears the pointer in that
  // case.
  g_soak = nullptr;
}

}  // namespace
