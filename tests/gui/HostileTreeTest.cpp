// Component trees as a hostile description or a misbehaving component can
// make them: ticks that never stop changing the tree, components deleted
// twice, geometry at the ends of the integer range, huge frames and
// backgrounds, and trees that are very deep or very wide.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Grafik/Image.h"
#include "core/XML.h"
#include "gui/GUI.h"
#include "tests/grafik/RasterTestSupport.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/Growth.h"

namespace hostile_trees {

using namespace GUI;
using GuiTest::LogViewer;
using GuiTest::Painted;
using GuiTest::RecordingDisplayer;
using RasterTest::BufferPage;
using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::ImageData;

// The caller must hold on to the document while it uses elements from it. A failed parse marks the
// test as failed but still returns the document.
std::unique_ptr<XML> Parse(const std::string& text) {
  auto doc = std::make_unique<XML>();
  EXPECT_TRUE(doc->Parse(text.c_str(), static_cast<unsigned>(text.size())));
  return doc;
}

using TestGrowth::CostRatio;
using TestGrowth::kLinearBoundForFourTimes;
using TestGrowth::QuickestSeconds;

// ---- the update ------------------------------------------------------------------

TEST(HostileTrees, UpdateEndsWhenATickKeepsChangingItsParentsChildCount) {
  // Three ways to disturb the walk over the children: one more child per tick of the busy
  // component, a count that goes up and down on alternate ticks, and added children that carry the
  // same tick and so add further ones themselves.
  enum Mode { AddsOnEveryCall, AddsAndRemoves, EveryAddedOneAddsToo };
  for (const Mode mode : {AddsOnEveryCall, AddsAndRemoves, EveryAddedOneAddsToo}) {
    SCOPED_TRACE(mode);
    RecordingDisplayer d;
    std::vector<std::string> log;
    auto* busy = new Painted(0, 0, 10, 10, 1, &log);
    d.AddComponent(busy);
    auto* after = new Painted(0, 0, 10, 10, 2, &log);
    d.AddComponent(after);
    Component* added = nullptr;
    int made = 0;
    // The function refers to itself and to the loop's locals by reference, so the copies stored in
    // onTick are usable only within this round of the loop.
    std::function<void(Painted*)> tick = [&](Painted*) {
      // The cut-off of 5000 lies well above the 1000 asserted below, so a walk that fails to stop
      // still ends and is then reported as a failure.
      if (made > 5000) return;  // keeps a walk without a bound finite
      // The child must be detached before it is deleted. This branch returns without raising made,
      // so two ticks together leave the child count where it was.
      if (mode == AddsAndRemoves && added) {
        d.RemoveComponent(added);
        delete added;
        added = nullptr;
        return;
      }
      auto* next = new Painted(0, 0, 1, 1, 9, &log);
      if (mode == EveryAddedOneAddsToo) next->onTick = tick;
      added = next;
      ++made;
      d.AddComponent(next);
    };
    busy->onTick = tick;
    d.Update(0.0f);
    // The busy component may be ticked again when the child list changes, but only a bounded
    // number of times within the one Update call.
    EXPECT_LE(busy->ticks, 8);
    EXPECT_EQ(after->ticks, 1);  // the pass goes on past the busy one
    EXPECT_LT(made, 1000);
  }
}

// ---- deferred deletes ------------------------------------------------------------

TEST(HostileTrees, AComponentWaitingForDeletionIsQueuedOnceWhateverItsFlagsSay) {
  const auto emptyElement = Parse("<C/>");
  // Each row tries to wipe the mark of a pending deletion by a different route after the component
  // was queued: reloading it, clearing that one flag, or clearing the whole flag word.
  const struct {
    const char* name;
    std::function<void(Component*)> touch;
  } cases[] = {
      {"reloaded from an element without Flags",
       [&](Component* c) { c->LoadFromXML(emptyElement->FirstElement(), nullptr); }},
      {"removed flag cleared", [](Component* c) { c->ModifyFlags(0, CF_Removed); }},
      {"all flags cleared", [](Component* c) { c->ModifyFlags(0, 0xFFFFFFFFu); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ComponentContainer root;
    auto* c = new Component(1);
    root.AddComponent(c);
    root.DeleteComponent(c);
    test.touch(c);
    EXPECT_TRUE(c->IsRemoved());
    // The second request must find the component already waiting. Queued twice, the same pointer
    // would be freed twice; the ASSERT on the count therefore comes before the pending deletes are
    // carried out.
    root.DeleteComponent(c);
    ASSERT_EQ(root.PendingDeleteCount(), 1u);
    root.DeletePendingComponents(true);
    EXPECT_TRUE(root.Children().empty());
  }
}

// A component whose destructor destroys another one, as an owner of a
// helper might.
class Killer : public Component {
 public:
  // Takes over the victim: the destructor deletes it, so the victim must still be alive at that
  // moment and must not be destroyed by anyone else first.
  explicit Killer(Component* victim) : Component(0), victim_(victim) {}
  ~Killer() override { delete victim_; }

 private:
  Component* victim_;
};

TEST(HostileTrees, ADestructorMayDestroyASiblingThatWaitsForDeletionToo) {
  // Two routes to the same nesting of destructors: the container's own destruction, and the
  // deferred path where both siblings are already marked for deletion when the killer takes the
  // victim with it.
  for (const bool teardown : {false, true}) {
    SCOPED_TRACE(teardown ? "the container destroyed" : "both deleted and freed");
    auto root = std::make_unique<ComponentContainer>();
    auto* victim = new Component(2);
    auto* killer = new Killer(victim);
    root->AddComponent(killer);
    root->AddComponent(victim);
    // A third component stands behind the pair, so the container still has work left after an
    // entry has vanished from under it.
    root->AddComponent(new Component(3));
    if (teardown) {
      root.reset();  // the sanitizers see a second destruction of the victim
      continue;
    }
    root->DeleteAllComponents(false);
    root->DeletePendingComponents(true);
    EXPECT_TRUE(root->Children().empty());
  }
}

// ---- geometry ----------------------------------------------------------------------

// A page displayer on a small page with a background colour of its own.
class HostilePages : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kFace = 0x303030;
  void SetUp() override {
    // The colour belongs to the process-wide displayer and is put back in TearDown. It has to be
    // set before a component is built, because components take their colours over when they are
    // constructed.
    saved_ = GUIComponentDisplayer::Instance()->GetColor(5);
    GUIComponentDisplayer::Instance()->SetColor(5, 0xFF000000 | kFace);
    displayer.SetTargetPage(&page);
    displayer.RegisterClass("Component", &GUIComponent::Create, true);
  }
  void TearDown() override { GUIComponentDisplayer::Instance()->SetColor(5, saved_); }

  // Reads in page coordinates whatever offset the last drawing left: the offset is set to 0 for
  // the read and then restored. The top byte is masked off so that results compare with plain RGB
  // values.
  std::uint32_t At(int x, int y) {
    const int ox = page.OffsetX, oy = page.OffsetY;
    page.SetOffset(0, 0);
    const std::uint32_t v = page.GetPixel(x, y) & 0xFFFFFF;
    page.SetOffset(ox, oy);
    return v;
  }
  int FaceColumnsOfRow(int y) {
    int n = 0;
    for (int x = 0; x < page.Width(); ++x) n += At(x, y) == kFace;
    return n;
  }
  // The displayer owns the component after AddComponent, so the returned pointer is for inspection
  // and must not be deleted by the test. The document ends with this function; the tree outlives
  // it.
  Component* Build(const std::string& text) {
    auto doc = Parse(text);
    Component* c = displayer.ComponentFromXML(doc->FirstElement());
    if (c) displayer.AddComponent(c);
    return c;
  }

  // The page is declared before the displayer that draws on it, so it is destroyed after it.
  BufferPage page{64, 48, 32};
  GUIComponentDisplayer displayer;

 private:
  std::uint32_t saved_ = 0;
};

TEST_F(HostilePages, GeometryAtTheEndsOfTheIntegerRangeIsDrawnAndRoutedWithoutOverflow) {
  // Position plus size leaves the int range in several ways: X and W of 2147483647 add up to
  // 4294967294. Some sizes do not even fit a signed 32-bit value, such as 2147483648, one more
  // than the largest.
  const char* const trees[] = {
      R"(<C Class="Component" W="2147483648" H="2147483648"/>)",
      R"(<C Class="Component" X="-2147483648" Y="-2147483648" W="2147483647" H="2147483647" Edge="4"/>)",
      R"(<C Class="Component" X="2147483647" Y="2147483647" W="2147483647" H="2147483647"/>)",
      R"(<C Class="Component" X="10" W="2147483647" H="2147483647" Edge="1">)"
      R"(<C Class="Component" X="2147483647" Y="-2147483648" W="4294967295" H="2147483647"/>)"
      R"(<C Class="Component" X="-2147483647" W="2147483647" H="2147483647" Edge="6"/></C>)",
  };
  for (const char* text : trees) {
    SCOPED_TRACE(text);
    Component* c = Build(text);
    ASSERT_NE(c, nullptr);
    displayer.Display();
    displayer.HandleEvent(GuiTest::Mouse(CE_MouseMove, 20, 20));
    displayer.HandleEvent(GuiTest::Mouse(CE_LeftDown, 20, 20, 1));
    displayer.Update(0.0f);
    displayer.Display();
    // Follows the chain of first children. The results are dropped because the arithmetic on the
    // way is what counts: signed overflow is undefined, and a sanitizer build can report it.
    for (Component* d = c; d; d = d->GetFirstChild()) {
      d->RecalcClientRect();
      d->ClientToTopLevel({-2147483647, 2147483647});
      d->TopLevelToClient({2147483647, -2147483647});
      d->GetTopLevelRect();
    }
    displayer.DeleteAllComponents(false);
    displayer.DeletePendingComponents();
  }
}

TEST_F(HostilePages, AComponentOfTheLargestWidthDrawsTheColumnsItCovers) {
  ASSERT_NE(Build(R"(<C Class="Component" X="10" W="2147483647" H="10"/>)"), nullptr);
  displayer.Display();
  // The component starts at column 10 of a 64-pixel page, so 64 - 10 = 54 columns show. Its right
  // edge, 10 + 2147483647, does not fit an int; had it wrapped to a negative number, the row would
  // come out empty. Row 10 is the first below its height of 10.
  EXPECT_EQ(FaceColumnsOfRow(5), 54);
  EXPECT_EQ(At(9, 5), 0u);
  EXPECT_EQ(FaceColumnsOfRow(10), 0);
}

// ---- drawing costs what is visible -----------------------------------------------

TEST_F(HostilePages, HugeFramesSkinsAndBackgroundsCostOnlyWhatThePageShows) {
  Vek::Graphic::Image dot(1, 1, 32);
  dot.PutPixel(0, 0, kFace);
  ContextDescriptor pixel;
  pixel.CreateData(1, 1, ImageData::X8R8G8B8);
  pixel.Box(0, 0, 1, 1, kFace);
  // The sizes make work per pixel or per tile visible in the timing: tiling 8000 by 8000 with a
  // 1x1 image means 64 million copies, against 64 * 48 = 3072 on the page.
  const struct {
    const char* name;
    int width, height;
    std::uint32_t edge;
    bool skinned, background;
  } cases[] = {
      {"raised 3-D frame", 2147483647, 2147483647, 0x4 | 0x8, false, false},
      {"one-pixel skin pieces", 20000000, 20000000, 0x4 | 0x8, true, false},
      {"background of a 1x1 image", 8000, 8000, 0, false, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto add = [&](int width, int height) {
      auto* c = new GUIComponent(0, 0, width, height, 0);
      // The mask of all ones replaces the whole edge word, so the component ends up with exactly
      // the bits of the row.
      c->ModifyEdge(test.edge, 0xFFFFFFFFu);
      if (test.skinned)
        for (int piece = 0; piece < 8; ++piece) c->SetSkinPiece(piece, pixel);
      if (test.background) c->SetBackgroundImage(&dot);
      displayer.AddComponent(c);
    };
    // The same component as large as the page is the measure: what lies
    // beyond the page must cost next to nothing.
    add(page.Width() + 2, page.Height() + 2);
    // Two pixels more than the page push the right and bottom sides of the 2-pixel frame out of
    // sight, as they are for the huge component, so both timings cover the same visible parts.
    const double pageSized = QuickestSeconds([&] { displayer.Display(); }, 5);
    displayer.DeleteAllComponents(false);
    displayer.DeletePendingComponents();
    add(test.width, test.height);
    const double huge = QuickestSeconds([&] { displayer.Display(); }, 2);
    // The fixed 5 ms keeps timer noise from deciding when the page-sized drawing takes almost no
    // time: at 0.0001 s the limit is 20 * 0.0001 + 0.005 = 0.007 s.
    EXPECT_LT(huge, 20 * pageSized + 0.005) << huge << " s against " << pageSized << " s as large as the page";
    // The left edge (or the background) is drawn, the inside only with a
    // background.
    EXPECT_NE(At(0, 0), 0u);
    EXPECT_NE(At(0, 30), 0u);
    EXPECT_EQ(At(30, 30), test.background ? kFace : 0u);
    displayer.DeleteAllComponents(false);
    displayer.DeletePendingComponents();
    // Blanks the page, so that pixels of this case cannot satisfy the checks of the next one.
    page.Bytes().assign(page.Bytes().size(), 0);
  }
}

// ---- copying the look ------------------------------------------------------------

TEST(HostileTrees, EmptySkinPiecesAreCopiedWithoutAWord) {
  // Opened before the first component is made, so lines written during construction, cloning and
  // the setting of pieces all reach it. Other messages are allowed; the loop at the end looks just
  // for "unknown depth".
  LogViewer viewer;
  GUIComponent c(0);
  std::unique_ptr<ICloneAble> copy(c.Clone());
  GUIComponentDisplayer::Instance()->SetSkinPiece(3, ContextDescriptor());
  ContextDescriptor piece;
  piece.CreateData(2, 2, ImageData::X8R8G8B8);
  c.SetSkinPiece(4, piece);
  c.SetSkinPiece(4, ContextDescriptor());  // a piece with pixels emptied again
  EXPECT_EQ(c.GetSkinPiece(4).BitsPerPixel(), 0u);
  for (const std::string& line : viewer.Lines()) EXPECT_EQ(line.find("unknown depth"), std::string::npos) << line;
}

// ---- deep and wide trees -----------------------------------------------------------

std::string DeepTree(int depth) {
  std::string text;
  // All start tags come first and then as many end tags, so each element is the single child of
  // the one before. The levels share one size and the default position, which puts the point
  // (50,50) inside every one of them.
  for (int i = 0; i < depth; ++i) text += R"(<C Class="Component" W="100" H="100">)";
  for (int i = 0; i < depth; ++i) text += "</C>";
  return text;
}

TEST(HostileTrees, ATreeAsDeepAsTheReaderAllowsIsBuiltRoutedAndDestroyed) {
  RecordingDisplayer d;
  d.RegisterClass("Component", &GUIComponent::Create, true);
  const auto buildRouteAndDestroy = [&](std::size_t levels) {
    const auto doc = Parse(DeepTree(static_cast<int>(levels)));
    Component* top = d.ComponentFromXML(doc->FirstElement());
    // ASSERT_NE leaves just the lambda, not the test, so the timing around it carries on after a
    // failure.
    ASSERT_NE(top, nullptr);
    d.AddComponent(top);
    int depth = 0;
    Component* deepest = top;
    for (Component* c = top; c; c = c->GetFirstChild()) {
      ++depth;
      deepest = c;
    }
    EXPECT_EQ(depth, static_cast<int>(levels));
    // The hit test has to descend through all levels, so the answer is the innermost component
    // found by the loop above.
    EXPECT_EQ(d.FindComponentAt({50, 50}, true, true), deepest);
    d.HandleEvent(GuiTest::Mouse(CE_MouseMove, 50, 50));
    d.Update(0.0f);
    d.Display();
    std::unique_ptr<Vek::Strings::XMLElement> written(d.ComponentToXML(top));
    d.DeleteComponent(top);
    d.DeletePendingComponents();
    EXPECT_TRUE(d.Children().empty());
  };
  // The deepest tree once (no stack runs out), against a quarter of it.
  EXPECT_LT(CostRatio(buildRouteAndDestroy, XML::MaxNesting / 4, XML::MaxNesting, 2, 1), kLinearBoundForFourTimes);
}

TEST(HostileTrees, ManySiblingsAreBuiltAndDestroyedInLinearTime) {
  RecordingDisplayer d;
  d.RegisterClass(
      "Component", [] { return static_cast<ICloneAble*>(new Component(0)); }, true);
  const auto buildAndDestroy = [&](std::size_t siblings) {
    std::string text = R"(<C Class="Component">)";
    for (std::size_t i = 0; i < siblings; ++i) text += R"(<C Class="Component"/>)";
    text += "</C>";
    const auto doc = Parse(text);
    Component* top = d.ComponentFromXML(doc->FirstElement());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Children().size(), siblings);
    d.AddComponent(top);
    top->DeleteAllComponents(false);
    // The children are deleted by the update alone: DeleteAllComponents merely queued them, and
    // nobody calls DeletePendingComponents on top itself.
    d.Update(0.0f);
    EXPECT_TRUE(top->Children().empty());
    d.DeleteComponent(top);
    d.DeletePendingComponents();
  };
  // 50000 is four times 12500, so linear work gives a ratio near 4. Searching or shifting the
  // whole child list for each removal would bring it close to 16.
  EXPECT_LT(CostRatio(buildAndDestroy, 12500, 50000, 2, 1), kLinearBoundForFourTimes);
}

}  // namespace hostile_trees
