// The component of this system: a background (a tiled image or a flat
// colour), a frame built from skin pieces or from 3-D lines in the system
// colours, aligned and word-wrapped text in a bitmap font, and a dotted focus
// rectangle, all drawn on the page displayer's target page. XML descriptions
// create it under the class name "Component".
#pragma once

#include <memory>

#include "Common/Grafik/ContextDescriptor.h"
#include "gui/Component.h"

namespace Vek::Graphic {
class GFXPage;
class Image;
}  // namespace Vek::Graphic

class GUIComponent : public GUI::Component {
 public:
  static constexpr int kSkinPieceCount = 17;

  // Each takes its look (font, skin pieces, colours) from the process-wide
  // displayer as it is at that moment; its class name is "GUI.Component".
  GUIComponent(int x, int y, int width, int height, const Vek::string& caption, std::int32_t id);
  GUIComponent(int x, int y, int width, int height, std::int32_t id);
  explicit GUIComponent(std::int32_t id);
  ~GUIComponent() override;

  // The creator registered under "Component".
  static ICloneAble* Create();
  ICloneAble* Clone() override;

  // Not owned.
  void SetBackgroundImage(Vek::Graphic::Image* image) { background_ = image; }
  Vek::Graphic::Image* GetBackgroundImage() const { return background_; }
  // Pieces 0 to 16; others are ignored.
  void SetSkinPiece(int index, const Vek::Graphic::ContextDescriptor& piece);
  const Vek::Graphic::ContextDescriptor& GetSkinPiece(int index) const;
  // A colour of the process-wide displayer's table.
  static std::uint32_t SystemColor(int index);
  // Copies a skin piece; an empty one leaves an empty piece.
  static void CopySkinPiece(Vek::Graphic::ContextDescriptor& to, const Vek::Graphic::ContextDescriptor& from);

  bool Display(GUI::ComponentDisplayerBase* displayer) override;
  bool DisplayNonClient(GUI::ComponentDisplayerBase* displayer) override;
  int GetEdgeWidth(int piece) override;
  int GetEdgeHeight(int piece) override;

  virtual void DrawEdge(Vek::Graphic::GFXPage* page, int edge, const math::tRect<int>& rect);
  // Flags: 0x1/0x2 horizontal, 0x4/0x8 vertical alignment, 0x10 word wrap.
  // In the component's font; without one (GetFont() null, as when the
  // displayer had no default font: ComponentDisplayerBase::SetDefaultFont)
  // nothing is drawn.
  virtual void DrawText(Vek::Graphic::GFXPage* page, const char* text, math::tRect<int>* rect, unsigned flags);
  virtual void DrawFocusRect(Vek::Graphic::GFXPage* page, const math::tRect<int>& rect);
  // The client area; derived classes draw there. Nothing in this class.
  virtual void DisplayOnPage(Vek::Graphic::GFXPage* page);
  // The background and the frame.
  virtual void DisplayNonClientOnPage(Vek::Graphic::GFXPage* page);

 protected:
  GUIComponent(const GUIComponent& other);

 private:
  void TakeLook();
  bool PieceHasPixels(int index) const;
  int EdgeSize(int piece, bool across);
  // Copies a piece into the component's own set, which is made when the
  // first piece with pixels arrives.
  void TakeSkinPiece(int index, const Vek::Graphic::ContextDescriptor& piece);

  Vek::Graphic::Image* background_ = nullptr;
  // The component's own copies of the 17 pieces, or null while none has
  // pixels: most components are never skinned, and a set is large.
  std::unique_ptr<Vek::Graphic::ContextDescriptor[]> skinPieces_;
};
