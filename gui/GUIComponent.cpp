#include "gui/GUIComponent.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "Common/Grafik/Font.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/GfxImage.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/TextLayout.h"

using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::GFXPage;

namespace {

// Skin pieces of one set, by their place in the frame.
enum SkinPlace { TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };
constexpr int kSecondSet = 8;
constexpr int kLinePitch = 20;  // the wrapped lines' step, whatever the font
constexpr unsigned kPrintFlags = Vek::Graphic::Image::FlagRunListIfAny;

// Colours of the 3-D frame lines in the displayer's table.
constexpr int kLight = 22;
constexpr int kHighlight = 20;
constexpr int kShadow = 16;
constexpr int kDarkShadow = 21;

int Across(unsigned flags, int room, int width) {
  switch (flags & 0x3u) {
    case 0x3: return (room - width) / 2;
    case 0x2: return room - width;
    default: return 0;
  }
}

int Down(unsigned flags, int room, int height) {
  switch (flags & 0xCu) {
    case 0xC: return (room - height) / 2;
    case 0x8: return room - height;
    default: return 0;
  }
}

// The part of the page that drawing at the page's origin offset can reach:
// the clip rectangle in the offset's coordinates, edges included.
struct Visible {
  std::int64_t left, top, right, bottom;
  explicit Visible(const GFXPage* page)
      : left(std::int64_t{page->ClipLeft()} - page->OffsetX),
        top(std::int64_t{page->ClipTop()} - page->OffsetY),
        right(std::int64_t{page->ClipRight()} - page->OffsetX),
        bottom(std::int64_t{page->ClipBottom()} - page->OffsetY) {}
};

// Far beyond any page a frame's place no longer matters; there its edges
// are held where the arithmetic on them cannot overflow.
int Held(std::int64_t value) {
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  return static_cast<int>(value < -kFar ? -kFar : value > kFar ? kFar : value);
}

// Of n tiles of length `length` placed every `step` from `origin` (tile i
// covers origin + i * step to origin + i * step + length - 1), the first
// and one past the last that meet [low, high].
struct TileRange {
  std::int64_t first, end;
};
TileRange TilesMeeting(std::int64_t origin, std::int64_t step, std::int64_t length, std::int64_t n, std::int64_t low,
                       std::int64_t high) {
  if (n <= 0 || step <= 0) return {0, 0};
  // The last tile that ends before low, plus one; the first that starts after high.
  const std::int64_t reach = low - origin - length + 1;
  std::int64_t first = reach <= 0 ? 0 : (reach + step - 1) / step;
  const std::int64_t span = high - origin;
  std::int64_t end = span < 0 ? 0 : span / step + 1;
  first = std::max<std::int64_t>(first, 0);
  end = std::min(end, n);
  return {first, std::max(first, end)};
}

}  // namespace

namespace GUI {
extern const bool kComponentClassRegistered;
// The registry of the process-wide displayer learns the class during static
// initialisation; the displayer and the environment are made on first use,
// so the order in which the program's statics are built does not matter.
const bool kComponentClassRegistered = GUIComponentDisplayer::Instance()->RegisterClass("Component",
                                                                                        &GUIComponent::Create, true);
}  // namespace GUI

// ---- construction -----------------------------------------------------------------

GUIComponent::GUIComponent(int x, int y, int width, int height, const Vek::string& caption, std::int32_t id)
    : GUI::Component(x, y, width, height, caption, id) {
  TakeLook();
}

GUIComponent::GUIComponent(int x, int y, int width, int height, std::int32_t id)
    : GUI::Component(x, y, width, height, id) {
  TakeLook();
}

GUIComponent::GUIComponent(std::int32_t id) : GUI::Component(id) { TakeLook(); }

void GUIComponent::CopySkinPiece(ContextDescriptor& to, const ContextDescriptor& from) {
  if (from.BitsPerPixel() != 0) {
    to = from;
  } else if (to.BitsPerPixel() != 0) {
    // A piece without pixels has no depth to copy (and assigning or clearing
    // one complains about that): the piece is made anew, empty.
    to.~ContextDescriptor();
    ::new (&to) ContextDescriptor();
  }
}

GUIComponent::GUIComponent(const GUIComponent& other) : GUI::Component(other), background_(other.background_) {
  for (int i = 0; i < kSkinPieceCount; ++i) TakeSkinPiece(i, other.GetSkinPiece(i));
  ClassName = "Component";
}

GUIComponent::~GUIComponent() = default;

void GUIComponent::TakeLook() {
  ClassName = "GUI.Component";
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  SetFont(displayer->GetDefaultFont());
  for (int i = 0; i < kSkinPieceCount; ++i) TakeSkinPiece(i, displayer->GetSkinPiece(i));
  for (int i = 0; i < GUI::kColorCount; ++i) {
    const bool overridden = IsColorOverridden(i);
    SetColor(i, displayer->GetColor(i), !overridden);
  }
  // The frame of this class decides the client area.
  RecalcClientRect();
}

ICloneAble* GUIComponent::Create() {
  auto* component = new GUIComponent(0);
  component->ClassName = "Component";
  return component;
}

ICloneAble* GUIComponent::Clone() { return new GUIComponent(*this); }

void GUIComponent::SetSkinPiece(int index, const ContextDescriptor& piece) {
  if (index >= 0 && index < kSkinPieceCount) TakeSkinPiece(index, piece);
}

void GUIComponent::TakeSkinPiece(int index, const ContextDescriptor& piece) {
  if (!skinPieces_) {
    if (piece.BitsPerPixel() == 0) return;  // an empty piece over an empty one
    skinPieces_ = std::make_unique<ContextDescriptor[]>(kSkinPieceCount);
  }
  CopySkinPiece(skinPieces_[index], piece);
}

const ContextDescriptor& GUIComponent::GetSkinPiece(int index) const {
  static const ContextDescriptor none;
  return skinPieces_ && index >= 0 && index < kSkinPieceCount ? skinPieces_[index] : none;
}

std::uint32_t GUIComponent::SystemColor(int index) { return GUIComponentDisplayer::Instance()->GetColor(index); }

bool GUIComponent::PieceHasPixels(int index) const { return GetSkinPiece(index).BitsPerPixel() != 0; }

// ---- frame sizes ------------------------------------------------------------------

int GUIComponent::EdgeSize(int piece, bool across) {
  if (piece < 0 || piece >= kSkinPieceCount) return 0;
  const std::uint32_t edge = GetEdge();
  if (PieceHasPixels(piece) && (edge & (GUI::CEDGE_1 | GUI::CEDGE_2 | GUI::CEDGE_4)))
    return across ? GetSkinPiece(piece).Width() : GetSkinPiece(piece).Height();
  if (piece == 16) return 0;
  const int place = piece % kSecondSet;
  // The top and bottom edges add no width, the left and right no height.
  if (across ? (place == Top || place == Bottom) : (place == Left || place == Right)) return 0;
  if (edge & GUI::CEDGE_2) return 1;
  if (edge & (GUI::CEDGE_1 | GUI::CEDGE_4)) return 2;
  return 0;
}

int GUIComponent::GetEdgeWidth(int piece) { return EdgeSize(piece, true); }

int GUIComponent::GetEdgeHeight(int piece) { return EdgeSize(piece, false); }

// ---- drawing ----------------------------------------------------------------------

bool GUIComponent::Display(GUI::ComponentDisplayerBase* displayer) {
  auto* pageDisplayer = dynamic_cast<GUIComponentDisplayer*>(displayer);
  if (!pageDisplayer || !pageDisplayer->GetTargetPage()) return false;
  DisplayOnPage(pageDisplayer->GetTargetPage());
  return true;
}

bool GUIComponent::DisplayNonClient(GUI::ComponentDisplayerBase* displayer) {
  auto* pageDisplayer = dynamic_cast<GUIComponentDisplayer*>(displayer);
  if (!pageDisplayer || !pageDisplayer->GetTargetPage()) return false;
  DisplayNonClientOnPage(pageDisplayer->GetTargetPage());
  return true;
}

void GUIComponent::DisplayOnPage(GFXPage*) {}

void GUIComponent::DisplayNonClientOnPage(GFXPage* page) {
  if (!page) return;
  const int w = GetWidth(), h = GetHeight();
  if (!(GetEdge() & GUI::CEDGE_NoBackground)) {
    if (background_) {
      const int iw = static_cast<int>(background_->GetWidth());
      const int ih = static_cast<int>(background_->GetHeight());
      // An image without pixels has no tiles; only those the clip lets
      // through are drawn.
      if (iw > 0 && ih > 0) {
        const Visible v(page);
        const TileRange columns = TilesMeeting(0, iw, iw, std::int64_t{w} / iw + 1, v.left, v.right);
        const TileRange rows = TilesMeeting(0, ih, ih, std::int64_t{h} / ih + 1, v.top, v.bottom);
        for (std::int64_t c = columns.first; c < columns.end; ++c)
          for (std::int64_t r = rows.first; r < rows.end; ++r)
            background_->PutImage(page, static_cast<int>(c * iw), static_cast<int>(r * ih), kPrintFlags);
      }
    } else {
      page->Box(0, 0, w - 1, h - 1, page->MapColor(GetColor(5)), false);
    }
  }
  DrawEdge(page, static_cast<int>(GetEdge()), math::tRect<int>(0, 0, w, h));
}

void GUIComponent::DrawEdge(GFXPage* page, int edge, const math::tRect<int>& rect) {
  if (!page) return;
  ContextDescriptor target(page);
  const int l = Held(rect.left);
  const int t = Held(rect.top);
  const int r = Held(std::int64_t{rect.right} - 1);
  const int b = Held(std::int64_t{rect.bottom} - 1);
  const Visible v(page);

  bool skinned = false;
  for (int i = TopLeft; i <= BottomRight; ++i) skinned = skinned || PieceHasPixels(i);
  if (skinned) {
    int set = -1;
    if (edge & (GUI::CEDGE_2 | GUI::CEDGE_4))
      set = 0;
    else if (edge & GUI::CEDGE_1)
      set = kSecondSet;
    if (set < 0) return;
    ContextDescriptor* p = skinPieces_.get() + set;  // skinned: the set exists
    auto put = [&](int place, int x, int y) {
      ContextDescriptor& piece = p[place];
      if (piece.BitsPerPixel() != 0) piece.CopyArea(0, 0, piece.Width(), piece.Height(), x, y, &target);
    };
    // n tiles of size s along a span, between corners of sizes a and b;
    // only the tiles the clip lets through along the edge are drawn.
    auto tiles = [](std::int64_t span, int a, int bb, int s) { return (span - a - bb) / s + 1; };
    auto across = [&](int place, std::int64_t x0, int y, std::int64_t n) {
      const int s = p[place].Width();
      const TileRange range = TilesMeeting(x0, s, s, n, v.left, v.right);
      for (std::int64_t i = range.first; i < range.end; ++i) put(place, static_cast<int>(x0 + i * s), y);
    };
    auto down = [&](int place, int x, std::int64_t y0, std::int64_t n) {
      const int s = p[place].Height();
      const TileRange range = TilesMeeting(y0, s, s, n, v.top, v.bottom);
      for (std::int64_t i = range.first; i < range.end; ++i) put(place, x, static_cast<int>(y0 + i * s));
    };
    if (p[Top].Width() > 0)
      across(Top, std::int64_t{l} + p[TopLeft].Width(), t,
             tiles(std::int64_t{r} - l, p[TopLeft].Width(), p[TopRight].Width(), p[Top].Width()));
    if (p[Bottom].Width() > 0)
      across(Bottom, std::int64_t{l} + p[BottomLeft].Width(), b - p[Bottom].Height() + 1,
             tiles(std::int64_t{r} - l, p[BottomLeft].Width(), p[BottomRight].Width(), p[Bottom].Width()));
    if (p[Left].Height() > 0)
      down(Left, l, std::int64_t{t} + p[TopLeft].Height(),
           tiles(std::int64_t{b} - t, p[TopLeft].Height(), p[BottomLeft].Height(), p[Left].Height()));
    if (p[Right].Height() > 0)
      down(Right, r - p[Right].Width() + 1, std::int64_t{t} + p[TopRight].Height(),
           tiles(std::int64_t{b} - t, p[TopRight].Height(), p[BottomRight].Height(), p[Right].Height()));
    put(TopLeft, l, t);
    put(TopRight, r - p[TopRight].Width() + 1, t);
    put(BottomLeft, l, b - p[BottomLeft].Height() + 1);
    put(BottomRight, r - p[BottomRight].Width() + 1, b - p[BottomRight].Height() + 1);
    return;
  }

  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  auto colour = [&](int index) { return displayer->GetColor(index) & 0xFFFFFFu; };
  const unsigned light = colour(kLight), highlight = colour(kHighlight), shadow = colour(kShadow),
                 dark = colour(kDarkShadow);
  struct Stroke {
    unsigned colour;
    int x1, y1, x2, y2;
  };
  std::vector<Stroke> strokes;
  if ((edge & GUI::CEDGE_2) && (edge & GUI::CEDGE_4)) {
    strokes = {{light, l, t, r - 1, t}, {light, l, t, l, b - 1}, {shadow, r, t + 1, r, b}, {shadow, l + 1, b, r, b}};
  } else if (edge & GUI::CEDGE_4) {
    strokes = {{light, l + 1, t + 1, r - 2, t + 1},
               {light, l + 1, t + 1, l + 1, b - 2},
               {highlight, l, t, r - 1, t},
               {highlight, l, t, l, b - 1},
               {dark, r, t + 1, r, b},
               {dark, l + 1, b, r, b},
               {shadow, r - 1, t + 2, r - 1, b - 1},
               {shadow, l + 2, b - 1, r - 1, b - 1}};
  } else if (edge & GUI::CEDGE_1) {
    strokes = {{shadow, l, t, r - 1, t},
               {shadow, l, t, l, b - 1},
               {dark, l + 1, t + 1, r - 2, t + 1},
               {dark, l + 1, t + 1, l + 1, b - 2},
               {light, r, t + 1, r, b},
               {light, l + 1, b, r, b},
               {highlight, r - 1, t + 2, r - 1, b - 1},
               {highlight, l + 2, b - 1, r - 1, b - 1}};
  }
  // Every stroke runs along a row or a column: only its part inside the
  // clip is drawn.
  for (const Stroke& s : strokes) {
    std::int64_t x1 = std::min(s.x1, s.x2), x2 = std::max(s.x1, s.x2);
    std::int64_t y1 = std::min(s.y1, s.y2), y2 = std::max(s.y1, s.y2);
    x1 = std::max(x1, v.left);
    x2 = std::min(x2, v.right);
    y1 = std::max(y1, v.top);
    y2 = std::min(y2, v.bottom);
    if (x1 > x2 || y1 > y2) continue;
    target.Line(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2), s.colour);
  }
}

void GUIComponent::DrawFocusRect(GFXPage* page, const math::tRect<int>& rect) {
  if (!page || (GetEdge() & GUI::CEDGE_NoFocusRect)) return;
  auto invert = [page](int x, int y) { page->PutPixel(x, y, ~page->GetPixel(x, y), false); };
  for (int x = rect.left; x < rect.right - 1; x += 2) {
    invert(x, rect.top);
    invert(x, rect.bottom - 1);
  }
  for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
    invert(rect.left, y);
    invert(rect.right - 1, y);
  }
}

void GUIComponent::DrawText(GFXPage* page, const char* text, math::tRect<int>* rect, unsigned flags) {
  Vek::Font* font = GetFont();
  if (!font || !page || !text || !rect) return;
  const int lineHeight = GUI::TextHeightOf(font, "");
  const int roomX = rect->right - rect->left, roomY = rect->bottom - rect->top;
  if (!(flags & GUI::TA_WordWrap)) {
    const int w = GUI::TextLengthOf(font, text);
    font->PrintText(page, rect->left + Across(flags, roomX, w), rect->top + Down(flags, roomY, lineHeight), text,
                    kPrintFlags);
    return;
  }
  math::tRect<int> wrapped = *rect;
  std::vector<Vek::string> lines;
  GUI::WrapText(font, Vek::string(text), &wrapped, &lines, 0);
  int y = rect->top + Down(flags, roomY, kLinePitch * static_cast<int>(lines.size()));
  for (const Vek::string& line : lines) {
    font->PrintText(page, rect->left + Across(flags, roomX, GUI::TextLengthOf(font, line.CStr())), y, line,
                    kPrintFlags);
    y += kLinePitch;
  }
}
