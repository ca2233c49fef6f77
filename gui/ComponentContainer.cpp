#include "gui/ComponentContainer.h"

#include <algorithm>

#include "core/Debug.h"
#include "gui/Component.h"

namespace GUI {

namespace {

// Mouse types the top level and the containers route by position.
bool IsRoutedMouseType(std::uint32_t type) {
  switch (type) {
    case CE_MouseMove:
    case CE_MouseWheel:
    case CE_LeftDown:
    case CE_LeftUp:
    case CE_RightDown:
    case CE_RightUp: return true;
    default: return false;
  }
}

// The type a routed mouse event takes over the non-client part; 0 for the
// wheel, which is dropped there.
std::uint32_t NonClientType(std::uint32_t type) {
  switch (type) {
    case CE_MouseMove: return CE_NonClientMouseMove;
    case CE_LeftDown: return CE_NonClientLeftDown;
    case CE_LeftUp: return CE_NonClientLeftUp;
    case CE_RightDown: return CE_NonClientRightDown;
    case CE_RightUp: return CE_NonClientRightUp;
    default: return 0;
  }
}

std::intptr_t Address(const void* p) { return OutputEvent::FromPointer(p); }

// a - b - c without overflow, narrowed to an int.
int SaturatingSubtract(int a, std::int64_t b, std::int64_t c = 0) { return SaturateToInt(a - b - c); }

OutputEvent MakeOutputEvent(Component* source, std::int32_t id, std::uint32_t type, std::intptr_t p1, std::intptr_t p2,
                            std::intptr_t p3, std::intptr_t p4) {
  return {.type = type, .id = id, .param1 = p1, .param2 = p2, .param3 = p3, .param4 = p4, .source = source};
}

}  // namespace

ComponentContainer::ComponentContainer() = default;

ComponentContainer::~ComponentContainer() {
  life_.MarkLost();
  DestroyChildren();
}

// Each child knows its index in the children sequence, so that the tests
// and walks below take constant time however many siblings there are.
bool ComponentContainer::HasChild(const Component* child) const {
  return child && child->parent_ == this && child->index_ < children_.size() && children_[child->index_] == child;
}

void ComponentContainer::Reindex(std::size_t from) {
  for (std::size_t i = from; i < children_.size(); ++i) children_[i]->index_ = i;
}

bool ComponentContainer::Contains(const ComponentContainer* component) const {
  for (const ComponentContainer* c = component; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

// The notices of ForgetSubtree may destroy this container or the child, or
// move the child elsewhere: the answer is then false.
bool ComponentContainer::DetachChild(Component* child) {
  if (!HasChild(child)) return false;
  const ContainerWatch lives(this), childLives(child);
  ForgetSubtree(child);
  if (!lives.Lives() || !childLives.Lives() || !HasChild(child)) return false;
  UnlinkChild(child);
  child->parent_ = nullptr;
  child->parentComponent_ = nullptr;
  TreeChanged();
  return true;
}

bool ComponentContainer::UnlinkChild(Component* child) {
  if (child && child->deleteQueued_ && std::erase(pendingDeletes_, child) != 0) child->deleteQueued_ = false;
  if (!HasChild(child)) return false;
  const std::size_t at = child->index_;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  Reindex(at);
  TreeChanged();
  return true;
}

// ---- tree -------------------------------------------------------------------

void ComponentContainer::AddComponent(Component* child) {
  // A component on its way to destruction (cut off from its tree and waiting
  // for its turn) joins no tree again.
  if (!child || child->destroying_) return;
  if (child->parent_) {
    LogToViewer("Component already has parent!");
    return;
  }
  // A container inside the child's own subtree would make the tree a ring.
  if (child == this || child->Contains(this)) {
    LogToViewer("Tried to add component to itself!");
    return;
  }
  child->parent_ = this;
  TreeChanged();
  child->index_ = children_.size();
  children_.push_back(child);
  NoticeBoth(child, CE_Added, CE_ChildAdded);
}

void ComponentContainer::RemoveComponent(Component* child) {
  if (DetachChild(child)) NoticeBoth(child, CE_Removed, CE_ChildRemoved);
}

// The child hears its notice first; the container hears its own about the
// child while both live.
void ComponentContainer::NoticeBoth(Component* child, std::uint32_t childType, std::uint32_t ownType) {
  const ContainerWatch lives(this), childLives(child);
  child->HandleEvent(ComponentEvent(childType, nullptr));
  if (lives.Lives() && childLives.Lives()) HandleEvent(ComponentEvent(ownType, child));
}

void ComponentContainer::RemoveAllComponents() {
  const ContainerWatch lives(this);
  ForEachChild([this](Component* child) { ForgetSubtree(child); });
  if (!lives.Lives()) return;
  // The links go too, so that no child points at a container that may be
  // destroyed later; nothing is destroyed and nobody is told. A child that
  // waits for deletion stays in the queue, and with it its link: this
  // container still destroys it, at its next DeletePendingComponents or in
  // its own destruction.
  for (Component* child : children_) {
    child->index_ = kNoIndex;
    if (child->deleteQueued_) continue;
    child->parent_ = nullptr;
    child->parentComponent_ = nullptr;
  }
  TreeChanged();
  children_.clear();
}

// A child is queued once: the queue mark is the container's own, whatever
// the flags (which descriptions and callers may set) say.
void ComponentContainer::DeleteComponent(Component* child) {
  if (!child || child->deleteQueued_ || !HasChild(child)) return;
  const ContainerWatch lives(this), childLives(child);
  if (!destroying_) child->RaiseEventInSubtree(OE_Deleted);
  // The child may have left, or either may have died, during the notices.
  if (!lives.Lives() || !childLives.Lives() || child->deleteQueued_ || !HasChild(child)) return;
  child->destroying_ = true;
  ForgetSubtree(child);
  if (!lives.Lives() || !childLives.Lives() || child->deleteQueued_ || !HasChild(child)) return;
  child->RemoveAllListeners();
  pendingDeletes_.push_back(child);
  child->deleteQueued_ = true;
  child->flags_ |= CF_Removed;
  TreeChanged();
}

void ComponentContainer::DeleteAllComponents(bool onlyHidden) {
  ForEachChild([this, onlyHidden](Component* child) {
    if (!onlyHidden || !child->IsVisible()) DeleteComponent(child);
  });
}

// The tree is walked with a stack of its own, children before their parent,
// so that its depth costs no call depth. The notices of clearing what is
// destroyed may destroy containers of the walk: their levels are left.
void ComponentContainer::DeletePendingComponents(bool recursive) {
  if (!recursive) {
    DeleteOwnPending();
    return;
  }
  struct Frame {
    explicit Frame(ComponentContainer* c) : container(c) {}
    HeldWatch<ComponentContainer> container;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.emplace_back(this);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.container.Lives()) {
      stack.pop_back();
      continue;
    }
    ComponentContainer* c = top.container.Held();
    if (top.next < c->children_.size()) {
      Component* child = c->children_[top.next++];
      stack.emplace_back(child);
      continue;
    }
    stack.pop_back();
    c->DeleteOwnPending();
  }
}

void ComponentContainer::DeleteOwnPending() {
  // Components queued meanwhile are reached in the same pass.
  while (!pendingDeletes_.empty()) {
    std::vector<Component*> doomed;
    doomed.swap(pendingDeletes_);
    // All of them leave the children sequence in one sweep; those that
    // RemoveAllComponents took out of it are in it no more.
    for (Component* d : doomed) {
      d->destroying_ = true;
      d->deleteQueued_ = false;
      d->index_ = kNoIndex;
    }
    std::erase_if(children_, [](const Component* c) { return c->index_ == kNoIndex; });
    Reindex(0);
    // One that a destructor destroys meanwhile leaves an empty entry.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
      doomed[i]->waitingIn_ = &doomed;
      doomed[i]->index_ = i;
    }
    for (Component*& entry : doomed) {
      Component* d = entry;
      if (!d) continue;
      entry = nullptr;
      d->waitingIn_ = nullptr;
      // The parent link stays while it dies: its destruction lets go of
      // what the containers above still hold into it.
      delete d;
    }
  }
}

namespace {
// Components whose destruction waits for the teardown in progress, the
// next one last.
std::vector<Component*>& Teardown() {
  static std::vector<Component*>* doomed = new std::vector<Component*>();
  return *doomed;
}
bool& TearingDown() {
  static bool tearing = false;
  return tearing;
}
}  // namespace

// The children are cut off from the tree (every reference into their
// subtrees cleared) and then destroyed one after the other from one work
// list: a child's own destructor only adds its children to that list, so
// the depth of the tree costs no call depth. The order is that of a walk
// that destroys each component before its children, first child first.
void ComponentContainer::DestroyChildren() {
  destroying_ = true;
  std::vector<Component*> doomed;
  doomed.swap(children_);
  // What waits for deletion outside the children (RemoveAllComponents left
  // it queued) goes with them.
  for (Component* waiting : pendingDeletes_)
    if (waiting->index_ == kNoIndex) doomed.push_back(waiting);
  pendingDeletes_.clear();
  // Destroyed at once, they take the references into them along without a
  // word: nothing is called while a tree is torn down.
  for (Component* child : doomed) {
    child->destroying_ = true;
    child->deleteQueued_ = false;
    child->index_ = kNoIndex;
    LetGoOfAbove(child);
    child->RemoveAllListeners();
    child->flags_ |= CF_Removed;
  }
  // Its references are cleared already; no child looks above itself again.
  for (Component* child : doomed) {
    child->parent_ = nullptr;
    child->parentComponent_ = nullptr;
  }
  TreeChanged();
  std::vector<Component*>& list = Teardown();
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    (*it)->waitingIn_ = &list;
    (*it)->index_ = list.size();
    list.push_back(*it);
  }
  if (TearingDown()) return;
  TearingDown() = true;
  while (!list.empty()) {
    Component* next = list.back();
    list.pop_back();
    if (!next) continue;  // destroyed meanwhile by another's destructor
    next->waitingIn_ = nullptr;
    delete next;
  }
  TearingDown() = false;
}

// The focus and capture notices may destroy the child or any container of
// the chain, and may point the chain into the subtree again: the chain is
// watched, and what its living containers still hold into the subtree after
// the notices is let go of without a word.
void ComponentContainer::ForgetSubtree(Component* child) {
  if (!child) return;
  bool holds = false;
  for (ComponentContainer* c = this; c && !holds; c = c->parent_) holds = c->HoldsInto(child);
  if (!holds) return;
  std::vector<HeldWatch<ComponentContainer>> chain;
  for (ComponentContainer* c = this; c; c = c->parent_) chain.emplace_back(c);
  const ContainerWatch childLives(child);
  for (const bool notify : {true, false}) {
    for (const auto& link : chain) {
      if (!childLives.Lives()) return;  // its own destruction let go of everything
      if (link.Lives()) link.Held()->LetGoOf(child, notify);
    }
  }
}

void ComponentContainer::LetGoOfAbove(Component* child) {
  for (ComponentContainer* c = this; c; c = c->parent_) c->LetGoOf(child, false);
}

bool ComponentContainer::HoldsInto(const Component* child) const {
  for (const Component* ref : {focus_, modal_, hover_, moving_, dragItem_, dragSource_, capture_})
    if (ref && child->Contains(ref)) return true;
  return false;
}

// With notify, the focus and the capture go with their notices.
void ComponentContainer::LetGoOf(Component* child, bool notify) {
  if (focus_ && child->Contains(focus_)) {
    if (notify) {
      const ContainerWatch lives(this), childLives(child);
      SetFocus(nullptr);
      if (!lives.Lives() || !childLives.Lives()) return;
    } else {
      focus_->flags_ &= ~CF_Focus;
      focus_ = nullptr;
    }
  }
  if (modal_ && child->Contains(modal_)) modal_ = nullptr;
  if (hover_ && child->Contains(hover_)) hover_ = nullptr;
  if (moving_ && child->Contains(moving_)) {
    moving_->EndMouseTracking();
    moving_ = nullptr;
  }
  if (dragItem_ && child->Contains(dragItem_)) {
    dragItem_->EndMouseTracking();
    dragItem_ = nullptr;
    dragSource_ = nullptr;  // no drag without an item
  }
  if (dragSource_ && child->Contains(dragSource_)) dragSource_ = nullptr;
  if (capture_ && child->Contains(capture_)) {
    if (notify)
      ReleaseCaptureHere();
    else
      capture_ = nullptr;
  }
}

void ComponentContainer::ToggleChildrenVisible() {
  ForEachChild([](Component* child) { child->SetVisible(!child->IsVisible()); });
}

void ComponentContainer::EnableInput(bool enable) { inputDisabled_ = !enable; }

// The walk up stops at the first container whose answer still holds; the
// answer is kept here for the next question, so questions asked level after
// level down a deep tree cost one step each.
ComponentContainer* ComponentContainer::GetTopLevel() {
  ComponentContainer* c = this;
  while (c->parent_ && c->topLevelGeneration_ != treeGeneration_) c = c->parent_;
  ComponentContainer* top = c->parent_ ? c->topLevel_ : c;
  topLevel_ = top;
  topLevelGeneration_ = treeGeneration_;
  return top;
}

// The children's own searches may be overridden and may destroy anything.
Component* ComponentContainer::FindComponent(std::int32_t id) {
  Component* found = nullptr;
  ForEachChild([id, &found](Component* child) {
    if (child->IsRemoved()) return false;
    found = child->GetID() == id ? child : child->FindComponent(id);
    return found != nullptr;
  });
  return found;
}

// A deep search goes down level by level in a loop: the deepest component
// hit on the way is the answer. The hit tests and client offsets may be
// overridden and may destroy anything: a child that did not outlive its own
// test is not hit, the deepest hit that lives is the answer, and a container
// that the search was asked of and did not outlive it answers null.
Component* ComponentContainer::FindComponentAt(const math::vector2<int>& point, bool deep, bool skipDragItems) {
  const ContainerWatch lives(this);
  ComponentContainer* level = this;
  math::vector2<int> p = point;
  HeldWatch<Component> found(nullptr);
  const auto deepest = [&found] { return found.Lives() ? found.Held() : nullptr; };
  for (;;) {
    Component* hit = nullptr;
    level->ForEachChild(
        [&](Component* child) {
          if (!child->IsVisible()) return false;
          if (skipDragItems && (child->GetFlags() & CF_DragItem)) return false;
          const math::vector2<int> pos = child->GetPosition();
          const ContainerWatch childLives(child);
          if (!child->IsInside({SaturatingSubtract(p.x, pos.x), SaturatingSubtract(p.y, pos.y)}) || !childLives.Lives())
            return false;
          hit = child;
          return true;
        },
        ChildOrder::LastToFirst);
    if (!lives.Lives()) return nullptr;
    if (!hit || !deep) return hit ? hit : deepest();
    const math::vector2<int> pos = hit->GetPosition();
    const ContainerWatch hitLives(hit);
    const math::vector2<int> offset = hit->GetClientOffset();
    if (!lives.Lives()) return nullptr;
    if (!hitLives.Lives()) return deepest();
    found = HeldWatch<Component>(hit);
    p = {SaturatingSubtract(p.x, pos.x, offset.x), SaturatingSubtract(p.y, pos.y, offset.y)};
    level = hit;
  }
}

Component* ComponentContainer::GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }

Component* ComponentContainer::GetNextChild(const Component* child) const {
  if (!HasChild(child) || child->index_ + 1 >= children_.size()) return nullptr;
  return children_[child->index_ + 1];
}

Component* ComponentContainer::GetPreviousChild(const Component* child) const {
  if (!HasChild(child) || child->index_ == 0) return nullptr;
  return children_[child->index_ - 1];
}

// Each child from the last to the first, each one before its own children;
// SetFont may be overridden and may destroy or add anything.
void ComponentContainer::ReplaceFont(Vek::Font* oldFont, Vek::Font* newFont) {
  const auto replace = [oldFont, newFont](Component* c) {
    if (c->GetFont() == oldFont) c->SetFont(newFont);
  };
  ForEachChild([&replace](Component* child) { VisitSubtree(child, true, replace, ChildOrder::LastToFirst); },
               ChildOrder::LastToFirst);
}

// The caption may be overridden, and so may the viewer that shows the line:
// a child that did not outlive its caption has no line, and one that did not
// outlive its line no subtree.
void ComponentContainer::DumpTree(int depth) {
  ForEachChild([depth](Component* child) {
    const ContainerWatch lives(child);
    Vek::string line;
    line.Append(static_cast<unsigned>(depth > 0 ? depth * 2 : 0), ' ');
    line += child->ClassName;
    line += " - (";
    line += child->GetCaption();
    if (!lives.Lives()) return;
    line += ")";
    if (child->HasFocus()) line += " Focus";
    if (!child->IsEnabled()) line += " Disabled";
    LogToViewer("%s", line.CStr());
    if (lives.Lives()) child->DumpTree(depth + 1);
  });
}

// ---- focus, modal, capture ----------------------------------------------------

// Every notice may destroy this container, the old focus or the new one, or
// take the new one out of the tree: what died is not touched again, and
// events name a component that died as none.
void ComponentContainer::SetFocus(Component* component) {
  if (component == focus_) return;
  Component* previous = focus_;
  const ContainerWatch lives(this), previousLives(previous), componentLives(component);
  // One that leaves this tree during the old focus's notices does not get it.
  const bool inside = component && Contains(component);
  if (previous) {
    previous->ModifyFlags(0, CF_Focus);
    if (!lives.Lives()) return;
    if (previousLives.Lives() && !destroying_ && !previous->destroying_) {
      previous->HandleEvent(ComponentEvent(CE_FocusLost, nullptr));
      if (!lives.Lives()) return;
      if (previousLives.Lives())
        GenerateOutputEvent(previous, previous->GetID(), OE_FocusLost, componentLives.Lives() ? Address(component) : 0,
                            0, 0, 0);
      if (!lives.Lives()) return;
    }
    focus_ = nullptr;
  }
  if (!componentLives.Lives() || (inside && !Contains(component))) return;
  focus_ = component;
  component->ModifyFlags(CF_Focus, 0);
  if (!lives.Lives() || !componentLives.Lives()) return;
  if (!destroying_ && !component->destroying_) {
    component->HandleEvent(ComponentEvent(CE_FocusGained, nullptr));
    if (!lives.Lives() || !componentLives.Lives()) return;
    GenerateOutputEvent(component, component->GetID(), OE_FocusGained, previousLives.Lives() ? Address(previous) : 0, 0,
                        0, 0);
  }
}

Component* ComponentContainer::GetFocus() { return focus_; }

void ComponentContainer::SetModalComponent(Component* component) { modal_ = component; }

bool ComponentContainer::IsBlockedByModal(Component* component) {
  if (!component) return false;
  Component* modal = GetTopLevel()->modal_;
  if (!modal || component == modal) return false;
  return !modal->IsDescendantOf(component) && !component->IsDescendantOf(modal);
}

// The old holder's notice may destroy the top level or the component, or take
// the component out of the tree.
void ComponentContainer::SetCapture(Component* component) {
  if (!component) return;
  ComponentContainer* holder = GetTopLevel();
  if (holder->capture_ && holder->capture_ != component) {
    const ContainerWatch holderLives(holder), componentLives(component);
    const bool inside = holder->Contains(component);
    holder->capture_->RaiseEvent(OE_CaptureLost, Address(component));
    if (!holderLives.Lives() || !componentLives.Lives() || (inside && !holder->Contains(component))) return;
  }
  holder->capture_ = component;
  component->RaiseEvent(OE_CaptureGained);
}

void ComponentContainer::ReleaseCapture() { GetTopLevel()->ReleaseCaptureHere(); }

void ComponentContainer::ReleaseCaptureHere() {
  Component* holder = capture_;
  if (!holder) return;
  capture_ = nullptr;
  holder->RaiseEvent(OE_CaptureLost, 0);
}

Component* ComponentContainer::GetNextFocusable(Component* current, bool backward) {
  return NextFocusable(current, backward, true);
}

// Only the outermost call falls back to current; a nested one answers null
// when its subtree has nothing to offer, so the search goes on past it.
Component* ComponentContainer::NextFocusable(Component* current, bool backward, bool outermost) {
  if (children_.empty()) return nullptr;
  const std::vector<Component*> order = backward ? std::vector<Component*>(children_.rbegin(), children_.rend())
                                                 : children_;
  bool passed = false;
  for (Component* child : order) {
    const bool visible = child->IsVisible();
    const bool tabStop = (child->GetFlags() & CF_TabStop) != 0;
    if (visible && !tabStop && child->IsEnabled()) {
      if (Component* inner = child->NextFocusable(current, backward, false)) return inner;
      continue;
    }
    if (visible && tabStop && passed) return child;
    if (child == current) passed = true;
  }
  for (Component* child : order)
    if ((child->GetFlags() & CF_TabStop) && child->IsVisible() && child->IsEnabled()) return child;
  return outermost ? current : nullptr;
}

// ---- output events ------------------------------------------------------------

void ComponentContainer::DispatchOutputEvent(Component* source, std::int32_t id, std::uint32_t type, std::intptr_t p1,
                                             std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) {
  if (!source) return;
  const OutputEvent event = MakeOutputEvent(source, id, type, p1, p2, p3, p4);
  const ContainerWatch lives(source);
  source->DispatchOutputHandlers(event);
  if (lives.Lives()) source->SendEvent(event);
}

void ComponentContainer::GenerateOutputEvent(Component* source, std::int32_t id, std::uint32_t type, std::intptr_t p1,
                                             std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) {
  if (!source || source->IsRemoved()) return;
  const ContainerWatch lives(this), sourceLives(source);
  GetTopLevel()->SendEvent(MakeOutputEvent(source, id, type, p1, p2, p3, p4));
  if (!sourceLives.Lives()) return;
  (lives.Lives() ? this : source)->DispatchOutputEvent(source, id, type, p1, p2, p3, p4);
}

// ---- client area ----------------------------------------------------------------

math::vector2<int> ComponentContainer::GetClientOffset() { return {clientRect_.left, clientRect_.top}; }

math::tRect<int> ComponentContainer::GetClientRect() {
  return {0, 0, clientRect_.right - clientRect_.left, clientRect_.bottom - clientRect_.top};
}

math::tRect<int> ComponentContainer::GetClientArea() { return GetClientRect(); }

// ---- events -------------------------------------------------------------------------

void ComponentContainer::QueueComponentEvent(const ComponentEvent& event) { eventQueue_.push_back(event); }

// A container that an event's handling destroys takes the rest of its queue
// with it.
void ComponentContainer::ProcessQueuedComponentEvents() {
  if (eventQueue_.empty()) return;
  const ContainerWatch lives(this);
  while (!eventQueue_.empty()) {
    const ComponentEvent event = eventQueue_.front();
    eventQueue_.pop_front();
    HandleEvent(event);
    if (!lives.Lives()) return;
  }
}

bool ComponentContainer::HandleEvent(const ComponentEvent& event) {
  Component* hit = nullptr;
  ComponentEvent routed;
  bool taken = false;
  if (!RouteDown(event, hit, routed, taken)) return taken;
  const bool answer = hit->HandleEvent(routed);
  return taken || answer;
}

bool ComponentContainer::RouteDown(const ComponentEvent& event, Component*& hit, ComponentEvent& routed, bool& taken) {
  taken = true;
  if (inputDisabled_) return false;
  if (!parent_) {
    bool result = false;
    if (RouteAtTopLevel(event, result)) {
      taken = result;
      return false;
    }
  }
  taken = false;

  if (event.type == CE_MouseLeave) {
    if (Component* leaving = hover_) {
      hover_ = nullptr;
      leaving->flags_ &= ~CF_MouseOver;
      leaving->HandleEvent(ComponentEvent(CE_MouseLeave, nullptr));
    }
    return false;
  }
  if (!IsRoutedMouseType(event.type)) return false;

  const math::vector2<int> point(event.x, event.y);
  // The hit tests, the leave notice and the child's client offset and test
  // may be overridden and may destroy anything: an event whose container or
  // child did not outlive them goes to nobody.
  const ContainerWatch lives(this);
  hit = FindComponentAt(point, false, true);
  if (!lives.Lives() || IsBlockedByModal(hit)) return false;
  if (hit != hover_) {
    if (Component* leaving = hover_) {
      if (leaving->flags_ & CF_MouseOver) {
        leaving->flags_ &= ~CF_MouseOver;
        // The leave notice may also take the hit child away.
        const ContainerWatch hitLives(hit);
        leaving->HandleEvent(ComponentEvent(CE_MouseLeave, nullptr));
        if (!lives.Lives()) return false;
        if (!hitLives.Lives()) hit = nullptr;
      }
    }
    hover_ = HasChild(hit) ? hit : nullptr;
    hit = hover_;
  }
  if (!hit) return false;

  const ContainerWatch hitLives(hit);
  const math::vector2<int> pos = hit->GetPosition();
  const math::vector2<int> offset = hit->GetClientOffset();
  if (!lives.Lives() || !hitLives.Lives()) return false;
  const math::vector2<int> client(SaturatingSubtract(point.x, offset.x, pos.x),
                                  SaturatingSubtract(point.y, offset.y, pos.y));
  routed = event;
  const bool inClient = hit->IsInsideClient(client);
  if (!lives.Lives() || !hitLives.Lives()) return false;
  if (!inClient) {
    const std::uint32_t type = NonClientType(event.type);
    if (type == 0) return false;
    routed.type = type;
    routed.x = SaturatingSubtract(point.x, pos.x);
    routed.y = SaturatingSubtract(point.y, pos.y);
    taken = true;  // whatever the child answers
    return true;
  }
  routed.x = client.x;
  routed.y = client.y;
  return true;
}

// The top level's share of the routing: a drag, a move or the capture takes
// the event. True when it did; result is then the answer. The handlers it
// reaches may destroy the top level itself (a tree without a displayer).
bool ComponentContainer::RouteAtTopLevel(const ComponentEvent& event, bool& result) {
  result = true;
  if (!dragItem_ && !moving_ && !capture_) return false;
  const ContainerWatch lives(this);
  if (dragItem_) {
    if (event.type != CE_MouseMove) return true;
    const math::vector2<int> point(event.x, event.y);
    if (event.buttons != 0) {
      dragItem_->SetPosition(point.x, point.y);
      if (lives.Lives() && dragItem_) dragItem_->SetDragOffset(point);
      return true;
    }
    // The hit tests may end the drag, or destroy the top level.
    Component* target = FindComponentAt(point, true, true);
    if (!lives.Lives()) return true;
    if (!dragItem_) {
      dragSource_ = nullptr;
      return true;
    }
    DragInfo info;
    info.source = dragSource_;
    info.item = dragItem_;
    info.value = dragItem_->GetUserValue();
    if (target && (target->GetFlags() & CF_DropTarget))
      target->RaiseEvent(OE_Dropped, Address(&info));
    else if (dragSource_)
      dragSource_->RaiseEvent(OE_DroppedNowhere, Address(&info));
    if (!lives.Lives()) return true;
    // The handlers may have ended the drag themselves.
    if (Component* item = dragItem_) {
      if (HasChild(item)) {
        DeleteComponent(item);
      } else {
        // An item that stayed in its own container is not deleted; it stops
        // being a drag item.
        item->EndMouseTracking();
        item->ModifyFlags(0, CF_DragItem);
      }
      if (!lives.Lives()) return true;
    }
    dragItem_ = nullptr;
    dragSource_ = nullptr;
    return true;
  }

  if (moving_) {
    if (event.type != CE_MouseMove) return true;
    if (event.buttons == 0) {
      moving_->EndMouseTracking();
      moving_ = nullptr;
      return true;
    }
    Component* moved = moving_;
    const math::vector2<int> off = moved->GetDragOffset();
    const math::vector2<int> pos = moved->GetPosition();
    const math::vector2<int> requested(SaturatingSubtract(event.x, -std::int64_t{pos.x}, off.x),
                                       SaturatingSubtract(event.y, -std::int64_t{pos.y}, off.y));
    moved->SetPosition(requested.x, requested.y);
    if (lives.Lives() && moving_ == moved) {
      const math::vector2<int> now = moved->GetPosition();
      moved->SetDragOffset({SaturatingSubtract(event.x, requested.x, -std::int64_t{now.x}),
                            SaturatingSubtract(event.y, requested.y, -std::int64_t{now.y})});
    }
    return true;
  }

  if (capture_ && static_cast<ComponentContainer*>(capture_) != this && IsRoutedMouseType(event.type)) {
    Component* holder = capture_;
    const math::vector2<int> hpos = holder->GetPosition();
    std::int64_t px = std::int64_t{event.x} - hpos.x, py = std::int64_t{event.y} - hpos.y;
    for (Component* up = holder->GetParent(); up; up = up->GetParent()) {
      const math::vector2<int> upos = up->GetPosition();
      px -= std::int64_t{up->clientRect_.left} + upos.x;
      py -= std::int64_t{up->clientRect_.top} + upos.y;
    }
    const math::vector2<int> p(SaturateToInt(px), SaturateToInt(py));
    // The hit test may be overridden, and may destroy the holder or the top
    // level, or move the capture: the event is taken, and goes no further.
    const ContainerWatch holderLives(holder);
    const bool inside = holder->IsInside(p);
    if (!lives.Lives() || !holderLives.Lives() || capture_ != holder) return true;
    const bool over = (holder->flags_ & CF_MouseOver) != 0;
    if (inside && !over) {
      holder->flags_ |= CF_MouseOver;
      ComponentEvent enter(CE_MouseEnter, nullptr);
      enter.buttons = event.buttons;
      enter.x = SaturatingSubtract(p.x, holder->clientRect_.left);
      enter.y = SaturatingSubtract(p.y, holder->clientRect_.top);
      holder->HandleEvent(enter);
    } else if (!inside && over) {
      holder->flags_ &= ~CF_MouseOver;
      holder->HandleEvent(ComponentEvent(CE_MouseLeave, nullptr));
    }
    if (lives.Lives() && capture_ == holder) {
      ComponentEvent routed = event;
      routed.x = p.x;
      routed.y = p.y;
      holder->HandleEvent(routed);
    }
    return true;
  }
  return false;
}

// ---- coordinate helpers ---------------------------------------------------------------

math::vector2<int> ClientToTopLevel(math::vector2<int> point, Component* component) {
  const math::tRect<int> r = ClientRectToTopLevel({point.x, point.y, point.x, point.y}, component);
  return {r.left, r.top};
}

// The sums run in 64 bits: a deep chain of far-off components cannot make
// them overflow.
math::tRect<int> ClientRectToTopLevel(math::tRect<int> rect, Component* component) {
  std::int64_t dx = 0, dy = 0;
  for (Component* c = component; c; c = c->GetParent()) {
    const math::tRect<int> area = c->GetClientArea();
    const math::vector2<int> pos = c->GetPosition();
    dx += std::int64_t{area.left} + pos.x;
    dy += std::int64_t{area.top} + pos.y;
  }
  return {SaturateToInt(rect.left + dx), SaturateToInt(rect.top + dy), SaturateToInt(rect.right + dx),
          SaturateToInt(rect.bottom + dy)};
}

math::vector2<int> TopLevelToClient(math::vector2<int> point, Component* component) {
  std::int64_t x = point.x, y = point.y;
  for (Component* c = component; c; c = c->GetParent()) {
    const math::vector2<int> offset = c->GetClientOffset();
    const math::vector2<int> pos = c->GetPosition();
    x -= std::int64_t{offset.x} + pos.x;
    y -= std::int64_t{offset.y} + pos.y;
  }
  return {SaturateToInt(x), SaturateToInt(y)};
}

math::vector2<int> TopLevelToWindow(math::vector2<int> point, Component* component) {
  if (!component) return point;
  const math::vector2<int> own = component->GetPosition();
  return TopLevelToClient({SaturatingSubtract(point.x, own.x), SaturatingSubtract(point.y, own.y)},
                          component->GetParent());
}

}  // namespace GUI
