// Where device input enters the tree: input events become component events
// in virtual coordinates; keys go to the focus, TAB and the arrow keys move
// it, and changes of the mouse buttons become button events before the
// container's routing takes over.
#include <bit>
#include <cmath>
#include <cstdint>

#include "devices/OsInput.h"
#include "gui/ComponentDisplayerBase.h"

namespace GUI {

namespace {

constexpr std::uint32_t kLeftBit = 1;
constexpr std::uint32_t kRightBit = 2;

// One step below the float nearest to pi.
const float kPi = std::bit_cast<float>(0x40490FDAu);
constexpr float kFarthest = 100000.0f;

bool IsKeyType(std::uint32_t type) { return type == CE_KeyDown || type == CE_KeyUp || type == CE_Char; }

bool IsArrow(std::uint16_t key) {
  return key == Ostra::IDB_UP || key == Ostra::IDB_LEFT || key == Ostra::IDB_RIGHT || key == Ostra::IDB_DOWN;
}

math::vector2<int> Centre(const math::tRect<int>& r) {
  return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

}  // namespace

// The packed position holds x * 65536 + y: y is the signed low half, and x
// what remains once y is taken off.
void ComponentDisplayerBase::MapPosition(std::int32_t packed, int& x, int& y) const {
  const int low = static_cast<std::int16_t>(static_cast<std::uint16_t>(packed & 0xFFFF));
  const int high = static_cast<int>((std::int64_t{packed} - low) >> 16);
  const math::vector2<int> p = ScreenToVirtual(math::vector2<int>(high, low));
  x = p.x;
  y = p.y;
  if (viewRect_.right == viewRect_.left) return;
  if (realWidth_ != 0)
    x = static_cast<int>(std::int64_t{viewRect_.right - viewRect_.left} * x / realWidth_ - viewRect_.left);
  if (realHeight_ != 0)
    y = static_cast<int>(std::int64_t{viewRect_.bottom - viewRect_.top} * y / realHeight_ - viewRect_.top);
}

bool ComponentDisplayerBase::HandleEvent(const Ostra::tInputEvent& input) {
  if (ignoreInput_) return true;
  ComponentEvent e;
  switch (input.type) {
    case Ostra::IET_MOUSE:
      e.type = CE_MouseMove;
      e.buttons = static_cast<std::uint32_t>(input.param2);
      MapPosition(input.param1, e.x, e.y);
      break;
    case Ostra::IET_CHAR:
      e.type = CE_Char;
      e.key = static_cast<std::uint16_t>(input.param2 & 0xFFFF);
      break;
    case Ostra::IET_WHEEL_UP:
    case Ostra::IET_WHEEL_DOWN:
      e.type = CE_MouseWheel;
      MapPosition(input.param1, e.x, e.y);
      e.SetIntParam(input.type == Ostra::IET_WHEEL_UP ? -1 : 1);
      break;
    case Ostra::IET_BUTTON_DOWN:
    case Ostra::IET_BUTTON_UP:
      e.type = input.type == Ostra::IET_BUTTON_DOWN ? CE_KeyDown : CE_KeyUp;
      e.key = static_cast<std::uint16_t>(input.param1 & 0xFFFF);
      e.SetIntParam(input.param2);
      break;
    default: return true;
  }
  HandleEvent(e);
  return true;
}

// The share of the focus: true when it took the event (result is then the
// answer). A focus handler that destroys the displayer takes the event.
bool ComponentDisplayerBase::KeyboardPart(const ComponentEvent& event, bool& result) {
  result = true;
  Component* focus = focus_;
  if (!focus || !IsKeyType(event.type)) return false;
  for (Component* up = focus->GetParent(); up; up = up->GetParent())
    if (up->GetFlags() & (CF_Disabled | CF_Removed)) return false;
  for (Component* c = focus; c; c = c->GetParent())
    if (!c->IsVisible()) return false;

  if (!focus->IsVisible() || !focus->IsEnabled()) return true;

  if (event.type == CE_KeyDown && event.key == Ostra::IDB_TAB) {
    const bool backward = input_ && input_->ShiftPressed();
    Component* next = nullptr;
    if (ComponentContainer* parent = focus->GetParentContainer()) next = parent->GetNextFocusable(focus, backward);
    if (!next) next = GetNextFocusable(focus, backward);
    if (next && next != focus) {
      SetFocus(next);
      return true;
    }
  }

  const ContainerWatch self(this), focusLives(focus);
  if (focus->HandleEvent(event) || !self.Lives()) return true;

  // A focus that its own handling destroyed has no neighbours to search.
  if (event.type == CE_KeyDown && IsArrow(event.key) && focusLives.Lives()) {
    Component* target = FindNeighbour(this, focus, event.key);
    if (target && target != focus) {
      SetFocus(target);
      return true;
    }
  }
  return false;
}

// Every handler the event reaches may destroy the displayer: the routing
// ends there, and the event counts as taken (true), since a handler took it
// that far. Callers rely only on true meaning that nobody else is to act on
// the event.
bool ComponentDisplayerBase::HandleEvent(const ComponentEvent& event) {
  if (inputDisabled_) return true;
  bool result = false;
  if (KeyboardPart(event, result)) return result;

  const ContainerWatch self(this);
  if (event.type == CE_MouseMove) {
    const std::uint32_t before = lastButtons_;
    const std::uint32_t now = event.buttons;
    lastButtons_ = now;
    // False when the displayer did not outlive the button event.
    auto send = [&](std::uint32_t type) {
      ComponentEvent button(type, nullptr);
      button.buttons = now;
      button.x = event.x;
      button.y = event.y;
      ComponentContainer::HandleEvent(button);
      return self.Lives();
    };
    if ((before & kLeftBit) && !(now & kLeftBit) && !send(CE_LeftUp)) return true;
    if (!(before & kLeftBit) && (now & kLeftBit) && !send(CE_LeftDown)) return true;
    if ((before & kRightBit) && !(now & kRightBit) && !send(CE_RightUp)) return true;
    if (!(before & kRightBit) && (now & kRightBit) && !send(CE_RightDown)) return true;
  }
  const bool answer = ComponentContainer::HandleEvent(event);
  return answer || !self.Lives();
}

Component* ComponentDisplayerBase::FindNeighbour(ComponentContainer* container, Component* current, int key) {
  if (!container || container->Children().empty()) return nullptr;
  float direction = 0.0f;
  switch (static_cast<std::uint16_t>(key & 0xFFFF)) {
    case Ostra::IDB_UP: direction = 90.0f; break;
    case Ostra::IDB_LEFT: direction = 180.0f; break;
    case Ostra::IDB_DOWN: direction = 270.0f; break;
    default: break;
  }
  const math::vector2<int> from = Centre(current ? current->GetTopLevelRect() : math::tRect<int>());

  Component* best = nullptr;
  float bestDistance = kFarthest;
  const std::vector<Component*> snapshot = container->Children();
  for (Component* e : snapshot) {
    if (!container->HasChild(e) || !e->IsVisible()) continue;
    Component* candidate = e;
    if (!(e->GetFlags() & CF_TabStop)) {
      if (!e->IsEnabled()) continue;
      candidate = FindNeighbour(e, current, key);
      if (!candidate) continue;
    }
    if (candidate == current) continue;
    const math::vector2<int> to = Centre(candidate->GetTopLevelRect());
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    const std::int64_t dy = std::int64_t{to.y} - from.y;
    const float distance = static_cast<float>(dx * dx + dy * dy);
    float angle = std::atan2(static_cast<float>(-dy), static_cast<float>(dx)) * 180.0f / kPi;
    while (angle < 0.0f) angle += 360.0f;
    const float diff = std::fabs(angle - direction);
    if ((diff <= 45.0f || diff >= 315.0f) && distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best ? best : current;
}

}  // namespace GUI
