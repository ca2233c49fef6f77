/*
 * Feeds events to a component, directly or through the root, and checks what it consumes, what it
 * sends out as output events and how the root's focus, drag, move and modal state follow. The
 * probe records the events it receives and the recorder listens to its output, so both ends of the
 * handling can be compared. Events given straight to the source bypass the root's routing by
 * position. In the drag tests a press has to come before the moves, because the threshold is
 * measured from the press point.
 */
#include <gtest/gtest.h>

#include "gui/Component.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using GuiTest::Mouse;
using GuiTest::Probe;
using GuiTest::Recorder;

// A root with one focused drag source at (0, 0) of 100 by 100.
class Handling : public ::testing::Test {
 protected:
  Handling() {
    source = new Probe(0, 0, 100, 100, 1);
    root.AddComponent(source);
    source->AddListener(&heard);
  }
  ComponentContainer root;
  Probe* source;
  Recorder heard;
};

TEST_F(Handling, KeysBecomeOutputEventsWithoutTheModifiers) {
  ComponentEvent key(CE_KeyDown, nullptr);
  key.key = 203;
  // A non-zero value here would show up below if it were copied into one of the output parameters.
  key.param = 3;
  source->HandleEvent(key);
  auto down = heard.Heard(OE_KeyDown);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].param1, 203);
  EXPECT_EQ(down[0].param2, 0);
  EXPECT_EQ(down[0].param3, 0);
  EXPECT_EQ(down[0].param4, 0);
  key.type = CE_Char;
  // With sign extension this 16-bit value would arrive as -1 instead of 65535.
  key.key = 0xFFFF;
  source->HandleEvent(key);
  EXPECT_EQ(heard.Heard(OE_Char)[0].param1, 0xFFFF);  // zero-extended
}

TEST_F(Handling, WheelStepsKeepTheirSign) {
  for (int step : {+1, -1}) {
    // Cleared on each pass so that the count of one refers to the current step alone.
    heard.heard.clear();
    ComponentEvent wheel = Mouse(CE_MouseWheel, 10, 10);
    wheel.SetIntParam(step);
    root.HandleEvent(wheel);
    auto turned = heard.Heard(OE_MouseWheel);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].param4, step);
    EXPECT_EQ(source->received.back().IntParam(), step);
  }
}

TEST_F(Handling, IdIsTheOneAtEmission) {
  source->RaiseEvent(OE_Moved);
  source->SetID(99);
  source->RaiseEvent(OE_Moved);
  auto moved = heard.Heard(OE_Moved);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].id, 1);
  EXPECT_EQ(moved[1].id, 99);
}

TEST_F(Handling, UnknownTypesChangeNothing) {
  // Kept for the last check: a silent change of the flags would show neither in the return value
  // nor at the listener.
  const std::uint32_t flags = source->GetFlags();
  for (std::uint32_t type : {14u, 47u, 268u, 300u}) {
    EXPECT_FALSE(source->HandleEvent(ComponentEvent(type, nullptr)));
  }
  EXPECT_TRUE(heard.heard.empty());
  EXPECT_EQ(source->GetFlags(), flags);
}

TEST_F(Handling, DisabledComponentsIgnoreInputButApplyStateEvents) {
  source->Enable(false);
  EXPECT_TRUE(source->GetFlags() & CF_Disabled);
  EXPECT_TRUE(heard.heard.empty());
  EXPECT_FALSE(source->HandleEvent(Mouse(CE_LeftDown, 10, 10, 1)));
  EXPECT_TRUE(heard.Heard(OE_LeftDown).empty());
  // A size of zero is not clamped: the one-unit frame leaves a client rectangle from 1 to 0 - 1 =
  // -1, which is inverted and so empty.
  EXPECT_TRUE(source->SetSize(0, 0));
  EXPECT_EQ(source->GetClientRectangle(), math::tRect<int>(1, 1, -1, -1));
}

TEST_F(Handling, LeftPressTakesTheFocusUnlessFlagged) {
  EXPECT_TRUE(source->HandleEvent(Mouse(CE_LeftDown, 10, 10, 1)));
  EXPECT_TRUE(source->HasFocus());
  EXPECT_EQ(source->GetPressPoint().x, 10);

  Component* other = new Probe(200, 0, 50, 50, 2);
  root.AddComponent(other);
  // The flag covers both buttons. These presses go straight to the second probe, and the focus
  // must stay where the first press put it.
  other->ModifyFlags(CF_NoFocusOnClick, 0);
  other->HandleEvent(Mouse(CE_LeftDown, 5, 5, 1));
  other->HandleEvent(Mouse(CE_RightDown, 5, 5, 2));
  EXPECT_EQ(root.GetFocus(), source);
}

TEST_F(Handling, PressOverAChildLeavesTheFocusToTheChild) {
  // The child spans 10 to 30 on both axes, so the routed press at (15, 15) and the direct one at
  // (14, 14) both land on it.
  Component* child = new Component(10, 10, 20, 20, 3);
  child->ModifyFlags(CF_NoFocusOnClick, 0);
  source->AddComponent(child);
  // Through the routing: the child gets the press and does not take focus;
  // the parent, with a child under the point, does not take it either.
  root.HandleEvent(Mouse(CE_LeftDown, 15, 15, 1));
  EXPECT_EQ(root.GetFocus(), nullptr);
  // The default handling alone: a child lies under the point.
  EXPECT_FALSE(source->DefaultHandleEvent(Mouse(CE_LeftDown, 14, 14, 1)));
  EXPECT_EQ(root.GetFocus(), nullptr);
}

TEST_F(Handling, DragStartsOnlyBeyondTheThreshold) {
  source->ModifyFlags(CF_DragSource, 0);
  Component* item = new Component(0, 0, 5, 5, 9);
  source->dragItem = item;
  source->HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  // Forget the press, so that the checks for a drag query cover the moves alone.
  source->received.clear();
  // The threshold counts per axis: (14, 14) is 4 away on each and starts nothing, although the
  // straight distance is about 5.7, while (15, 10) is 5 away on x alone and starts the drag.
  EXPECT_FALSE(source->HandleEvent(Mouse(CE_MouseMove, 14, 14, 1)));
  EXPECT_FALSE(source->Got(CE_DragQuery));
  EXPECT_TRUE(source->HandleEvent(Mouse(CE_MouseMove, 15, 10, 1)));
  EXPECT_TRUE(source->Got(CE_DragQuery));
  ASSERT_EQ(root.GetDragItem(), item);
  EXPECT_EQ(root.GetDragSource(), source);
  auto started = heard.Heard(OE_DragStarted);
  ASSERT_EQ(started.size(), 1u);
  // Position = the item offset the query gave plus the point in top-level
  // coordinates (the client offset is not added by that conversion).
  EXPECT_EQ(item->GetPosition().x, -2 + 15);
  EXPECT_EQ(item->GetPosition().y, -3 + 10);
  EXPECT_EQ(source->GetDragOffset().x, -2);
  // This move reports no button held and lies outside the source; pending deletions are then
  // carried out at once rather than left to the teardown.
  root.HandleEvent(Mouse(CE_MouseMove, 300, 300, 0));
  root.DeletePendingComponents(true);
}

TEST_F(Handling, UnansweredDragRequestsConsumeEveryMoveBeyondTheThreshold) {
  source->ModifyFlags(CF_DragSource, 0);
  source->HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  // No item is offered, so no drag begins, yet the move counts as handled. The state is not
  // remembered as a failure: the next move asks again, hence two requests for two moves.
  EXPECT_TRUE(source->HandleEvent(Mouse(CE_MouseMove, 20, 10, 1)));
  EXPECT_TRUE(source->HandleEvent(Mouse(CE_MouseMove, 30, 10, 1)));
  auto requests = heard.Heard(OE_DragItemRequest);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].param1, 0);
  EXPECT_EQ(root.GetDragItem(), nullptr);
}

// Answers the drag-item request from a handler with a fresh item.
struct ItemGiver {
  GUI::Component* item = nullptr;
  int offsetX = 0;
  void On(const OutputEvent& e) {
    offsetX = e.DragInfoParam()->offsetX;
    e.DragInfoParam()->item = item;
  }
};

TEST_F(Handling, TheDragItemRequestCanSupplyTheItem) {
  source->ModifyFlags(CF_DragSource, 0);
  ItemGiver giver;
  giver.item = new Component(0, 0, 5, 5, 9);
  source->AddOutputHandler(OE_DragItemRequest, OutputHandler(&giver, &ItemGiver::On));
  source->HandleEvent(Mouse(CE_LeftDown, 10, 10, 1));
  EXPECT_TRUE(source->HandleEvent(Mouse(CE_MouseMove, 20, 10, 1)));
  // The offset offered to the handler matches the x of the move, 20, and not the 10 travelled
  // since the press.
  EXPECT_EQ(giver.offsetX, 20);
  EXPECT_EQ(root.GetDragItem(), giver.item);
  EXPECT_EQ(source->GetDragOffset().x, 0);  // set back after the request
  root.HandleEvent(Mouse(CE_MouseMove, 300, 300, 0));
  root.DeletePendingComponents(true);
}

TEST_F(Handling, MovableComponentMovesWithTheNonClientDrag) {
  source->ModifyFlags(CF_Movable, 0);
  // A press on the frame starts nothing by itself.
  root.HandleEvent(Mouse(CE_LeftDown, 0, 50, 1));
  EXPECT_EQ(root.GetMovingComponent(), nullptr);
  root.HandleEvent(Mouse(CE_MouseMove, 0, 50, 1));
  ASSERT_EQ(root.GetMovingComponent(), source);
  EXPECT_TRUE(source->GetFlags() & CF_MouseTracking);

  heard.heard.clear();
  // The component follows the pointer's travel: from (0, 50) to (10, 55) is (10, 5), added to a
  // start at (0, 0).
  EXPECT_TRUE(root.HandleEvent(Mouse(CE_MouseMove, 10, 55, 1)));
  EXPECT_EQ(source->GetPosition().x, 10);
  EXPECT_EQ(source->GetPosition().y, 5);
  // While tracking its own mouse events emit nothing; 1 and 2 still do.
  source->HandleEvent(Mouse(CE_MouseMove, 1, 1, 1));
  EXPECT_TRUE(heard.Heard(OE_MouseMove).empty());
  source->HandleEvent(ComponentEvent(CE_MouseLeave, nullptr));
  EXPECT_EQ(heard.Heard(OE_MouseLeave).size(), 1u);

  // A move without a held button is enough to end the operation; no button-up event is needed.
  root.HandleEvent(Mouse(CE_MouseMove, 10, 55, 0));
  EXPECT_EQ(root.GetMovingComponent(), nullptr);
  EXPECT_FALSE(source->GetFlags() & CF_MouseTracking);
}

TEST_F(Handling, TearDownGivesUpTheModalStateAndReportsDeletion) {
  source->MakeModal();
  source->HandleEvent(ComponentEvent(CE_TearDown, nullptr));
  EXPECT_EQ(root.GetModalComponent(), nullptr);
  EXPECT_EQ(heard.Heard(OE_Deleted).size(), 1u);
}

TEST_F(Handling, CaptionEventsCarryTheTextByAddress) {
  source->SetCaption("hello");
  EXPECT_EQ(source->GetCaption(), Vek::string("hello"));
  // A null text empties the caption instead of keeping "hello".
  source->SetCaption(static_cast<const char*>(nullptr));
  EXPECT_EQ(source->GetCaption(), Vek::string(""));
  ComponentEvent e(CE_SetCaption, nullptr);
  EXPECT_TRUE(source->HandleEvent(e));  // no text: the caption stays
}

TEST_F(Handling, RemovedComponentsAnswerFalseToEverything) {
  // Destruction is deferred, so the pointer stays usable for the calls below until the pending
  // deletions are carried out.
  root.DeleteComponent(source);
  EXPECT_FALSE(source->HandleEvent(ComponentEvent(CE_SetSize, nullptr)));
  heard.heard.clear();
  source->GenerateEvent(OE_Moved);
  EXPECT_TRUE(heard.heard.empty());
}

}  // namespace
