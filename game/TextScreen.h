// The text screen: 80 by 25 cells of 8 by 12 pixels in 16 colours, drawn
// cell by cell from a glyph image onto the current page. Coloured glyphs are
// made once per (glyph, foreground, background) and kept for the whole run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "Common/Grafik/GFXPage.h"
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
  // Created on first use; entries are only added, never refreshed. A lookup
  // is two loads: the key's slot names an entry, which is the key's when it
  // holds that key. The slots are two bytes each and the entries, each with
  // its image, lie side by side, so the lookups of a busy screen stay in the
  // processor's caches and a cached cell's pixels are one step further.
  class GlyphCache {
   public:
    static GlyphCache& Instance() {
      static GlyphCache cache;
      return cache;
    }
    GlyphCache();
    static uint32_t Key(uint8_t glyph, uint8_t foreground, uint8_t background) {
      return static_cast<uint32_t>((foreground & 15) * 16 + (background & 15)) << 8 | glyph;
    }
    // The image of the key, which stays where it is while the cache lives.
    Vek::Graphic::Image* Find(uint32_t key) {
      Entry& entry = entries_[slots_[key & 0xFFFF]];
      return entry.key == (key & 0xFFFF) ? &entry.image : nullptr;
    }
    Vek::Graphic::Image* Add(uint32_t key, std::unique_ptr<Vek::Graphic::Image> image);
    unsigned Size() const { return entries_[0].key == NoKey ? 0 : static_cast<unsigned>(entries_.size()); }
    // Each cache made has a generation of its own, so that an image found
    // in one that another has since replaced is known to be gone; a cache
    // that gives a key another image takes a new one.
    uint32_t Generation() const { return generation_; }

   private:
    static constexpr uint32_t NoKey = 0x10000;
    static constexpr size_t Keys = 0x10000;
    struct Entry {
      uint32_t key = NoKey;
      Vek::Graphic::Image image{0, 0, 8};
    };
    // Every slot names an entry, and the first entry is always there (empty
    // until the first key takes it), so a lookup needs no other test; the
    // 65,536 keys fit in the slots' 16 bits. The entries' room is taken for
    // every key at the start, so an entry never moves.
    uint16_t slots_[Keys] = {};
    std::vector<Entry> entries_;
    uint32_t generation_;
  };

  static CTextScreen& Instance() {
    static CTextScreen screen;
    return screen;
  }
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
  // (A held frame is released first, on the page it was held on.)
  void SetPage(Vek::Graphic::GFXPage* page) {
    if (held_) Release();
    page_ = page;
  }
  Vek::Graphic::GFXPage* Page() const { return page_; }

  // A full screen is 2,000 of these: a cached glyph of the page's depth that
  // lies wholly inside the clip rectangle of a page that needs no lock is
  // copied here, row by row; every other cell takes DrawCell. A cell that
  // this copy put on the page with the same glyph and colours is left as it
  // is while the page's pixels have not changed since by any other means
  // (GFXPage::PixelMark) and its origin has not moved. While a frame is
  // held (HeldFrame), the cells of the screen are kept instead.
  void PutChar(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background) {
    if (page_ == nullptr) return;
    if (held_ && Hold(x, y, glyph, foreground, background)) return;
    const Vek::Graphic::GFXPage::Mark mark = page_->PixelMark();
    const uint64_t origin = Origin(*page_);
    if (((mark.page ^ seen_.mark.page) | (mark.changes ^ seen_.mark.changes) | (origin ^ seen_.origin)) != 0)
        [[unlikely]] {
      seen_ = Seen{mark, origin};
      NextEpoch();
    }
    const uint32_t key = GlyphCache::Key(glyph, foreground, background);
    const Vek::Graphic::Image* image;
    int cell = -1;  // on the screen: its number
    uint64_t tag = 0;
    if (static_cast<unsigned>(x) < Columns && static_cast<unsigned>(y) < Rows) [[likely]] {
      cell = y * Columns + x;
      tag = static_cast<uint64_t>(cache_.Generation()) << 32 | key;
      if (shown_[cell] == (tag | epoch_)) [[likely]]
        return;
      Drawn& drawn = drawn_[cell];
      if (drawn.tag == tag) [[likely]] {
        image = drawn.image;
      } else {
        image = cache_.Find(key);
        if (image != nullptr) drawn = Drawn{tag, image};
      }
    } else {
      image = cache_.Find(key);
    }
    const int px = x * CellWidth + page_->OffsetX, py = y * CellHeight + page_->OffsetY;
    // The pixels are asked for only for a cell that is copied here: asking
    // counts as a change of them, which a cell wholly outside the clip
    // rectangle does not make.
    if (image != nullptr && (page_->FormatFlags() & Vek::Graphic::GFXPage::MustLock) == 0 && FitsWhole(*image, px, py))
        [[likely]] {
      uint8_t* const pixels = page_->Data();
      if (pixels != nullptr && CopyCell(*image, pixels, px, py)) [[likely]] {
        // Only this cell changed since the page was last looked at: what
        // the others show stays known.
        seen_.mark = page_->PixelMark();
        if (cell >= 0) shown_[cell] = tag | epoch_;
        return;
      }
    }
    // What DrawCell draws is not kept: the next cell finds the page changed.
    DrawCell(x, y, glyph, foreground, background);
  }
  void FillArea(int x, int y, int width, int height, uint8_t glyph, uint8_t foreground, uint8_t background);

  // A frame drawn in layers (a background, tiles, figures, a status row
  // over them) is held while it is drawn: PutChar keeps the cells of the
  // screen it is given, and they are drawn when the frame is released, each
  // once, with the glyph and colours it was given last. A cell that ends
  // the frame as it was shown is not copied at all. The page then shows what
  // drawing every cell at once shows: glyphs are opaque and each fills its
  // own cell, a cell whose glyph cannot be made draws nothing (what was put
  // there before stays), and cells outside the screen, which lie apart from
  // the screen's, are drawn at once. While a frame is held only the text
  // screen draws on the page, and its origin stays.
  class HeldFrame {
   public:
    explicit HeldFrame(CTextScreen& screen) : screen_(screen) { screen_.HoldFrame(); }
    ~HeldFrame() { screen_.Release(); }
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;

   private:
    CTextScreen& screen_;
  };
  void HoldFrame();
  // Draws the cells kept since HoldFrame; PutChar draws at once again.
  void Release();
  void PrintString(int x, int y, const char* text, uint8_t foreground, uint8_t background);

 private:
  Vek::Graphic::Image* MakeGlyph(uint32_t key, uint8_t glyph, uint8_t foreground, uint8_t background);
  // PutChar for the cells it does not copy itself: makes missing glyphs,
  // brackets the copy on pages that must be locked, and leaves clipped
  // cells, and images of another depth or size, to Image::PutImage.
  void DrawCell(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background);

  // Whether the image is a whole cell of the page's depth, without a run
  // list, that lies wholly inside the clip rectangle at (px, py).
  bool FitsWhole(const Vek::Graphic::Image& image, int px, int py) const {
    const Vek::Graphic::GFXPage& page = *page_;
    return image.GetDepth() == page.Depth() && image.CompressList() == nullptr && image.GetWidth() == CellWidth &&
           image.GetHeight() == CellHeight && px >= page.ClipLeft() && py >= page.ClipTop() &&
           px + CellWidth - 1 <= page.ClipRight() && py + CellHeight - 1 <= page.ClipBottom();
  }
  // The opaque copy of such a cell to (px, py) of the page's pixels, with
  // copies of a constant size, which the compiler turns into moves; false,
  // and nothing copied, for depths whose pixels are not whole bytes.
  bool CopyCell(const Vek::Graphic::Image& image, uint8_t* pixels, int px, int py) const {
    const ptrdiff_t pitch = page_->Pitch();
    auto copyRows = [&]<size_t PixelBytes>() {
      uint8_t* target = pixels + py * pitch + static_cast<ptrdiff_t>(px) * static_cast<ptrdiff_t>(PixelBytes);
      const uint8_t* source = image.GetData();
      for (int row = 0; row < CellHeight; ++row, target += pitch, source += CellWidth * PixelBytes)
        std::memcpy(target, source, CellWidth * PixelBytes);
      return true;
    };
    // The game draws on pages of depth 15 or 16.
    const unsigned depth = page_->Depth();
    if (depth == 15 || depth == 16) [[likely]]
      return copyRows.template operator()<2>();
    switch (depth) {
      case 8: return copyRows.template operator()<1>();
      case 24: return copyRows.template operator()<3>();
      case 32: return copyRows.template operator()<4>();
      default: return false;
    }
  }

  Vek::Graphic::Image font_;
  Vek::Graphic::Image loaded_;
  Vek::Graphic::GFXPage* page_ = nullptr;
  GlyphCache& cache_ = GlyphCache::Instance();
  // What each cell of the screen was last drawn with: its key and the
  // cache's generation then, and the image found for it. A cell drawn again
  // with the same glyph and colours takes the image from here, without a
  // look into the cache.
  struct Drawn {
    uint64_t tag = ~uint64_t{0};
    const Vek::Graphic::Image* image = nullptr;
  };
  Drawn drawn_[Rows * Columns];
  // The page as the last cell found or left it; a page found otherwise
  // starts a new epoch. A cell whose copy of an image was made in the
  // current epoch still shows it: the cell holds the image's tag with the
  // epoch in its unused bits 16 to 31.
  struct Seen {
    Vek::Graphic::GFXPage::Mark mark;
    uint64_t origin = 0;  // Origin()
  };
  static uint64_t Origin(const Vek::Graphic::GFXPage& page) {
    return static_cast<uint64_t>(static_cast<uint32_t>(page.OffsetX)) |
           static_cast<uint64_t>(static_cast<uint32_t>(page.OffsetY)) << 32;
  }
  static constexpr uint64_t EpochStep = uint64_t{1} << 16, Epochs = uint64_t{0xFFFF} << 16;
  void NextEpoch() {
    epoch_ = (epoch_ + EpochStep) & Epochs;
    if (epoch_ == 0) {
      // Epoch 0 is none's: the cells shown in the epochs before are not.
      std::fill(std::begin(shown_), std::end(shown_), 0u);
      epoch_ = EpochStep;
    }
  }
  Seen seen_;
  uint64_t epoch_ = EpochStep;
  uint64_t shown_[Rows * Columns] = {};

  // PutChar while a frame is held: keeps a cell of the screen (or, when its
  // glyph cannot be made, leaves what was kept of it) and answers true;
  // answers false for a cell outside the screen, which is drawn at once.
  bool Hold(int x, int y, uint8_t glyph, uint8_t foreground, uint8_t background);
  static constexpr uint32_t NotHeld = ~uint32_t{0};
  bool held_ = false;
  uint32_t heldKeys_[Rows * Columns];  // the key of each cell, or NotHeld
  uint64_t lastHeld_ = ~uint64_t{0};   // the tag of the key held last
};

// The text screen of the application.
inline CTextScreen& Screen() { return CTextScreen::Instance(); }

}  // namespace Game
