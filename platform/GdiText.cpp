// GDI text: glyphs of DejaVu Sans rendered by FreeType, narrow text read as
// Windows-1252. Every face name (Arial, the GUI font, ...) maps to that font;
// the weight and the italic flag pick the bold and oblique files.
#include <ft2build.h>

#include "platform/Gdi.h"
#include "platform/internal/GdiInternal.h"
#include "platform/internal/WideText.h"
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Platform::Gdi {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// The index is built in Face() as 1 for bold plus 2 for italic, so this order must stay as it is.
constexpr const char* kFontFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};

// A copy of a rendered glyph, needed because FreeType reuses its glyph slot on the next load. The
// default values describe a glyph that draws nothing and does not move the pen.
struct Glyph {
  int left = 0;  // from the pen position to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;  // width * rows, 0..255
};

// Whole pixels, with descent counted as a positive distance below the baseline.
struct Metrics {
  int ascent = 0;
  int descent = 0;
  int Height() const { return ascent + descent; }
};

// Opens the faces on demand and caches rendered glyphs. All specs that pick the same file share
// one FT_Face, whose current size is mutable state, so Face() must run just before metrics are
// read or a glyph is loaded.
class Fonts {
 public:
  // Faces go first: FT_Done_FreeType also destroys the faces still open, and closing one after
  // that would touch freed memory.
  ~Fonts() {
    for (FT_Face face : faces_)
      if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
  }

  // The face of a font, set to its size; null when the font file is missing.
  FT_Face Face(const FontSpec& spec, int& file, int& em) {
    file = (spec.weight >= 600 ? 1 : 0) + (spec.italic ? 2 : 0);
    FT_Face face = Load(file);
    if (!face) return nullptr;
    em = PixelSize(face, spec.height);
    // Skips the call when the shared face already has this size. A width of 0 tells FreeType to
    // use the height for both.
    if (face->size->metrics.x_ppem != em || face->size->metrics.y_ppem != em)
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    return face;
  }

  bool MetricsOf(const FontSpec& spec, Metrics& m) {
    int file, em;
    FT_Face face = Face(spec, file, em);
    if (!face) return false;
    // FreeType gives 26.6 fixed point, 64 units to a pixel. Adding 63 rounds up, so 704 gives 11
    // and 705 gives 12. The descender is negative below the baseline, hence the sign change on the
    // next value.
    m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    return true;
  }

  const Glyph* GlyphOf(const FontSpec& spec, char32_t code) {
    int file, em;
    FT_Face face = Face(spec, file, em);
    if (!face) return nullptr;
    const bool mono = spec.quality == NONANTIALIASED_QUALITY;
    // Keyed by what affects the rendering, not by the whole spec, so weights 600 and 900 share
    // entries. The mono flag is included because the same character has different pixels in each
    // mode.
    const auto key = std::make_tuple(file, em, mono, code);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;
    Glyph g;
    const FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // If the load fails, the empty glyph is cached all the same, so the character takes no width
    // and is not tried again.
    if (FT_Load_Char(face, code, flags) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      // Rounds to the nearest pixel: 600 / 64 gives 9, 610 / 64 gives 10.
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
      for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
          unsigned v;
          // Mono rows pack eight pixels to a byte, leftmost in the highest bit: x = 10 is byte 1
          // shifted right by 5. They are widened to 0 or 255 so that DrawLine handles one format.
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
          else
            v = row[x];
          g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
              static_cast<std::uint8_t>(v);
        }
      }
    }
    // Map nodes do not move and no entry is erased, so the pointer stays valid through later
    // insertions.
    return &glyphs_.emplace(key, std::move(g)).first->second;
  }

 private:
  FT_Face Load(int file) {
    if (tried_[file]) return faces_[file];
    // Set before the attempt, so a missing file is looked for once and stays null from then on.
    tried_[file] = true;
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return nullptr;
    }
    const std::string path = std::string(kFontFolder) + kFontFiles[file];
    if (FT_New_Face(library_, path.c_str(), 0, &faces_[file]) != 0) faces_[file] = nullptr;
    return faces_[file];
  }

  // Negative heights are the character height, positive ones the cell height
  // (ascent plus descent), 0 the default.
  static int PixelSize(FT_Face face, int height) {
    if (height < 0) return std::clamp(-height, 1, 2048);
    if (height == 0) return 12;
    const double cell = static_cast<double>(face->ascender - face->descender);
    // Scales the cell height down to the em size: with 2048 units per em and a cell of 2384 units,
    // height 20 gives 17.18, rounded to 17.
    const double em = cell > 0 ? height * static_cast<double>(face->units_per_EM) / cell : height;
    return std::clamp(static_cast<int>(std::lround(em)), 1, 2048);
  }

  FT_Library library_ = nullptr;
  FT_Face faces_[4] = {};
  bool tried_[4] = {};
  std::map<std::tuple<int, int, bool, char32_t>, Glyph> glyphs_;
};

Fonts& TheFonts() {
  static Fonts fonts;
  return fonts;
}

struct Prepared {
  FontSpec spec;
  Metrics metrics;
  TextState state;
};

// False when the DC has no text state, its font is unknown or the font file cannot be loaded; p
// may then be partly filled.
bool Prepare(HDC dc, Prepared& p) {
  if (!TextStateOf(dc, p.state) || !FontSpecOf(p.state.font, p.spec)) return false;
  return TheFonts().MetricsOf(p.spec, p.metrics);
}

int Advance(const FontSpec& spec, const std::string& text) {
  int width = 0;
  // Adds the same rounded advances that DrawLine moves its pen by, so measured and drawn widths
  // agree. The unsigned type keeps bytes above 127 from turning negative.
  for (unsigned char c : text)
    if (const Glyph* g = TheFonts().GlyphOf(spec, FromCp1252(c))) width += g->advance;
  return width;
}

// Draws one line with its top-left cell corner at (x, y), inside clip.
void DrawLine(const Target& t, const Prepared& p, int x, int y, const std::string& text, const RECT& clip) {
  // The clip is cut to the target as well, which keeps the pixel loops below from writing outside
  // it.
  const RECT bounds{std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0), std::min<LONG>(clip.right, t.width),
                    std::min<LONG>(clip.bottom, t.height)};
  // The background covers the whole text cell and must be filled first, or it would paint over the
  // glyphs.
  if (p.state.bkMode == OPAQUE) {
    RECT cell{x, y, x + Advance(p.spec, text), y + p.metrics.Height()};
    cell.left = std::max(cell.left, bounds.left);
    cell.top = std::max(cell.top, bounds.top);
    cell.right = std::min(cell.right, bounds.right);
    cell.bottom = std::min(cell.bottom, bounds.bottom);
    FillTarget(t, cell, FromColorRef(p.state.bkColour));
  }
  const std::uint32_t colour = FromColorRef(p.state.textColour);
  const int baseline = y + p.metrics.ascent;
  int pen = x;
  for (unsigned char c : text) {
    const Glyph* g = TheFonts().GlyphOf(p.spec, FromCp1252(c));
    if (!g) continue;
    for (int gy = 0; gy < g->rows; ++gy) {
      // With y = 10 and an ascent of 12 the baseline is 22, so a glyph whose top is 9 starts at
      // row 13.
      const int py = baseline - g->top + gy;
      if (py < bounds.top || py >= bounds.bottom) continue;
      for (int gx = 0; gx < g->width; ++gx) {
        const int px = pen + g->left + gx;
        if (px < bounds.left || px >= bounds.right) continue;
        BlendPixel(t, px, py, colour,
                   g->coverage[static_cast<size_t>(gy) * static_cast<size_t>(g->width) + static_cast<size_t>(gx)]);
      }
    }
    pen += g->advance;
  }
}

// Wide enough to impose no limit of its own; DrawLine still cuts to the target.
constexpr RECT kNoClip{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};

// A negative count means the text ends at its zero byte. Otherwise exactly count bytes are read,
// so the buffer must hold that many.
std::string TextOf(LPCSTR text, int count) {
  if (!text) return {};
  if (count < 0) return std::string(text);
  return std::string(text, static_cast<size_t>(count));
}

}  // namespace
}  // namespace Platform::Gdi

using namespace Platform::Gdi;

// Draws a single line: line breaks and ampersands get no special treatment here, and a negative
// count is refused.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  Prepared p;
  Target t;
  if (!text || count < 0 || !Prepare(dc, p) || !TargetOf(dc, t)) return FALSE;
  DrawLine(t, p, x, y, std::string(text, static_cast<size_t>(count)), kNoClip);
  Changed(t);
  return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size) {
  Prepared p;
  if (!text || !size || count < 0 || !Prepare(dc, p)) return FALSE;
  size->cx = Advance(p.spec, std::string(text, static_cast<size_t>(count)));
  size->cy = p.metrics.Height();
  return TRUE;
}

// Strips prefixes, splits the text into lines, then either measures or draws them. A valid target
// is required even for measuring, and 0 means failure.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  Prepared p;
  Target t;
  if (!text || !rect || !Prepare(dc, p) || !TargetOf(dc, t)) return 0;
  std::string all = TextOf(text, count);
  if (!(format & DT_NOPREFIX)) {
    // An ampersand marks the next letter as the mnemonic; "&&" is one ampersand.
    std::string plain;
    // "&File" becomes "File" and "A&&B" becomes "A&B"; a lone ampersand at the end is dropped. The
    // mnemonic's position is not kept, so no underline is drawn.
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '&' && i + 1 < all.size())
        ++i;
      else if (all[i] == '&')
        continue;
      plain += all[i];
    }
    all = plain;
  }
  std::vector<std::string> lines;
  // Breaks are removed without a space in their place, so "a\nb" becomes "ab".
  if (format & DT_SINGLELINE) {
    std::string line;
    for (char c : all)
      if (c != '\r' && c != '\n') line += c;
    lines.push_back(line);
  } else {
    std::string line;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r' || all[i] == '\n') {
        lines.push_back(line);
        line.clear();
        // CR LF counts as one break; without this skip it would add an empty line.
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      } else {
        line += all[i];
      }
    }
    // Pushed even when empty, so empty text still measures one line high, and a trailing break
    // adds a line.
    lines.push_back(line);
  }
  const int lineHeight = p.metrics.Height();
  const int height = lineHeight * static_cast<int>(lines.size());
  // Only right and bottom are changed, and the return comes before anything is painted or reported
  // as changed.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, Advance(p.spec, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  // Vertical alignment applies to single-line text only, and DT_VCENTER wins over DT_BOTTOM. Text
  // taller than the rectangle gets a top above it, which the clip then cuts.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - lineHeight;
  }
  const RECT clip = (format & DT_NOCLIP) ? kNoClip : *rect;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int width = Advance(p.spec, lines[i]);
    int left = rect->left;
    // Each line is aligned by its own width: 40 pixels centred in 100 start 30 from the left.
    if (format & DT_CENTER)
      left = rect->left + (rect->right - rect->left - width) / 2;
    else if (format & DT_RIGHT)
      left = rect->right - width;
    DrawLine(t, p, left, top + lineHeight * static_cast<int>(i), lines[i], clip);
  }
  Changed(t);
  // Measured from the rectangle's top to the end of the last line: a 20-pixel line centred in 30
  // returns 5 + 20 = 25.
  return top - rect->top + height;
}
