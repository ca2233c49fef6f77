#include "game/TextScreen.h"

#include "Common/Grafik/GFXPage.h"
#include "core/IOStream.h"

#include <cstring>

namespace Game {

const uint32_t CTextScreen::Colours[16] = {
    0xFF000000, 0xFF000083, 0xFF008300, 0xFF008383, 0xFF830000, 0xFF830083, 0xFF838300, 0xFFC5C5C5,
    0xFF838383, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};

CTextScreen::GlyphCache& CTextScreen::GlyphCache::Instance() {
  static GlyphCache cache;
  return cache;
}

Vek::Graphic::Image* CTextScreen::GlyphCache::Add(uint32_t key, std::unique_ptr<Vek::Graphic::Image> image) {
  auto& slot = entries_[key & 0xFFFF];
  if (!slot) ++size_;
  slot = std::move(image);
  return slot.get();
}

void CTextScreen::GlyphCache::Clear() {
  for (auto& entry : entries_) entry.reset();
  size_ = 0;
}

CTextScreen& CTextScreen::Instance() {
  static CTextScreen screen;
  return screen;
}

CTextScreen::CTextScreen() : font_(1, 1, 8, 0, 0), loaded_(1, 1, 8, 0, 0) {}

bool CTextScreen::LoadFont(IIOStream& stream) {
  const bool ok = font_.Load(stream);
  loaded_ = font_;
  return ok;
}

void CTextScreen::ConvertFont(unsigned depth) {
  if (font_.GetDepth() == depth) return;
  Vek::Graphic::Image converted(loaded_);
  if (converted.GetDepth() == depth || converted.Convert(depth, nullptr)) font_ = converted;
}

Vek::Graphic::Image* CTextScreen::MakeGlyph(uint32_t key, uint8_t glyph, uint8_t foreground, uint8_t background) {
  std::unique_ptr<Vek::Graphic::Image> cut(
      font_.GetSubImage((glyph & 63) * CellWidth, (glyph >> 6) * CellHeight, CellWidth, CellHeight));
  if (!cut) return nullptr;
  if (foreground != 15 || background != 0) {
    const unsigned fore = page_->MapColor(Colours[foreground & 15] & 0xFFFFFF);
    const unsigned back = page_->MapColor(Colours[background & 15] & 0xFFFFFF);
    for (unsigned y = 0; y < cut->GetHeight(); ++y)
      for (unsigned x = 0; x < cut->GetWidth(); ++x) cut->PutPixel(x, y, cut->GetPixel(x, y) != 0 ? fore : back);
  }
  return GlyphCache::Instance().Add(key, std::move(cut));
}

void CTextScreen::PutChar(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background) {
  if (page_ == nullptr) return;
  const uint32_t key = GlyphCache::Key(glyph, foreground, background);
  Vek::Graphic::Image* image = GlyphCache::Instance().Find(key);
  if (image == nullptr) image = MakeGlyph(key, glyph, foreground, background);
  if (image == nullptr) return;
  const int px = x * CellWidth + page_->OffsetX, py = y * CellHeight + page_->OffsetY;
  // A cell wholly inside the clip rectangle, of the page's own depth and
  // without a run list, is the same opaque copy done row by row here.
  if (image->GetDepth() == page_->Depth() && image->CompressList() == nullptr && page_->Depth() >= 8 &&
      px >= page_->ClipLeft() && py >= page_->ClipTop() && px + CellWidth - 1 <= page_->ClipRight() &&
      py + CellHeight - 1 <= page_->ClipBottom()) {
    const unsigned bytes = image->LineSize();
    const unsigned pixelBytes = Vek::Graphic::Image::GetFaktor(page_->Depth());
    page_->GFXBegin();
    if (page_->Data() != nullptr) {
      uint8_t* target = page_->Data() + static_cast<ptrdiff_t>(py) * page_->Pitch() + static_cast<ptrdiff_t>(px) * pixelBytes;
      const uint8_t* source = image->GetData();
      const int pitch = page_->Pitch();
      // Copies of a constant size, which the compiler turns into moves.
      auto copyRows = [&]<size_t RowBytes>() {
        for (int row = 0; row < CellHeight; ++row, target += pitch, source += bytes)
          std::memcpy(target, source, RowBytes);
      };
      switch (pixelBytes) {
        case 1: copyRows.template operator()<CellWidth>(); break;
        case 2: copyRows.template operator()<CellWidth * 2>(); break;
        case 3: copyRows.template operator()<CellWidth * 3>(); break;
        default: copyRows.template operator()<CellWidth * 4>(); break;
      }
    }
    page_->GFXEnd();
    return;
  }
  image->PutImage(page_, x * CellWidth, y * CellHeight, 4096);
}

void CTextScreen::FillArea(int x, int y, int width, int height, uint8_t glyph, uint8_t foreground,
                           uint8_t background) {
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) PutChar(x + column, y + row, glyph, foreground, background);
}

void CTextScreen::PrintString(int x, int y, const char* text, uint8_t foreground, uint8_t background) {
  if (text == nullptr) return;
  for (int i = 0; text[i] != 0; ++i) PutChar(x + i, y, static_cast<uint8_t>(text[i]), foreground, background);
}

}  // namespace Game
