/*
 * Implements the state, event handling, geometry and teardown of a tree node. Many setters build a
 * ComponentEvent and hand it to HandleEvent, which first applies notices, then lets the container
 * handle it, and falls back to DefaultHandleEvent, where size, position and caption are stored and
 * output events are sent. Output events reach handlers kept per type. A handler or an override may
 * delete the component in the middle of this, so code that goes on afterwards takes a
 * ContainerWatch before the call and asks it before touching a member again. Changes to the parent
 * or to the Disabled and Removed flags call TreeChanged, which makes the enabled answers cached by
 * IsEnabled expire.
 */
#include "gui/Component.h"

#include <algorithm>
#include <cstdlib>

#include "core/Debug.h"
#include "core/EventQueue.h"
#include "gui/ComponentDisplayerBase.h"

namespace GUI {

namespace {

// Owner chains are set by hand and may form a ring; walks give up after this
// many steps.
constexpr int kMaxOwnerWalk = 256;
// The indexed texture sections grow to hold an index, up to this many.
constexpr unsigned kMaxIndexedSections = 256;

// Relies on the numeric order of the event constants: a type numbered outside both ranges still
// reaches a disabled component through HandleEvent.
bool IsInputEvent(std::uint32_t type) {
  return (type >= CE_MouseEnter && type <= CE_NonClientRightUp) || (type >= CE_KeyDown && type <= CE_Char);
}

// A delegate registered twice is held once, so it is called once per event and a single removal is
// enough.
template <class Delegate>
void AddUnique(std::vector<Delegate>& list, const Delegate& d) {
  if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

// Calls every delegate of the list as it stands at the start (the list is
// copied: a delegate may add and remove delegates of the same list); one
// removed by an earlier call is skipped. A delegate that destroys the
// component the list belongs to ends the walk.
template <class Map, class Event>
void CallHandlers(Component* owner, Map& handlers, std::uint32_t type, Event& event) {
  auto it = handlers.find(type);
  if (it == handlers.end()) return;
  const auto snapshot = it->second;
  const ContainerWatch lives(owner);
  for (const auto& d : snapshot) {
    // The list is looked up again on each pass because the previous delegate may have changed it.
    // With A, B and C registered, an A that removes B and adds D leads to A and C being called
    // now, and D from the next event on.
    auto now = handlers.find(type);
    if (now == handlers.end()) return;
    if (std::find(now->second.begin(), now->second.end(), d) == now->second.end()) continue;
    d(event);
    // The map is a member of the owner, so it must not be searched again once the owner is gone.
    if (!lives.Lives()) return;
  }
}

}  // namespace

// ---- construction -------------------------------------------------------------

Component::Component(int x, int y, int width, int height, const Vek::string& caption, std::int32_t id)
    : x_(ClampCoordinate(x)),
      y_(ClampCoordinate(y)),
      width_(ClampCoordinate(width)),
      height_(ClampCoordinate(height)),
      caption_(caption),
      id_(id) {
  ClassName = "Component";
  // During construction the virtual edge sizes resolve to this class, so overrides in a derived
  // class count only from the next recalculation. With no edge bits a 100 by 50 component gets the
  // client rectangle 1, 1, 99, 49.
  RecalcClientRect();
}

Component::Component(int x, int y, int width, int height, std::int32_t id)
    : Component(x, y, width, height, Vek::string(), id) {}

Component::Component(std::int32_t id) : Component(0, 0, 0, 0, Vek::string(), id) {}

// The container base starts empty and the parent, owner, index and deletion members keep their
// defaults, so the copy belongs to no tree. The font pointer is shared, and the copied delegates
// call the same receivers as those of the source.
Component::Component(const Component& other)
    : ComponentContainer(),
      ICloneAble(other),
      EventListener<ComponentEvent>(),
      x_(other.x_),
      y_(other.y_),
      width_(other.width_),
      height_(other.height_),
      dragOffset_(other.dragOffset_),
      pressPoint_(other.pressPoint_),
      // The bits that describe a place in a tree stay behind.
      flags_(other.flags_ & ~(CF_Focus | CF_MouseOver | CF_MouseTracking | CF_Removed | CF_DragItem)),
      style_(other.style_),
      edge_(other.edge_),
      userValue_(other.userValue_),
      userText_(other.userText_),
      caption_(other.caption_),
      defaultEventScript_(other.defaultEventScript_),
      id_(other.id_),
      hottipId_(other.hottipId_),
      textAlignment_(other.textAlignment_),
      font_(other.font_),
      textureSections_(other.textureSections_),
      indexedSections_(other.indexedSections_),
      outputHandlers_(other.outputHandlers_),
      queryHandlers_(other.queryHandlers_) {
  std::copy(std::begin(other.colors_), std::end(other.colors_), colors_);
  std::copy(std::begin(other.overridden_), std::end(other.overridden_), overridden_);
  // These members belong to base classes, so they cannot stand in the initialiser list.
  clientRect_ = other.clientRect_;
  inputDisabled_ = other.inputDisabled_;
  ClassName = "Component";
}

// A derived class that does not override this is cloned as a plain Component.
ICloneAble* Component::Clone() { return new Component(*this); }

Component::~Component() {
  // The entry is compared with this because index_ also serves as the place among the parent's
  // children, where the number may point at another entry of the waiting list.
  if (waitingIn_ && index_ < waitingIn_->size() && (*waitingIn_)[index_] == this) (*waitingIn_)[index_] = nullptr;
  destroying_ = true;
  // A component destroyed at once leaves its parent and takes every
  // reference the tree holds into it along without a word: nothing is
  // called while it and its children are torn down.
  if (ComponentContainer* parent = parent_) {
    parent->UnlinkChild(this);
    parent->LetGoOfAbove(this);
    parent_ = nullptr;
    parentComponent_ = nullptr;
    TreeChanged();
  }
  // Children added without an owner have this component as theirs; they go first and leave the
  // owned list themselves, so UnlinkOwned meets what is owned elsewhere in the tree.
  DestroyChildren();
  UnlinkOwned();
}

// Keeps the owned components in a doubly linked list threaded through themselves, so linking and
// unlinking take no search. New ones go to the front: C joining B, A gives C, B, A.
void Component::SetOwner(Component* owner) {
  if (owner == owner_) return;
  // A component without a previous neighbour is the first of the list, so the owner's head pointer
  // moves on instead of a neighbour's link.
  if (owner_) {
    (previousOwned_ ? previousOwned_->nextOwned_ : owner_->firstOwned_) = nextOwned_;
    if (nextOwned_) nextOwned_->previousOwned_ = previousOwned_;
    nextOwned_ = previousOwned_ = nullptr;
  }
  owner_ = owner;
  if (owner_) {
    nextOwned_ = owner_->firstOwned_;
    if (nextOwned_) nextOwned_->previousOwned_ = this;
    owner_->firstOwned_ = this;
  }
}

void Component::UnlinkOwned() {
  for (Component* c = firstOwned_; c;) {
    // The next link is read before it is cleared, otherwise the walk would end after one
    // component.
    Component* next = c->nextOwned_;
    c->owner_ = nullptr;
    c->nextOwned_ = c->previousOwned_ = nullptr;
    c = next;
  }
  firstOwned_ = nullptr;
  // Last, this component leaves the list of its own owner, which would otherwise keep a pointer to
  // it.
  SetOwner(nullptr);
}

// ---- tree ---------------------------------------------------------------------------

void Component::AddComponent(Component* child) {
  if (HasChild(child)) return;
  if (child == this) {
    LogToViewer("Tried to add component to itself!");
    return;
  }
  // Adding may run handlers that destroy either side, so both are watched before the base is
  // called.
  const ContainerWatch lives(this), childLives(child);
  ComponentContainer::AddComponent(child);
  if (!lives.Lives() || !childLives.Lives()) return;
  // Checked again because a handler may have moved the child to another container in the meantime.
  if (child && child->parent_ == this) {
    child->parentComponent_ = this;
    TreeChanged();
    // An owner chosen before the child was added is kept.
    if (!child->owner_) child->SetOwner(this);
  }
}

void Component::RemoveComponent(Component* child) { DetachChild(child); }

// The notices of clearing a child's references may destroy this component
// or the child, or move the child elsewhere.
void Component::RemoveAllComponents() {
  const ContainerWatch lives(this);
  // The list is read anew on each pass since notices may add or remove children. Taking the last
  // one leaves the indices of the others unchanged.
  while (lives.Lives() && !children_.empty()) {
    Component* child = children_.back();
    const ContainerWatch childLives(child);
    child->destroying_ = true;
    ForgetSubtree(child);
    if (!lives.Lives() || !childLives.Lives() || !HasChild(child)) continue;  // gone, or moved elsewhere
    UnlinkChild(child);
    delete child;
  }
}

// The children's own searches may be overridden and may destroy anything.
Component* Component::FindComponent(std::int32_t id) {
  // The whole level is searched before any deeper one, so a direct child wins over a match inside
  // an earlier sibling. The component's own id is not tested, and a removed child is skipped with
  // what lies below it.
  for (Component* child : children_)
    if (!child->IsRemoved() && child->id_ == id) return child;
  Component* found = nullptr;
  ForEachChild([id, &found](Component* child) {
    if (child->IsRemoved()) return false;
    found = child->FindComponent(id);
    // True ends ForEachChild at the first match.
    return found != nullptr;
  });
  return found;
}

// ---- output events ----------------------------------------------------------------

void Component::RaiseEvent(std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4) {
  // Sends the event even while the component is marked removed, where GenerateEvent drops it.
  DispatchOutputEvent(this, id_, type, p1, p2, p3, p4);
}

void Component::GenerateEvent(std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                              std::intptr_t p4) {
  if (IsRemoved()) return;
  GenerateOutputEvent(this, id_, type, p1, p2, p3, p4);
}

// Children before their parent (VisitSubtree).
void Component::RaiseEventInSubtree(std::uint32_t type) {
  if (children_.empty()) {  // a leaf needs no walk
    RaiseEvent(type);
    return;
  }
  VisitSubtree(this, false, [type](Component* c) { c->RaiseEvent(type); });
}

void Component::AddOutputHandler(std::uint32_t type, const OutputHandler& handler) {
  AddUnique(outputHandlers_[type], handler);
}

void Component::RemoveOutputHandler(std::uint32_t type, const OutputHandler& handler) {
  auto it = outputHandlers_.find(type);
  if (it != outputHandlers_.end()) std::erase(it->second, handler);
}

void Component::DispatchOutputHandlers(const OutputEvent& event) {
  CallHandlers(this, outputHandlers_, event.type, event);
}

void Component::AddQueryHandler(std::uint32_t type, const QueryHandler& handler) {
  AddUnique(queryHandlers_[type], handler);
}

void Component::RemoveQueryHandler(std::uint32_t type, const QueryHandler& handler) {
  auto it = queryHandlers_.find(type);
  if (it != queryHandlers_.end()) std::erase(it->second, handler);
}

// Handlers get the query by mutable reference, and all that are still registered are called in
// turn, so a later one sees and may overwrite the answer of an earlier one.
void Component::SendQuery(QueryEvent& query) { CallHandlers(this, queryHandlers_, query.type, query); }

// ---- state changes ----------------------------------------------------------------

Vek::string Component::GetCaption() const { return caption_; }

// The handler of each change may destroy the component: the answer is then
// the value it was given.
std::uint32_t Component::ModifyFlags(std::uint32_t set, std::uint32_t clear) {
  const std::uint32_t before = flags_;
  // A bit in both masks ends up set: flags 0x6 with set 0x2 and clear 0x6 give 0x2.
  flags_ = set | (flags_ & ~clear);
  // A component waiting for deletion stays marked removed.
  if (deleteQueued_) flags_ |= CF_Removed;
  // These are the two flags IsEnabled reads; a change of focus or mouse-over leaves the cached
  // answers valid.
  if ((before ^ flags_) & (CF_Disabled | CF_Removed)) TreeChanged();
  const std::uint32_t flags = flags_;
  const ContainerWatch lives(this);
  // Once CF_Removed is set the base HandleEvent returns at once, so this event goes no further
  // there.
  HandleEvent(ComponentEvent(CE_FlagsChanged, this));
  return lives.Lives() ? flags_ : flags;
}

std::uint32_t Component::ModifyStyle(std::uint32_t set, std::uint32_t clear) {
  style_ = set | (style_ & ~clear);
  const std::uint32_t style = style_;
  const ContainerWatch lives(this);
  HandleEvent(ComponentEvent(CE_StyleChanged, this));
  if (!lives.Lives()) return style;
  // Sending the unchanged size again recalculates the client rectangle, since overridden edge
  // sizes may depend on the style.
  SetSize(width_, height_);
  return lives.Lives() ? style_ : style;
}

void Component::ModifyEdge(std::uint32_t set, std::uint32_t clear) {
  edge_ = set | (edge_ & ~clear);
  const ContainerWatch lives(this);
  HandleEvent(ComponentEvent(CE_EdgeChanged, this));
  // Edge bits change the frame width: setting CEDGE_1 on a 100 pixel wide component without edge
  // bits moves the client area from 1..99 to 2..98. SetEdge only stores the bits and leaves the
  // rectangle alone.
  if (lives.Lives()) SetSize(width_, height_);
}

void Component::SetTextAlignment(std::uint32_t alignment) { textAlignment_ = alignment; }

// The size is stored when the event reaches DefaultHandleEvent, so an override that keeps the
// event back leaves the old size. False comes back for a removed component.
bool Component::SetSize(int width, int height) {
  ComponentEvent e(CE_SetSize, nullptr);
  e.x = width;
  e.y = height;
  return HandleEvent(e);
}

void Component::SetPosition(int x, int y) {
  ComponentEvent e(CE_SetPosition, nullptr);
  e.x = x;
  e.y = y;
  HandleEvent(e);
}

void Component::SetClientSize(int width, int height) {
  ComponentEvent e(CE_SetClientSize, nullptr);
  e.x = width;
  e.y = height;
  HandleEvent(e);
}

void Component::Enable(bool enable) {
  ComponentEvent e(CE_Enable, nullptr);
  e.param = enable ? 1 : 0;
  HandleEvent(e);
}

void Component::SetCaption(const Vek::string& caption) {
  // The event carries a pointer to this copy, so the text survives a handler that changes or
  // destroys the string passed in. The pointer ends with this call, so such an event must not be
  // queued.
  const Vek::string copy(caption);
  ComponentEvent e(CE_SetCaption, nullptr);
  e.SetCaptionParam(&copy);
  HandleEvent(e);
}

void Component::SetCaption(const char* caption) { SetCaption(Vek::string(caption ? caption : "")); }

void Component::SetTextureSection(unsigned piece, const OsTextureSection& section, std::uint32_t value) {
  // The section is stored before the event goes out, so a handler learns of the change but cannot
  // prevent it, unlike a change of size or position.
  textureSections_[piece] = TextureEntry(section, value);
  ComponentEvent e(CE_TextureSectionChanged, this);
  e.param = piece;
  HandleEvent(e);
}

void Component::CenterInParent(ComponentContainer* container) {
  ComponentContainer* reference = container;
  if (!reference) reference = parentComponent_;
  if (!reference) reference = parent_;
  if (!reference) return;
  const ContainerWatch lives(this);  // the reference's client area may be overridden
  const math::tRect<int> area = reference->GetClientArea();
  if (!lives.Lives()) return;
  ComponentEvent e(CE_SetPosition, nullptr);
  // Half of the space left over, measured from the origin of the client area as child positions
  // are. An area from 10 to 210 and a width of 50 give 75; a width of 300 gives -50, so an
  // oversized component sticks out equally on both sides.
  e.x = SaturateToInt((std::int64_t{area.right} - width_ - area.left) / 2);
  e.y = SaturateToInt((std::int64_t{area.bottom} - height_ - area.top) / 2);
  HandleEvent(e);
}

// Changes the flag directly, without a CE_FlagsChanged event. When hiding, the flag is set before
// the focus moves, so the search for the next tab stop already finds this component hidden.
// Showing it again does not bring the focus back.
void Component::SetVisible(bool show) {
  if (show) {
    flags_ &= ~CF_Hidden;
    return;
  }
  flags_ |= CF_Hidden;
  MoveFocusOutOfSubtree();
}

// Hiding a component that holds the focus somewhere inside passes the focus on
// to the next tab stop of its parent container.
void Component::MoveFocusOutOfSubtree() {
  Component* focus = GetTopLevel()->GetFocus();
  // IsDescendantOf also accepts the component itself and follows owner links, so focus in
  // something owned from inside counts too. Without a parent the focus stays.
  if (!focus || !focus->IsDescendantOf(this) || !parent_) return;
  if (Component* next = parent_->GetNextFocusable(focus, false)) next->RequestFocus();
}

void Component::SetFont(Vek::Font* font) { font_ = font; }

void Component::Tick(float) {}

bool Component::Display(ComponentDisplayerBase*) { return LogToViewer("Component::Display - not overridden!"); }

bool Component::DisplayNonClient(ComponentDisplayerBase*) {
  return LogToViewer("Component::DisplayNonClient - not overridden!");
}

// ---- geometry ---------------------------------------------------------------------

int Component::BaseEdgeSize() const {
  // CEDGE_2 is tested first and wins: 0x6 gives 1, 0x4 alone gives 2, and bits such as 0x8 alone
  // give the base edge.
  if (edge_ & CEDGE_2) return 1;
  if (edge_ & (CEDGE_1 | CEDGE_4)) return 2;
  return kBaseEdge;
}

int Component::GetEdgeWidth(int) { return BaseEdgeSize(); }

int Component::GetEdgeHeight(int) { return BaseEdgeSize(); }

// The edge sizes may be overridden, and an override may destroy the
// component: the questions stop there, and nothing of it is touched again.
bool Component::EdgeSizes(int& left, int& top, int& right, int& bottom) {
  const ContainerWatch lives(this);
  // The pieces 3, 1, 4 and 6 stand for left, top, right and bottom in these questions; the base
  // answers the same size for each, overrides may tell them apart.
  left = GetEdgeWidth(3);
  if (!lives.Lives()) return false;
  top = GetEdgeHeight(1);
  if (!lives.Lives()) return false;
  right = GetEdgeWidth(4);
  if (!lives.Lives()) return false;
  bottom = GetEdgeHeight(6);
  return lives.Lives();
}

void Component::RecalcClientRect() {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!EdgeSizes(left, top, right, bottom)) return;
  // Right and bottom are measured from the component's own top left corner. A component narrower
  // than its edges gets a right side below its left one, and IsInsideClient then accepts no point.
  clientRect_ = math::tRect<int>(left, top, SaturateToInt(std::int64_t{width_} - right),
                                 SaturateToInt(std::int64_t{height_} - bottom));
}

// A component destroyed by its edge sizes leaves the size as it was.
void Component::AdjustSizeForEdges(math::vector2<int>& size, bool grow) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!EdgeSizes(left, top, right, bottom)) return;
  // Growing turns a client size into an outer size and shrinking does the reverse: with edges of 2
  // on both sides, 100 becomes 104 or 96.
  const std::int64_t dw = std::int64_t{right} + left;
  const std::int64_t dh = std::int64_t{bottom} + top;
  size.x = SaturateToInt(std::int64_t{size.x} + (grow ? dw : -dw));
  size.y = SaturateToInt(std::int64_t{size.y} + (grow ? dh : -dh));
}

// The point counts from the component's corner, and the far sides are exclusive: a width of 10
// takes 0 to 9.
bool Component::IsInside(const math::vector2<int>& p) { return p.x >= 0 && p.x < width_ && p.y >= 0 && p.y < height_; }

// Here the point counts from the corner of the client area, not from that of the component.
bool Component::IsInsideClient(const math::vector2<int>& p) {
  return p.x >= 0 && p.x < clientRect_.right - clientRect_.left && p.y >= 0 &&
         p.y < clientRect_.bottom - clientRect_.top;
}

bool Component::IsMouseOver() { return (flags_ & CF_MouseOver) != 0; }

math::tRect<int> Component::GetTopLevelRect() const {
  // Positions are relative to the parent's client area, so each ancestor adds its own position and
  // its client offset: a child at 5 in a parent at 20 with a client left of 2 starts at 27. The
  // sums are 64 bits wide because a deep chain may exceed an int.
  std::int64_t dx = x_, dy = y_;
  for (Component* up = parentComponent_; up; up = up->parentComponent_) {
    dx += std::int64_t{up->clientRect_.left} + up->x_;
    dy += std::int64_t{up->clientRect_.top} + up->y_;
  }
  return {SaturateToInt(dx), SaturateToInt(dy), SaturateToInt(dx + width_), SaturateToInt(dy + height_)};
}

math::vector2<int> Component::ClientToTopLevel(const math::vector2<int>& p) { return GUI::ClientToTopLevel(p, this); }

math::tRect<int> Component::ClientRectToTopLevel(const math::tRect<int>& r) {
  return GUI::ClientRectToTopLevel(r, this);
}

math::vector2<int> Component::TopLevelToClient(const math::vector2<int>& p) { return GUI::TopLevelToClient(p, this); }

math::vector2<int> Component::TopLevelToWindow(const math::vector2<int>& p) { return GUI::TopLevelToWindow(p, this); }

// ---- colours ------------------------------------------------------------------------

std::uint32_t Component::GetColor(int index) const { return index >= 0 && index < kColorCount ? colors_[index] : 0; }

void Component::SetColor(int index, std::uint32_t color, bool isDefault) {
  if (index < 0 || index >= kColorCount) return;
  colors_[index] = color;
  // Storing a default over a colour of its own also clears the override mark.
  overridden_[index] = !isDefault;
}

bool Component::IsColorOverridden(int index) const { return index >= 0 && index < kColorCount && overridden_[index]; }

std::uint32_t Component::GetDefaultColor(int index) const {
  const ComponentDisplayerBase* displayer = ComponentDisplayerBase::CurrentDisplayer();
  return displayer ? displayer->GetColor(index) : 0;
}

// ---- texture sections -------------------------------------------------------------

OsTextureSection Component::GetTextureSection(unsigned piece) const {
  auto it = textureSections_.find(piece);
  return it == textureSections_.end() ? OsTextureSection() : it->second.first;
}

std::uint32_t Component::GetTextureSectionValue(unsigned piece) const {
  // A missing piece answers 0, which a caller cannot tell from a stored 0.
  auto it = textureSections_.find(piece);
  return it == textureSections_.end() ? 0 : it->second.second;
}

void Component::SetTextureSectionAt(unsigned index, const OsTextureSection& section, std::uint32_t value) {
  // Keeps a large index from making every sequence in the subtree grow to that length.
  if (index >= kMaxIndexedSections) return;
  // The pair goes into every component of the subtree first, which calls
  // nothing; then each one, children before their parent, recalculates its
  // client rectangle, which an override may make destroy or add anything.
  VisitSubtree(this, true, [index, &section, value](Component* c) {
    // Index 5 on an empty sequence makes six entries, the first five being default pairs.
    if (index >= c->indexedSections_.size()) c->indexedSections_.resize(index + 1);
    c->indexedSections_[index] = TextureEntry(section, value);
  });
  VisitSubtree(this, false, [](Component* c) { c->RecalcClientRect(); });
}

Component::TextureEntry Component::GetTextureSectionAt(unsigned index) const {
  return index < indexedSections_.size() ? indexedSections_[index] : TextureEntry(OsTextureSection(), 0);
}

// ---- state tests --------------------------------------------------------------------

bool Component::IsVisible() const { return (flags_ & (CF_Hidden | CF_Removed)) == 0; }

// IsVisible reads the component's own flags alone, so a child of a hidden parent can be visible
// there and hidden here.
bool Component::IsHiddenInChain() const {
  for (const Component* c = this; c; c = c->parentComponent_)
    if (c->flags_ & (CF_Hidden | CF_Removed)) return true;
  return false;
}

// The walk up stops at the first component whose answer still holds.
bool Component::IsEnabled() const {
  bool enabled = true;
  for (const Component* c = this; c; c = c->parentComponent_) {
    if (c->flags_ & (CF_Disabled | CF_Removed)) {
      enabled = false;
      break;
    }
    // An answer of the current generation already covers everything above that ancestor, so the
    // walk can end. The component's own cached answer is not used, only renewed below.
    if (c != this && c->enabledGeneration_ == treeGeneration_) {
      enabled = c->enabled_;
      break;
    }
  }
  enabled_ = enabled;
  enabledGeneration_ = treeGeneration_;
  return enabled;
}

// Asking the parent stores the answer there, so its other children find it after one step until
// the tree changes.
bool Component::IsAncestorDisabled() const { return parentComponent_ && !parentComponent_->IsEnabled(); }

// True for the component itself as well. After the parents, the owner chain is followed: a popup
// owned by a button counts as a descendant of that button, and of the button's owner in turn,
// wherever the popup stands in the tree.
bool Component::IsDescendantOf(const Component* other) const {
  if (!other) return false;
  for (const Component* c = this; c; c = c->parentComponent_)
    if (c == other) return true;
  int steps = 0;
  for (const Component* c = this; c && steps < kMaxOwnerWalk; c = c->owner_, ++steps) {
    if (other == c->owner_) return true;
    if (c->parentComponent_ && other == c->parentComponent_->owner_) return true;
  }
  return false;
}

// ---- focus, modal, capture ----------------------------------------------------------

void Component::RequestFocus() {
  // Both checks are needed: IsAncestorDisabled looks only above, so the component's own flags are
  // tested here.
  if (!parent_ || (flags_ & (CF_Disabled | CF_Removed)) || IsAncestorDisabled()) return;
  GetTopLevel()->SetFocus(this);
}

void Component::MakeModal() { GetTopLevel()->SetModalComponent(this); }

void Component::SetCapture() { GetTopLevel()->SetCapture(this); }

// True only for the call that starts the tracking, which lets NonClientMouseMove start a move
// once. While the flag is set, DefaultHandleEvent leaves mouse events alone.
bool Component::BeginMouseTracking() {
  if (flags_ & CF_MouseTracking) return false;
  flags_ |= CF_MouseTracking;
  return true;
}

void Component::EndMouseTracking() { flags_ &= ~CF_MouseTracking; }

// ---- closing and scripts ------------------------------------------------------------

void Component::Close(std::uint32_t param) {
  if (!parent_) return;
  const ContainerWatch lives(this);
  GenerateEvent(OE_Closed, static_cast<std::intptr_t>(param));
  // The parent is tested again because an OE_Closed handler may have detached the component
  // without destroying it.
  if (lives.Lives() && parent_) parent_->DeleteComponent(this);
}

// Close runs when the queued event is handled, through ApplyNotice, so a caller can go on using
// the component after this call.
void Component::PostClose(std::uint32_t param) {
  ComponentEvent e(CE_Close, this);
  e.param = param;
  QueueComponentEvent(e);
}

void Component::RunDefaultEventScript() {
  if (defaultEventScript_.Length() == 0) return;
  const unsigned blank = defaultEventScript_.Find(' ');
  IEventQueue* queue = EventQueue::Instance();
  // A text without a blank is the event name alone. Otherwise it is split at the first blank:
  // "show 12 x" gives the name "show" and the text "12 x".
  if (blank >= defaultEventScript_.Length()) {
    queue->QueueEvent(defaultEventScript_.CStr(), 0, 0, 0, 0);
    return;
  }
  const Vek::string name = defaultEventScript_.SubString(0, blank);
  const Vek::string text = defaultEventScript_.SubStringFrom(blank + 1);
  queue->QueueEvent(name.CStr(), text.CStr(), 0, 0, 0, 0);
}

// ---- event handling -----------------------------------------------------------------

// The handlers the event reaches on its way may destroy the component.
bool Component::HandleEvent(const ComponentEvent& event) {
  if (IsRemoved()) return false;
  // Input for a disabled component, or one below a disabled ancestor, is dropped before any
  // handler sees it; other events still pass.
  if (IsInputEvent(event.type) && ((flags_ & CF_Disabled) || IsAncestorDisabled())) return false;
  const ContainerWatch lives(this);
  ApplyNotice(event);
  if (!lives.Lives()) return false;
  // The container comes before the default handling, so an event it has handled causes no default
  // action here.
  if (ComponentContainer::HandleEvent(event)) return true;
  if (!lives.Lives()) return false;
  return DefaultHandleEvent(event);
}

void Component::ApplyNotice(const ComponentEvent& event) {
  switch (event.type) {
    case CE_Added: RaiseEvent(OE_Added); break;
    case CE_Removed: RaiseEvent(OE_Removed); break;
    case CE_ChildAdded:
    case CE_ChildRemoved:
      if (Component* child = event.component) {
        // Built by hand because RaiseEvent would name this component as the source; the notice
        // names the child but goes to this component's handlers.
        OutputEvent notice;
        notice.type = event.type == CE_ChildAdded ? OE_ChildAdded : OE_ChildRemoved;
        notice.id = child->id_;
        notice.source = child;
        DispatchOutputHandlers(notice);
      }
      break;
    case CE_Close: Close(static_cast<std::uint32_t>(event.param)); break;
    default: break;
  }
}

void Component::GenerateMouse(std::uint32_t type, const ComponentEvent& e) {
  GenerateEvent(type, e.x, e.y, e.buttons, e.IntParam());
}

bool Component::DefaultHandleEvent(const ComponentEvent& e) {
  // While the component is tracked, these events cause no output events, focus changes or new
  // drags here.
  if (e.type >= CE_MouseMove && e.type <= CE_RightUp && (flags_ & CF_MouseTracking)) return false;
  const math::vector2<int> point(e.x, e.y);
  switch (e.type) {
    case CE_MouseEnter: GenerateEvent(OE_MouseEnter); return false;
    case CE_MouseLeave: GenerateEvent(OE_MouseLeave); return false;
    case CE_MouseMove: return MouseMove(e);
    case CE_MouseWheel: GenerateMouse(OE_MouseWheel, e); return false;
    case CE_LeftDown: {
      const ContainerWatch lives(this);
      GenerateMouse(OE_LeftDown, e);
      if (!lives.Lives()) return true;  // a handler took the press and the component with it
      // A press over a child is left unclaimed, and neither focus nor press point changes here.
      const bool onChild = FindComponentAt(point, false, false) != nullptr;
      if (!lives.Lives()) return true;
      if (onChild) return false;
      if (!(flags_ & CF_NoFocusOnClick)) RequestFocus();
      if (!lives.Lives()) return true;
      // MouseMove measures the drag distance from this point.
      pressPoint_ = point;
      return true;
    }
    case CE_LeftUp: GenerateMouse(OE_LeftUp, e); return false;
    case CE_NonClientMouseMove: return NonClientMouseMove(e);
    // Unlike a left press, this is never claimed and sets no press point.
    case CE_RightDown: {
      const ContainerWatch lives(this);
      GenerateMouse(OE_RightDown, e);
      if (!lives.Lives()) return false;
      const bool onChild = FindComponentAt(point, false, false) != nullptr;
      if (lives.Lives() && !onChild && !(flags_ & CF_NoFocusOnClick)) RequestFocus();
      return false;
    }
    case CE_RightUp: GenerateMouse(OE_RightUp, e); return false;
    case CE_KeyDown: GenerateEvent(OE_KeyDown, e.key); return false;
    case CE_KeyUp: GenerateEvent(OE_KeyUp, e.key); return false;
    case CE_Char: GenerateEvent(OE_Char, e.key); return false;
    case CE_FocusLost: RaiseEvent(OE_FocusLost); return false;
    case CE_SetSize:
      width_ = ClampCoordinate(e.x);
      height_ = ClampCoordinate(e.y);
      // Nothing of the component is touched after this, since an overridden recalculation may
      // destroy it.
      RecalcClientRect();
      return true;
    case CE_SetPosition:
      x_ = ClampCoordinate(e.x);
      y_ = ClampCoordinate(e.y);
      // Handlers receive the stored, clamped position: a requested x of 2000000 is reported as
      // 1048576.
      RaiseEvent(OE_Moved, x_, y_);
      return true;
    case CE_TearDown: {
      ComponentContainer* top = GetTopLevel();
      // The modal place is given up before handlers hear of the deletion.
      if (top->GetModalComponent() == this) top->SetModalComponent(nullptr);
      GenerateEvent(OE_Deleted);
      return false;
    }
    case CE_Enable:
      // True only when the state really changes: disabled with a nonzero param, or enabled with 0.
      // Repeating the present state keeps the cached answers.
      if (((flags_ & CF_Disabled) != 0) == (e.param != 0)) TreeChanged();
      if (e.param)
        flags_ &= ~CF_Disabled;
      else
        flags_ |= CF_Disabled;
      return false;
    case CE_SetClientSize: {
      math::vector2<int> size(ClampCoordinate(e.x), ClampCoordinate(e.y));
      const ContainerWatch lives(this);
      AdjustSizeForEdges(size, true);
      if (!lives.Lives()) return true;
      // Clamped a second time because the edges may push a size at the limit beyond it. With edges
      // of 1, a client size of 100 by 50 is stored as 102 by 52.
      width_ = ClampCoordinate(size.x);
      height_ = ClampCoordinate(size.y);
      RecalcClientRect();
      return true;
    }
    case CE_SetCaption:
      // Without a caption pointer the old text stays, and the event still counts as handled.
      if (const Vek::string* text = e.CaptionParam()) caption_ = *text;
      return true;
    default: return false;
  }
}

// Sets the mouse-over flag and handles the enter event at the point of e.
void Component::MouseEntered(const ComponentEvent& e) {
  // Set before the event is handled, so a move sent by an enter handler does not enter again.
  flags_ |= CF_MouseOver;
  ComponentEvent enter(CE_MouseEnter, nullptr);
  enter.buttons = e.buttons;
  enter.x = e.x;
  enter.y = e.y;
  HandleEvent(enter);
}

// Every handler it reaches may destroy the component, the drag item or the
// tree; what died is not touched again.
bool Component::MouseMove(const ComponentEvent& e) {
  const ContainerWatch lives(this);
  if (!(flags_ & CF_MouseOver)) {
    const bool inside = IsInside({e.x, e.y});
    if (!lives.Lives()) return false;
    if (inside) MouseEntered(e);
    if (!lives.Lives()) return false;
  }
  GenerateMouse(OE_MouseMove, e);
  if (!lives.Lives()) return false;

  ComponentContainer* top = GetTopLevel();
  // Five pixels on either axis start a drag: from a press at 10, 10 a move to 14, 14 is too short
  // and one to 15, 10 is enough.
  const bool farEnough = std::abs(std::int64_t{e.x} - pressPoint_.x) >= 5 ||
                         std::abs(std::int64_t{e.y} - pressPoint_.y) >= 5;
  if (!(e.buttons & 1) || !(flags_ & CF_Focus) || !(flags_ & CF_DragSource) || top->GetDragItem() || !farEnough)
    return false;

  DragInfo info;
  // An override of HandleEvent gets the first chance to supply the drag item. Failing that, the
  // output handlers are asked.
  ComponentEvent query(CE_DragQuery, this);
  query.SetDragInfoParam(&info);
  const bool answered = HandleEvent(query);
  if (!lives.Lives()) return true;
  if (!answered || !info.item) {
    // For the request the offsets carry the pointer position. They are cleared afterwards, so an
    // offset set by an output handler has no effect; one given in answer to CE_DragQuery is kept.
    info.offsetX = e.x;
    info.offsetY = e.y;
    GenerateEvent(OE_DragItemRequest, OutputEvent::FromPointer(&info));
    if (!lives.Lives()) return true;
    info.offsetX = 0;
    info.offsetY = 0;
    if (!info.item) return true;
  }

  // The top level lies above this component: it lives while this one does.
  Component* item = info.item;
  const ContainerWatch itemLives(item);
  // Tracking keeps the item's default handling from reacting to the mouse while it is dragged.
  item->BeginMouseTracking();
  item->ModifyFlags(CF_DragItem, 0);
  if (!lives.Lives() || !itemLives.Lives()) return true;
  info.source = this;
  // Registered before it is added, so a mouse move handled during the adding finds a drag item and
  // starts no second drag.
  top->SetDragItem(item);
  top->AddComponent(item);
  if (!lives.Lives()) return true;
  if (!itemLives.Lives()) {
    // The address of the dead item is only compared, never followed, so that the top level does
    // not keep it.
    if (top->GetDragItem() == item) top->SetDragItem(nullptr);
    return true;
  }
  top->SetDragSource(this);
  const math::vector2<int> at = GUI::ClientToTopLevel(math::vector2<int>(e.x, e.y), this);
  dragOffset_ = math::vector2<int>(info.offsetX, info.offsetY);
  // The item is placed at the pointer in top-level coordinates plus the offset: a pointer at 300,
  // 200 with an offset of -8, -4 gives 292, 196.
  item->SetPosition(SaturateToInt(std::int64_t{info.offsetX} + at.x), SaturateToInt(std::int64_t{info.offsetY} + at.y));
  if (!lives.Lives()) return true;
  GenerateEvent(OE_DragStarted, OutputEvent::FromPointer(&info));
  return true;
}

bool Component::NonClientMouseMove(const ComponentEvent& e) {
  const ContainerWatch lives(this);
  if (!(flags_ & CF_MouseOver)) MouseEntered(e);
  if (!lives.Lives()) return false;
  if (e.buttons && !(flags_ & CF_NoFocusOnClick)) RequestFocus();
  if (!lives.Lives()) return false;
  // BeginMouseTracking stands last because it sets the flag: it must not run unless the button and
  // CF_Movable tests have passed.
  if ((e.buttons & 1) && (flags_ & CF_Movable) && BeginMouseTracking()) {
    // For a move this holds the grab point in top-level coordinates, whereas a drag keeps the
    // item's offset from the pointer in the same member.
    dragOffset_ = GUI::ClientToTopLevel(math::vector2<int>(e.x, e.y), this);
    GetTopLevel()->SetMovingComponent(this);
    return true;
  }
  return false;
}

}  // namespace GUI
