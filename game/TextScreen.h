// The text screen: 80 by 25 cells of 8 by 12 pixels in 16 colours, drawn
// cell by cell from a glyph image onto the current page. Coloured glyphs are
// made once per (glyph, foreground, background) and kept for the whole run.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Grafik/Image.h"

class IIOStream;

namespace Game {

class CTextScreen {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  static constexpr int CellWidth = 8;
  static constexpr int CellHeight = 12;
  // ARGB of the colour numbers 0 to 15.
  static const uint32_t Colours[16];

  // Coloured glyphs by key ((foreground * 16 + background) << 8 | glyph).
  // Created on first use; entries are only added, never refreshed. A flat
  // table: a lookup is one index, far cheaper than the copy it saves.
  class GlyphCache {
   public:
    static GlyphCache& Instance();
    static uint32_t Key(uint8_t glyph, uint8_t foreground, uint8_t background) {
      return static_cast<uint32_t>((foreground & 15) * 16 + (background & 15)) << 8 | glyph;
    }
    Vek::Graphic::Image* Find(uint32_t key) const { return entries_[key & 0xFFFF].get(); }
    Vek::Graphic::Image* Add(uint32_t key, std::unique_ptr<Vek::Graphic::Image> image);
    unsigned Size() const { return size_; }
    // Empties the cache (tests start from a known state with it).
    void Clear();

   private:
    std::unique_ptr<Vek::Graphic::Image> entries_[65536];
    unsigned size_ = 0;
  };

  static CTextScreen& Instance();
  CTextScreen();

  // The glyph image: 512 by 48 pixels, four rows of 64 glyphs; a pixel is
  // set when it is not 0.
  Vek::Graphic::Image& Font() { return font_; }
  bool LoadFont(IIOStream& stream);
  // Converts the glyph image to a page depth, so recoloured glyphs are made
  // in the page's own pixel format. Each conversion starts from the image as
  // loaded, so no depth is a dead end.
  void ConvertFont(unsigned depth);

  // The page drawn on; null draws nothing.
  void SetPage(Vek::Graphic::GFXPage* page) { page_ = page; }
  Vek::Graphic::GFXPage* Page() const { return page_; }

  void PutChar(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background);
  void FillArea(int x, int y, int width, int height, uint8_t glyph, uint8_t foreground, uint8_t background);
  void PrintString(int x, int y, const char* text, uint8_t foreground, uint8_t background);

 private:
  Vek::Graphic::Image* MakeGlyph(uint32_t key, uint8_t glyph, uint8_t foreground, uint8_t background);

  Vek::Graphic::Image font_;
  Vek::Graphic::Image loaded_;
  Vek::Graphic::GFXPage* page_ = nullptr;
};

// The text screen of the application.
inline CTextScreen& Screen() { return CTextScreen::Instance(); }

}  // namespace Game
