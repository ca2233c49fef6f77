// Dispatching one mouse event through a user-interface tree of 1,000
// components: the routing from the root down to the component under the
// mouse, its default handling and the output event it generates; and trees
// read from descriptions that are very deep or very wide, the widest also
// after smaller ones in the same process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Common/Grafik/GFXPage.h"
#include "core/XML.h"
#include "gui/GUI.h"

namespace {

using namespace GUI;

// Counts what the root's listeners hear, so the output events go somewhere.
class Counter : public EventListener<OutputEvent> {
 public:
  bool HandleEvent(const OutputEvent&) override {
    ++count;
    return false;
  }
  long count = 0;
};

// Fills `parent` with children of equal width side by side, fanOuts[level]
// of them, and the same inside each of them for the levels after. Answers
// how many were made.
int Populate(ComponentContainer& parent, int width, int height, const std::vector<int>& fanOuts, std::size_t level,
             int& id) {
  if (level >= fanOuts.size()) return 0;
  const int fanOut = fanOuts[level];
  const int childWidth = width / fanOut;
  int made = 0;
  for (int i = 0; i < fanOut; ++i) {
    auto* c = new Component(i * childWidth, 0, childWidth, height, ++id);
    parent.AddComponent(c);
    ++made;
    const math::tRect<int> client = c->GetClientRect();
    made += Populate(*c, client.right, client.bottom, fanOuts, level + 1, id);
  }
  return made;
}

// 10 at the top, 9 inside each, 10 inside each of those: 10 + 90 + 900.
const std::vector<int> kThousand = {10, 9, 10};

// A tree of 1,000 components with the mouse over the last of the deepest.
void BM_DispatchMouseMoveDeep(benchmark::State& state) {
  ComponentContainer root;
  int id = 0;
  const int made = Populate(root, 90000, 600, kThousand, 0, id);
  Counter heard;
  root.AddListener(&heard);
  ComponentEvent move(CE_MouseMove, nullptr);
  move.x = 89935;  // inside the last child of the last child of the last
  move.y = 300;
  for (auto _ : state) benchmark::DoNotOptimize(root.HandleEvent(move));
  state.counters["components"] = made;
  state.counters["heard"] = static_cast<double>(heard.count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchMouseMoveDeep);

// The same number of components side by side under the root: the hit test
// walks all of them.
void BM_DispatchMouseMoveFlat(benchmark::State& state) {
  ComponentContainer root;
  for (int i = 0; i < 1000; ++i) root.AddComponent(new Component(i * 10, 0, 10, 10, i + 1));
  ComponentEvent move(CE_MouseMove, nullptr);
  move.x = 5;  // the first child: found last, from the top of the stack down
  move.y = 5;
  for (auto _ : state) benchmark::DoNotOptimize(root.HandleEvent(move));
  state.counters["components"] = 1000;
}
BENCHMARK(BM_DispatchMouseMoveFlat);

// One notice raised on every component of the 1,000 below one component (as
// a deletion does).
void BM_RaiseInSubtree(benchmark::State& state) {
  ComponentContainer root;
  auto* top = new Component(0, 0, 100000, 1000, 1);
  root.AddComponent(top);
  int id = 1;
  const int made = Populate(*top, 99990, 990, kThousand, 0, id);
  for (auto _ : state) top->RaiseEventInSubtree(OE_Moved);
  state.counters["components"] = made;
}
BENCHMARK(BM_RaiseInSubtree);

class Page : public Vek::Graphic::GFXPage {
 public:
  Page(int width, int height, unsigned depth) {
    SetSize(static_cast<unsigned>(width), height, depth);
    buffer_.assign(static_cast<std::size_t>(Pitch()) * static_cast<std::size_t>(height), 0);
    pixels_ = buffer_.data();
  }

 private:
  std::vector<std::uint8_t> buffer_;
};

Vek::Graphic::ContextDescriptor SkinPiece(int width, int height, unsigned rgb) {
  Vek::Graphic::ContextDescriptor piece;
  piece.CreateData(width, height, Vek::Graphic::ImageData::R5G6B5);
  piece.Box(0, 0, width, height, rgb);
  return piece;
}

// One update and one display pass of 200 skinned components on a 640 by 480
// page of the game's depth: 10 raised windows of 19 skinned buttons each.
void BM_UpdateAndDisplaySkinned200(benchmark::State& state) {
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  const int sizes[8][2] = {{4, 4}, {8, 4}, {4, 4}, {4, 8}, {4, 8}, {4, 4}, {8, 4}, {4, 4}};
  for (int i = 0; i < 8; ++i) {
    displayer->SetSkinPiece(i, SkinPiece(sizes[i][0], sizes[i][1], 0x808080u + static_cast<unsigned>(i)));
    displayer->SetSkinPiece(i + 8, SkinPiece(sizes[i][0], sizes[i][1], 0x404040u + static_cast<unsigned>(i)));
  }
  Page page(640, 480, 16);
  displayer->SetTargetPage(&page);
  displayer->SetSize(640, 480);
  int made = 0;
  for (int w = 0; w < 10; ++w) {
    auto* window = new GUIComponent((w % 5) * 128, (w / 5) * 240, 124, 236, w + 1);
    displayer->AddComponent(window);
    window->ModifyEdge(0x4, 0xFFFFFFFF);
    ++made;
    for (int b = 0; b < 19; ++b) {
      auto* button = new GUIComponent(4 + (b % 2) * 56, 4 + (b / 2) * 22, 52, 20, 100 + b);
      window->AddComponent(button);
      button->ModifyEdge(b % 3 == 0 ? 0x1 : 0x4, 0xFFFFFFFF);
      ++made;
    }
  }
  for (auto _ : state) {
    displayer->Update(0.05f);
    displayer->Display();
    benchmark::DoNotOptimize(page.Data());
  }
  state.counters["components"] = made;
  displayer->DeleteAllComponents(false);
  displayer->DeletePendingComponents();
  displayer->SetTargetPage(nullptr);
  for (int i = 0; i < 16; ++i) displayer->SetSkinPiece(i, Vek::Graphic::ContextDescriptor());
}
BENCHMARK(BM_UpdateAndDisplaySkinned200);

// A tree description read into components, one mouse event routed through
// it and the tree destroyed again: a chain as deep as the argument, or one
// component holding that many children. Doubling the argument should about
// double the time.
void TreeFromXML(benchmark::State& state, bool deep) {
  const int n = static_cast<int>(state.range(0));
  std::string text;
  if (deep) {
    for (int i = 0; i < n; ++i) text += R"(<C Class="Component" W="100" H="100">)";
    for (int i = 0; i < n; ++i) text += "</C>";
  } else {
    text = R"(<C Class="Component" W="100" H="100">)";
    for (int i = 0; i < n; ++i) text += R"(<C Class="Component" W="10" H="10"/>)";
    text += "</C>";
  }
  XML doc;
  doc.Parse(text.c_str(), static_cast<unsigned>(text.size()));
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  ComponentEvent move(CE_MouseMove, nullptr);
  move.x = 5;
  move.y = 5;
  for (auto _ : state) {
    Component* top = displayer->ComponentFromXML(doc.FirstElement());
    displayer->AddComponent(top);
    displayer->HandleEvent(move);
    displayer->DeleteComponent(top);
    displayer->DeletePendingComponents();
  }
  state.SetComplexityN(n);
}
void BM_DeepTreeFromXML(benchmark::State& state) { TreeFromXML(state, true); }
void BM_WideTreeFromXML(benchmark::State& state) { TreeFromXML(state, false); }
BENCHMARK(BM_DeepTreeFromXML)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideTreeFromXML)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One component holding `siblings` children read from its description, the
// children deleted and freed by an update, then the component itself: the
// work of the growth test of wide trees.
void LoadAndDestroySiblings(GUIComponentDisplayer& displayer, int siblings) {
  std::string text = R"(<C Class="Component">)";
  for (int i = 0; i < siblings; ++i) text += R"(<C Class="Component"/>)";
  text += "</C>";
  XML doc;
  doc.Parse(text.c_str(), static_cast<unsigned>(text.size()));
  Component* top = displayer.ComponentFromXML(doc.FirstElement());
  displayer.AddComponent(top);
  top->DeleteAllComponents(false);
  displayer.Update(0.0f);
  displayer.DeleteComponent(top);
  displayer.DeletePendingComponents();
}

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 50,000-sibling tree loaded and destroyed first, then again after the
// trees of 12,500 and 25,000 siblings: what the heap held before must not
// change its cost. Counters in milliseconds; the time is that of the tree
// after the others. For the first tree in a fresh process's heap, run it
// alone (--benchmark_filter=WideTreeFirstAndAfterSmallerOnes). The argument
// picks the class: 0 the plain component, 1 the GUIComponent that
// descriptions make in this system.
void BM_WideTreeFirstAndAfterSmallerOnes(benchmark::State& state) {
  GUIComponentDisplayer displayer;
  if (state.range(0) == 0)
    displayer.RegisterClass(
        "Component", [] { return static_cast<ICloneAble*>(new Component(0)); }, true);
  else
    displayer.RegisterClass("Component", &GUIComponent::Create, true);
  for (auto _ : state) {
    const double first = SecondsOf([&] { LoadAndDestroySiblings(displayer, 50000); });
    LoadAndDestroySiblings(displayer, 12500);
    LoadAndDestroySiblings(displayer, 25000);
    const double after = SecondsOf([&] { LoadAndDestroySiblings(displayer, 50000); });
    state.SetIterationTime(after);
    state.counters["first_ms"] = first * 1e3;
    state.counters["after_ms"] = after * 1e3;
  }
}
BENCHMARK(BM_WideTreeFirstAndAfterSmallerOnes)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
