/*
 * Checks the event structs alone and then through a component's queue: fields that are not given
 * start at zero, addresses and signed integers come back unchanged from the shared parameter, and
 * queued events take effect one processing call at a time.
 */
#include "core/ComponentEvents.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/Component.h"

namespace {

using namespace GUI;

TEST(ComponentEvents, ConstructionZeroesWhatIsNotGiven) {
  Component c(1);
  const ComponentEvent e(CE_SetCaption, &c);
  EXPECT_EQ(e.type, CE_SetCaption);
  EXPECT_EQ(e.component, &c);
  EXPECT_EQ(e.buttons, 0u);
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.y, 0);
  EXPECT_EQ(e.param, 0u);
  EXPECT_EQ(e.key, 0);
  const ComponentEvent d;
  EXPECT_EQ(d.type, 0u);
  EXPECT_EQ(d.component, nullptr);
  const OutputEvent o;
  EXPECT_EQ(o.type, 0u);
  EXPECT_EQ(o.param1, 0);
  EXPECT_EQ(o.source, nullptr);
}

TEST(ComponentEvents, AddressesSurviveWholeInTheParameters) {
  // The setters keep addresses in number fields, so those fields must be as wide as a pointer; a
  // 32-bit field on a 64-bit platform would cut off the upper half.
  static_assert(sizeof(ComponentEvent::param) == sizeof(void*));
  static_assert(sizeof(OutputEvent::param1) == sizeof(void*));
  auto info = std::make_unique<DragInfo>();
  const Vek::string caption("text");
  ComponentEvent e(CE_DragQuery, nullptr);
  e.SetDragInfoParam(info.get());
  EXPECT_EQ(e.DragInfoParam(), info.get());
  e.SetCaptionParam(&caption);
  EXPECT_EQ(e.CaptionParam(), &caption);
  OutputEvent o;
  o.param1 = OutputEvent::FromPointer(info.get());
  EXPECT_EQ(o.DragInfoParam(), info.get());
  // The parameter that just held an address must also give back a negative number with its sign.
  e.SetIntParam(-1);
  EXPECT_EQ(e.IntParam(), -1);
}

TEST(ComponentEvents, EventsQueuedAtTheListenerPartReachHandleEvent) {
  Component c(1);
  ComponentEvent size(CE_SetSize, nullptr);
  size.x = 30;
  size.y = 40;
  ComponentEvent move(CE_SetPosition, nullptr);
  move.x = 5;
  c.QueueEvent(size);
  c.QueueEvent(move);
  c.ProcessQueuedEvents();  // the size event is consumed: the move waits
  EXPECT_EQ(c.GetWidth(), 30);
  EXPECT_EQ(c.GetPosition().x, 0);
  c.ProcessQueuedEvents();
  EXPECT_EQ(c.GetPosition().x, 5);
}

}  // namespace
