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
// (or any other one built so far) a parent, which then keeps it (its child
// elements are still read into it, but it is not added to the component of
// its parent element); add or remove children; add or remove load hooks (a
// hook removed is not called again, not even for this component; one added
// is called from the next component on); destroy the component it is given,
// one still being built (an ancestor whose children are not all read yet),
// one already built, or the displayer. The load goes on with what lives: the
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
  virtual void DrawRect(const math::vector2<int>& corner1, const math::vector2<int>& corner2, std::uint32_t color) = 0;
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
  // The font of new components: a GUIComponent takes the default font of
  // the process-wide displayer (GUIComponentDisplayer::Instance()) when it
  // is made, and GUIComponent::DrawText, which draws captions and texts,
  // draws in the component's own font. The default font is null until the
  // program sets one, and a component without a font draws no text (no
  // error, no log line). Nothing loads it for the program: load a Vek::Font
  // (Common/Grafik/Font.h: Load, LoadFNT) and set it here before the
  // components are made, or put it in the font asset "GUI.Default" and call
  // LoadDefaultFont. The displayer does not own it. A component keeps the
  // font it took: ReplaceFont(oldFont, newFont) on the displayer gives
  // newFont to every component of its tree that has oldFont (null for those
  // made before there was a default font).
  void SetDefaultFont(Vek::Font* font) { defaultFont_ = font; }
  Vek::Font* GetDefaultFont() const { return defaultFont_; }
  // Takes the font of the loader's font asset "GUI.Default" (the asset
  // answers Get("Font") with it); a missing asset leaves the font alone. The
  // loader makes no font assets itself: the program sets one
  // (IAssetLoader::SetAsset) that answers with a font it loaded.
  // ProcessNotification runs this for the text "AssetLoader.AssetsLoaded"
  // from the registered "AssetLoader" service; the loader does not send it
  // on its own.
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
  // changes become button events, then the container's routing. Keys are
  // button numbers (devices/InputEvent.h): TAB is Ostra::IDB_TAB, 15 (with
  // the input service's Shift pressed, backward); the arrows are IDB_UP,
  // IDB_LEFT, IDB_RIGHT and IDB_DOWN (200, 203, 205, 208). A handler
  // that destroys the displayer ends the routing, and the event counts as
  // taken (true).
  bool HandleEvent(const ComponentEvent& event) override;
  using ComponentContainer::HandleEvent;
  // The component the arrow key moves the focus to, searched among the
  // container's subtree; current when none lies in the key's direction.
  Component* FindNeighbour(ComponentContainer* container, Component* current, int key);
  Ostra::OsInput* GetInputService() const { return input_; }

  // ---- trees from XML -------------------------------------------------------
  // A component tree from an element and its child elements, one component
  // per element, whatever the elements' names. An element's "Class" names
  // the registered class that makes its component ("CustomClass", when the
  // element has it, is looked up instead); the component reads its other
  // attributes (Component::LoadFromXML), the load hooks run, and its child
  // elements become its children in order. A child element without "Class"
  // or of a class that is not registered (logged) is skipped with its
  // subtree.
  //
  // Attribute names match byte for byte; values are read entity-decoded,
  // and a missing text reads as empty. Numbers are decimal, or hexadecimal
  // after "0x" or "#"; a missing or empty one reads as 0, one that starts
  // with no digit keeps the value the component had, and reading stops at
  // the first character that is not part of the number.
  //   X, Y               the position (signed)
  //   Width, Height      the size (unsigned, cut to kMaxCoordinate); "W" and
  //                      "H" instead when the element has "W"
  //   Caption            the caption
  //   ID, HottipID       the id and the hot-tip text's id (signed)
  //   Edge               the edge bits (eComponentEdge)
  //   Flags              every flag at once (eComponentFlags): without
  //                      "Flags" all are cleared, CF_TabStop among them
  //   Style              the style, read only when present
  //   TextAlignment      the text alignment bits (TA_*, gui/TextLayout.h)
  //   DefaultEventScript the default event script
  //   Enabled, Visible   "FALSE", "NO" or "N", in any case, disables or
  //                      hides; any other text changes nothing
  //   Color.<name>       a colour of the component's table, hexadecimal
  //                      (with or without "0x" or "#"), marked overridden; a
  //                      missing attribute or one without a number changes
  //                      nothing. The names, indexes 0 to 33 in order:
  //                      Scrollbar, Background, ActiveCaption,
  //                      InactiveCaption, Menu, Window, WindowFrame,
  //                      MenuText, WindowText, CaptionText, ActiveBorder,
  //                      InactiveBorder, AppWorkspace, Highlight,
  //                      HighlightText, ButtonFace, ButtonShadow, GrayText,
  //                      ButtonText, InactiveCaptionText, ButtonHighlight,
  //                      3dDarkShadow, 3dLight, InfoText, InfoBack, Hotlight,
  //                      GradientActiveCaption, GradientInactiveCaption,
  //                      MenuHighlight, MenuBar, NCArea, ThinBorder, Cursor,
  //                      HotlightText
  //
  // Null for a null element, one without "Class", or a class that is not
  // registered (logged); and null when a load hook destroyed the top
  // component or the displayer (XMLLoadHook).
  Component* ComponentFromXML(Vek::Strings::XMLElement* element);
  // A new element tree owned by the caller, one element "Component" per
  // component whose "Class" is the component's class name and whose other
  // attributes are those Component::SaveToXML writes; components below the
  // top flagged CF_NotSaved are left out with their subtrees. Null for a null
  // component, or for one that a SaveToXML it called destroyed. A component
  // destroyed while it wrote itself is left out, with its subtree.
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
