// The root of a user-interface tree: a container whose children are the
// top-level components, with the class registry trees are built from, the
// default look of new components, the display pass and the update of the
// whole tree, the mapping between screen and virtual coordinates, and the
// connection to the services "Input" and "WindowFrame".
//
// The base draws nothing itself: every pixel goes through the drawing back
// end (clip rectangle, origin offset, boxes, rectangles, lines) that a
// concrete displayer supplies.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/Asset.h"
#include "core/CloneFactory.h"
#include "core/EventListener.h"
#include "core/FastDelegate.h"
#include "core/Rect.h"
#include "core/RenderFrame.h"
#include "core/Service.h"
#include "devices/InputEvent.h"
#include "gui/Component.h"

namespace Ostra {
class OsInput;
}

namespace GUI {

// Milliseconds of the steady clock (the performance counter).
std::int64_t GetTickMilliseconds();
// The desktop's double-click time in milliseconds.
unsigned GetDoubleClickMilliseconds();
// The desktop colour of an index, 0x00BBGGRR.
std::uint32_t GetSystemColor(int index);

// Called for every component built from XML, with its element, once the
// component has read its settings and before its child elements are read.
// A hook may do anything to the tree and the displayer: give the component
// (or any other one built so far) a parent, which then keeps it; add or
// remove children; destroy the component it is given, one still being built
// (an ancestor whose children are not all read yet), one already built, the
// hooks' own list, or the displayer. The load goes on with what lives: the
// child elements of a component that was destroyed are not read, and what
// was built for it that has no parent is destroyed; when the top component
// or the displayer is destroyed, the load builds nothing and answers null.
using XMLLoadHook = fastdelegate::FastDelegate2<Vek::Strings::XMLElement*, Component*>;

class ComponentDisplayerBase : public ComponentContainer,
                               public CloneFactory,
                               public EventListener<Ostra::tInputEvent>,
                               public Vek::Service::Service {
 public:
  using SectionEntry = std::pair<OsTextureSection, std::uint32_t>;
  static constexpr int kSkinPieceCount = 17;

  ComponentDisplayerBase();
  // Disconnects from the services it joined and destroys the top-level
  // components while the displayer is still whole.
  ~ComponentDisplayerBase() override;

  // The most recently constructed displayer that still lives; null when
  // there is none.
  static ComponentDisplayerBase* CurrentDisplayer();

  // ---- drawing back end ---------------------------------------------------
  virtual void SetClipRect(int x, int y, int width, int height) = 0;
  virtual void SetOffset(int x, int y) = 0;
  virtual math::vector2<int> GetOffset() = 0;
  // Saves the back end's present clip rectangle and origin offset.
  virtual void PushClipState() = 0;

  // ---- clip and offset stacks, closing, drawing the tree -------------------
  virtual void PushClipAndOffset(int x, int y, int width, int height, int offsetX, int offsetY);
  virtual void PopClipAndOffset();
  // An output whose stack is empty is left as it is.
  virtual void GetClipAndOffset(int* x, int* y, int* width, int* height, int* offsetX, int* offsetY);
  virtual void CloseComponentByID(unsigned id);
  // Disables and hides the component and deletes it at the next deferred
  // delete.
  virtual void CloseComponent(Component* component);
  virtual void DisplayComponent(Component* component);
  virtual void DisplayChild(Component* component, const math::vector2<int>& offset, const math::tRect<int>& clip);
  virtual void DisplayChildren(Component* component);
  // Frees what waits for deletion, at every depth of the tree.
  virtual void DeletePendingComponents();
  using ComponentContainer::DeletePendingComponents;

  virtual void FillBox(int x1, int y1, int x2, int y2, std::uint32_t color, int extra1, int extra2, int extra3) = 0;
  virtual void DrawRect(const math::vector2<int>& corner1, const math::vector2<int>& corner2,
                        std::uint32_t color) = 0;
  virtual void DrawRect(int x1, int y1, int x2, int y2, std::uint32_t color) = 0;
  // Drawing operations without a meaning of their own in this system.
  virtual void ReservedDraw1(int, int, int, int, int, int, int) = 0;
  virtual void ReservedDraw2(int, int, int, int, int) = 0;
  virtual void ReservedDraw3(int, int, int, int, int) = 0;
  virtual void ReservedDraw4(int, int, int, int, int, int) = 0;
  virtual void ReservedDraw5(int, int, int, int, int, int, int) = 0;
  virtual void ReservedDraw6(int, int, int, int, int) = 0;
  virtual void ReservedDraw7(int, int, int) = 0;
  virtual void ReservedDraw8(int, int) = 0;
  virtual void DrawLine(const math::vector2<int>& from, const math::vector2<int>& to, std::uint32_t color,
                        int extra) = 0;

  // ---- look -----------------------------------------------------------------
  // 0 for an index outside 0 to 35; SetColor ignores those.
  std::uint32_t GetColor(int index) const;
  void SetColor(int index, std::uint32_t color);
  void SetDefaultFont(Vek::Font* font) { defaultFont_ = font; }
  Vek::Font* GetDefaultFont() const { return defaultFont_; }
  // Takes the font of the loader's font asset "GUI.Default" (the asset
  // answers Get("Font") with it); a missing asset leaves the font alone.
  void LoadDefaultFont(Ostra::Asset::IAssetLoader* loader);
  // Pieces 0 to 16; others are ignored.
  void SetSkinSection(int piece, const OsTextureSection& section, std::uint32_t value);
  SectionEntry GetSkinSection(int piece) const;
  std::uint32_t SetTextureSection(unsigned piece, const OsTextureSection& section, std::uint32_t value);
  SectionEntry GetTextureSection(unsigned piece) const;
  void SetIgnoreInput(bool ignore) { ignoreInput_ = ignore; }
  bool IsIgnoringInput() const { return ignoreInput_; }

  // ---- coordinates ----------------------------------------------------------
  void SetVirtualSize(const math::vector2<int>& real, const math::vector2<int>& virtualSize);
  math::vector2<int> GetRealSize() const { return {realWidth_, realHeight_}; }
  math::vector2<int> GetVirtualSize() const { return {virtualWidth_, virtualHeight_}; }
  void SetViewRect(const math::tRect<int>& rect) { viewRect_ = rect; }
  math::tRect<int> GetViewRect() const { return viewRect_; }
  // Both map an axis only while the sizes of that axis are both non-zero
  // (and, as a whole, only while the widths are).
  math::vector2<int> ScreenToVirtual(const math::vector2<int>& point) const;
  math::vector2<int> VirtualToScreen(const math::vector2<int>& point) const;
  void ScreenToVirtual(int* x, int* y, int* width, int* height) const;
  void VirtualToScreen(int* x, int* y, int* width, int* height) const;
  math::tRect<int> VirtualToScreen(const math::tRect<int>& rect) const;
  // A new screen size: the client rectangle follows (in virtual units) and
  // every component hears the resize.
  void SetSize(int width, int height);
  void OnWindowFrameEvent(const Vek::tRenderFrameEvent& event);

  // ---- drawing and time -----------------------------------------------------
  // The passes survive ticks, drawing calls and deliveries that destroy
  // anything, the displayer itself among it: a pass whose displayer was
  // destroyed ends there, with no further step (nor its deferred deletes,
  // which went with the displayer).
  void Display();
  void DisplayTree(float elapsed, ComponentContainer* root);
  void DisplayOneComponent(Component* component);
  void Update(float elapsed);
  void UpdateComponent(Component* component, float elapsed);
  void SendEventToTree(const ComponentEvent& event);
  void SendEventToSubtree(Component* component, const ComponentEvent& event);
  bool IsClipEmpty() const { return clipEmpty_; }
  bool IsShownInTree(Component* component) const;
  float GetElapsed() const { return elapsed_; }

  // ---- input routing --------------------------------------------------------
  // An input event becomes a component event in virtual coordinates; true
  // for every event.
  bool HandleEvent(const Ostra::tInputEvent& event) override;
  // Keys to the focus, TAB and the arrow keys move the focus, mouse-button
  // changes become button events, then the container's routing. A handler
  // that destroys the displayer ends the routing, and the event counts as
  // taken (true).
  bool HandleEvent(const ComponentEvent& event) override;
  using ComponentContainer::HandleEvent;
  // The component the arrow key moves the focus to, searched among the
  // container's subtree; current when none lies in the key's direction.
  Component* FindNeighbour(ComponentContainer* container, Component* current, int key);
  Ostra::OsInput* GetInputService() const { return input_; }

  // ---- trees from XML -------------------------------------------------------
  // Null for a null element, one without "Class", or a class that is not
  // registered (logged); and null when a load hook destroyed the top
  // component or the displayer (XMLLoadHook).
  Component* ComponentFromXML(Vek::Strings::XMLElement* element);
  // A new element tree owned by the caller; null for a null component, or
  // for one that a SaveToXML it called destroyed. A component destroyed
  // while it wrote itself is left out, with its subtree.
  Vek::Strings::XMLElement* ComponentToXML(Component* component);
  void AddXMLLoadHook(const XMLLoadHook& hook);
  void RemoveXMLLoadHook(const XMLLoadHook& hook);
  template <class T>
  void RemoveXMLLoadHook(T* object, void (T::*function)(Vek::Strings::XMLElement*, Component*)) {
    RemoveXMLLoadHook(XMLLoadHook(object, function));
  }

  // ---- service --------------------------------------------------------------
  bool ProcessNotification(const char* text, Vek::IService* sender) override;
  void ServiceAdded(const char* name, Vek::IService* service) override;
  void ServiceRemoved(const char* name, Vek::IService* service) override;
  void ServiceInit() override;
  void ServiceExit() override;

 protected:
  // The back end reports whether the clip it was given has no pixels on the
  // target; nothing is drawn into such a clip.
  void SetClipEmpty(bool empty) { clipEmpty_ = empty; }

 private:
  // Step of the display pass for one top-level component; checked: whether
  // the clip-empty flag and the client area's extent are consulted.
  void DisplayTopLevel(Component* component, int offsetX, int offsetY, bool checked);
  // Updates first and its subtree, or (for null) every child of the
  // displayer and their subtrees.
  void UpdateLevels(Component* first, float elapsed);
  Component* ComponentFromOneElement(Vek::Strings::XMLElement* element);
  void ConnectInput(Vek::IService* service);
  void DisconnectInput(Vek::IService* service);
  void ConnectWindowFrame(Vek::IService* service);
  void DisconnectWindowFrame(Vek::IService* service);
  void MapPosition(std::int32_t packed, int& x, int& y) const;
  bool KeyboardPart(const ComponentEvent& event, bool& result);

  std::map<unsigned, SectionEntry> textureSections_;
  SectionEntry skinSections_[kSkinPieceCount] = {};
  std::vector<XMLLoadHook> xmlLoadHooks_;
  std::vector<math::tRect<int>> clipStack_;
  std::vector<math::vector2<int>> offsetStack_;
  float elapsed_ = 0.0f;
  Vek::Font* defaultFont_ = nullptr;
  Ostra::OsInput* input_ = nullptr;
  Vek::RenderFrame* windowFrame_ = nullptr;  // the frame whose handler list holds OnWindowFrameEvent
  bool ignoreInput_ = false;
  bool clipEmpty_ = false;
  // Levels of children being drawn, one inside the other.
  static constexpr int kMaxDrawnLevels = 256;
  int childLevels_ = 0;
  std::uint32_t colors_[kColorCount] = {};
  int realWidth_ = 0;
  int realHeight_ = 0;
  int virtualWidth_ = 0;
  int virtualHeight_ = 0;
  math::tRect<int> viewRect_;
};

}  // namespace GUI
