// The displayer bound to a display page: the drawing back end on a
// Vek::Graphic::GFXPage and the 17 skin pieces new components copy. The
// process has one, made on first use and registered as the service "GUI".
#pragma once

#include "Common/Grafik/ContextDescriptor.h"
#include "gui/ComponentDisplayerBase.h"

namespace Vek::Graphic {
class GFXPage;
}

class GUIComponentDisplayer : public GUI::ComponentDisplayerBase {
 public:
  // Registers itself as the service "GUI" (the environment keeps a service
  // already registered under that name).
  GUIComponentDisplayer();
  // Removes the service "GUI" when that is this displayer.
  ~GUIComponentDisplayer() override;

  // The process-wide displayer, created on the first call and destroyed at
  // exit.
  static GUIComponentDisplayer* Instance();

  void SetTargetPage(Vek::Graphic::GFXPage* page) { page_ = page; }
  Vek::Graphic::GFXPage* GetTargetPage() const { return page_; }
  // Pieces 0 to 16; others are ignored.
  void SetSkinPiece(int index, const Vek::Graphic::ContextDescriptor& piece);
  const Vek::Graphic::ContextDescriptor& GetSkinPiece(int index) const;

  // The back end. Clip rectangles are in page coordinates with exclusive
  // right and bottom; one without pixels on the page draws nothing.
  void SetClipRect(int x, int y, int width, int height) override;
  void SetOffset(int x, int y) override;
  math::vector2<int> GetOffset() override;
  void PushClipState() override;
  // Colours are 0xAARRGGBB, mapped to the page; coordinates are relative to
  // the page's origin offset.
  void FillBox(int x1, int y1, int x2, int y2, std::uint32_t color, int, int, int) override;
  void DrawRect(const math::vector2<int>& corner1, const math::vector2<int>& corner2, std::uint32_t color) override;
  void DrawRect(int x1, int y1, int x2, int y2, std::uint32_t color) override;
  void ReservedDraw1(int, int, int, int, int, int, int) override {}
  void ReservedDraw2(int, int, int, int, int) override {}
  void ReservedDraw3(int, int, int, int, int) override {}
  void ReservedDraw4(int, int, int, int, int, int) override {}
  void ReservedDraw5(int, int, int, int, int, int, int) override {}
  void ReservedDraw6(int, int, int, int, int) override {}
  void ReservedDraw7(int, int, int) override {}
  void ReservedDraw8(int, int) override {}
  void DrawLine(const math::vector2<int>& from, const math::vector2<int>& to, std::uint32_t color, int) override;

 private:
  // Whether drawing may touch the page now.
  bool CanDraw() const { return page_ && !IsClipEmpty(); }

  Vek::Graphic::ContextDescriptor skinPieces_[kSkinPieceCount];
  Vek::Graphic::GFXPage* page_ = nullptr;
};
