/*
 * Checks pixel by pixel what GUIComponent and GUIComponentDisplayer draw: frames, skins, tiled
 * backgrounds, nested clips, text and the focus rectangle. The fixture puts known colours into the
 * process-wide displayer, and a component takes its look from there when it is constructed, so the
 * colours must be set before components are made. A test then adds components to its own
 * displayer, calls Display and reads the page with At, or draws on the page directly. The last
 * tests do without the fixture and cover a displayer without a page, the inherited look, and
 * creating and cloning. Changes to the process-wide displayer outlast a test unless they are put
 * back.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Common/Grafik/Image.h"
#include "gui/GUI.h"
#include "tests/grafik/RasterTestSupport.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using RasterTest::BufferPage;
using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::ImageData;

// Kept without the top byte, because At masks it off when reading; SetUp adds 0xFF000000 when it
// stores them.
constexpr std::uint32_t kLight = 0xAA0000, kHighlight = 0x00AA00, kShadow = 0x0000AA, kDark = 0x555555;
constexpr std::uint32_t kFace = 0x303030;

// A 32-bit page of its own, a page displayer drawing on it and 3-D colours
// that differ from each other and from the empty page; the process-wide
// displayer's colours are put back afterwards.
class SkinnedTest : public ::testing::Test {
 protected:
  // The whole table is saved before the first colour is changed, so TearDown can restore it
  // without knowing which entries a test touched.
  void SetUp() override {
    GUIComponentDisplayer* shared = GUIComponentDisplayer::Instance();
    for (int i = 0; i < kColorCount; ++i) saved_[i] = shared->GetColor(i);
    shared->SetColor(22, 0xFF000000 | kLight);
    shared->SetColor(20, 0xFF000000 | kHighlight);
    shared->SetColor(16, 0xFF000000 | kShadow);
    shared->SetColor(21, 0xFF000000 | kDark);
    shared->SetColor(5, 0xFF000000 | kFace);
    displayer.SetTargetPage(&page);
  }
  void TearDown() override {
    for (int i = 0; i < kColorCount; ++i) GUIComponentDisplayer::Instance()->SetColor(i, saved_[i]);
  }

  // Reads in page coordinates even if drawing left an offset behind. The casts are needed because
  // SetOffset is not const; the offset is put back, so the page is unchanged afterwards.
  std::uint32_t At(int x, int y) const {
    const int ox = page.OffsetX, oy = page.OffsetY;
    const_cast<BufferPage&>(page).SetOffset(0, 0);
    const std::uint32_t v = page.GetPixel(x, y) & 0xFFFFFF;
    const_cast<BufferPage&>(page).SetOffset(ox, oy);
    return v;
  }
  // Without a parent the component goes into the displayer. The container holds it from then on,
  // so the pointer is borrowed. The mask of all ones makes edge the complete edge word instead of
  // adding to earlier bits.
  GUIComponent* Add(int x, int y, int w, int h, std::uint32_t edge, ComponentContainer* parent = nullptr) {
    auto* c = new GUIComponent(x, y, w, h, 0);
    (parent ? parent : &displayer)->AddComponent(c);
    c->ModifyEdge(edge, 0xFFFFFFFF);
    return c;
  }
  static ContextDescriptor Piece(int w, int h, std::uint32_t rgb) {
    ContextDescriptor piece;
    piece.CreateData(w, h, ImageData::X8R8G8B8);
    piece.Box(0, 0, w, h, rgb);
    return piece;
  }

  // The displayer points to the page, so the page is declared first and destroyed after it.
  BufferPage page{128, 112, 32};
  GUIComponentDisplayer displayer;

 private:
  std::uint32_t saved_[kColorCount] = {};
};

// Both end points belong to the stroke, and the checking loops count upwards, so x1 <= x2 and y1
// <= y2 must hold or nothing would be compared.
struct Stroke {
  int x1, y1, x2, y2;
  std::uint32_t color;
};

TEST_F(SkinnedTest, ThreeDimensionalFramesOfATenByTenComponent) {
  // 0x4 draws two rings with the bright colours at the top and left, 0x1 two rings with the dark
  // ones there, and 0x6 a single ring. Inside the rings the face colour shows.
  const struct {
    std::uint32_t edge;
    std::vector<Stroke> strokes;
  } cases[] = {
      {0x4,
       {{0, 0, 8, 0, kHighlight},
        {0, 0, 0, 8, kHighlight},
        {9, 1, 9, 9, kDark},
        {1, 9, 9, 9, kDark},
        {1, 1, 7, 1, kLight},
        {1, 2, 1, 7, kLight},
        {8, 2, 8, 8, kShadow},
        {2, 8, 7, 8, kShadow}}},
      {0x6, {{0, 0, 8, 0, kLight}, {0, 0, 0, 8, kLight}, {9, 1, 9, 9, kShadow}, {1, 9, 9, 9, kShadow}}},
      {0x1,
       {{0, 0, 8, 0, kShadow},
        {0, 0, 0, 8, kShadow},
        {1, 1, 7, 1, kDark},
        {1, 2, 1, 7, kDark},
        {9, 1, 9, 9, kLight},
        {1, 9, 9, 9, kLight},
        {8, 2, 8, 8, kHighlight},
        {2, 8, 7, 8, kHighlight}}},
      {0x2, {{0, 0, 9, 0, kFace}, {0, 0, 0, 9, kFace}, {9, 0, 9, 9, kFace}}},  // no lines
  };
  for (const auto& c : cases) {
    // A clean page for each case, otherwise pixels of the previous frame could make a missing line
    // pass.
    page.Bytes().assign(page.Bytes().size(), 0);
    displayer.RemoveAllComponents();
    // While it is drawn, the component is both in the displayer and held by this pointer.
    // RemoveAllComponents at the end of the round detaches it without destroying it, which leaves
    // the deletion to the pointer alone.
    std::unique_ptr<GUIComponent> owned(Add(0, 0, 10, 10, c.edge));
    displayer.Display();
    for (const Stroke& s : c.strokes)
      for (int y = s.y1; y <= s.y2; ++y)
        for (int x = s.x1; x <= s.x2; ++x) EXPECT_EQ(At(x, y), s.color) << "edge " << c.edge << " at " << x << "," << y;
    EXPECT_EQ(At(4, 4), kFace) << "edge " << c.edge;
    EXPECT_EQ(At(10, 0), 0u);  // the component's clip
    displayer.RemoveAllComponents();
  }
}

TEST_F(SkinnedTest, EdgeSizesForTheClientArea) {
  GUIComponent c(1);
  EXPECT_EQ(c.GetEdgeWidth(1), 0);
  EXPECT_EQ(c.GetEdgeHeight(1), 0);
  // The argument is the number of a skin piece. An edge piece has a size in one direction: piece 1
  // is the top, 2 high with no width, and piece 3 a side, 2 wide with no height. Pieces 16 and 17
  // have no size here.
  c.ModifyEdge(0x4, 0xFFFFFFFF);
  EXPECT_EQ(c.GetEdgeWidth(1), 0);
  EXPECT_EQ(c.GetEdgeHeight(1), 2);
  EXPECT_EQ(c.GetEdgeWidth(3), 2);
  EXPECT_EQ(c.GetEdgeHeight(3), 0);
  EXPECT_EQ(c.GetEdgeWidth(16), 0);
  EXPECT_EQ(c.GetEdgeWidth(17), 0);
  c.ModifyEdge(0x6, 0xFFFFFFFF);
  EXPECT_EQ(c.GetEdgeHeight(1), 1);
  c.ModifyEdge(0x2, 0xFFFFFFFF);
  EXPECT_EQ(c.GetEdgeWidth(3), 1);  // counts, though nothing is drawn
  // A piece with pixels replaces the frame's own measure in both directions, so the top now also
  // reports its width of 10, and its height becomes 3 in place of 1.
  c.SetSkinPiece(1, Piece(10, 3, 0x123456));
  EXPECT_EQ(c.GetEdgeHeight(1), 3);
  EXPECT_EQ(c.GetEdgeWidth(1), 10);
  c.ModifyEdge(0, 0xFFFFFFFF);
  EXPECT_EQ(c.GetEdgeHeight(1), 0);  // a skin without any of the frame bits
}

TEST_F(SkinnedTest, SkinnedTopEdgeIsTiledBetweenItsCorners) {
  constexpr std::uint32_t kCornerLeft = 0x110000, kTop = 0x002200, kCornerRight = 0x000033;
  GUIComponent* c = Add(0, 0, 100, 20, 0x4 | 0x8);
  c->SetSkinPiece(0, Piece(8, 3, kCornerLeft));
  c->SetSkinPiece(1, Piece(10, 3, kTop));
  c->SetSkinPiece(2, Piece(8, 3, kCornerRight));
  displayer.Display();
  for (int x = 0; x < 100; ++x) {
    // The corners take columns 0 to 7 and 92 to 99, as 100 - 8 = 92. The 84 columns between them
    // hold eight tiles of 10 and 4 columns of a ninth, which must not run into the right corner.
    const std::uint32_t expected = x < 8 ? kCornerLeft : x < 92 ? kTop : kCornerRight;
    ASSERT_EQ(At(x, 0), expected) << x;
    ASSERT_EQ(At(x, 2), expected) << x;
  }
  EXPECT_EQ(At(50, 3), 0u);  // no background (0x8), no other pieces
  EXPECT_EQ(At(100, 0), 0u);

  // Without 0x1, 0x2 or 0x4 a skinned frame draws nothing; 0x1 alone picks
  // the second set, which is empty here.
  page.Bytes().assign(page.Bytes().size(), 0);
  c->ModifyEdge(0x8, 0xFFFFFFFF);
  displayer.Display();
  c->ModifyEdge(0x8 | 0x1, 0xFFFFFFFF);
  // Both drawings land on the page blanked above without a reset in between, so a pixel from
  // either of them would show up in the two checks.
  displayer.Display();
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(50, 0), 0u);
}

TEST_F(SkinnedTest, BackgroundImageIsTiledOverTheWholeComponent) {
  Vek::Graphic::Image tile(32, 32, 32);
  for (unsigned y = 0; y < 32; ++y)
    for (unsigned x = 0; x < 32; ++x) tile.PutPixel(x, y, 0x000010);
  // One pixel in another colour at the tile's origin makes the tiling visible: it must reappear at
  // every multiple of 32. The component is 100 by 50, so the last column of tiles is cut to 4
  // pixels and the last row to 18. The pixel (97,49) is (1,17) within its tile and therefore
  // plain.
  tile.PutPixel(0, 0, 0xFF0000);
  GUIComponent* c = Add(0, 0, 100, 50, 0);
  c->SetBackgroundImage(&tile);
  displayer.Display();
  for (int tx : {0, 32, 64, 96})
    for (int ty : {0, 32}) EXPECT_EQ(At(tx, ty), 0xFF0000u) << tx << "," << ty;
  EXPECT_EQ(At(97, 49), 0x000010u);
  EXPECT_EQ(At(100, 0), 0u);
  EXPECT_EQ(At(0, 50), 0u);

  Vek::Graphic::Image empty(0, 0, 32);
  page.Bytes().assign(page.Bytes().size(), 0);
  c->SetBackgroundImage(&empty);
  displayer.Display();  // nothing to tile with: no division by 0, no pixels
  EXPECT_EQ(At(0, 0), 0u);
}

TEST_F(SkinnedTest, ClippedAndOffsetDrawingOfNestedComponents) {
  GUIComponent* parent = Add(10, 10, 30, 30, 0);
  parent->SetColor(5, 0xFF0000FF, false);
  // Positions add up through the parent: inner covers 10 + 5 = 15 to 24 on the page. The next
  // child starts at 35 and would reach 44, but the parent ends at 39, so (39,39) is its last
  // visible pixel.
  GUIComponent* inner = Add(5, 5, 10, 10, 0, parent);
  inner->SetColor(5, 0xFF00FF00, false);
  GUIComponent* across = Add(25, 25, 10, 10, 0, parent);
  across->SetColor(5, 0xFFFF0000, false);
  GUIComponent* gone = Add(-100, 0, 50, 20, 0);  // wholly off the page
  gone->SetColor(5, 0xFFFFFFFF, false);
  displayer.Display();
  EXPECT_EQ(At(14, 14), 0x0000FFu);
  EXPECT_EQ(At(15, 15), 0x00FF00u);
  EXPECT_EQ(At(24, 24), 0x00FF00u);
  EXPECT_EQ(At(25, 25), 0x0000FFu);
  EXPECT_EQ(At(39, 39), 0xFF0000u);
  EXPECT_EQ(At(40, 40), 0u);  // cut at the parent's client area
  EXPECT_EQ(At(40, 35), 0u);
  for (int y = 0; y < page.Height(); ++y) ASSERT_EQ(At(0, y), 0u) << y;  // the off-page clip draws nothing
  // Drawing moves the page's offset along with the components, and it has to be back at 0 when
  // Display returns.
  EXPECT_EQ(page.OffsetX, 0);
}

TEST_F(SkinnedTest, AClientAreaWithoutPixelsDrawsOnlyTheFrame) {
  GUIComponent* c = Add(0, 0, 4, 4, 0x4);  // 2-pixel frame all round: client 0 by 0
  std::vector<std::string> log;
  // This child writes to the log when either of its drawing methods is called. An empty log
  // therefore shows that it was not called at all, which is more than finding its pixels clipped.
  c->AddComponent(new GuiTest::Painted(0, 0, 5, 5, 9, &log));
  displayer.Display();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(At(0, 0), kHighlight);
}

// A fixed-width font whose "A" is a solid block of 10 by 12 pixels.
class BlockFont : public Vek::Font {
 public:
  BlockFont() : Vek::Font(10, 12) {
    auto* letter = new Vek::Graphic::Image(10, 12, 32);
    for (unsigned y = 0; y < 12; ++y)
      for (unsigned x = 0; x < 10; ++x) letter->PutPixel(x, y, 0x00FFFF);
    SetLetter('A', letter);
    // Without spacing a text is exactly 10 pixels per letter wide, which the expected columns in
    // the text tests rely on.
    SetSpacing(0);
  }
};

TEST_F(SkinnedTest, TextIsAlignedInItsRectangle) {
  BlockFont font;
  GUIComponent c(1);
  c.SetFont(&font);
  math::tRect<int> rect(0, 0, 100, 20);
  ASSERT_EQ(TextLengthOf(&font, "AAAA"), 40);
  // Centred both ways: (100 - 40) / 2 = 30 gives columns 30 to 69, and (20 - 12) / 2 = 4 gives
  // rows 4 to 15. The checks take the two opposite corners and their neighbours outside.
  c.DrawText(&page, "AAAA", &rect, 0x3 | 0xC);
  EXPECT_EQ(At(30, 4), 0x00FFFFu);
  EXPECT_EQ(At(69, 15), 0x00FFFFu);
  EXPECT_EQ(At(29, 4), 0u);
  EXPECT_EQ(At(30, 3), 0u);
  EXPECT_EQ(At(70, 4), 0u);
  EXPECT_EQ(rect.right, 100);

  page.Bytes().assign(page.Bytes().size(), 0);
  rect = math::tRect<int>(0, 0, 100, 20);
  // The text now ends at the far sides: it starts at 100 - 40 = 60 and 20 - 12 = 8.
  c.DrawText(&page, "AAAA", &rect, 0x2 | 0x8);  // right, bottom
  EXPECT_EQ(At(60, 8), 0x00FFFFu);
  EXPECT_EQ(At(59, 8), 0u);
  EXPECT_EQ(At(60, 7), 0u);
}

TEST_F(SkinnedTest, WrappedLinesStepTwentyPixelsAndAlignAsABlock) {
  BlockFont font;
  GUIComponent c(1);
  c.SetFont(&font);
  math::tRect<int> rect(0, 0, 50, 100);
  // A width of 50 holds one word of 40, so there are three lines. They count as a block of 3 * 20
  // = 60 that is moved to the bottom, 100 - 60 = 40, so the lines start at 40, 60 and 80. The
  // letters fill 12 of the 20 rows: 40 to 51, 60 to 71 and 80 to 91.
  c.DrawText(&page, "AAAA AAAA AAAA", &rect, 0x8 | 0x10);
  for (int y : {40, 51, 60, 71, 80, 91}) EXPECT_EQ(At(0, y), 0x00FFFFu) << y;
  for (int y : {39, 52, 59, 72, 79, 92}) EXPECT_EQ(At(0, y), 0u) << y;
  EXPECT_EQ(rect.right, 50);  // the caller's rectangle is left alone

  // With no font, or no page, the call must return without dereferencing either. No check follows;
  // reaching the end of the test is the result.
  GUIComponent fontless(2);
  fontless.SetFont(nullptr);
  fontless.DrawText(&page, "AAAA", &rect, 0);
  c.DrawText(nullptr, "AAAA", &rect, 0);
}

TEST_F(SkinnedTest, FocusRectangleInvertsEverySecondPixelAndTwiceRestores) {
  GUIComponent c(1);
  const math::tRect<int> rect(0, 0, 6, 5);
  c.DrawFocusRect(&page, rect);
  // On the empty page an inverted pixel turns white. The pattern takes every second pixel of the
  // outline, counted from the top left. The corner (0,0) lies on two sides but must be inverted
  // once, as a second time would cancel it.
  const std::vector<std::pair<int, int>> inverted = {{0, 0}, {2, 0}, {4, 0}, {0, 4}, {2, 4}, {4, 4}, {0, 2}, {5, 2}};
  for (auto [x, y] : inverted) EXPECT_EQ(At(x, y), 0xFFFFFFu) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {5, 0}, {0, 1}, {0, 3}, {5, 3}, {2, 2}})
    EXPECT_EQ(At(x, y), 0u) << x << "," << y;
  c.DrawFocusRect(&page, rect);
  for (auto [x, y] : inverted) EXPECT_EQ(At(x, y), 0u);
  // The page is black again after the second drawing, so a black (0,0) afterwards shows that this
  // edge bit suppresses the rectangle.
  c.ModifyEdge(CEDGE_NoFocusRect, 0);
  c.DrawFocusRect(&page, rect);
  EXPECT_EQ(At(0, 0), 0u);
}

TEST_F(SkinnedTest, TheBackEndDrawsRelativeToTheOffsetAndNotIntoAnEmptyClip) {
  displayer.SetClipRect(0, 0, 128, 112);
  displayer.SetOffset(5, 6);
  EXPECT_EQ(displayer.GetOffset().x, 5);
  // Both corners are included: with the offset (5,6) the box from (0,0) to (1,1) fills (5,6)
  // through (6,7).
  displayer.FillBox(0, 0, 1, 1, 0xFF123456, 0, 0, 0);
  EXPECT_EQ(At(5, 6), 0x123456u);
  EXPECT_EQ(At(6, 7), 0x123456u);
  // The end point is drawn too: (2,3) plus the offset (5,6) is (7,9).
  displayer.DrawLine({0, 3}, {2, 3}, 0xFF00000F, 0);
  EXPECT_EQ(At(7, 9), 0x00000Fu);
  // An outline and not a filled box: the corner (10,10) lands on (15,16), while the inner point
  // (11,11), at (16,17) on the page, stays empty.
  displayer.DrawRect({10, 10}, {12, 12}, 0xFF0000F0);
  EXPECT_EQ(At(15, 16), 0x0000F0u);
  EXPECT_EQ(At(16, 17), 0u);

  // Clips that leave nothing to draw: no width, a negative height, and areas left of, right of and
  // below the page, whose first row outside is 112. The box drawn afterwards would cover the whole
  // page if the empty clip were not respected.
  for (auto [x, y, w, h] : std::vector<std::array<int, 4>>{
           {20, 20, 0, 5}, {20, 20, 5, -1}, {-30, 0, 10, 10}, {200, 0, 10, 10}, {0, 112, 5, 5}}) {
    displayer.SetClipRect(x, y, w, h);
    EXPECT_TRUE(displayer.IsClipEmpty()) << x << "," << y << "," << w << "," << h;
    displayer.FillBox(-10, -10, 200, 200, 0xFFFFFFFF, 0, 0, 0);
  }
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(25, 22), 0u);
  // Partly off the page is not empty: from -30 with a width of 40 the clip still reaches columns 0
  // to 9.
  displayer.SetClipRect(-30, 0, 40, 10);
  EXPECT_FALSE(displayer.IsClipEmpty());
}

TEST_F(SkinnedTest, PushAndPopRestoreThePagesClipAndOffsetExactly) {
  displayer.SetClipRect(3, 4, 10, 11);
  displayer.SetOffset(1, 2);
  displayer.PushClipState();
  displayer.SetClipRect(0, 0, 5, 5);
  displayer.SetOffset(9, 9);
  displayer.PopClipAndOffset();
  // SetClipRect takes sizes while the page keeps its last column and row: 3 + 10 - 1 = 12 and 4 +
  // 11 - 1 = 14. Converting between the two on push and pop must not lose a pixel, and the offset
  // must not shift the clip.
  EXPECT_EQ(page.ClipLeft(), 3);
  EXPECT_EQ(page.ClipTop(), 4);
  EXPECT_EQ(page.ClipRight(), 12);
  EXPECT_EQ(page.ClipBottom(), 14);
  EXPECT_EQ(page.OffsetX, 1);
  EXPECT_EQ(page.OffsetY, 2);
}

TEST(SkinnedDisplayer, WithoutAPageNothingIsDrawn) {
  GUIComponentDisplayer d;
  d.SetClipRect(0, 0, 10, 10);
  d.SetOffset(3, 3);
  // The offset set just before is lost, since there is no page to hold it, and reads as 0.
  EXPECT_EQ(d.GetOffset().x, 0);
  d.PushClipState();
  d.FillBox(0, 0, 5, 5, 1, 0, 0, 0);
  d.DrawRect(0, 0, 5, 5, 1);
  d.DrawLine({0, 0}, {5, 5}, 1, 0);
  d.PopClipAndOffset();
  auto* c = new GUIComponent(0, 0, 10, 10, 1);
  d.AddComponent(c);
  d.Display();
  // Called directly, the drawing methods answer false when the displayer has no page, and also
  // when there is no displayer at all.
  EXPECT_FALSE(c->Display(&d));
  EXPECT_FALSE(c->DisplayNonClient(nullptr));
}

TEST(SkinnedComponent, TakesItsLookFromTheProcessWideDisplayer) {
  GUIComponentDisplayer* shared = GUIComponentDisplayer::Instance();
  GuiTest::FixedFont font;
  Vek::Font* oldFont = shared->GetDefaultFont();
  const std::uint32_t oldColor = shared->GetColor(7);
  shared->SetDefaultFont(&font);
  shared->SetColor(7, 0xFF070707);
  ContextDescriptor piece;
  piece.CreateData(3, 2, ImageData::X8R8G8B8);
  shared->SetSkinPiece(5, piece);

  GUIComponent c(4, 5, 60, 30, "Cap", 9);
  // Font, colour and piece are put back before the checks, so what the component reports below was
  // taken over when it was constructed and is not looked up on request.
  shared->SetDefaultFont(oldFont);
  shared->SetColor(7, oldColor);
  shared->SetSkinPiece(5, ContextDescriptor());
  ASSERT_EQ(shared->GetSkinPiece(5).BitsPerPixel(), 0);

  EXPECT_EQ(c.ClassName, Vek::string("GUI.Component"));
  EXPECT_EQ(c.GetFont(), &font);
  EXPECT_EQ(c.GetColor(7), 0xFF070707u);
  // An inherited colour does not count as overridden, even though the component holds on to it
  // after the shared one has changed.
  EXPECT_FALSE(c.IsColorOverridden(7));
  EXPECT_EQ(c.GetSkinPiece(5).Width(), 3);
  EXPECT_EQ(c.GetCaption(), Vek::string("Cap"));
  // Without a frame the whole component is client area.
  EXPECT_EQ(c.GetClientRect().right, 60);
  EXPECT_EQ(c.GetClientOffset().x, 0);
}

TEST(SkinnedComponent, CreateAndCloneGiveComponentsOfTheClassName) {
  std::unique_ptr<ICloneAble> made(GUIComponent::Create());
  auto* c = dynamic_cast<GUIComponent*>(made.get());
  ASSERT_NE(c, nullptr);
  // Create and Clone both give the short name "Component", whereas a component constructed
  // directly is called "GUI.Component".
  EXPECT_EQ(c->ClassName, Vek::string("Component"));
  EXPECT_EQ(c->GetID(), 0);

  Vek::Graphic::Image tile(4, 4, 32);
  GUIComponent source(1, 2, 30, 40, 7);
  source.SetBackgroundImage(&tile);
  ContextDescriptor piece;
  piece.CreateData(6, 1, ImageData::X8R8G8B8);
  source.SetSkinPiece(9, piece);
  source.AddComponent(new GUIComponent(8));
  std::unique_ptr<ICloneAble> copy(source.Clone());
  auto* clone = dynamic_cast<GUIComponent*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->ClassName, Vek::string("Component"));
  // The clone refers to the same image object instead of a copy, so the image has to outlive both
  // components. Skin pieces and the ID carry over as well; the child added above does not.
  EXPECT_EQ(clone->GetBackgroundImage(), &tile);
  EXPECT_EQ(clone->GetSkinPiece(9).Width(), 6);
  EXPECT_EQ(clone->GetID(), 7);
  EXPECT_TRUE(clone->Children().empty());
  EXPECT_EQ(source.GetSkinPiece(17).Width(), 0);
}

}  // namespace
