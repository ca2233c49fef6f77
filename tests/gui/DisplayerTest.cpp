/*
 * Checks a displayer apart from its input: colours and sections, conversion between screen and
 * virtual units, drawing, updating, closing and the links to outside services. Painted components
 * write their clip and offset into a shared log, so a drawing pass can be compared line by line,
 * while probes record the events they get. Components deleted or closed during a pass wait for a
 * deferred delete, which both Display and Update carry out before they return. Several tests
 * change process-wide state, such as the clock, the desktop colours or the registered services.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Environment.h"
#include "gui/GUI.h"
#include "platform/SystemColors.h"
#include "platform/Time.h"
#include "platform/testing/Clock.h"
#include "platform/testing/SystemColors.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using namespace GUI;
using GuiTest::LogViewer;
using GuiTest::Painted;
using GuiTest::Probe;
using GuiTest::RecordingDisplayer;

// ---- look ---------------------------------------------------------------------------

TEST(Displayer, ColourTableComesFromTheDesktopSwappedAndOpaque) {
  // The desktop keeps red in the low byte, so colour 5 is set to 0x00000510 and shows up in the
  // table as 0xFF100500, with red and blue swapped and full alpha.
  for (int i = 0; i <= COLOR_MENUBAR; ++i) Platform::Test::SetSysColor(i, 0x00000100u * static_cast<DWORD>(i) + 0x10);
  Platform::Test::SetSysColor(COLOR_WINDOWTEXT, 0x00332211);
  RecordingDisplayer d;
  struct Case {
    int index;
    std::uint32_t color;
  };
  // Up to entry 24 the rows follow the desktop index; from 25 to 29 they are one behind, so 29
  // holds colour 30. The entries from 30 on are the displayer's own, with 32 and 33 equal to the
  // window text colour. Indexes outside 0 to 35 read as 0.
  const Case
      cases[] =
          {
              {0, 0xFF100000},  {5, 0xFF100500},  {8, 0xFF112233},
              {24, 0xFF101800}, {25, 0xFF101A00},  // system colour 25 is skipped: entry 25 holds colour 26
              {29, 0xFF101E00}, {30, 0xFFFFFFFF}, {31, 0xFF000000},
              {32, 0xFF112233}, {33, 0xFF112233}, {34, 0xC0FFFFFF},
              {35, 0xFF000000}, {36, 0},          {-1, 0},
          };
  for (const Case& c : cases) EXPECT_EQ(d.GetColor(c.index), c.color) << "entry " << c.index;
  d.SetColor(36, 0x12345678);
  d.SetColor(3, 0x12345678);
  EXPECT_EQ(d.GetColor(36), 0u);
  EXPECT_EQ(d.GetColor(3), 0x12345678u);
}

TEST(Displayer, SkinAndTextureSectionsKeepTheirRange) {
  RecordingDisplayer d;
  OsTextureSection s;
  s.values[2] = 7;
  // 16 is the last skin index: setting 17 does nothing, and its second value reads as 0. Texture
  // sections do accept an index such as 99, and setting it again replaces the old entry.
  d.SetSkinSection(16, s, 4);
  d.SetSkinSection(17, s, 5);
  EXPECT_EQ(d.GetSkinSection(16).first, s);
  EXPECT_EQ(d.GetSkinSection(16).second, 4u);
  EXPECT_EQ(d.GetSkinSection(17).second, 0u);
  EXPECT_EQ(d.SetTextureSection(99, s, 6), 6u);
  s.values[2] = 8;
  EXPECT_EQ(d.SetTextureSection(99, s, 9), 9u);
  EXPECT_EQ(d.GetTextureSection(99).first, s);
  EXPECT_EQ(d.GetTextureSection(99).second, 9u);
}

TEST(Displayer, TheCurrentDisplayerIsRestoredWhenALaterOneDies) {
  ComponentDisplayerBase* before = ComponentDisplayerBase::CurrentDisplayer();
  auto first = std::make_unique<RecordingDisplayer>();
  EXPECT_EQ(ComponentDisplayerBase::CurrentDisplayer(), first.get());
  auto second = std::make_unique<RecordingDisplayer>();
  EXPECT_EQ(ComponentDisplayerBase::CurrentDisplayer(), second.get());
  first.reset();  // an older one dying leaves the current one alone
  EXPECT_EQ(ComponentDisplayerBase::CurrentDisplayer(), second.get());
  // The first one is gone already, so the second must give back the one before it and not a
  // pointer to the dead displayer.
  second.reset();
  EXPECT_EQ(ComponentDisplayerBase::CurrentDisplayer(), before);
}

TEST(Displayer, TheProcessWideDisplayerIsTheServiceAndASecondOneLeavesItInPlace) {
  GUIComponentDisplayer* instance = GUIComponentDisplayer::Instance();
  EXPECT_EQ(GUIComponentDisplayer::Instance(), instance);
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  ASSERT_EQ(env->GetService("GUI"), static_cast<Vek::IService*>(instance));
  std::unique_ptr<ICloneAble> made(instance->CreateInstance("Component"));
  EXPECT_NE(dynamic_cast<GUIComponent*>(made.get()), nullptr);
  {
    // Neither building nor destroying the second one touches the registration, which is why the
    // service is checked both inside the block and after it.
    GUIComponentDisplayer second;
    EXPECT_EQ(env->GetService("GUI"), static_cast<Vek::IService*>(instance));
  }
  EXPECT_EQ(env->GetService("GUI"), static_cast<Vek::IService*>(instance));
}

TEST(Displayer, ClockDoubleClickTimeAndDesktopColourHelpers) {
  Platform::VirtualClock::Reset();
  // This is almost 7001 ms and still reads as 7000. Advancing by 250 ms keeps the cut part and
  // gives 7250.
  Platform::VirtualClock::SetUptimeNanoseconds(7'000'999'999);  // whole milliseconds, cut
  EXPECT_EQ(GetTickMilliseconds(), 7000);
  Platform::VirtualClock::AdvanceMilliseconds(250);
  EXPECT_EQ(GetTickMilliseconds(), 7250);
  Platform::VirtualClock::SetUptimeMilliseconds(std::uint64_t{1} << 40);  // far beyond 32 bits
  EXPECT_EQ(GetTickMilliseconds(), std::int64_t{1} << 40);
  // Without a counter the tick is 0 rather than the last value read.
  Platform::VirtualClock::SetCounterAvailable(false);
  EXPECT_EQ(GetTickMilliseconds(), 0);

  EXPECT_EQ(GetDoubleClickMilliseconds(), 500u);
  Platform::Test::SetDoubleClickTime(321);
  EXPECT_EQ(GetDoubleClickMilliseconds(), 321u);
  Platform::Test::SetSysColor(COLOR_BTNFACE, 0x00112233);
  // The raw desktop colour comes back unswapped and without alpha, unlike an entry of the
  // displayer's colour table.
  EXPECT_EQ(GetSystemColor(COLOR_BTNFACE), 0x00112233u);
}

// ---- coordinates ----------------------------------------------------------------

TEST(Displayer, ScreenAndVirtualCoordinates) {
  RecordingDisplayer d;
  d.SetVirtualSize({640, 480}, {320, 240});
  EXPECT_EQ(d.ScreenToVirtual(math::vector2<int>(101, 51)).x, 50);
  EXPECT_EQ(d.ScreenToVirtual(math::vector2<int>(101, 51)).y, 25);
  EXPECT_EQ(d.VirtualToScreen(math::vector2<int>(50, 25)).x, 100);
  EXPECT_EQ(d.VirtualToScreen(math::vector2<int>(50, 25)).y, 50);
  EXPECT_EQ(d.ScreenToVirtual(math::vector2<int>(-3, -3)).x, -1);  // truncation toward zero

  int x = 101, y = 51, w = 100, h = 9;
  // The far edges are converted and the size is their distance from the near ones. x + w is 201
  // and maps to 100, so w is 100 - 50 = 50. y + h is 60 and maps to 30, so h is 5, where scaling 9
  // directly would give 4.
  d.ScreenToVirtual(&x, &y, &w, &h);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 25);
  EXPECT_EQ(w, 50);  // 150 - 50
  EXPECT_EQ(h, 5);   // 30 - 25
  d.VirtualToScreen(&x, &y, &w, &h);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(w, 100);
  const math::tRect<int> r = d.VirtualToScreen(math::tRect<int>(10, 20, 30, 40));
  EXPECT_EQ(RecordingDisplayer::Rect(r), "20,40,60,80");
  // Setting the virtual size alone leaves the client area as it was; SetSize is what computes it
  // anew.
  EXPECT_EQ(RecordingDisplayer::Rect(d.GetClientRect()), "0,0,640,480");
}

TEST(Displayer, ZeroSizesLeaveCoordinatesAloneWithoutDividing) {
  // A width of 0 on either side switches the conversion off for both axes. A real height of 0
  // leaves only y alone, so x is still 7 * 320 / 640 = 3. A virtual height of 0 scales y to 9 * 0
  // / 480 = 0.
  const struct {
    math::vector2<int> real, virt;
    int x, y;  // (7, 9) converted to virtual
  } cases[] = {
      {{0, 0}, {0, 0}, 7, 9},       {{640, 480}, {0, 240}, 7, 9},
      {{0, 480}, {320, 240}, 7, 9}, {{640, 0}, {320, 240}, 3, 9},  // the height is not set: y stays
      {{640, 480}, {320, 0}, 3, 0},
  };
  for (const auto& c : cases) {
    RecordingDisplayer d;
    d.SetVirtualSize(c.real, c.virt);
    const math::vector2<int> p = d.ScreenToVirtual(math::vector2<int>(7, 9));
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    // The calls from here on have no expected values; they pass as long as none of them divides by
    // 0.
    d.VirtualToScreen(math::vector2<int>(7, 9));
    int x = 7, y = 9, w = 5, h = 5;
    d.ScreenToVirtual(&x, &y, &w, &h);
    d.VirtualToScreen(&x, &y, &w, &h);
    d.SetSize(100, 100);
  }
}

TEST(Displayer, SetSizeResizesTheClientAreaAndTellsEveryComponentParentsFirst) {
  RecordingDisplayer d;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  auto* c = new Probe(3);
  d.AddComponent(a);
  d.AddComponent(c);
  a->AddComponent(b);
  // Drops what adding sent, so the count of 1 below shows that the nested component gets the
  // resize event once, like the others.
  for (Probe* p : {a, b, c}) p->received.clear();
  d.SetSize(640, 300);
  EXPECT_EQ(RecordingDisplayer::Rect(d.GetClientRect()), "0,0,640,300");
  for (Probe* p : {a, b, c}) {
    ASSERT_EQ(p->received.size(), 1u);
    EXPECT_EQ(p->received[0].type, CE_DisplayerResized);
    EXPECT_EQ(p->received[0].x, 640);
    EXPECT_EQ(p->received[0].y, 300);
  }
  d.SetVirtualSize({640, 480}, {320, 240});
  d.SetSize(640, 480);
  EXPECT_EQ(RecordingDisplayer::Rect(d.GetClientRect()), "0,0,320,240");
  EXPECT_EQ(a->received.back().x, 640);  // the event carries the screen size
}

// ---- the display pass -----------------------------------------------------------

TEST(Displayer, AnEmptyTreeTouchesNothingButTheUpdateStillDeliversAndDeletes) {
  RecordingDisplayer d;
  d.Display();
  EXPECT_TRUE(d.calls.empty());

  auto* queued = new Probe(1);
  auto* child = new Probe(2);
  d.AddComponent(queued);
  queued->AddComponent(child);
  // The child is only put on its parent's pending list. The update has to go down a level to free
  // it.
  queued->DeleteComponent(child);
  ComponentEvent note(CE_Enable, nullptr);
  d.QueueComponentEvent(note);
  d.Update(0.5f);
  EXPECT_EQ(queued->PendingDeleteCount(), 0u);  // deleted at every depth
  EXPECT_TRUE(queued->Children().empty());
}

TEST(Displayer, TopLevelComponentsDrawFrameThenClientWithTheirClipAndOffset) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  // A start offset shows that positions add up: component 1 at 10,20 draws its frame from 13,24
  // and its client area one unit further in, from 14,25 to 42,63.
  d.offset = {3, 4};
  auto* a = new Painted(10, 20, 30, 40, 1, &log);
  auto* hidden = new Painted(0, 0, 10, 10, 2, &log);
  auto* left = new Painted(-50, 0, 40, 40, 3, &log);  // X + W <= 0: frame only
  auto* flat = new Painted(0, 0, 2, 2, 4, &log);      // no client area: frame only
  d.AddComponent(a);
  d.AddComponent(hidden);
  d.AddComponent(left);
  d.AddComponent(flat);
  hidden->SetVisible(false);
  d.Display();
  const std::vector<std::string> expected = {
      "1 frame 13,24,43,64 @13,24",
      "1 client 14,25,42,63 @14,25",
      "3 frame -47,4,-7,44 @-47,4",
      "4 frame 3,4,5,6 @3,4",
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(hidden->ticks, 1);  // a hidden component still gets its time step
  // The pass ends where it began.
  EXPECT_EQ(d.offset.x, 3);
  EXPECT_EQ(RecordingDisplayer::Rect(d.clip), "0,0,640,480");
}

TEST(Displayer, ChildrenAreClippedAgainstTheParentsClientAreaAndTheClip) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  auto* parent = new Painted(0, 0, 22, 22, 1, &log);  // client (1,1)-(21,21), 20 wide
  auto* inside = new Painted(2, 2, 5, 5, 2, &log);
  // Would end at 26,26 on the screen: 1 for the parent's client area, plus 15, plus 10. That
  // client area ends at 21,21, so both frame and client are cut there.
  auto* across = new Painted(15, 15, 10, 10, 3, &log);
  auto* outside = new Painted(30, 0, 5, 5, 4, &log);
  d.AddComponent(parent);
  parent->AddComponent(inside);
  parent->AddComponent(across);
  parent->AddComponent(outside);
  d.Display();
  const std::vector<std::string> expected = {
      "1 frame 0,0,22,22 @0,0", "1 client 1,1,21,21 @1,1",    "2 frame 3,3,8,8 @3,3",
      "2 client 4,4,7,7 @4,4",  "3 frame 16,16,21,21 @16,16", "3 client 17,17,21,21 @17,17",
  };
  EXPECT_EQ(log, expected);
}

TEST(Displayer, AComponentWithoutParentComponentIsClippedAgainstAWideArea) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  Painted free(100000, 7, 10, 10, 5, &log);
  d.DisplayChild(&free, {0, 0}, math::tRect<int>(0, 0, 600000, 600000));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "5 frame 100000,7,100010,17 @100000,7");
  log.clear();
  // Reaches to 500005 and is cut at 500000 although the clip passed in goes to 600000, so the
  // limit comes from the area used when there is no parent.
  Painted far(499995, 0, 10, 10, 6, &log);
  d.DisplayChild(&far, {0, 0}, math::tRect<int>(0, 0, 600000, 600000));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "6 frame 499995,0,500000,10 @499995,0");
}

TEST(Displayer, AChildRemovingItselfWhileDrawnEndsTheLoopOfItsLevel) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  auto* a = new Painted(0, 0, 10, 10, 1, &log);
  auto* b = new Painted(20, 0, 10, 10, 2, &log);
  auto* c = new Painted(40, 0, 10, 10, 3, &log);
  d.AddComponent(a);
  d.AddComponent(b);
  d.AddComponent(c);
  // Removing hands the component back to the test. It is kept here until the end, since deleting
  // it inside its own callback would destroy the object whose code is still running.
  std::unique_ptr<Painted> removed;
  b->onDisplay = [&](Painted* self) {
    if (!removed) {
      d.RemoveComponent(self);
      removed.reset(self);
    }
  };
  d.Display();
  // The third component comes after the removed one, so this pass gives it neither a time step nor
  // a line in the log.
  EXPECT_EQ(c->ticks, 0);
  for (const std::string& line : log) EXPECT_NE(line.front(), '3');
}

TEST(Displayer, DeletionsDuringThePassWaitForItsEnd) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  auto* a = new Painted(0, 0, 10, 10, 1, &log);
  auto* inner = new Painted(1, 1, 3, 3, 2, &log);
  d.AddComponent(a);
  a->AddComponent(inner);
  // The component asks for its own deletion from its time step, so the object must survive until
  // the pass has finished with it. By the time Display returns it is gone.
  inner->onTick = [&](Painted* self) { a->DeleteComponent(self); };
  d.Display();
  EXPECT_TRUE(a->Children().empty());
}

TEST(Displayer, DisplayTreeAndDisplayOneComponent) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  ComponentContainer root;
  auto* left = new Painted(-50, 0, 40, 40, 1, &log);
  auto* flat = new Painted(0, 0, 2, 2, 3, &log);
  root.AddComponent(left);
  root.AddComponent(flat);
  d.DisplayTree(0.25f, &root);
  EXPECT_EQ(d.GetElapsed(), 0.25f);
  // No extent test: the client part left of the origin is drawn; a client
  // area without pixels still draws nothing.
  const std::vector<std::string> expected = {"1 frame -50,0,-10,40 @-50,0", "1 client -49,1,-11,39 @-49,1",
                                             "3 frame 0,0,2,2 @0,0"};
  EXPECT_EQ(log, expected);
  d.DisplayTree(0.0f, nullptr);
  d.DisplayOneComponent(nullptr);

  log.clear();
  Painted one(5, 5, 10, 10, 2, &log);
  d.DisplayOneComponent(&one);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(one.ticks, 1);
  one.SetVisible(false);
  // The log stays at two lines while the ticks go to 2: being hidden stops the drawing but not the
  // time step.
  d.DisplayOneComponent(&one);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(one.ticks, 2);
}

// ---- update -------------------------------------------------------------------------

TEST(Displayer, UpdateTicksEveryComponentAndRevisitsAnIndexWhenTheListGrows) {
  std::vector<std::string> log;
  RecordingDisplayer d;
  auto* a = new Painted(0, 0, 10, 10, 1, &log);
  auto* b = new Painted(0, 0, 10, 10, 2, &log);
  auto* inner = new Painted(0, 0, 5, 5, 3, &log);
  d.AddComponent(a);
  d.AddComponent(b);
  b->AddComponent(inner);
  bool added = false;
  // The flag is needed because growth makes the loop run the same index again, and adding on every
  // tick would never end.
  a->onTick = [&](Painted*) {
    if (!added) {
      added = true;
      d.AddComponent(new Painted(0, 0, 1, 1, 4, &log));
    }
  };
  d.Update(0.05f);
  EXPECT_EQ(a->ticks, 2);  // the same index ran again
  EXPECT_EQ(b->ticks, 1);
  EXPECT_EQ(inner->ticks, 1);
  EXPECT_EQ(static_cast<Painted*>(d.Children().back())->ticks, 1);
  EXPECT_TRUE(log.empty());
}

TEST(Displayer, UpdateDeliversTheQueuesOfTheComponentsAndOfTheDisplayer) {
  RecordingDisplayer d;
  auto* c = new Probe(0, 0, 10, 10, 1);
  d.AddComponent(c);
  // The close is queued before the key, yet the key still reaches its handler: the component is
  // freed only after the queues have been delivered.
  c->PostClose(3);
  c->QueueEvent(ComponentEvent(CE_KeyDown, nullptr));
  bool keySeen = false;
  GuiTest::Recorder heard;
  d.AddListener(&heard);
  c->AddOutputHandler(OE_KeyDown, heard.Handler());
  d.Update(0.05f);
  keySeen = !heard.Handled(OE_KeyDown).empty();
  EXPECT_TRUE(keySeen);
  EXPECT_TRUE(d.Children().empty());  // closed and deleted in the same update
  ASSERT_EQ(heard.Heard(OE_Closed).size(), 1u);
  EXPECT_EQ(heard.Heard(OE_Closed)[0].param1, 3);
}

// ---- closing --------------------------------------------------------------------

TEST(Displayer, ClosingDisablesHidesAndDeletesAtTheNextDeferredDelete) {
  RecordingDisplayer d;
  auto* top = new Component(0, 0, 50, 50, 1);
  auto* inner = new Component(0, 0, 10, 10, 2);
  d.AddComponent(top);
  top->AddComponent(inner);
  d.CloseComponentByID(2);
  EXPECT_FALSE(inner->IsVisible());
  EXPECT_TRUE(inner->IsRemoved());
  ASSERT_EQ(top->Children().size(), 1u);  // still there until the deferred delete
  d.CloseComponentByID(77);               // nobody: nothing
  d.CloseComponent(nullptr);
  // This one is closed while its closed child is still waiting, so a single deferred delete has to
  // deal with both.
  d.CloseComponent(top);
  d.DeletePendingComponents();
  EXPECT_TRUE(d.Children().empty());
}

TEST(Displayer, IsShownInTreeNeedsEveryParentVisible) {
  RecordingDisplayer d;
  auto* top = new Component(1);
  auto* inner = new Component(2);
  d.AddComponent(top);
  top->AddComponent(inner);
  EXPECT_TRUE(d.IsShownInTree(inner));
  // Only the parent is hidden; the inner component keeps its own visible flag, which alone would
  // answer true.
  top->SetVisible(false);
  EXPECT_FALSE(d.IsShownInTree(inner));
  EXPECT_FALSE(d.IsShownInTree(nullptr));
}

// ---- services -------------------------------------------------------------------

class FrameService : public Vek::RenderFrame {};

TEST(Displayer, WindowFrameEventsResizeWhileConnected) {
  RecordingDisplayer d;
  FrameService frame;
  auto* probe = new Probe(1);
  d.AddComponent(probe);
  d.ServiceAdded("WindowFrame", &frame);
  Vek::tRenderFrameEvent e;
  e.type = 1;
  e.width = 320;
  e.height = 200;
  frame.SendEvent(e);
  EXPECT_EQ(RecordingDisplayer::Rect(d.GetClientRect()), "0,0,320,200");
  e.height = 0;  // a size of 0 is no size
  frame.SendEvent(e);
  // Type 2 with a valid 320 by 100 is ignored too, so a resize needs type 1 as well as a real
  // size.
  e.type = 2;
  e.height = 100;
  frame.SendEvent(e);
  EXPECT_EQ(RecordingDisplayer::Rect(d.GetClientRect()), "0,0,320,200");
  d.ServiceRemoved("WindowFrame", &frame);
  // Connected, this event would set 320 by 100, so the unchanged height of 200 proves that the
  // link is cut.
  e.type = 1;
  frame.SendEvent(e);
  EXPECT_EQ(RecordingDisplayer::Rect(d.GetClientRect()), "0,0,320,200");
}

TEST(Displayer, ADisplayerLeavesTheFrameItJoinedWhenItDies) {
  // A frame that keeps a list of the handlers joined to it, to show who is left.
  struct JoinedFrame : FrameService {
    // The base is still called, so events are delivered as usual and the list is only a second
    // record.
    void AddHandler(Handler handler) override {
      joined.push_back(handler);
      FrameService::AddHandler(handler);
    }
    void RemoveHandler(Handler handler) override {
      std::erase(joined, handler);
      FrameService::RemoveHandler(handler);
    }
    std::vector<Handler> joined;
  } frame;
  {
    // ServiceRemoved is not called here, so leaving the frame falls to the destructor at the end
    // of the block.
    RecordingDisplayer d;
    d.ServiceAdded("WindowFrame", &frame);
    ASSERT_EQ(frame.joined.size(), 1u);
  }
  EXPECT_TRUE(frame.joined.empty());
  Vek::tRenderFrameEvent e;
  e.type = 1;
  e.width = 5;
  e.height = 5;
  frame.SendEvent(e);  // would reach a dead displayer
}

// A font asset of the tests' own: it answers "Font".
class FontAsset : public Ostra::Asset::OsAsset {
 public:
  bool Release() override { return false; }
  // Points into the asset itself, so the font lasts only as long as the asset does.
  void* Get(const char* property) override { return IsProperty(property, "Font") ? &font : nullptr; }
  GuiTest::FixedFont font;
};

class Loader : public Vek::Service::ServiceImpl<Ostra::Asset::IAssetLoader> {
 public:
  bool LoadAssets(const char*) override { return true; }
  void ReleaseAssets() override {}
  Ostra::Asset::OsAsset* Asset(Ostra::Asset::eOsAssetType, int) override { return nullptr; }
  Ostra::Asset::OsAsset* Asset(Ostra::Asset::eOsAssetType type, const char* name) override {
    // Counted before type and name are checked, so a count of 0 proves that the loader was never
    // asked.
    ++asked;
    return type == Ostra::Asset::AssetFont && std::string(name) == "GUI.Default" ? font : nullptr;
  }
  int AssetCount(Ostra::Asset::eOsAssetType) override { return 0; }
  Vek::Strings::XMLElement* AssetElement(Ostra::Asset::eOsAssetType, int) override { return nullptr; }
  void SetAsset(Ostra::Asset::eOsAssetType, int, Ostra::Asset::OsAsset*) override {}
  const char* AssetAttribute(Ostra::Asset::eOsAssetType, int, const char*) override { return ""; }
  Ostra::Asset::OsAsset* font = nullptr;
  int asked = 0;
};

TEST(Displayer, OnlyTheRegisteredAssetLoaderSetsTheDefaultFont) {
  LogViewer viewer;
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  RecordingDisplayer d;
  FontAsset asset;
  Loader registered, stranger;
  registered.font = &asset;
  stranger.font = &asset;

  // No loader registered, no sender: logged, handled.
  EXPECT_TRUE(d.ProcessNotification("AssetLoader.AssetsLoaded", nullptr));
  EXPECT_TRUE(viewer.Has("CComponentDisplayerBase No AssetLoader found"));

  env->SetService("AssetLoader", &registered);
  // The stranger offers the same font but is not the registered service, so it is refused without
  // a lookup.
  EXPECT_FALSE(d.ProcessNotification("AssetLoader.AssetsLoaded", &stranger));
  EXPECT_EQ(stranger.asked, 0);
  EXPECT_EQ(d.GetDefaultFont(), nullptr);
  EXPECT_FALSE(d.ProcessNotification("Other.AssetsLoaded", &registered));
  EXPECT_TRUE(d.ProcessNotification("AssetLoader.AssetsLoaded", &registered));
  EXPECT_EQ(d.GetDefaultFont(), &asset.font);

  registered.font = nullptr;  // no "GUI.Default": the font stays
  EXPECT_TRUE(d.ProcessNotification("AssetLoader.AssetsLoaded", &registered));
  EXPECT_EQ(d.GetDefaultFont(), &asset.font);
  // The environment outlives this test while the loader is local, so leaving it registered would
  // keep a pointer to a dead object.
  env->RemoveService("AssetLoader");
}

}  // namespace
