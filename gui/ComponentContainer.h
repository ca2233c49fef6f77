// The node base of the user-interface tree: owns its children, routes mouse
// events to them, and, as the root of a tree (the top level), holds the focus,
// the modal component, the mouse capture, the component being moved and the
// drag in progress.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ComponentEvents.h"
#include "core/EventListener.h"
#include "core/EventProducer.h"
#include "core/PendingQueue.h"
#include "core/Rect.h"
#include "core/Watch.h"

namespace Vek {
class Font;
}

namespace GUI {

class Component;
class ComponentContainer;

// The order in which the walks over children take them.
enum class ChildOrder : bool { FirstToLast, LastToFirst };

// A watch on a container (see core/Watch.h): a walk of the tree that calls
// into components and then comes back to one of them holds one on it for
// that stretch. The destruction of a container marks the watches on it lost
// before its children go. A watch on null never lives.
class ContainerWatch : public Vek::Watch {
 public:
  explicit ContainerWatch(ComponentContainer* target);
  ContainerWatch(ContainerWatch&&) noexcept = default;
  ContainerWatch& operator=(ContainerWatch&&) noexcept = default;
};

// A watch that keeps what it watches, for walks that hold many at once.
template <class T>
class HeldWatch : public ContainerWatch {
 public:
  explicit HeldWatch(T* target) : ContainerWatch(target), held_(target) {}
  HeldWatch(HeldWatch&&) noexcept = default;
  HeldWatch& operator=(HeldWatch&&) noexcept = default;
  T* Held() const { return held_; }  // compared only once it died

 private:
  T* held_;
};

class ComponentContainer : public EventProducer<OutputEvent>, public EventListener<OutputEvent> {
 public:
  ComponentContainer();
  ComponentContainer(const ComponentContainer&) = delete;
  ComponentContainer& operator=(const ComponentContainer&) = delete;
  // Marks the watches on it lost, then destroys the children (deleted
  // without notices) and what waits for deletion. Listeners are not told.
  ~ComponentContainer() override;

  // Tree.
  virtual void AddComponent(Component* child);
  virtual void RemoveComponent(Component* child);
  // Takes every child out and destroys none: the references the tree holds
  // into them are cleared and they are left without a parent, for the
  // caller to own. Nobody is told. A child waiting for deletion stays
  // queued, and this container destroys it as DeletePendingComponents or
  // its own destruction comes. A component's version destroys them.
  virtual void RemoveAllComponents();
  // Deferred: the child is marked removed and destroyed by
  // DeletePendingComponents.
  virtual void DeleteComponent(Component* child);
  virtual void DeleteAllComponents(bool onlyHidden);
  virtual void ToggleChildrenVisible();
  virtual void EnableInput(bool enable);
  virtual ComponentContainer* GetTopLevel();
  virtual void SetModalComponent(Component* component);
  virtual bool IsBlockedByModal(Component* component);
  virtual void DispatchOutputEvent(Component* source, std::int32_t id, std::uint32_t type, std::intptr_t p1,
                                   std::intptr_t p2, std::intptr_t p3, std::intptr_t p4);
  virtual void GenerateOutputEvent(Component* source, std::int32_t id, std::uint32_t type, std::intptr_t p1,
                                   std::intptr_t p2, std::intptr_t p3, std::intptr_t p4);
  // Routing; true when the event was consumed.
  virtual bool HandleEvent(const ComponentEvent& event);
  virtual math::tRect<int> GetClientRect();
  virtual math::tRect<int> GetClientArea();
  virtual math::vector2<int> GetClientOffset();
  virtual void SetFocus(Component* component);
  virtual Component* GetFocus();

  // A container ignores the output events it hears as a listener.
  bool HandleEvent(const OutputEvent&) override { return false; }

  void DeletePendingComponents(bool recursive);
  Component* FindComponent(std::int32_t id);
  Component* FindComponentAt(const math::vector2<int>& point, bool deep, bool skipDragItems);
  Component* GetFirstChild() const;
  Component* GetNextChild(const Component* child) const;
  Component* GetPreviousChild(const Component* child) const;
  const std::vector<Component*>& Children() const { return children_; }
  bool HasChild(const Component* child) const;
  // Calls f(child) for each child the container has at the start that is
  // still one of its children when its turn comes, in the order given; the
  // calls may destroy any of them, or the container, which ends the walk
  // (Component.h). An f that answers a bool ends the walk with true.
  template <class F>
  void ForEachChild(F&& f, ChildOrder order = ChildOrder::FirstToLast);
  void ReplaceFont(Vek::Font* oldFont, Vek::Font* newFont);
  void DumpTree(int depth);

  Component* GetModalComponent() const { return modal_; }
  void SetCapture(Component* component);
  void ReleaseCapture();
  Component* GetCapture() const { return capture_; }
  Component* GetNextFocusable(Component* current, bool backward);
  Component* GetHover() const { return hover_; }
  Component* GetMovingComponent() const { return moving_; }
  Component* GetDragItem() const { return dragItem_; }
  Component* GetDragSource() const { return dragSource_; }
  void SetMovingComponent(Component* component) { moving_ = component; }
  void SetDragItem(Component* component) { dragItem_ = component; }
  void SetDragSource(Component* component) { dragSource_ = component; }

  ComponentContainer* GetParentContainer() const { return parent_; }
  bool IsInputDisabled() const { return inputDisabled_; }
  bool IsDestroying() const { return destroying_; }
  std::uint32_t GetLastButtons() const { return lastButtons_; }
  void SetLastButtons(std::uint32_t buttons) { lastButtons_ = buttons; }
  std::size_t PendingDeleteCount() const { return pendingDeletes_.size(); }

  void QueueComponentEvent(const ComponentEvent& event);
  void ProcessQueuedComponentEvents();

  // True when component is this container or lies below it.
  bool Contains(const ComponentContainer* component) const;

 protected:
  // Clears every reference that this container and the containers above it
  // hold into the subtree of child (focus, modal, capture, hover, the moving
  // component and the drag), sending the focus and capture notices that
  // apply. Every removal and destruction of a child runs it first.
  void ForgetSubtree(Component* child);
  // Whether this container holds a reference into child's subtree, and the
  // clearing of what it holds (ForgetSubtree's steps).
  bool HoldsInto(const Component* child) const;
  void LetGoOf(Component* child, bool notify);
  // Clears what this container and those above it hold into child's subtree
  // without a notice (for what is destroyed at once).
  void LetGoOfAbove(Component* child);
  // Destroys every child at once (for the destructors).
  void DestroyChildren();
  // Clears the references into child's subtree and unlinks it from this
  // container without a word; false when it is no child.
  bool DetachChild(Component* child);
  // Takes child out of the children sequence (and the pending deletes);
  // true when it was a child.
  bool UnlinkChild(Component* child);
  // The index each child keeps of its place, from a position on.
  void Reindex(std::size_t from);
  // Destroys what this container's own queue holds.
  void DeleteOwnPending();
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

  // Every change of a parent link or of the bits that disable a component
  // makes the answers that components keep of their top level and of their
  // ancestors' state stale.
  static void TreeChanged() { ++treeGeneration_; }
  static inline std::uint64_t treeGeneration_ = 1;

  ComponentContainer* parent_ = nullptr;
  Component* hover_ = nullptr;
  Component* capture_ = nullptr;
  Component* modal_ = nullptr;
  Component* focus_ = nullptr;
  math::tRect<int> clientRect_;
  bool inputDisabled_ = false;
  std::uint32_t lastButtons_ = 0;
  PendingQueue<ComponentEvent> eventQueue_;
  bool destroying_ = false;
  Component* moving_ = nullptr;
  Component* dragItem_ = nullptr;
  Component* dragSource_ = nullptr;
  // What the watches on this container watch.
  Vek::Watched life_;
  std::vector<Component*> children_;
  std::vector<Component*> pendingDeletes_;

 private:
  friend class Component;
  friend class ContainerWatch;
  bool RouteAtTopLevel(const ComponentEvent& event, bool& result);
  // The notice to a child that joined or left, then this container's own.
  void NoticeBoth(Component* child, std::uint32_t childType, std::uint32_t ownType);

  // HandleEvent's work before a mouse event goes down to a child: false when
  // it goes to none (taken is then the answer); else the child and the event
  // as it gets it, and taken says whether the event counts as taken whatever
  // the child answers. A frame of its own, so that each level of a deep tree
  // keeps only the child and its event on the stack while the child works.
  bool RouteDown(const ComponentEvent& event, Component*& hit, ComponentEvent& routed, bool& taken);
  // The top level found last, and the generation of the tree it holds for.
  ComponentContainer* topLevel_ = nullptr;
  std::uint64_t topLevelGeneration_ = 0;
  Component* NextFocusable(Component* current, bool backward, bool outermost);
  void ReleaseCaptureHere();
};

inline ContainerWatch::ContainerWatch(ComponentContainer* target) : Vek::Watch(target ? &target->life_ : nullptr) {}

// Coordinate helpers; each walks from the component through its parent
// components.
math::vector2<int> ClientToTopLevel(math::vector2<int> point, Component* component);
math::tRect<int> ClientRectToTopLevel(math::tRect<int> rect, Component* component);
math::vector2<int> TopLevelToClient(math::vector2<int> point, Component* component);
math::vector2<int> TopLevelToWindow(math::vector2<int> point, Component* component);

}  // namespace GUI
