/*
 * Draws boxes, rectangles and lines in mapped colours on the current target page, and holds the
 * skin pieces that components copy. Drawing is skipped while there is no page or the last clip
 * rectangle was empty. SetClipRect turns a position and size into the inclusive edges the page
 * takes, and PushClipState turns them back. Construction registers the object as a service and
 * destruction removes it.
 */
#include "gui/GUIComponentDisplayer.h"

#include <cstdint>

#include "Common/Grafik/GFXPage.h"
#include "core/Environment.h"
#include "gui/GUIComponent.h"

namespace GUI {
// Defined beside the skinned component's registration; reading it from
// Instance keeps that registration in every program that uses the displayer.
extern const bool kComponentClassRegistered;
}  // namespace GUI

GUIComponentDisplayer::GUIComponentDisplayer() { Vek::Service::Environment::Instance()->SetService("GUI", this); }

GUIComponentDisplayer::~GUIComponentDisplayer() {
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  // Another service may hold the name, so it is removed only when it is this object. The cast
  // compares the same base pointer that the environment hands out.
  if (env->GetService("GUI") == static_cast<Vek::IService*>(this)) env->RemoveService("GUI");
}

GUIComponentDisplayer* GUIComponentDisplayer::Instance() {
  // The environment is made first, so that it outlives the displayer.
  Vek::Service::Environment::Instance();
  static GUIComponentDisplayer displayer;
  // The volatile read can't be optimised away, so the reference to the other object file stays for
  // the linker.
  static const volatile bool linked = GUI::kComponentClassRegistered;
  (void)linked;
  return &displayer;
}

void GUIComponentDisplayer::SetSkinPiece(int index, const Vek::Graphic::ContextDescriptor& piece) {
  if (index >= 0 && index < kSkinPieceCount) GUIComponent::CopySkinPiece(skinPieces_[index], piece);
}

const Vek::Graphic::ContextDescriptor& GUIComponentDisplayer::GetSkinPiece(int index) const {
  // A static empty piece, because the returned reference must outlive the call.
  static const Vek::Graphic::ContextDescriptor none;
  return index >= 0 && index < kSkinPieceCount ? skinPieces_[index] : none;
}

void GUIComponentDisplayer::SetClipRect(int x, int y, int width, int height) {
  if (!page_) return;
  // The sums are 64-bit, so a large x plus width can't overflow int before the range checks.
  const std::int64_t right = std::int64_t{x} + width, bottom = std::int64_t{y} + height;
  const bool offPage = right <= 0 || bottom <= 0 || x >= page_->Width() || y >= page_->Height();
  // A rectangle at x -5 with width 5 has right 0 and covers no page column, so it counts as empty.
  SetClipEmpty(width <= 0 || height <= 0 || offPage);
  // With x 10 and width 20 the exclusive right is 30, and the page gets 29.
  page_->SetClipRect(x, y, GUI::SaturateToInt(right - 1), GUI::SaturateToInt(bottom - 1));
}

void GUIComponentDisplayer::SetOffset(int x, int y) {
  // Without a page the offset is dropped, not kept for a later page.
  if (page_) page_->SetOffset(x, y);
}

math::vector2<int> GUIComponentDisplayer::GetOffset() {
  return page_ ? math::vector2<int>(page_->OffsetX, page_->OffsetY) : math::vector2<int>();
}

void GUIComponentDisplayer::PushClipState() {
  if (!page_) {
    PushClipAndOffset(0, 0, 0, 0, 0, 0);
    return;
  }
  // The inverse of SetClipRect: left 10 and inclusive right 29 give width 20.
  PushClipAndOffset(page_->ClipLeft(), page_->ClipTop(), page_->ClipRight() - page_->ClipLeft() + 1,
                    page_->ClipBottom() - page_->ClipTop() + 1, page_->OffsetX, page_->OffsetY);
}

void GUIComponentDisplayer::FillBox(int x1, int y1, int x2, int y2, std::uint32_t color, int, int, int) {
  if (CanDraw()) page_->Box(x1, y1, x2, y2, page_->MapColor(color), false);
}

void GUIComponentDisplayer::DrawRect(const math::vector2<int>& a, const math::vector2<int>& b, std::uint32_t color) {
  DrawRect(a.x, a.y, b.x, b.y, color);
}

void GUIComponentDisplayer::DrawRect(int x1, int y1, int x2, int y2, std::uint32_t color) {
  if (CanDraw()) page_->Rectangle(x1, y1, x2, y2, page_->MapColor(color));
}

void GUIComponentDisplayer::DrawLine(const math::vector2<int>& from, const math::vector2<int>& to, std::uint32_t color,
                                     int) {
  if (CanDraw()) page_->Line(from.x, from.y, to.x, to.y, page_->MapColor(color), false);
}
