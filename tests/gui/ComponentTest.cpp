/*
 * Checks a component's own state and its place in the tree through its public calls, with small
 * recorders and handler structs watching what it sends out. Components made with new are handed to
 * a container, which destroys them from then on; those on the stack have no parent.
 * DeleteComponent takes a component out of use at once but defers its destruction until the
 * pending deletions are carried out. The event queue and the current displayer are shared between
 * tests, so a test that touches them puts them back before it ends.
 */
#include "gui/Component.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/EventQueue.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using GuiTest::LogViewer;
using GuiTest::Mouse;
using GuiTest::Probe;
using GuiTest::Recorder;

TEST(Component, ConstructionDefaults) {
  Component c(7);
  EXPECT_EQ(c.GetID(), 7);
  EXPECT_EQ(c.GetHottipID(), -1);
  EXPECT_EQ(c.GetTextAlignment(), 15u);
  EXPECT_EQ(c.ClassName, Vek::string("Component"));
  EXPECT_EQ(c.GetClientRectangle(), math::tRect<int>(1, 1, -1, -1));
  // The rectangle runs from 1 to -1, so no point can lie inside it, whichever side is tried.
  for (int x = -2; x < 3; ++x) EXPECT_FALSE(c.IsInsideClient({x, 0}));

  Component d(1, 2, 30, 40, "Title", 9);
  EXPECT_EQ(d.GetCaption(), Vek::string("Title"));
  EXPECT_EQ(d.GetPosition().x, 1);
  EXPECT_EQ(d.GetSize().y, 40);
  EXPECT_EQ(d.GetRect(), math::tRect<int>(0, 0, 30, 40));
}

TEST(Component, EdgeSizesShapeTheClientRectangle) {
  // Bits 0x1 and 0x4 each widen the frame to 2, but 0x2 together with 0x1 brings it back to 1. For
  // edge 0x1 a size of 20 by 10 gives (2, 2, 18, 8).
  struct Case {
    std::uint32_t edge;
    int frame;
  } cases[] = {{0, 1}, {0x1, 2}, {0x4, 2}, {0x2, 1}, {0x3, 1}, {0x8, 1}};
  for (const Case& c : cases) {
    Component comp(0, 0, 20, 10, 1);
    comp.ModifyEdge(c.edge, 0);
    EXPECT_EQ(comp.GetClientRectangle(), math::tRect<int>(c.frame, c.frame, 20 - c.frame, 10 - c.frame)) << c.edge;
  }
  Component grow(1);
  grow.ModifyEdge(0x1, 0);
  // The outer size is derived from the client size plus the frame on both sides: 10 + 2 * 2 = 14.
  grow.SetClientSize(10, 10);
  EXPECT_EQ(grow.GetWidth(), 14);
  EXPECT_EQ(grow.GetHeight(), 14);
}

TEST(Component, ModifyFlagsSetsWhatIsInBothArguments) {
  Component c(1);
  // The first argument sets bits and the second clears them. Clearing comes first, so a bit named
  // in both ends up set; the next call drops 0x10 and leaves 0x80. The new value is returned.
  EXPECT_EQ(c.ModifyFlags(0x10, 0x10), 0x10u);
  EXPECT_EQ(c.ModifyFlags(0x80, 0x10), 0x80u);
  EXPECT_EQ(c.ModifyStyle(0x5, 0), 0x5u);
}

TEST(Component, ColoursAreCheckedAtBothEnds) {
  Component c(1);
  c.SetColor(5, 0x11223344, false);
  EXPECT_EQ(c.GetColor(5), 0x11223344u);
  EXPECT_TRUE(c.IsColorOverridden(5));
  // The last argument marks the value as a default: it is stored, but the override mark from the
  // call before is taken away.
  c.SetColor(5, 0x55, true);
  EXPECT_EQ(c.GetColor(5), 0x55u);
  EXPECT_FALSE(c.IsColorOverridden(5));
  c.SetColor(35, 9, false);
  EXPECT_EQ(c.GetColor(35), 9u);
  // Index 35 is the last valid one. Writes on either side of the range are dropped and reads give
  // 0, so no memory next to the table is touched.
  for (int bad : {36, -1, 1000, -1000}) {
    c.SetColor(bad, 0xABCDEF, false);
    EXPECT_EQ(c.GetColor(bad), 0u);
    EXPECT_FALSE(c.IsColorOverridden(bad));
  }
}

TEST(Component, DefaultColoursComeFromTheCurrentDisplayer) {
  Component c(1);
  const std::uint32_t before = c.GetDefaultColor(3);
  {
    // Constructing a displayer makes it the current one and its destructor gives the place back,
    // so the braces around it are part of the test. The component is never told about it.
    GUIComponentDisplayer displayer;
    displayer.SetColor(3, 0xFF010203);
    EXPECT_EQ(c.GetDefaultColor(3), 0xFF010203u);
    EXPECT_EQ(c.GetDefaultColor(36), 0u);
  }
  // The displayer that was current before it is current again.
  EXPECT_EQ(c.GetDefaultColor(3), before);
}

TEST(Component, OutputHandlersAreKeptOncePerType) {
  Component c(1);
  Recorder r;
  c.AddOutputHandler(OE_Moved, r.Handler());
  // Handlers are compared by what they call, so this second, separately built one counts as a
  // duplicate and one move gives one call.
  c.AddOutputHandler(OE_Moved, r.Handler());
  c.AddOutputHandler(OE_Closed, r.Handler());
  c.SetPosition(3, 4);
  ASSERT_EQ(r.handled.size(), 1u);
  EXPECT_EQ(r.handled[0].param1, 3);
  EXPECT_EQ(r.handled[0].param2, 4);
  c.RemoveOutputHandler(OE_Moved, r.Handler());
  c.SetPosition(5, 6);
  EXPECT_EQ(r.handled.size(), 1u);
  // Removing the handler for one type leaves its registration for another type in place.
  c.RaiseEvent(OE_Closed, 1);
  EXPECT_EQ(r.handled.size(), 2u);
}

// A handler that removes itself and the one after it while a dispatch runs.
struct SelfRemover {
  Component* owner = nullptr;
  SelfRemover* other = nullptr;
  int calls = 0;
  void On(const OutputEvent&) {
    ++calls;
    // Removal works by equality, so a freshly built handler with the same object and method finds
    // the stored one.
    owner->RemoveOutputHandler(OE_Moved, OutputHandler(this, &SelfRemover::On));
    if (other) owner->RemoveOutputHandler(OE_Moved, OutputHandler(other, &SelfRemover::On));
  }
};

TEST(Component, HandlersMayRemoveThemselvesAndOthersDuringADispatch) {
  Component c(1);
  SelfRemover first, second;
  first.owner = second.owner = &c;
  // The link goes one way: the second has no other to remove and would just take itself out.
  first.other = &second;
  c.AddOutputHandler(OE_Moved, OutputHandler(&first, &SelfRemover::On));
  c.AddOutputHandler(OE_Moved, OutputHandler(&second, &SelfRemover::On));
  // The first handler removes both entries while the list is being walked. The walk has to survive
  // this and must also skip the second, which was registered when the dispatch began.
  c.SetPosition(1, 1);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);  // removed before its turn
  c.SetPosition(2, 2);
  EXPECT_EQ(first.calls, 1);
}

struct Asker {
  int seen = 0;
  // The query is passed by reference, so the answer is written into the sender's own object and
  // can be read when SendQuery returns.
  void On(QueryEvent& q) {
    ++seen;
    q.param1 = 42;
  }
};

TEST(Component, QueriesReachTheHandlersOfTheirType) {
  Component c(1);
  Asker asker;
  c.AddQueryHandler(5, QueryHandler(&asker, &Asker::On));
  c.AddQueryHandler(5, QueryHandler(&asker, &Asker::On));
  QueryEvent q(5);
  c.SendQuery(q);
  EXPECT_EQ(asker.seen, 1);
  EXPECT_EQ(q.param1, 42);
  // Nothing is registered for type 6, so the parameter keeps its initial 0.
  QueryEvent other(6);
  c.SendQuery(other);
  EXPECT_EQ(other.param1, 0);
  c.RemoveQueryHandler(5, QueryHandler(&asker, &Asker::On));
  // q still holds 42 from the first round, so only the call count can show that the handler is
  // gone.
  c.SendQuery(q);
  EXPECT_EQ(asker.seen, 1);
}

struct GlobalTap : IGlobalEventListener {
  std::vector<tGlobalEvent> events;
  void ProcessEvent(const tGlobalEvent& e) override { events.push_back(e); }
};

TEST(Component, DefaultEventScriptQueuesAGlobalEvent) {
  IEventQueue* queue = EventQueue::Instance();
  // The script names the event by text; the id returned here is what the queued event carries as
  // its type.
  const int id = queue->RegisterEvent("App.ChangeState");
  GlobalTap tap;
  queue->AddListener(&tap);
  Component c(1);
  c.RunDefaultEventScript();  // empty: nothing
  // The first word selects the event and the rest becomes its text: "menu" here, and an empty text
  // when the name stands alone.
  c.SetDefaultEventScript("App.ChangeState menu");
  c.RunDefaultEventScript();
  c.SetDefaultEventScript("App.ChangeState");
  c.RunDefaultEventScript();
  // Running a script only queues the event, so the tap hears nothing before this call.
  queue->ProcessEvents();
  // The tap lives on the stack and the queue outlives it. It is taken off before the ASSERT below,
  // which could leave the test early.
  queue->RemoveListener(&tap);
  ASSERT_EQ(tap.events.size(), 2u);
  EXPECT_EQ(tap.events[0].Type, id);
  EXPECT_EQ(tap.events[0].Text, Vek::string("menu"));
  EXPECT_EQ(tap.events[1].Text, Vek::string(""));
  queue->UnregisterEvent(id);
}

TEST(Component, FindComponentPrefersDirectChildren) {
  Component root(0);
  Component* first = new Component(1);
  Component* deep = new Component(5);
  first->AddComponent(deep);
  Component* direct = new Component(5);
  // The deeper match sits under the child added first, so a plain depth-first search would return
  // it. Direct children have to be compared before the search goes down.
  root.AddComponent(first);
  root.AddComponent(direct);
  EXPECT_EQ(root.FindComponent(5), direct);
  // The deleted component no longer counts in the search, although its destruction is still
  // pending.
  root.DeleteComponent(direct);
  EXPECT_EQ(root.FindComponent(5), deep);
  EXPECT_EQ(root.FindComponent(99), nullptr);
}

TEST(Component, HidingTheFocusHolderMovesTheFocusToTheNextTabStop) {
  ComponentContainer root;
  Component* panel = new Component(0, 0, 100, 100, 1);
  Component* inside = new Component(0, 0, 10, 10, 2);
  Component* next = new Component(20, 0, 10, 10, 3);
  root.AddComponent(panel);
  root.AddComponent(next);
  panel->AddComponent(inside);
  panel->ModifyFlags(CF_TabStop, 0);
  next->ModifyFlags(CF_TabStop, 0);
  inside->RequestFocus();
  ASSERT_EQ(root.GetFocus(), inside);
  // The focus sits on a child of the hidden panel, so hiding an ancestor must be noticed as well.
  // The search goes on to the next tab stop outside the panel.
  panel->SetVisible(false);
  EXPECT_EQ(root.GetFocus(), next);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_TRUE(inside->IsHiddenInChain());
  // IsVisible reports the component's own flag alone; IsHiddenInChain is the test that looks at
  // the ancestors.
  EXPECT_TRUE(inside->IsVisible());
  panel->SetVisible(true);
  // Showing the panel again does not bring the focus back.
  EXPECT_EQ(root.GetFocus(), next);
}

TEST(Component, StateTestsFollowTheParentChain) {
  ComponentContainer root;
  Component* outer = new Component(1);
  Component* inner = new Component(2);
  root.AddComponent(outer);
  outer->AddComponent(inner);
  outer->Enable(false);
  // Unlike IsVisible, IsEnabled takes the ancestors into account, and a focus request from below a
  // disabled one is refused.
  EXPECT_FALSE(inner->IsEnabled());
  EXPECT_TRUE(inner->IsAncestorDisabled());
  inner->RequestFocus();
  EXPECT_EQ(root.GetFocus(), nullptr);
  outer->Enable(true);
  inner->RequestFocus();
  EXPECT_EQ(root.GetFocus(), inner);
  Component loose(3);
  loose.RequestFocus();  // no parent: nothing
  EXPECT_FALSE(loose.HasFocus());
}

TEST(Component, OwnerChainsAreBoundedAndClearedWhenTheOwnerDies) {
  Component a(1), b(2);
  a.SetOwner(&b);
  b.SetOwner(&a);  // a ring
  Component stranger(3);
  // The stranger is not in the ring, so a walk along the owners without a limit would never end.
  EXPECT_FALSE(a.IsDescendantOf(&stranger));
  EXPECT_TRUE(a.IsDescendantOf(&b));
  auto owner = std::make_unique<Component>(4);
  Component owned(5);
  owned.SetOwner(owner.get());
  EXPECT_TRUE(owned.IsDescendantOf(owner.get()));
  // The dying owner has to reset the pointers of what it owns; otherwise the next two calls would
  // read freed memory.
  owner.reset();
  EXPECT_EQ(owned.GetOwner(), nullptr);
  EXPECT_FALSE(owned.IsDescendantOf(&a));
}

TEST(Component, OwnedComponentsThatDieOrChangeOwnerFirstAreLeftAlone) {
  auto owner = std::make_unique<Component>(1);
  auto other = std::make_unique<Component>(2);
  auto first = std::make_unique<Component>(3);
  auto middle = std::make_unique<Component>(4);
  auto last = std::make_unique<Component>(5);
  // All three start with the same owner, and then each leaves its list differently: one dies, one
  // moves to another owner, and one goes through itself and back.
  for (Component* c : {first.get(), middle.get(), last.get()}) c->SetOwner(owner.get());
  middle.reset();
  first->SetOwner(other.get());
  last->SetOwner(last.get());  // owns itself now
  last->SetOwner(owner.get());
  owner.reset();  // the sanitizers see a touch of the dead one or the moved one
  EXPECT_EQ(last->GetOwner(), nullptr);
  EXPECT_EQ(first->GetOwner(), other.get());
  other.reset();
  EXPECT_EQ(first->GetOwner(), nullptr);
  // An object that owns itself must also get through its own destruction at the end of the scope.
  Component self(6);
  self.SetOwner(&self);
  EXPECT_EQ(self.GetOwner(), &self);
}

TEST(Component, FirstContainerBecomesTheOwnerAndStaysIt) {
  ComponentContainer root;
  Component* first = new Component(1);
  Component* second = new Component(2);
  Component* child = new Component(3);
  root.AddComponent(first);
  root.AddComponent(second);
  first->AddComponent(child);
  // Removal clears the parent but not the owner, so after the next add the two differ: the parent
  // is second while the owner is still first.
  first->RemoveComponent(child);
  second->AddComponent(child);
  EXPECT_EQ(child->GetOwner(), first);
  EXPECT_EQ(child->GetParent(), second);
  EXPECT_TRUE(child->IsDescendantOf(first));
  root.DeleteComponent(first);
  // Only now is first really destroyed, which resets the owner of child. The child itself survives
  // because it hangs under second.
  root.DeletePendingComponents(true);
  EXPECT_EQ(child->GetOwner(), nullptr);
}

TEST(Component, CloneCopiesTheMembersButNoneOfTheTree) {
  ComponentContainer root;
  Component* src = new Component(5, 6, 70, 80, "Cap", 12);
  root.AddComponent(src);
  // The child, the focus and the capture are set up so that the checks below can show that a copy
  // takes over none of them.
  src->AddComponent(new Component(13));
  src->SetColor(4, 0xFF00FF00, false);
  src->ModifyFlags(CF_TabStop | CF_Movable, 0);
  src->RequestFocus();
  src->SetCapture();
  src->SetUserText("note");
  OsTextureSection section;
  section.values[0] = 3;
  src->SetTextureSection(2, section, 9);
  // The caller owns the clone, which comes back as the interface type and needs a cast to reach
  // the component's members.
  std::unique_ptr<ICloneAble> copy(src->Clone());
  auto* c = dynamic_cast<Component*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassName, Vek::string("Component"));
  EXPECT_EQ(c->GetCaption(), Vek::string("Cap"));
  EXPECT_EQ(c->GetID(), 12);
  EXPECT_EQ(c->GetPosition().x, 5);
  EXPECT_EQ(c->GetWidth(), 70);
  EXPECT_EQ(c->GetColor(4), 0xFF00FF00u);
  EXPECT_TRUE(c->IsColorOverridden(4));
  EXPECT_EQ(c->GetUserText(), Vek::string("note"));
  EXPECT_EQ(c->GetTextureSectionValue(2), 9u);
  EXPECT_EQ(c->GetTextureSection(2), section);
  EXPECT_EQ(c->GetFlags(), CF_TabStop | CF_Movable);
  EXPECT_TRUE(c->Children().empty());
  EXPECT_EQ(c->GetParentContainer(), nullptr);
  EXPECT_EQ(c->GetOwner(), nullptr);
  EXPECT_EQ(c->GetCapture(), nullptr);
  // Copying the focus holder must not disturb the focus of the tree it came from.
  EXPECT_EQ(root.GetFocus(), src);
}

TEST(Component, TextureSectionsAtIndexesReachTheChildren) {
  Component parent(1);
  Component* child = new Component(2);
  parent.AddComponent(child);
  OsTextureSection s;
  s.values[5] = 1;
  parent.SetTextureSectionAt(3, s, 8);
  // The child never had a section set directly; the call on the parent passed it down.
  EXPECT_EQ(child->GetTextureSectionAt(3).second, 8u);
  EXPECT_EQ(parent.GetTextureSectionAt(3).first, s);
  EXPECT_EQ(parent.GetTextureSectionAt(4).second, 0u);
  // Growing the storage to such an index would need an enormous allocation, so the index is
  // refused, and reading it gives the same zero as an unset one.
  parent.SetTextureSectionAt(1u << 30, s, 1);  // far outside: ignored
  EXPECT_EQ(parent.GetTextureSectionAt(1u << 30).second, 0u);
  EXPECT_EQ(parent.GetTextureSection(77), OsTextureSection());
}

TEST(Component, CenterInParentUsesTheReferencesClientArea) {
  ComponentContainer root;
  Component* parent = new Component(0, 0, 102, 52, 1);
  Component* child = new Component(0, 0, 21, 10, 2);
  root.AddComponent(parent);
  parent->AddComponent(child);
  child->CenterInParent();
  // The one-unit frame takes 2 off each dimension of the parent, leaving 100 by 50. Integer
  // division then gives x = 79 / 2 = 39 and y = 40 / 2 = 20.
  EXPECT_EQ(child->GetPosition().x, (100 - 21) / 2);
  EXPECT_EQ(child->GetPosition().y, 20);
  Component loose(3);
  loose.SetPosition(4, 4);
  // Without a parent there is nothing to center in, and the position stays as it was.
  loose.CenterInParent();
  EXPECT_EQ(loose.GetPosition().x, 4);
}

TEST(Component, RemoveAllComponentsDestroysChildrenAndForgetsThem) {
  ComponentContainer root;
  Component* parent = new Component(0, 0, 100, 100, 1);
  root.AddComponent(parent);
  Component* child = new Component(0, 0, 10, 10, 2);
  parent->AddComponent(child);
  child->RequestFocus();
  child->SetCapture();
  // Focus and capture are kept by the root, not by parent, so the removal has to clear them
  // further up before the child's address becomes invalid.
  parent->RemoveAllComponents();
  EXPECT_TRUE(parent->Children().empty());
  EXPECT_EQ(root.GetFocus(), nullptr);
  EXPECT_EQ(root.GetCapture(), nullptr);
}

TEST(Component, DisplayInTheBaseLogsThatItIsNotOverridden) {
  LogViewer viewer;
  Component c(1);
  // The base version only logs and reports success, so a null argument does here.
  EXPECT_TRUE(c.Display(nullptr));
  EXPECT_TRUE(c.DisplayNonClient(nullptr));
  EXPECT_TRUE(viewer.Has("Component::Display - not overridden!"));
  EXPECT_TRUE(viewer.Has("Component::DisplayNonClient - not overridden!"));
}

TEST(Component, ReplaceFontWalksTheWholeTree) {
  // Declared before the root so that the fonts outlive the components, which refer to them by
  // address.
  GuiTest::FixedFont oldFont, newFont;
  ComponentContainer root;
  Component* a = new Component(1);
  Component* b = new Component(2);
  root.AddComponent(a);
  a->AddComponent(b);
  a->SetFont(&oldFont);
  b->SetFont(&oldFont);
  // One call on the root must reach both levels; b is not a direct child of it.
  root.ReplaceFont(&oldFont, &newFont);
  EXPECT_EQ(a->GetFont(), &newFont);
  EXPECT_EQ(b->GetFont(), &newFont);
}

}  // namespace
