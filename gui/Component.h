// The node type of the user-interface tree: a rectangle with a frame around a
// client area, a caption, flags, colours, a font and texture sections.
//
// A component changes its own state by building a ComponentEvent and passing
// it to its own HandleEvent, which applies it; a derived class overrides
// HandleEvent to see, veto or extend every change and calls the base for what
// it leaves alone.
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Asset.h"
#include "core/CloneAble.h"
#include "core/FastDelegate.h"
#include "core/String.h"
#include "core/WADFile.h"
#include "gui/ComponentContainer.h"

namespace Vek {
class IEnvironment;
namespace Strings {
class XMLElement;
}
}  // namespace Vek

namespace GUI {

enum eComponentFlags : std::uint32_t {
  CF_Hidden = 0x1,
  CF_Disabled = 0x2,
  CF_Focus = 0x4,
  CF_MouseOver = 0x8,
  CF_Movable = 0x10,
  CF_MouseTracking = 0x20,
  CF_Removed = 0x40,
  CF_TabStop = 0x80,
  CF_Flag200 = 0x200,
  CF_NoFocusOnClick = 0x400,
  CF_DragItem = 0x800,
  CF_NotSaved = 0x2000,
  CF_DragSource = 0x8000,
  CF_DropTarget = 0x10000,
};

// Edge bits. The skinned component reads 0x1 as a sunken frame (second skin
// set), 0x4 as a raised one (first skin set), 0x2 with 0x4 as a thin frame
// of one pixel and 0x2 alone, when skinned, as the first skin set.
enum eComponentEdge : std::uint32_t {
  CEDGE_1 = 0x1,
  CEDGE_2 = 0x2,
  CEDGE_4 = 0x4,
  CEDGE_NoBackground = 0x8,
  CEDGE_NoFocusRect = 0x100,
};

inline constexpr int kColorCount = 36;

// Positions and sizes are kept within plus or minus this many pixels, so
// that the sums and differences the tree computes on them stay far inside
// the range of an int.
inline constexpr int kMaxCoordinate = 1 << 20;
inline int ClampCoordinate(std::int64_t value) {
  return static_cast<int>(value < -kMaxCoordinate ? -kMaxCoordinate : value > kMaxCoordinate ? kMaxCoordinate : value);
}
// A value of 64 bits narrowed to the range of an int.
inline int SaturateToInt(std::int64_t value) {
  return static_cast<int>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

using OutputHandler = fastdelegate::FastDelegate1<const OutputEvent&>;
using QueryHandler = fastdelegate::FastDelegate1<QueryEvent&>;

// The texture section of the asset layer, stored and handed back whole.
using Ostra::Asset::OsTextureSection;

class ComponentDisplayerBase;

class Component : public ComponentContainer, public ICloneAble, public EventListener<ComponentEvent> {
 public:
  using TextureEntry = std::pair<OsTextureSection, std::uint32_t>;

  Component(int x, int y, int width, int height, const Vek::string& caption, std::int32_t id);
  Component(int x, int y, int width, int height, std::int32_t id);
  explicit Component(std::int32_t id = 0);
  // A component that its parent still lists is first taken out of the
  // parent's children, with every reference the tree holds into it; then
  // its children are destroyed at once, then its own data.
  ~Component() override;

  // ---- replaced container operations --------------------------------------
  void AddComponent(Component* child) override;
  void RemoveComponent(Component* child) override;
  // Unlike the container's, destroys every child at once, after clearing
  // the references the tree holds into it.
  void RemoveAllComponents() override;
  bool HandleEvent(const ComponentEvent& event) override;
  using ComponentContainer::HandleEvent;
  using EventListener<ComponentEvent>::QueueEvent;
  using EventListener<ComponentEvent>::ProcessQueuedEvents;

  // ---- the component's own operations -------------------------------------
  virtual Component* FindComponent(std::int32_t id);
  virtual void RaiseEvent(std::uint32_t type, std::intptr_t p1 = 0, std::intptr_t p2 = 0, std::intptr_t p3 = 0,
                          std::intptr_t p4 = 0);
  virtual void GenerateEvent(std::uint32_t type, std::intptr_t p1 = 0, std::intptr_t p2 = 0, std::intptr_t p3 = 0,
                             std::intptr_t p4 = 0);
  virtual Vek::string GetCaption() const;
  virtual std::uint32_t ModifyStyle(std::uint32_t set, std::uint32_t clear);
  virtual std::uint32_t ModifyFlags(std::uint32_t set, std::uint32_t clear);
  virtual void SetTextAlignment(std::uint32_t alignment);
  virtual void AdjustSizeForEdges(math::vector2<int>& size, bool grow);
  virtual void RecalcClientRect();
  virtual void Tick(float elapsed);
  virtual bool IsInsideClient(const math::vector2<int>& point);
  virtual bool IsMouseOver();
  virtual bool IsInside(const math::vector2<int>& point);
  virtual bool SetSize(int width, int height);
  virtual void SetCaption(const Vek::string& caption);
  virtual void SetCaption(const char* caption);
  virtual int GetEdgeWidth(int piece);
  virtual int GetEdgeHeight(int piece);
  // Reads the attributes listed at ComponentDisplayerBase::ComponentFromXML
  // (gui/ComponentDisplayerBase.h), each setting applied as an event the
  // component handles; a handler that destroys the component ends the
  // reading. A null element changes nothing.
  virtual void LoadFromXML(Vek::Strings::XMLElement* element, Vek::IEnvironment* environment);
  // Writes ID, HottipID, Class ("Component" unless the element has one), X,
  // Y, Width, Height, Caption, Edge, Style, Flags and TextAlignment, in
  // decimal; not the colours, the default event script, Enabled or Visible
  // (the flags carry the last two).
  virtual void SaveToXML(Vek::Strings::XMLElement* element);
  virtual void SetFont(Vek::Font* font);
  // Drawing through the displayer's back end: the client area, then the
  // frame and background. The base draws nothing.
  virtual bool Display(ComponentDisplayerBase* displayer);
  virtual bool DisplayNonClient(ComponentDisplayerBase* displayer);
  virtual void SetTextureSection(unsigned piece, const OsTextureSection& section, std::uint32_t value);

  // A member-wise copy that stands nowhere and owns nothing of the source's
  // tree; its class name is "Component".
  ICloneAble* Clone() override;

  // ---- events and handling ------------------------------------------------
  virtual bool DefaultHandleEvent(const ComponentEvent& event);

  // ---- state changes sent as events ---------------------------------------
  void SetPosition(int x, int y);
  void SetClientSize(int width, int height);
  void Enable(bool enable);
  void ModifyEdge(std::uint32_t set, std::uint32_t clear);
  void CenterInParent(ComponentContainer* container = nullptr);
  void SetVisible(bool show);

  // ---- direct setters and getters -----------------------------------------
  std::uint32_t GetTextAlignment() const { return textAlignment_; }
  Vek::Font* GetFont() const { return font_; }
  void SetID(std::int32_t id) { id_ = id; }
  std::int32_t GetID() const { return id_; }
  void SetHottipID(std::int32_t id) { hottipId_ = id; }
  std::int32_t GetHottipID() const { return hottipId_; }
  void SetUserValue(std::uint32_t value) { userValue_ = value; }
  std::uint32_t GetUserValue() const { return userValue_; }
  void SetUserText(const Vek::string& text) { userText_ = text; }
  Vek::string GetUserText() const { return userText_; }
  void SetDefaultEventScript(const Vek::string& script) { defaultEventScript_ = script; }
  Vek::string GetDefaultEventScript() const { return defaultEventScript_; }
  // The owner is not owned; its link is cleared when either side dies.
  void SetOwner(Component* owner);
  Component* GetOwner() const { return owner_; }
  std::uint32_t GetFlags() const { return flags_; }
  std::uint32_t GetStyle() const { return style_; }
  std::uint32_t GetEdge() const { return edge_; }
  void SetEdge(std::uint32_t edge) { edge_ = edge; }

  math::vector2<int> GetPosition() const { return {x_, y_}; }
  math::vector2<int> GetSize() const { return {width_, height_}; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  math::tRect<int> GetRect() const { return {0, 0, width_, height_}; }
  math::vector2<int> GetDragOffset() const { return dragOffset_; }
  void SetDragOffset(const math::vector2<int>& offset) { dragOffset_ = offset; }
  math::vector2<int> GetPressPoint() const { return pressPoint_; }
  math::tRect<int> GetClientRectangle() const { return clientRect_; }

  Component* GetParent() const { return parentComponent_; }

  // ---- colours ------------------------------------------------------------
  std::uint32_t GetColor(int index) const;
  void SetColor(int index, std::uint32_t color, bool isDefault);
  bool IsColorOverridden(int index) const;
  // The colour of the current displayer's table; 0 without a displayer.
  std::uint32_t GetDefaultColor(int index) const;

  // ---- texture sections ---------------------------------------------------
  OsTextureSection GetTextureSection(unsigned piece) const;
  std::uint32_t GetTextureSectionValue(unsigned piece) const;
  // Stores the pair at the index here and in every child below; the
  // sequence grows to hold the index.
  void SetTextureSectionAt(unsigned index, const OsTextureSection& section, std::uint32_t value);
  // An all-zero pair for an index the sequence does not hold.
  TextureEntry GetTextureSectionAt(unsigned index) const;

  // ---- state tests --------------------------------------------------------
  bool IsVisible() const;
  bool IsHiddenInChain() const;
  bool IsEnabled() const;
  bool IsAncestorDisabled() const;
  bool IsRemoved() const { return (flags_ & CF_Removed) != 0; }
  bool HasFocus() const { return (flags_ & CF_Focus) != 0; }
  bool HasFlag200() const { return (flags_ & CF_Flag200) != 0; }
  bool IsDescendantOf(const Component* other) const;

  // ---- geometry -----------------------------------------------------------
  math::tRect<int> GetTopLevelRect() const;
  math::vector2<int> ClientToTopLevel(const math::vector2<int>& point);
  math::tRect<int> ClientRectToTopLevel(const math::tRect<int>& rect);
  math::vector2<int> TopLevelToClient(const math::vector2<int>& point);
  math::vector2<int> TopLevelToWindow(const math::vector2<int>& point);

  // ---- focus, modal, capture ----------------------------------------------
  void RequestFocus();
  void MakeModal();
  using ComponentContainer::SetCapture;
  void SetCapture();
  bool BeginMouseTracking();
  void EndMouseTracking();

  // ---- output events ------------------------------------------------------
  void RaiseEventInSubtree(std::uint32_t type);
  void AddOutputHandler(std::uint32_t type, const OutputHandler& handler);
  void RemoveOutputHandler(std::uint32_t type, const OutputHandler& handler);
  void DispatchOutputHandlers(const OutputEvent& event);
  void AddQueryHandler(std::uint32_t type, const QueryHandler& handler);
  void RemoveQueryHandler(std::uint32_t type, const QueryHandler& handler);
  void SendQuery(QueryEvent& query);

  // ---- closing and scripts ------------------------------------------------
  void Close(std::uint32_t param);
  void PostClose(std::uint32_t param);
  void RunDefaultEventScript();

  // ---- XML ----------------------------------------------------------------
  void ReadColorAttribute(int index, const Vek::string& name, Vek::Strings::XMLElement* element);

 protected:
  // The member-wise copy behind Clone.
  Component(const Component& other);

 private:
  friend class ComponentContainer;
  static constexpr int kBaseEdge = 1;
  int BaseEdgeSize() const;
  // The four edge sizes the client rectangle leaves; false when the
  // component did not outlive the questions.
  bool EdgeSizes(int& left, int& top, int& right, int& bottom);
  void MouseEntered(const ComponentEvent& event);
  bool MouseMove(const ComponentEvent& event);
  bool NonClientMouseMove(const ComponentEvent& event);
  void GenerateMouse(std::uint32_t type, const ComponentEvent& event);
  // HandleEvent's own share of a notice (added, removed, a child added or
  // removed, close), in a frame of its own: a mouse event passes HandleEvent
  // on every level of the tree on its way down.
  void ApplyNotice(const ComponentEvent& event);
  void MoveFocusOutOfSubtree();
  void UnlinkOwned();

  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  math::vector2<int> dragOffset_;
  math::vector2<int> pressPoint_;
  std::uint32_t flags_ = 0;
  std::uint32_t style_ = 0;
  std::uint32_t edge_ = 0;
  std::uint32_t userValue_ = 0;
  Vek::string userText_;
  Vek::string caption_;
  Vek::string defaultEventScript_;
  std::int32_t id_ = 0;
  std::int32_t hottipId_ = -1;
  std::uint32_t textAlignment_ = 15;
  std::uint32_t colors_[kColorCount] = {};
  bool overridden_[kColorCount] = {};
  bool deleteQueued_ = false;  // in the parent's pending deletes
  // Whether the component and its ancestors are enabled, as last found, and
  // the generation of the tree that answer holds for.
  mutable bool enabled_ = true;
  mutable std::uint64_t enabledGeneration_ = 0;
  Component* parentComponent_ = nullptr;
  std::size_t index_ = ComponentContainer::kNoIndex;  // place in the parent's children
  // The list of components about to be destroyed that holds this one at
  // index_; a component destroyed before its turn empties its entry.
  std::vector<Component*>* waitingIn_ = nullptr;
  Component* owner_ = nullptr;
  // The components whose owner this one is, linked through themselves: the
  // first of them here, and each one's neighbours in its owner's list.
  Component* firstOwned_ = nullptr;
  Component* nextOwned_ = nullptr;
  Component* previousOwned_ = nullptr;
  Vek::Font* font_ = nullptr;
  std::map<unsigned, TextureEntry> textureSections_;
  std::vector<TextureEntry> indexedSections_;
  std::map<std::uint32_t, std::vector<OutputHandler>> outputHandlers_;
  std::map<std::uint32_t, std::vector<QueryHandler>> queryHandlers_;
};

// The children are copied as watches: a call may destroy any of them.
template <class F>
void ComponentContainer::ForEachChild(F&& f, ChildOrder order) {
  const ContainerWatch lives(this);
  std::vector<HeldWatch<Component>> children;
  children.reserve(children_.size());
  if (order == ChildOrder::FirstToLast)
    for (Component* child : children_) children.emplace_back(child);
  else
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) children.emplace_back(*it);
  for (std::size_t i = 0; i < children.size() && lives.Lives(); ++i) {
    if (!children[i].Lives() || !HasChild(children[i].Held())) continue;
    if constexpr (std::is_same_v<std::invoke_result_t<F&, Component*>, bool>) {
      if (f(children[i].Held())) return;
    } else {
      f(children[i].Held());
    }
  }
}

// Visits root and the components below it, each one before its children
// (parentsFirst) or after them, each level over the children it had when the
// walk reached it, in the order given. A visit may destroy anything: a
// component that died, or left the level it was listed in, before its turn is
// passed over with what lies below it, and nothing dead is touched. Parents
// first, a visit that answers a bool leaves what lies below its component
// unvisited with false. The walk keeps, on a stack of its own (so the depth
// of the tree costs no call depth), a watch on each component it still has to
// reach: a copy of each level's children, as watches, is what lets it go on
// past siblings that a visit destroys.
template <class Visit>
void VisitSubtree(Component* root, bool parentsFirst, Visit&& visit, ChildOrder order = ChildOrder::FirstToLast) {
  struct Entry {
    Entry(Component* c, ComponentContainer* level) : component(c), listedIn(level) {}
    HeldWatch<Component> component;
    ComponentContainer* listedIn;  // null for the root
    bool expanded = false;
  };
  const auto stands = [](const Entry& e) {
    return e.component.Lives() && (!e.listedIn || e.component.Held()->GetParentContainer() == e.listedIn);
  };
  // The child to be visited first goes on top.
  const auto expand = [order](std::vector<Entry>& stack, Component* c) {
    const std::vector<Component*>& children = c->Children();
    if (order == ChildOrder::FirstToLast)
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, c);
    else
      for (Component* child : children) stack.emplace_back(child, c);
  };
  const auto visitFirst = [&visit](Component* c) {
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Component*>, bool>) {
      return visit(c);
    } else {
      visit(c);
      return true;
    }
  };
  std::vector<Entry> stack;
  stack.emplace_back(root, nullptr);
  // A visit cannot reach the stack: the entry on top stays in place while
  // its component is visited.
  while (!stack.empty()) {
    Entry& top = stack.back();
    Component* c = top.component.Held();
    if (parentsFirst) {
      if (!stands(top)) {
        stack.pop_back();
        continue;
      }
      const bool below = visitFirst(c);
      const bool lives = top.component.Lives();
      stack.pop_back();
      if (lives && below) expand(stack, c);
      continue;
    }
    if (!top.expanded) {
      if (!stands(top)) {
        stack.pop_back();
        continue;
      }
      top.expanded = true;
      expand(stack, c);  // top is not used again
      continue;
    }
    if (top.component.Lives()) visit(c);
    stack.pop_back();
  }
}

// Case-blind comparison of two texts (upper-cased byte by byte).
using Vek::CompareNoCase;

}  // namespace GUI
