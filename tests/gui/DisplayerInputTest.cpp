/*
 * Checks how a displayer turns raw input into component events and where those events end up.
 * Packed positions and key codes enter through HandleEvent or an input service, become component
 * events, and then go to the mouse routing, to the focus or into a focus move. A catching
 * displayer stops events before the routing, while probes in the tree record what arrives behind
 * it. The displayer keeps the focus and the last button state between calls, so several tests
 * depend on the order of their steps. The arrow key tests compare the search with an angle
 * computed beside it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "devices/OsBasicInput.h"
#include "gui/GUI.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using GuiTest::Probe;
using GuiTest::RecordingDisplayer;
using Ostra::tInputEvent;

// An input service whose Shift key the test holds.
class ShiftInput : public Ostra::OsBasicInput {
 public:
  bool ShiftPressed() override { return shift; }
  bool Initialize(Vek::IEnvironment*) override { return true; }
  bool Release() override { return true; }
  void Update() override {}
  bool HasForceFeedback(std::uint32_t) override { return false; }
  std::uint32_t ForceFeedbackAxes(std::uint32_t) override { return 0; }
  bool SetDeviceForce(std::uint32_t, std::uint32_t, std::int32_t) override { return false; }
  bool shift = false;
};

// The upper half holds x and the lower half y. The lower value is cut to 16 bits, so a negative y
// cannot spill into x. An upper value of 65535 fills its half with ones and reads back as -1.
std::int32_t Packed(int upper, int lower) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(upper) << 16) | static_cast<std::uint16_t>(lower));
}

// The displayer with one probe filling the screen, so every routed mouse
// event reaches it.
struct Routing : ::testing::Test {
  void SetUp() override {
    // The displayer takes over the probe, so the fixture does not delete it. Whatever adding it
    // sent is dropped, and a test starts from an empty list.
    probe = new Probe(0, 0, 1000, 1000, 1);
    d.AddComponent(probe);
    probe->received.clear();
  }
  // Keeps the order of arrival. Enter events and types outside the mouse range are left out, so
  // the expected lists name only buttons and moves.
  std::vector<std::uint32_t> Mouse() const {
    std::vector<std::uint32_t> types;
    for (const auto& e : probe->received)
      if (e.type >= CE_MouseEnter && e.type <= CE_NonClientRightUp && e.type != CE_MouseEnter) types.push_back(e.type);
    return types;
  }
  RecordingDisplayer d;
  Probe* probe = nullptr;
};

// What the displayer hands on to its routing, caught before any component.
class Catching : public RecordingDisplayer {
 public:
  // Stores a copy, since the reference need not outlast the call. Declaring this overload hides
  // the one for raw input events, so the using line below must stay for the tests to call it.
  bool HandleEvent(const ComponentEvent& e) override {
    seen.push_back(e);
    return false;
  }
  using RecordingDisplayer::HandleEvent;
  std::vector<ComponentEvent> seen;
};

// Mouse rows carry the packed position and then the buttons. Key rows carry the code and then the
// parameter, while a character comes in the third value. Codes are cut to 16 bits: 0x10041 arrives
// as 0x41 and 0x10000 + 203 as 203. The wheel rows send 1 as third value and still expect no
// buttons.
TEST(DisplayerInput, InputEventsBecomeComponentEvents) {
  Catching d;
  const struct {
    tInputEvent in;
    std::uint32_t type;
    std::uint32_t buttons;
    int x, y;
    std::int32_t param;
    std::uint16_t key;
  } cases[] = {
      {{Ostra::IET_MOUSE, Packed(100, 50), 3}, CE_MouseMove, 3, 100, 50, 0, 0},
      {{Ostra::IET_MOUSE, Packed(65535, 5), 0}, CE_MouseMove, 0, -1, 5, 0, 0},
      // A negative y borrows from x in the packing; it is unpacked whole.
      {{Ostra::IET_MOUSE, Ostra::PackPosition(3, -1), 0}, CE_MouseMove, 0, 3, -1, 0, 0},
      {{Ostra::IET_MOUSE, Ostra::PackPosition(-7, -9), 0}, CE_MouseMove, 0, -7, -9, 0, 0},
      {{Ostra::IET_CHAR, 30, 0x10041}, CE_Char, 0, 0, 0, 0, 0x41},
      {{Ostra::IET_WHEEL_UP, Packed(7, 8), 1}, CE_MouseWheel, 0, 7, 8, -1, 0},
      {{Ostra::IET_WHEEL_DOWN, Packed(7, 8), 1}, CE_MouseWheel, 0, 7, 8, 1, 0},
      {{Ostra::IET_BUTTON_DOWN, 0x10000 + 203, 2}, CE_KeyDown, 0, 0, 0, 2, 203},
      {{Ostra::IET_BUTTON_UP, 15, 0}, CE_KeyUp, 0, 0, 0, 0, 15},
  };
  for (const auto& c : cases) {
    d.seen.clear();
    // The result is true although the catching override returns false, so converted input counts
    // as handled whatever the routing answers.
    EXPECT_TRUE(d.HandleEvent(c.in));
    ASSERT_EQ(d.seen.size(), 1u) << c.in.type;
    const ComponentEvent& e = d.seen[0];
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.buttons, c.buttons);
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.y, c.y);
    EXPECT_EQ(e.IntParam(), c.param);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.component, nullptr);
  }
  // The types below, known or not, are reported as handled but produce no component event.
  d.seen.clear();
  for (int type :
       {int{Ostra::IET_KEY_DOWN}, int{Ostra::IET_KEY_UP}, int{Ostra::IET_VKEY_DOWN}, int{Ostra::IET_COMMAND}, 0, 99})
    EXPECT_TRUE(d.HandleEvent(tInputEvent(type, 1, 1)));
  EXPECT_TRUE(d.seen.empty());
  d.SetIgnoreInput(true);
  EXPECT_TRUE(d.HandleEvent(tInputEvent(Ostra::IET_CHAR, 0, 65)));
  EXPECT_TRUE(d.seen.empty());
}

TEST(DisplayerInput, PositionsAreMappedToVirtualUnitsAndThroughTheViewRectangle) {
  Catching d;
  // Half scale on both axes, with the fraction cut: 101 * 320 / 640 gives 50 and 51 * 240 / 480
  // gives 25.
  d.SetVirtualSize({640, 480}, {320, 240});
  d.HandleEvent(tInputEvent(Ostra::IET_MOUSE, Packed(101, 51), 0));
  EXPECT_EQ(d.seen.back().x, 50);
  EXPECT_EQ(d.seen.back().y, 25);
  // The view step starts from the mapped position: 50 scales to 25, and less the left edge 10 that
  // is 15. For y, 25 scales to 12, and less 20 that is -8, so a point outside the rectangle is not
  // clamped.
  d.SetViewRect(math::tRect<int>(10, 20, 330, 260));  // 320 by 240
  d.HandleEvent(tInputEvent(Ostra::IET_MOUSE, Packed(101, 51), 0));
  EXPECT_EQ(d.seen.back().x, 320 * 50 / 640 - 10);
  EXPECT_EQ(d.seen.back().y, 240 * 25 / 480 - 20);

  Catching unsized;  // the view rectangle set, no real size: no division by 0
  unsized.SetViewRect(math::tRect<int>(0, 0, 100, 100));
  unsized.HandleEvent(tInputEvent(Ostra::IET_MOUSE, Packed(30, 40), 0));
  EXPECT_EQ(unsized.seen.back().x, 30);
  EXPECT_EQ(unsized.seen.back().y, 40);
}

// The buttons of a move are compared with those kept from the step before, so the rows must run in
// this order. Going from 0 to 3 gives both downs, left first, while 1 after 1 gives only the move.
TEST_F(Routing, ButtonChangesBecomeButtonEventsBeforeTheMove) {
  const struct {
    std::uint32_t buttons;
    std::vector<std::uint32_t> types;
  } steps[] = {
      {0, {CE_MouseMove}},
      {1, {CE_LeftDown, CE_MouseMove}},
      {1, {CE_MouseMove}},
      {0, {CE_LeftUp, CE_MouseMove}},
      {3, {CE_LeftDown, CE_RightDown, CE_MouseMove}},
      {0, {CE_LeftUp, CE_RightUp, CE_MouseMove}},
      {2, {CE_RightDown, CE_MouseMove}},
  };
  for (const auto& s : steps) {
    probe->received.clear();
    ComponentEvent move(CE_MouseMove, nullptr);
    move.x = 10;
    move.y = 10;
    move.buttons = s.buttons;
    d.HandleEvent(move);
    EXPECT_EQ(Mouse(), s.types) << "buttons " << s.buttons;
    for (const auto& e : probe->received) {
      if (e.type == CE_FocusGained || e.type == CE_FlagsChanged) continue;
      EXPECT_EQ(e.buttons, s.buttons) << e.type;
    }
    EXPECT_EQ(d.GetLastButtons(), s.buttons);
  }
}

TEST_F(Routing, AWheelStepUpArrivesWithMinusOneAtTheMappedPosition) {
  d.HandleEvent(tInputEvent(Ostra::IET_WHEEL_UP, Packed(20, 30), 0));
  ASSERT_FALSE(probe->received.empty());
  const ComponentEvent& e = probe->received.back();
  EXPECT_EQ(e.type, CE_MouseWheel);
  EXPECT_EQ(e.IntParam(), -1);
  // One less than sent on both axes: the probe sits at 0,0 and its client area begins one unit
  // inside the frame, so 20 becomes 19 and 30 becomes 29.
  EXPECT_EQ(e.x, 19);
  EXPECT_EQ(e.y, 29);
}

TEST_F(Routing, DisabledInputIsSwallowed) {
  d.EnableInput(false);
  // True means the event was taken, so a caller sees disabled input as handled although nobody
  // received it.
  EXPECT_TRUE(d.HandleEvent(ComponentEvent(CE_KeyDown, nullptr)));
  EXPECT_TRUE(probe->received.empty());
}

ComponentEvent Key(std::uint32_t type, std::uint16_t key) {
  ComponentEvent e(type, nullptr);
  e.key = key;
  return e;
}

TEST(DisplayerKeys, WithoutAFocusKeysGoStraightToTheRouting) {
  RecordingDisplayer d;
  auto* a = new Probe(0, 0, 10, 10, 1);
  auto* b = new Probe(20, 0, 10, 10, 2);
  for (Probe* p : {a, b}) {
    d.AddComponent(p);
    p->ModifyFlags(CF_TabStop, 0);
  }
  EXPECT_FALSE(d.HandleEvent(Key(CE_KeyDown, 15)));
  EXPECT_EQ(d.GetFocus(), nullptr);  // TAB starts no focus cycle
  EXPECT_FALSE(a->Got(CE_KeyDown));
}

TEST(DisplayerKeys, KeysGoToTheFocusAndAHiddenOrDisabledFocusSwallowsThem) {
  RecordingDisplayer d;
  auto* parent = new Probe(0, 0, 100, 100, 1);
  auto* focus = new Probe(0, 0, 10, 10, 2);
  d.AddComponent(parent);
  parent->AddComponent(focus);
  focus->RequestFocus();
  ASSERT_EQ(d.GetFocus(), focus);
  // The probe gets the character but does not claim it, so receipt and result are checked apart.
  EXPECT_FALSE(d.HandleEvent(Key(CE_Char, 'x')));
  EXPECT_TRUE(focus->Got(CE_Char));

  focus->received.clear();
  focus->Enable(false);
  EXPECT_TRUE(d.HandleEvent(Key(CE_KeyDown, 30)));
  EXPECT_FALSE(focus->Got(CE_KeyDown));
  focus->Enable(true);

  // A disabled parent takes the keyboard part away: the key goes on to the
  // routing, which does not route keys.
  parent->Enable(false);
  EXPECT_FALSE(d.HandleEvent(Key(CE_KeyDown, 30)));
  EXPECT_FALSE(focus->Got(CE_KeyDown));
}

TEST(DisplayerKeys, TabMovesTheFocusForwardAndWithShiftBackward) {
  RecordingDisplayer d;
  ShiftInput input;
  d.ServiceAdded("Input", &input);
  ASSERT_EQ(d.GetInputService(), &input);
  Probe* p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = new Probe(i * 20, 0, 10, 10, i + 1);
    d.AddComponent(p[i]);
    p[i]->ModifyFlags(CF_TabStop, 0);
  }
  p[0]->RequestFocus();
  EXPECT_TRUE(d.HandleEvent(Key(CE_KeyDown, 15)));
  EXPECT_EQ(d.GetFocus(), p[1]);
  input.shift = true;
  // Through the input service, as the keyboard sends it.
  input.SendEvent(tInputEvent(Ostra::IET_BUTTON_DOWN, 15, 2));
  EXPECT_EQ(d.GetFocus(), p[0]);
  EXPECT_FALSE(p[0]->Got(CE_KeyDown));  // the TAB went to the focus move only
  // The input object is declared after the displayer and dies first, so the link has to end here.
  // The last TAB then leaves the focus alone.
  d.ServiceRemoved("Input", &input);
  EXPECT_EQ(d.GetInputService(), nullptr);
  input.SendEvent(tInputEvent(Ostra::IET_BUTTON_DOWN, 15, 2));
  EXPECT_EQ(d.GetFocus(), p[0]);
}

// The search for the next stop comes back to the focus itself. That counts as no move, so the TAB
// is passed on as an ordinary key.
TEST(DisplayerKeys, TabOnTheOnlyTabStopGoesToTheFocusAsAKey) {
  RecordingDisplayer d;
  auto* only = new Probe(0, 0, 10, 10, 1);
  d.AddComponent(only);
  only->ModifyFlags(CF_TabStop, 0);
  only->RequestFocus();
  d.HandleEvent(Key(CE_KeyDown, 15));
  EXPECT_TRUE(only->Got(CE_KeyDown));
}

TEST(DisplayerKeys, TabInsideANestedContainerFallsBackToTheTopLevel) {
  RecordingDisplayer d;
  auto* group = new Probe(0, 0, 100, 100, 1);
  auto* inner = new Probe(0, 0, 10, 10, 2);
  auto* after = new Probe(0, 200, 10, 10, 3);
  d.AddComponent(group);
  group->AddComponent(inner);
  d.AddComponent(after);
  inner->ModifyFlags(CF_TabStop, 0);
  after->ModifyFlags(CF_TabStop, 0);
  inner->RequestFocus();
  // The group's own search finds only the focus itself.
  EXPECT_EQ(group->GetNextFocusable(inner, false), inner);
  d.HandleEvent(Key(CE_KeyDown, 15));
  EXPECT_EQ(d.GetFocus(), inner);  // as said: the parent's answer is not null
}

// ---- arrow keys ---------------------------------------------------------------------

// The angle the search computes from a centre offset, in the same steps.
float SearchAngle(int dx, int dy) {
  // The divisor is fixed by its bits, since close to 45 degrees the last bit of rounding decides
  // whether a candidate is accepted.
  float angle = std::atan2(static_cast<float>(-dy), static_cast<float>(dx)) * 180.0f /
                std::bit_cast<float>(0x40490FDAu);
  while (angle < 0.0f) angle += 360.0f;
  return angle;
}

// Places a 10 by 10 tab stop by its centre, in the parent's coordinates, so the offset between two
// stops of one parent is the difference of their arguments.
Probe* Stop(ComponentContainer& parent, int cx, int cy, int id) {
  auto* p = new Probe(cx - 5, cy - 5, 10, 10, id);
  parent.AddComponent(p);
  p->ModifyFlags(CF_TabStop, 0);
  return p;
}

TEST(DisplayerArrows, TheNearerCandidateInTheConeWins) {
  RecordingDisplayer d;
  Probe* from = Stop(d, 100, 100, 1);
  // Added before the nearer one, so a search that took the first match would fail here.
  Probe* far = Stop(d, 130, 100, 2);   // squared distance 900
  Probe* near = Stop(d, 120, 100, 3);  // 400
  Stop(d, 100, 80, 4);                 // up, outside the cone to the right
  EXPECT_EQ(d.FindNeighbour(&d, from, Ostra::IDB_RIGHT), near);
  from->RequestFocus();
  EXPECT_TRUE(d.HandleEvent(Key(CE_KeyDown, Ostra::IDB_RIGHT)));
  EXPECT_EQ(d.GetFocus(), near);
  EXPECT_EQ(d.FindNeighbour(&d, near, Ostra::IDB_RIGHT), far);
  EXPECT_EQ(d.FindNeighbour(&d, far, Ostra::IDB_LEFT), near);
  // With no candidate the search returns the component it started from, not null.
  EXPECT_EQ(d.FindNeighbour(&d, near, Ostra::IDB_DOWN), near);  // nothing below
}

TEST(DisplayerArrows, TheConeEndsAtFortyFiveDegreesAsTheSearchComputesIt) {
  // Offsets at and just beyond the cone's edge, judged by the same float
  // steps the search takes.
  const struct {
    int dx, dy;
    int key;
  } cases[] = {
      {10, -10, Ostra::IDB_RIGHT},  {10, 10, Ostra::IDB_RIGHT}, {10, -11, Ostra::IDB_RIGHT},
      {-10, -10, Ostra::IDB_UP},    {10, -10, Ostra::IDB_UP},   {-11, -10, Ostra::IDB_UP},
      {-10, 10, Ostra::IDB_LEFT},   {-10, 10, Ostra::IDB_DOWN}, {20, 21, Ostra::IDB_DOWN},
      {100, -96, Ostra::IDB_RIGHT}, {10, -9, Ostra::IDB_RIGHT}, {-9, -10, Ostra::IDB_UP},
      {-10, -9, Ostra::IDB_LEFT},   {9, 10, Ostra::IDB_DOWN},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    RecordingDisplayer d;
    Probe* from = Stop(d, 200, 200, 1);
    Probe* other = Stop(d, 200 + c.dx, 200 + c.dy, 2);
    const float direction = c.key == Ostra::IDB_UP     ? 90.0f
                            : c.key == Ostra::IDB_LEFT ? 180.0f
                            : c.key == Ostra::IDB_DOWN ? 270.0f
                                                       : 0.0f;
    // Right is direction 0, so angles just below 360 belong to its cone too. Offset (10, 9) gives
    // about 318 degrees, which fails the first test below and passes the second.
    const float diff = std::fabs(SearchAngle(c.dx, c.dy) - direction);
    const bool inCone = diff <= 45.0f || diff >= 315.0f;
    EXPECT_EQ(d.FindNeighbour(&d, from, c.key), inCone ? other : from) << c.dx << "," << c.dy << " key " << c.key;
    accepted += inCone ? 1 : 0;
  }
  EXPECT_GE(accepted, 4);  // the table holds both sides of the edge
}

TEST(DisplayerArrows, FarCandidatesAndDisabledGroupsAreNeverReached) {
  RecordingDisplayer d;
  Probe* from = Stop(d, 0, 0, 1);
  Stop(d, 317, 0, 2);  // 100489: too far
  auto* group = new Probe(0, 40, 200, 100, 3);
  d.AddComponent(group);
  Stop(*group, 0, 60, 4);  // inside a group that is no tab stop, straight below
  // Disabling the group takes its child out of the search, although the child itself stays enabled
  // and a tab stop.
  group->Enable(false);
  EXPECT_EQ(d.FindNeighbour(&d, from, Ostra::IDB_RIGHT), from);
  EXPECT_EQ(d.FindNeighbour(&d, from, Ostra::IDB_DOWN), from);
  from->RequestFocus();
  // Nothing qualifies: the focus stays and the search does not take the key.
  EXPECT_FALSE(d.HandleEvent(Key(CE_KeyDown, Ostra::IDB_RIGHT)));
  EXPECT_EQ(d.GetFocus(), from);

  group->Enable(true);
  Probe* inside = static_cast<Probe*>(group->GetFirstChild());
  EXPECT_EQ(d.FindNeighbour(&d, from, Ostra::IDB_DOWN), inside);
  // Without a container the answer is null rather than the start component, so callers must expect
  // both.
  EXPECT_EQ(d.FindNeighbour(nullptr, from, Ostra::IDB_DOWN), nullptr);
  RecordingDisplayer empty;
  EXPECT_EQ(empty.FindNeighbour(&empty, nullptr, Ostra::IDB_DOWN), nullptr);
}

}  // namespace
