/*
 * Drives trees of components through their public calls and checks who ends up listed, owned, told
 * and referred to. The fixture's root is the top level: it holds the focus, modal, capture, hover
 * and drag references, and mouse events handed to it are routed down to the children, where a
 * Probe records what arrives and a Recorder what is sent out. DeleteComponent only marks and
 * queues; DeletePendingComponents does the destroying, so tests may look at a deleted child in
 * between but not after. A child taken out by RemoveComponent belongs to the test, which deletes
 * it.
 */
#include "gui/ComponentContainer.h"

#include <gtest/gtest.h>

#include <functional>

#include "gui/Component.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using GuiTest::LogViewer;
using GuiTest::Mouse;
using GuiTest::Probe;
using GuiTest::Recorder;

// A root container and a few children at known places.
class ContainerTest : public ::testing::Test {
 protected:
  // Places a over x 0 to 49 and b over x 100 to 149, both at y 0 to 49, so a test picks its
  // receiver by x alone and anything between or beyond them hits neither child.
  ContainerTest() {
    a = new Probe(0, 0, 50, 50, 1);
    b = new Probe(100, 0, 50, 50, 2);
    root.AddComponent(a);
    root.AddComponent(b);
    root.AddListener(&rootHeard);
  }
  ComponentContainer root;
  Probe* a;
  Probe* b;
  Recorder rootHeard;
};

TEST_F(ContainerTest, AddingTwiceOrToItselfIsRefusedAndLogged) {
  LogViewer viewer;
  root.AddComponent(a);
  EXPECT_TRUE(viewer.Has("Component already has parent!"));
  EXPECT_EQ(root.Children().size(), 2u);

  a->AddComponent(a);
  EXPECT_TRUE(viewer.Has("Tried to add component to itself!"));
  EXPECT_TRUE(a->Children().empty());
}

TEST_F(ContainerTest, AddingAnAncestorIntoItsOwnSubtreeIsRefused) {
  LogViewer viewer;
  Component* free = new Component(7);
  Component* inner = new Component(8);
  free->AddComponent(inner);
  // The check has to walk up from inner through its parents, since free is not inner itself but
  // the container above it. A ring would leave GetTopLevel without an end to reach.
  inner->AddComponent(free);  // would make a ring
  EXPECT_TRUE(viewer.Has("Tried to add component to itself!"));
  EXPECT_EQ(free->GetParentContainer(), nullptr);
  EXPECT_EQ(free->GetTopLevel(), free);
  delete free;
}

TEST_F(ContainerTest, AddAndRemoveSendTheTreeEventsInOrder) {
  Probe* c = new Probe(3);
  Recorder heard;
  c->AddListener(&heard);
  root.AddComponent(c);
  ASSERT_EQ(c->Types(), (std::vector<std::uint32_t>{CE_Added}));
  EXPECT_EQ(heard.Heard(OE_Added).size(), 1u);
  // The record accumulates, so it is emptied to let the removal be checked on its own.
  c->received.clear();
  root.RemoveComponent(c);
  EXPECT_EQ(c->Types(), (std::vector<std::uint32_t>{CE_Removed}));
  EXPECT_EQ(heard.Heard(OE_Removed).size(), 1u);
  EXPECT_EQ(c->GetParentContainer(), nullptr);
  root.RemoveComponent(c);  // not a child any more: nothing
  EXPECT_EQ(c->received.size(), 1u);
  delete c;
}

// Output handlers are registered for one event type, while a listener hears whatever the component
// raises. The child notices go to the parent's handlers alone, with the child as id and source,
// and do not climb to the root's listener either.
TEST_F(ContainerTest, ChildNoticesReachOnlyTheParentsOutputHandlers) {
  Component* parent = new Component(10);
  root.AddComponent(parent);
  Recorder handlers, listener;
  parent->AddOutputHandler(OE_ChildAdded, handlers.Handler());
  parent->AddOutputHandler(OE_ChildRemoved, handlers.Handler());
  parent->AddListener(&listener);
  Component* child = new Component(11);
  parent->AddComponent(child);
  ASSERT_EQ(handlers.handled.size(), 1u);
  EXPECT_EQ(handlers.handled[0].type, OE_ChildAdded);
  EXPECT_EQ(handlers.handled[0].id, 11);
  EXPECT_EQ(handlers.handled[0].source, child);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_TRUE(rootHeard.Heard(OE_ChildAdded).empty());
  // The component's own removal sends nothing.
  parent->RemoveComponent(child);
  EXPECT_EQ(handlers.handled.size(), 1u);
  EXPECT_EQ(child->GetParent(), nullptr);
  delete child;
}

TEST_F(ContainerTest, ContainerRemovalSendsTheChildRemovedNoticeWithParamZero) {
  Component* parent = new Component(10);
  root.AddComponent(parent);
  Component* child = new Component(11);
  parent->AddComponent(child);
  Recorder handlers;
  parent->AddOutputHandler(OE_ChildRemoved, handlers.Handler());
  // The qualified name picks the container's version over Component's own RemoveComponent, which
  // sends no notice. Calling it unqualified would leave handled empty.
  parent->ComponentContainer::RemoveComponent(child);
  ASSERT_EQ(handlers.handled.size(), 1u);
  EXPECT_EQ(handlers.handled[0].param1, 0);
  EXPECT_EQ(handlers.handled[0].id, 11);
  delete child;
}

TEST_F(ContainerTest, DeleteIsDeferredAndOnlyOnce) {
  Recorder heard;
  a->AddListener(&heard);
  // From here until the deferred delete a is still allocated and listed, which is why it can be
  // asked questions below. It already counts as gone for events and for both searches.
  root.DeleteComponent(a);
  EXPECT_TRUE(a->IsRemoved());
  EXPECT_EQ(root.Children().size(), 2u);  // still listed until the update
  EXPECT_EQ(root.PendingDeleteCount(), 1u);
  // A second entry in the queue would mean destroying the same component twice.
  root.DeleteComponent(a);
  EXPECT_EQ(root.PendingDeleteCount(), 1u);
  EXPECT_FALSE(a->HandleEvent(Mouse(CE_MouseMove, 1, 1)));
  EXPECT_EQ(root.FindComponent(1), nullptr);
  EXPECT_EQ(root.FindComponentAt({5, 5}, false, false), nullptr);
  root.DeletePendingComponents(true);
  EXPECT_EQ(root.Children().size(), 1u);
  EXPECT_EQ(root.GetFirstChild(), b);
}

TEST_F(ContainerTest, RemovingAChildThatWaitsForDeletionHandsItToTheCaller) {
  root.DeleteComponent(a);
  // Removal also takes a off the pending list, otherwise the next deferred delete would destroy an
  // object the caller now owns. The removed mark is not taken back.
  root.RemoveComponent(a);
  EXPECT_EQ(root.PendingDeleteCount(), 0u);
  root.DeletePendingComponents(true);  // a is not destroyed: the test owns it
  EXPECT_TRUE(a->IsRemoved());
  delete a;
}

TEST_F(ContainerTest, RemoveAllComponentsUnlinksWithoutDestroying) {
  // Gives the root a reference to a, so that the test can see it cleared although no removal
  // events are sent.
  a->RequestFocus();
  root.RemoveAllComponents();
  EXPECT_TRUE(root.Children().empty());
  EXPECT_EQ(root.GetFocus(), nullptr);
  EXPECT_EQ(a->GetParentContainer(), nullptr);
  EXPECT_EQ(b->GetParentContainer(), nullptr);
  EXPECT_FALSE(b->Got(CE_Removed));  // nobody is told
  delete a;
  delete b;
}

TEST_F(ContainerTest, ChildWalksToggleAndBulkDeletes) {
  Component* c = new Component(200, 0, 10, 10, 3);
  root.AddComponent(c);
  EXPECT_EQ(root.GetNextChild(a), b);
  EXPECT_EQ(root.GetNextChild(c), nullptr);
  EXPECT_EQ(root.GetPreviousChild(b), a);
  EXPECT_EQ(root.GetPreviousChild(a), nullptr);
  EXPECT_EQ(root.GetNextChild(nullptr), nullptr);
  b->SetVisible(false);
  // Each child is flipped by itself and not set to a common state: a and c were visible and hide,
  // b was hidden and shows.
  root.ToggleChildrenVisible();
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(b->IsVisible());
  EXPECT_FALSE(c->IsVisible());
  // With true, only the hidden children go. After the toggle those are a and c, so b survives
  // until the call with false, which spares nobody.
  root.DeleteAllComponents(true);
  EXPECT_TRUE(a->IsRemoved());
  EXPECT_FALSE(b->IsRemoved());
  EXPECT_TRUE(c->IsRemoved());
  root.DeletePendingComponents(false);
  EXPECT_EQ(root.Children().size(), 1u);
  root.DeleteAllComponents(false);
  EXPECT_TRUE(b->IsRemoved());
}

TEST_F(ContainerTest, DeepHitTestsFindTheInnermostVisibleComponent) {
  Component* inner = new Component(10, 10, 10, 10, 70);
  a->AddComponent(inner);
  // a's client area starts at (1, 1): inner covers (11..20, 11..20).
  EXPECT_EQ(root.FindComponentAt({12, 12}, true, false), inner);
  // The second argument decides whether the search descends: without it the answer is the direct
  // child, even where a deeper component covers the point.
  EXPECT_EQ(root.FindComponentAt({12, 12}, false, false), a);
  EXPECT_EQ(root.FindComponentAt({5, 5}, true, false), a);
  inner->ModifyFlags(CF_DragItem, 0);
  // The third argument makes the search look past components flagged CF_DragItem, so that whatever
  // lies under a dragged item can be found. Here that is a, inner's parent.
  EXPECT_EQ(root.FindComponentAt({12, 12}, true, true), a);
  EXPECT_EQ(root.FindComponentAt({12, 12}, true, false), inner);
  inner->SetVisible(false);
  EXPECT_EQ(root.FindComponentAt({12, 12}, true, false), a);
  EXPECT_EQ(root.FindComponentAt({500, 5}, true, false), nullptr);
}

TEST_F(ContainerTest, DeleteRaisesDeletedOnTheSubtreeChildrenFirst) {
  Component* inner = new Component(20);
  a->AddComponent(inner);
  std::vector<int> order;
  // Both taps write to one vector, because two separate records would show that each event came
  // but not which came first. The ids tell them apart: 20 is inner, 1 is a.
  struct Tap : EventListener<OutputEvent> {
    std::vector<int>* order;
    bool HandleEvent(const OutputEvent& e) override {
      if (e.type == OE_Deleted) order->push_back(e.id);
      return false;
    }
  } tapA, tapInner;
  tapA.order = tapInner.order = &order;
  a->AddListener(&tapA);
  inner->AddListener(&tapInner);
  root.DeleteComponent(a);
  EXPECT_EQ(order, (std::vector<int>{20, 1}));
  root.DeletePendingComponents(true);
}

TEST_F(ContainerTest, DeletingTheFocusModalCaptureAndMoverClearsThem) {
  a->RequestFocus();
  a->MakeModal();
  a->SetCapture();
  ASSERT_EQ(root.GetFocus(), a);
  Recorder heard;
  a->AddListener(&heard);
  // The references have to go at this call and not at the deferred delete, or events in between
  // would still be steered to a component marked as removed.
  root.DeleteComponent(a);
  EXPECT_EQ(root.GetFocus(), nullptr);
  EXPECT_EQ(root.GetModalComponent(), nullptr);
  EXPECT_EQ(root.GetCapture(), nullptr);
  EXPECT_FALSE(a->HasFocus());
  root.DeletePendingComponents(false);
  // A later event finds nothing dangling.
  EXPECT_FALSE(root.HandleEvent(Mouse(CE_LeftDown, 5, 5, 1)));
}

TEST_F(ContainerTest, RemovingAComponentClearsReferencesIntoItsSubtree) {
  Component* inner = new Component(0, 0, 10, 10, 21);
  a->AddComponent(inner);
  inner->RequestFocus();
  inner->SetCapture();
  root.SetModalComponent(inner);
  ASSERT_EQ(root.GetFocus(), inner);
  // The references are kept at the root, two levels above inner, while the removal is called on a.
  // It therefore has to reach the top level to clear them, even though it sends no events.
  a->RemoveComponent(inner);  // the component's own removal, without events
  EXPECT_EQ(root.GetFocus(), nullptr);
  EXPECT_EQ(root.GetCapture(), nullptr);
  EXPECT_EQ(root.GetModalComponent(), nullptr);
  delete inner;

  Component* deep = new Component(0, 0, 10, 10, 22);
  a->AddComponent(deep);
  deep->RequestFocus();
  root.RemoveComponent(a);  // the focus lies below the removed child
  EXPECT_EQ(root.GetFocus(), nullptr);
  delete a;
}

TEST_F(ContainerTest, RemovingTheCaptureRaisesCaptureLostWithParamZero) {
  Recorder heard;
  a->AddListener(&heard);
  a->SetCapture();
  ASSERT_EQ(heard.Heard(OE_CaptureGained).size(), 1u);
  root.RemoveComponent(a);
  auto lost = heard.Heard(OE_CaptureLost);
  ASSERT_EQ(lost.size(), 1u);
  // Zero says that nobody takes the capture over. When another component takes it, the same
  // parameter names the new holder.
  EXPECT_EQ(lost[0].param1, 0);
  delete a;
}

TEST_F(ContainerTest, CaptureMovesFromOneComponentToAnother) {
  Recorder heardA;
  a->AddListener(&heardA);
  a->SetCapture();
  b->SetCapture();
  auto lost = heardA.Heard(OE_CaptureLost);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].ComponentParam(), b);
  EXPECT_EQ(root.GetCapture(), b);
}

TEST_F(ContainerTest, FocusMoveNotifiesBothSides) {
  Recorder heardA, heardB;
  a->AddListener(&heardA);
  b->AddListener(&heardB);
  a->RequestFocus();
  // Drops what a heard while gaining the focus. The root's record is left alone, so it ends up
  // with both gains, a's and b's.
  heardA.heard.clear();
  b->RequestFocus();
  auto lostA = heardA.Heard(OE_FocusLost);
  // The loser is told twice: first that the focus is gone, with parameter 0, then who has it now.
  ASSERT_EQ(lostA.size(), 2u);
  EXPECT_EQ(lostA[0].param1, 0);
  EXPECT_EQ(lostA[1].ComponentParam(), b);
  auto gainedB = heardB.Heard(OE_FocusGained);
  ASSERT_EQ(gainedB.size(), 1u);
  EXPECT_EQ(gainedB[0].ComponentParam(), a);
  EXPECT_TRUE(b->HasFocus());
  EXPECT_FALSE(a->HasFocus());
  // The top level's listeners hear the generated ones too.
  EXPECT_EQ(rootHeard.Heard(OE_FocusGained).size(), 2u);
}

TEST_F(ContainerTest, ModalComponentBlocksUnrelatedSiblings) {
  Component* inside = new Component(5, 5, 10, 10, 30);
  a->AddComponent(inside);
  a->MakeModal();
  // The point lies over b, which is neither inside the modal component nor linked to it, so the
  // click is dropped and reported as not handled.
  EXPECT_FALSE(root.HandleEvent(Mouse(CE_LeftDown, 110, 10, 1)));
  EXPECT_FALSE(b->Got(CE_LeftDown));
  // This point is over inside, which covers 6 to 15 in both directions. Descendants of the modal
  // component stay reachable, and a gets the click as well.
  root.HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  EXPECT_TRUE(a->Got(CE_LeftDown));
  // An owner link lets a component through.
  b->SetOwner(a);
  root.HandleEvent(Mouse(CE_LeftDown, 110, 10, 1));
  EXPECT_TRUE(b->Got(CE_LeftDown));
}

TEST_F(ContainerTest, NonClientPointsArriveAsType7AndTheWheelIsDropped) {
  // a has a 1-pixel frame: (0, 0) lies on it.
  a->received.clear();
  // On the frame the event type is changed and the point stays relative to a's outer corner, so 0
  // arrives as 0. Inside the client area one pixel is taken off, and 11 arrives as 10.
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_MouseMove, 0, 3)));
  ASSERT_FALSE(a->received.empty());
  EXPECT_EQ(a->received.front().type, CE_NonClientMouseMove);
  EXPECT_EQ(a->received.front().x, 0);
  EXPECT_EQ(a->received.front().y, 3);
  a->received.clear();
  EXPECT_FALSE(root.HandleEvent(Mouse(CE_MouseWheel, 0, 3)));
  EXPECT_TRUE(a->received.empty());

  root.HandleEvent(Mouse(CE_MouseMove, 11, 12));
  ASSERT_FALSE(a->received.empty());
  // Entering may be reported ahead of the move, so the last event is the one to look at.
  EXPECT_EQ(a->received.back().type, CE_MouseMove);
  EXPECT_EQ(a->received.back().x, 10);  // minus the client offset
  EXPECT_EQ(a->received.back().y, 11);
}

TEST_F(ContainerTest, MovingToAnotherChildSendsLeaveToTheOld) {
  root.HandleEvent(Mouse(CE_MouseMove, 10, 10));
  ASSERT_TRUE(a->IsMouseOver());
  root.HandleEvent(Mouse(CE_MouseMove, 110, 10));
  EXPECT_FALSE(a->IsMouseOver());
  EXPECT_TRUE(a->Got(CE_MouseLeave));
  // The hover reference has to move on to b, since the next leave goes to whatever it names.
  EXPECT_EQ(root.GetHover(), b);
}

TEST_F(ContainerTest, TabOrderTable) {
  ComponentContainer top;
  Component* ta = new Component(1);
  Component* tb = new Component(2);
  Component* tc = new Component(3);
  for (Component* c : {ta, tb, tc}) {
    c->ModifyFlags(CF_TabStop, 0);
    top.AddComponent(c);
  }
  // Disabling tb shows that it is still returned, both forwards from ta and backwards from tc.
  tb->Enable(false);
  struct Case {
    Component* current;
    bool backward;
    Component* expected;
  } cases[] = {
      {ta, false, tb},  // the first pass does not test enabled
      {tc, false, ta},  // wraps around
      {tc, true, tb},
      {ta, true, tc},
  };
  for (const Case& c : cases) EXPECT_EQ(top.GetNextFocusable(c.current, c.backward), c.expected);

  ComponentContainer single;
  Component* only = new Component(9);
  only->ModifyFlags(CF_TabStop, 0);
  single.AddComponent(only);
  // With no other candidate the search comes round to where it started and returns the current
  // component, not null.
  EXPECT_EQ(single.GetNextFocusable(only, false), only);
  ComponentContainer empty;
  EXPECT_EQ(empty.GetNextFocusable(nullptr, false), nullptr);

  // From a plain child without children: the first enabled tab stop.
  ComponentContainer mixed;
  Component* plain = new Component(1);
  Component* stop = new Component(2);
  stop->ModifyFlags(CF_TabStop, 0);
  mixed.AddComponent(plain);
  mixed.AddComponent(stop);
  EXPECT_EQ(mixed.GetNextFocusable(plain, false), stop);
}

TEST_F(ContainerTest, AGroupWithoutTabStopsIsPassedOverInTabOrder) {
  ComponentContainer top;
  // These locals hide the fixture's a and b, which take no part in this test.
  Component* a = new Component(1);
  Component* group = new Component(2);
  Component* b = new Component(3);
  top.AddComponent(a);
  top.AddComponent(group);
  top.AddComponent(b);
  group->AddComponent(new Component(4));  // no tab stop inside
  a->ModifyFlags(CF_TabStop, 0);
  b->ModifyFlags(CF_TabStop, 0);
  // The group's own search finds nothing and says so; only the outermost
  // call falls back to the current component.
  EXPECT_EQ(top.GetNextFocusable(a, false), b);
  EXPECT_EQ(top.GetNextFocusable(b, true), a);
  // Called directly, the group is itself the outermost call, so it falls back to the component
  // passed in, although a is not one of its children.
  EXPECT_EQ(group->GetNextFocusable(a, false), a);
}

TEST_F(ContainerTest, ReleasedButtonDuringADragIsConsumedAndTheDropComesWithTheNextMove) {
  Probe* source = a;
  Component* item = new Component(0, 0, 5, 5, 40);
  item->SetUserValue(77);
  // The probe offers this item when a drag starts from it. It has no parent yet, and that decides
  // its fate at the drop: the root adopts it for the drag and deletes it afterwards.
  source->dragItem = item;
  source->ModifyFlags(CF_DragSource, 0);
  b->ModifyFlags(CF_DropTarget, 0);
  Recorder heardB;
  b->AddListener(&heardB);

  root.HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  ASSERT_TRUE(source->HasFocus());
  // A drag needs the press first and then a move with the button still down; the press alone only
  // gives the source the focus.
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_MouseMove, 20, 10, 1)));
  ASSERT_EQ(root.GetDragItem(), item);
  EXPECT_EQ(item->GetParentContainer(), &root);
  EXPECT_TRUE(item->GetFlags() & CF_DragItem);
  EXPECT_TRUE(item->GetFlags() & CF_MouseTracking);

  root.HandleEvent(Mouse(CE_MouseMove, 120, 10, 1));
  EXPECT_EQ(item->GetPosition().x, 120);
  // The release is swallowed, so neither child sees it and the item stays in hand. The drop is
  // triggered by the next move that reports no button, which is why the test sends one at the same
  // point.
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_LeftUp, 120, 10, 0)));
  EXPECT_EQ(root.GetDragItem(), item);  // still dragging

  root.HandleEvent(Mouse(CE_MouseMove, 120, 10, 0));
  auto dropped = heardB.Heard(OE_Dropped);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(root.GetDragItem(), nullptr);
  EXPECT_EQ(root.GetDragSource(), nullptr);
  EXPECT_TRUE(item->IsRemoved());
  root.DeletePendingComponents(true);
}

TEST_F(ContainerTest, ADragItemWithItsOwnParentLosesTheDragFlagsAtTheDrop) {
  Component* holder = new Component(0, 60, 50, 50, 50);
  root.AddComponent(holder);
  Component* item = new Component(0, 0, 5, 5, 51);
  holder->AddComponent(item);
  LogViewer viewer;
  a->dragItem = item;
  a->ModifyFlags(CF_DragSource, 0);
  Recorder heardA;
  a->AddListener(&heardA);
  root.HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  root.HandleEvent(Mouse(CE_MouseMove, 20, 10, 1));
  // Starting the drag tries to add the item to the root, which is refused because holder has it.
  // The drag goes on all the same.
  EXPECT_TRUE(viewer.Has("Component already has parent!"));
  ASSERT_EQ(root.GetDragItem(), item);
  // Nothing lies at (200, 200), so the source is told that the drop found no target. The item
  // belongs to holder and must outlive the drag; only the two flags the drag had set are taken
  // off.
  root.HandleEvent(Mouse(CE_MouseMove, 200, 200, 0));
  EXPECT_EQ(heardA.Heard(OE_DroppedNowhere).size(), 1u);
  EXPECT_FALSE(item->IsRemoved());
  EXPECT_EQ(item->GetFlags() & (CF_DragItem | CF_MouseTracking), 0u);
  EXPECT_EQ(item->GetParentContainer(), holder);
}

TEST_F(ContainerTest, DeletingTheDragSourceMidDragKeepsTheDropSafe) {
  Component* item = new Component(0, 0, 5, 5, 40);
  a->dragItem = item;
  a->ModifyFlags(CF_DragSource, 0);
  root.HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  root.HandleEvent(Mouse(CE_MouseMove, 20, 10, 1));
  ASSERT_EQ(root.GetDragSource(), a);
  // The item is a child of the root and not of a, so it survives its source and the drag
  // continues. Only the source reference is cleared, since the drop would otherwise notify a
  // destroyed component.
  root.DeleteComponent(a);
  root.DeletePendingComponents(true);
  EXPECT_EQ(root.GetDragSource(), nullptr);
  root.HandleEvent(Mouse(CE_MouseMove, 300, 300, 0));  // no target, no source
  EXPECT_EQ(root.GetDragItem(), nullptr);
  root.DeletePendingComponents(true);
}

TEST_F(ContainerTest, EventsQueuedDuringAPassAreDeliveredInIt) {
  struct Requeue : Component {
    using Component::Component;
    int seen = 0;
    bool HandleEvent(const ComponentEvent& e) override {
      if (e.type == 999) {
        // Queues from inside the delivery, twice: seen goes 1, 2, 3 and the third call queues
        // nothing. A pass over a snapshot of the queue would stop at 1, and a handler that always
        // queued again would never let the pass end.
        if (++seen < 3) QueueComponentEvent(ComponentEvent(999, nullptr));
        return false;
      }
      return Component::HandleEvent(e);
    }
  } c(1);
  c.QueueComponentEvent(ComponentEvent(999, nullptr));
  c.ProcessQueuedComponentEvents();
  EXPECT_EQ(c.seen, 3);
}

TEST_F(ContainerTest, PostCloseClosesWhenTheQueueIsProcessed) {
  Recorder heard;
  a->AddListener(&heard);
  // Posting only queues the request, so a component can ask for its own closing while it is still
  // handling an event. The 5 travels along and comes out as param1 of OE_Closed.
  a->PostClose(5);
  EXPECT_FALSE(a->IsRemoved());
  a->ProcessQueuedComponentEvents();
  auto closed = heard.Heard(OE_Closed);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].param1, 5);
  EXPECT_TRUE(a->IsRemoved());
}

TEST_F(ContainerTest, DisabledInputConsumesEverything) {
  root.EnableInput(false);
  // The result is true although nobody received the click: callers are told that it was dealt with
  // and do not pass it on.
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_LeftDown, 10, 10, 1)));
  EXPECT_FALSE(a->Got(CE_LeftDown));
}

TEST_F(ContainerTest, CaptureGetsEventsInItsOuterCoordinatesWithEnterAndLeave) {
  Component* inner = new Probe(5, 5, 20, 20, 60);
  a->AddComponent(inner);
  auto* probe = static_cast<Probe*>(inner);
  inner->SetCapture();
  probe->received.clear();
  // Top-level point (10, 10): minus inner's position (5, 5), minus a's
  // client offset (1, 1) and position (0, 0).
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_MouseMove, 10, 10)));
  ASSERT_GE(probe->received.size(), 2u);
  EXPECT_EQ(probe->received[0].type, CE_MouseEnter);
  EXPECT_EQ(probe->received[0].x, 3);  // the enter point is client-relative
  EXPECT_EQ(probe->received[1].type, CE_MouseMove);
  EXPECT_EQ(probe->received[1].x, 4);
  EXPECT_EQ(probe->received[1].y, 4);
  probe->received.clear();
  // The point is outside inner, so the leave comes first, yet the capture stays. That is why the
  // click at (400, 400), where no component lies, still counts as consumed.
  root.HandleEvent(Mouse(CE_MouseMove, 300, 300));
  EXPECT_EQ(probe->received[0].type, CE_MouseLeave);
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_LeftDown, 400, 400, 1)));  // consumed whatever
}

TEST_F(ContainerTest, DumpTreeLogsClassCaptionAndState) {
  LogViewer viewer;
  // The caption looks like format directives on purpose. It has to reach the log as plain text;
  // used as a format string it would read arguments that were not passed.
  a->SetCaption("%s%n");
  a->RequestFocus();
  Component* inner = new Component(3);
  a->AddComponent(inner);
  inner->Enable(false);
  root.DumpTree(0);
  EXPECT_TRUE(viewer.Has("Component - (%s%n) Focus"));
  // Each level down the tree is indented by two spaces, and an empty caption still gets its
  // parentheses.
  EXPECT_TRUE(viewer.Has("  Component - () Disabled"));
}

// RemoveAllComponents takes the children out and destroys none, but a child
// already queued for deletion stays queued: the container that queued it
// destroys it at its next deferred delete, or as it is destroyed itself.
TEST(PendingDeletes, AChildQueuedBeforeRemoveAllComponentsIsStillDestroyed) {
  const struct {
    const char* name;
    bool displayer;
    // Takes the pointer by reference so that the case that destroys the container can set it to
    // null. The checks after it then skip the container, and the final delete does nothing.
    std::function<void(ComponentContainer*&)> end;
  } cases[] = {
      {"the deferred delete", false, [](ComponentContainer*& root) { root->DeletePendingComponents(true); }},
      {"the container destroyed", false,
       [](ComponentContainer*& root) {
         delete root;
         root = nullptr;
       }},
      {"the displayer's update", true,
       [](ComponentContainer*& root) { static_cast<GUI::ComponentDisplayerBase*>(root)->Update(0.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case casts to ComponentDisplayerBase, which is valid only for a container created
    // as a displayer.
    ComponentContainer* root = c.displayer ? new GuiTest::RecordingDisplayer : new ComponentContainer;
    auto* queued = new Component(0, 0, 5, 5, 1);
    auto* kept = new Component(2);
    root->AddComponent(queued);
    root->AddComponent(kept);
    root->DeleteComponent(queued);
    root->RemoveAllComponents();
    EXPECT_TRUE(root->Children().empty());
    EXPECT_EQ(kept->GetParentContainer(), nullptr);
    EXPECT_EQ(root->PendingDeleteCount(), 1u);
    // Has to be set up while queued is alive: it answers later whether the component still exists,
    // without touching the pointer, which dangles by then.
    const ContainerWatch queuedLives(queued);
    ComponentContainer elsewhere;
    elsewhere.AddComponent(queued);  // on its way to destruction: it joins no tree
    EXPECT_TRUE(elsewhere.Children().empty());
    c.end(root);
    EXPECT_FALSE(queuedLives.Lives());
    if (root) {
      EXPECT_EQ(root->PendingDeleteCount(), 0u);
    }
    delete root;
    // This one was never queued, so unlinking it left it to the test in all three cases.
    delete kept;
  }
}

TEST(CoordinateHelpers, WalkThroughTheParents) {
  ComponentContainer root;
  Component* outer = new Component(10, 20, 100, 100, 1);
  Component* inner = new Component(3, 4, 50, 50, 2);
  root.AddComponent(outer);
  outer->AddComponent(inner);
  auto p = GUI::ClientToTopLevel({1, 1}, inner);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 25);
  auto q = GUI::TopLevelToClient({20, 30}, inner);
  // Each level takes off its position and its one-pixel frame: 20 - 4 - 11 gives 5, and for y 30 -
  // 5 - 21 gives 4.
  EXPECT_EQ(q.x, 20 - (1 + 3) - (1 + 10));
  EXPECT_EQ(q.y, 30 - (1 + 4) - (1 + 20));
  auto w = GUI::TopLevelToWindow({20, 30}, inner);
  // Window coordinates keep inner's own frame and drop only the parent's, so x is 6 here where the
  // client value was 5.
  EXPECT_EQ(w.x, 20 - 3 - (1 + 10));
  EXPECT_EQ(w.y, 30 - 4 - (1 + 20));
  auto r = inner->GetTopLevelRect();
  // The left edge is 10 + 1 + 3 = 14, outer's position, its frame and inner's position; adding the
  // width of 50 gives 64.
  EXPECT_EQ(r, math::tRect<int>(14, 25, 64, 75));
}

}  // namespace
