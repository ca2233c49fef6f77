/*
 * Draws coloured text cells on the current page from glyphs cut out of a font image and kept in a
 * cache. PutChar comes here through DrawCell when it cannot copy a cell itself, and DrawCell makes
 * a missing glyph with MakeGlyph. While a frame is held, Hold records a key for each cell instead,
 * and Release replays those keys through PutChar. Cached glyphs keep the pixels they were cut
 * with, so LoadFont and ConvertFont affect only glyphs made after them.
 */
#include "game/TextScreen.h"

#include <algorithm>
#include <iterator>

#include "core/IOStream.h"

namespace Game {

const uint32_t CTextScreen::Colours[16] = {
    0xFF000000, 0xFF000083, 0xFF008300, 0xFF008383, 0xFF830000, 0xFF830083, 0xFF838300, 0xFFC5C5C5,
    0xFF838383, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};

namespace {
uint32_t NewGeneration() {
  static uint32_t made = 0;
  return ++made;
}
}  // namespace

CTextScreen::GlyphCache::GlyphCache() {
  generation_ = NewGeneration();
  entries_.reserve(Keys);
  entries_.emplace_back();
}

Vek::Graphic::Image* CTextScreen::GlyphCache::Add(uint32_t key, std::unique_ptr<Vek::Graphic::Image> image) {
  if (image == nullptr) return nullptr;
  key &= 0xFFFF;
  Entry* entry = &entries_[slots_[key]];
  // An unused key's slot is 0 and so names the first entry, whose key differs. The first key added
  // takes that entry; the second gets index 1, the size before the append.
  if (entry->key != key) {
    if (entries_[0].key == NoKey) {
      entry = &entries_[0];
      slots_[key] = 0;
    } else {
      slots_[key] = static_cast<uint16_t>(entries_.size());
      entry = &entries_.emplace_back();
    }
    entry->key = key;
  } else {
    // The key's old image is gone: cells that show it are drawn anew.
    generation_ = NewGeneration();
  }
  // The new image goes into the existing entry, so pointers handed out earlier stay valid but show
  // other pixels.
  entry->image = std::move(*image);
  return &entry->image;
}

CTextScreen::CTextScreen() : font_(1, 1, 8, 0, 0), loaded_(1, 1, 8, 0, 0) {
  // Zero cannot mark an empty cell: it is the key of glyph 0 in colour 0 on 0.
  std::fill(std::begin(heldKeys_), std::end(heldKeys_), NotHeld);
}

bool CTextScreen::LoadFont(IIOStream& stream) {
  const bool ok = font_.Load(stream);
  loaded_ = font_;
  return ok;
}

void CTextScreen::ConvertFont(unsigned depth) {
  if (font_.GetDepth() == depth) return;
  // Works on a copy, so a failed conversion leaves the current font in place.
  Vek::Graphic::Image converted(loaded_);
  if (converted.GetDepth() == depth || converted.Convert(depth, nullptr)) font_ = converted;
}

// Needs a page for MapColor: PutChar returns early without one, and HoldFrame holds nothing then.
Vek::Graphic::Image* CTextScreen::MakeGlyph(uint32_t key, uint8_t glyph, uint8_t foreground, uint8_t background) {
  // Glyph 65, for example, is cut at x = 8, y = 12: column 1 of row 1.
  std::unique_ptr<Vek::Graphic::Image> cut(
      font_.GetSubImage((glyph & 63) * CellWidth, (glyph >> 6) * CellHeight, CellWidth, CellHeight));
  if (!cut) return nullptr;
  if (foreground != 15 || background != 0) {
    const unsigned fore = page_->MapColor(Colours[foreground & 15] & 0xFFFFFF);
    const unsigned back = page_->MapColor(Colours[background & 15] & 0xFFFFFF);
    for (unsigned y = 0; y < cut->GetHeight(); ++y)
      for (unsigned x = 0; x < cut->GetWidth(); ++x) cut->PutPixel(x, y, cut->GetPixel(x, y) != 0 ? fore : back);
  }
  return cache_.Add(key, std::move(cut));
}

void CTextScreen::DrawCell(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background) {
  const uint32_t key = GlyphCache::Key(glyph, foreground, background);
  Vek::Graphic::Image* image = cache_.Find(key);
  if (image == nullptr) image = MakeGlyph(key, glyph, foreground, background);
  if (image == nullptr) return;
  const int px = x * CellWidth + page_->OffsetX, py = y * CellHeight + page_->OffsetY;
  if (FitsWhole(*image, px, py) && Vek::Graphic::Image::BytesPerPixel(page_->Depth()) != 0) {
    // The pixel pointer is fetched only inside the bracket, which is closed even when it is null.
    page_->GFXBegin();
    if (page_->Data() != nullptr) CopyCell(*image, page_->Data(), px, py);
    page_->GFXEnd();
    return;
  }
  image->PutImage(page_, x * CellWidth, y * CellHeight, 4096);
}

// Holds are not counted: the first Release ends them all.
void CTextScreen::HoldFrame() { held_ = page_ != nullptr; }

bool CTextScreen::Hold(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background) {
  // A negative coordinate turns into a huge unsigned value, so one comparison checks both ends.
  if (static_cast<unsigned>(x) >= Columns || static_cast<unsigned>(y) >= Rows) return false;
  const uint32_t key = GlyphCache::Key(glyph, foreground, background);
  const int cell = y * Columns + x;
  // The glyph is made now, as drawing the cell at once would make it. A key
  // the cell was last drawn with, or the key held last, is known to have
  // one while the cache keeps its generation (images are only added).
  const uint64_t tag = static_cast<uint64_t>(cache_.Generation()) << 32 | key;
  if (tag != lastHeld_ && tag != drawn_[cell].tag) {
    if (cache_.Find(key) == nullptr && MakeGlyph(key, glyph, foreground, background) == nullptr) return true;
    lastHeld_ = tag;
  }
  heldKeys_[cell] = key;
  return true;
}

void CTextScreen::Release() {
  if (!held_) return;
  // Cleared before the replay, or PutChar would hand each cell back to Hold.
  held_ = false;
  for (int cell = 0; cell < Rows * Columns; ++cell) {
    const uint32_t key = heldKeys_[cell];
    if (key == NotHeld) continue;
    heldKeys_[cell] = NotHeld;
    // Undoes GlyphCache::Key: 0x1E41 gives glyph 0x41, foreground 1 and background 14.
    PutChar(cell % Columns, cell / Columns, static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 12 & 15),
            static_cast<uint8_t>(key >> 8 & 15));
  }
}

void CTextScreen::FillArea(int x, int y, int width, int height, uint8_t glyph, uint8_t foreground, uint8_t background) {
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) PutChar(x + column, y + row, glyph, foreground, background);
}

// Neither wraps nor interprets control characters: each byte up to the terminator takes one cell,
// and the cast keeps bytes above 127 as glyphs 128 to 255.
void CTextScreen::PrintString(int x, int y, const char* text, uint8_t foreground, uint8_t background) {
  if (text == nullptr) return;
  for (int i = 0; text[i] != 0; ++i) PutChar(x + i, y, static_cast<uint8_t>(text[i]), foreground, background);
}

}  // namespace Game
