#include "gui/ComponentDisplayerBase.h"

#include <algorithm>
#include <cstring>

#include "core/Debug.h"
#include "core/Environment.h"
#include "devices/OsInput.h"
#include "platform/SystemColors.h"
#include "platform/Time.h"

namespace GUI {

namespace {

// The displayers alive, oldest first; the last one is the current one.
std::vector<ComponentDisplayerBase*>& LiveDisplayers() {
  static std::vector<ComponentDisplayerBase*> live;
  return live;
}

// The colour table's system colours by entry: 0 to 24 straight, then 26 to
// 30 (25 has none).
constexpr int kSystemColorOfEntry[30] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30};

std::uint32_t SwapRedBlue(std::uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

// a * b / c in 64 bits, truncating toward zero; c is not 0.
int Scale(std::int64_t a, std::int64_t b, std::int64_t c) { return static_cast<int>(a * b / c); }

}  // namespace

std::int64_t GetTickMilliseconds() {
  LARGE_INTEGER frequency{}, count{};
  if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart <= 0) return 0;
  // Through nanoseconds, in two parts so that no product overflows.
  const std::int64_t f = frequency.QuadPart, c = count.QuadPart;
  const std::int64_t ns = c / f * 1000000000 + c % f * 1000000000 / f;
  return ns / 1000000;
}

unsigned GetDoubleClickMilliseconds() { return GetDoubleClickTime(); }

std::uint32_t GetSystemColor(int index) { return GetSysColor(index); }

// ---- construction ---------------------------------------------------------------

ComponentDisplayerBase::ComponentDisplayerBase() {
  Vek::Service::Environment::Instance();
  for (int i = 0; i < 30; ++i) colors_[i] = SwapRedBlue(GetSystemColor(kSystemColorOfEntry[i])) | 0xFF000000u;
  colors_[30] = 0xFFFFFFFFu;
  colors_[31] = 0xFF000000u;
  colors_[32] = SwapRedBlue(GetSystemColor(COLOR_WINDOWTEXT)) | 0xFF000000u;
  colors_[33] = colors_[32];
  colors_[34] = 0xC0FFFFFFu;
  colors_[35] = 0xFF000000u;
  LiveDisplayers().push_back(this);
}

ComponentDisplayerBase::~ComponentDisplayerBase() {
  std::erase(LiveDisplayers(), this);
  if (input_) DisconnectInput(nullptr);
  if (windowFrame_) DisconnectWindowFrame(nullptr);
  DestroyChildren();
}

ComponentDisplayerBase* ComponentDisplayerBase::CurrentDisplayer() {
  auto& live = LiveDisplayers();
  return live.empty() ? nullptr : live.back();
}

// ---- look ---------------------------------------------------------------------------

std::uint32_t ComponentDisplayerBase::GetColor(int index) const {
  return index >= 0 && index < kColorCount ? colors_[index] : 0;
}

void ComponentDisplayerBase::SetColor(int index, std::uint32_t color) {
  if (index >= 0 && index < kColorCount) colors_[index] = color;
}

void ComponentDisplayerBase::LoadDefaultFont(Ostra::Asset::IAssetLoader* loader) {
  if (!loader) {
    LogToViewer("CComponentDisplayerBase No AssetLoader found");
    return;
  }
  // The loader and its asset are code of others: the displayer may not
  // outlive them.
  const ContainerWatch self(this);
  Ostra::Asset::OsAsset* asset = loader->Asset(Ostra::Asset::AssetFont, "GUI.Default");
  if (!asset || !self.Lives()) return;
  auto* font = static_cast<Vek::Font*>(asset->Get("Font"));
  if (font && self.Lives()) defaultFont_ = font;
}

void ComponentDisplayerBase::SetSkinSection(int piece, const OsTextureSection& section, std::uint32_t value) {
  if (piece >= 0 && piece < kSkinPieceCount) skinSections_[piece] = SectionEntry(section, value);
}

ComponentDisplayerBase::SectionEntry ComponentDisplayerBase::GetSkinSection(int piece) const {
  return piece >= 0 && piece < kSkinPieceCount ? skinSections_[piece] : SectionEntry();
}

std::uint32_t ComponentDisplayerBase::SetTextureSection(unsigned piece, const OsTextureSection& section,
                                                        std::uint32_t value) {
  textureSections_[piece] = SectionEntry(section, value);
  return value;
}

ComponentDisplayerBase::SectionEntry ComponentDisplayerBase::GetTextureSection(unsigned piece) const {
  auto it = textureSections_.find(piece);
  return it == textureSections_.end() ? SectionEntry() : it->second;
}

// ---- clip and offset stacks -----------------------------------------------------

void ComponentDisplayerBase::PushClipAndOffset(int x, int y, int width, int height, int offsetX, int offsetY) {
  clipStack_.emplace_back(x, y, SaturateToInt(std::int64_t{x} + width), SaturateToInt(std::int64_t{y} + height));
  offsetStack_.emplace_back(offsetX, offsetY);
}

void ComponentDisplayerBase::PopClipAndOffset() {
  if (!clipStack_.empty()) {
    const math::tRect<int> r = clipStack_.back();
    clipStack_.pop_back();
    SetClipRect(r.left, r.top, SaturateToInt(std::int64_t{r.right} - r.left),
                SaturateToInt(std::int64_t{r.bottom} - r.top));
  }
  if (!offsetStack_.empty()) {
    const math::vector2<int> o = offsetStack_.back();
    offsetStack_.pop_back();
    SetOffset(o.x, o.y);
  }
}

void ComponentDisplayerBase::GetClipAndOffset(int* x, int* y, int* width, int* height, int* offsetX, int* offsetY) {
  if (!clipStack_.empty()) {
    const math::tRect<int>& r = clipStack_.back();
    if (x) *x = r.left;
    if (y) *y = r.top;
    if (width) *width = SaturateToInt(std::int64_t{r.right} - r.left);
    if (height) *height = SaturateToInt(std::int64_t{r.bottom} - r.top);
  }
  if (!offsetStack_.empty()) {
    if (offsetX) *offsetX = offsetStack_.back().x;
    if (offsetY) *offsetY = offsetStack_.back().y;
  }
}

// ---- closing ------------------------------------------------------------------------

// Its handling of being disabled or hidden may destroy it, or the displayer.
void ComponentDisplayerBase::CloseComponent(Component* component) {
  if (!component) return;
  const ContainerWatch self(this), lives(component);
  component->Enable(false);
  if (!self.Lives() || !lives.Lives()) return;
  component->SetVisible(false);
  if (!self.Lives() || !lives.Lives()) return;
  if (Component* parent = component->GetParent())
    parent->DeleteComponent(component);
  else
    DeleteComponent(component);
}

void ComponentDisplayerBase::CloseComponentByID(unsigned id) {
  if (Component* found = FindComponent(static_cast<std::int32_t>(id))) CloseComponent(found);
}

void ComponentDisplayerBase::DeletePendingComponents() { ComponentContainer::DeletePendingComponents(true); }

// ---- the display pass -----------------------------------------------------------

// Every tick and drawing call of the pass may destroy anything it reaches,
// the displayer itself among it: each step of the pass watches the displayer
// and the component it came back to, and a pass whose displayer died ends
// at once, touching nothing of it again (its clip and offset stacks and its
// deferred deletes went with it).

void ComponentDisplayerBase::DisplayTopLevel(Component* c, int ox, int oy, bool checked) {
  const math::vector2<int> pos = c->GetPosition();
  const int px = SaturateToInt(std::int64_t{pos.x} + ox), py = SaturateToInt(std::int64_t{pos.y} + oy);
  SetClipRect(px, py, c->GetWidth(), c->GetHeight());
  SetOffset(px, py);
  // Nothing is drawn into a clip without pixels.
  if (clipEmpty_) return;
  const ContainerWatch self(this), lives(c);
  c->DisplayNonClient(this);
  if (!self.Lives() || !lives.Lives()) return;
  const math::tRect<int> area = c->GetClientArea();
  if (!self.Lives() || !lives.Lives()) return;
  const math::vector2<int> client = c->GetClientOffset();
  if (!self.Lives() || !lives.Lives()) return;
  const int x = SaturateToInt(std::int64_t{px} + client.x), y = SaturateToInt(std::int64_t{py} + client.y);
  const int w = SaturateToInt(std::int64_t{area.right} - area.left),
            h = SaturateToInt(std::int64_t{area.bottom} - area.top);
  if (checked && !(w > 0 && h > 0 && std::int64_t{x} + w > 0 && std::int64_t{y} + h > 0)) return;
  SetClipRect(x, y, w, h);
  SetOffset(x, y);
  if (!clipEmpty_) DisplayComponent(c);
}

namespace {

// Ticks the children of a level in order and draws each one that is visible
// after its tick, even one that left the level in it. The next child is the
// one after the child just drawn, searched again, so that a list changed
// meanwhile leaves no stale position behind; the level ends when that child
// has left it or was destroyed, or when the level itself was.
// The level ends, too, when the displayer that draws it was destroyed.
template <class Draw>
void TickAndDrawChildren(ComponentDisplayerBase* displayer, ComponentContainer* level, float elapsed, Draw draw) {
  const ContainerWatch displayerLives(displayer), levelLives(level);
  Component* c = level->GetFirstChild();
  while (c) {
    const ContainerWatch lives(c);
    c->Tick(elapsed);
    if (!lives.Lives() || !displayerLives.Lives()) return;
    if (c->IsVisible()) draw(c);
    c = displayerLives.Lives() && levelLives.Lives() && lives.Lives() ? level->GetNextChild(c) : nullptr;
  }
}

}  // namespace

void ComponentDisplayerBase::Display() {
  if (children_.empty()) return;
  PushClipState();
  int ox = 0, oy = 0;
  GetClipAndOffset(nullptr, nullptr, nullptr, nullptr, &ox, &oy);
  const ContainerWatch self(this);
  TickAndDrawChildren(this, this, elapsed_, [&](Component* c) { DisplayTopLevel(c, ox, oy, true); });
  if (!self.Lives()) return;
  PopClipAndOffset();
  SetOffset(ox, oy);
  DeletePendingComponents();
}

void ComponentDisplayerBase::DisplayTree(float elapsed, ComponentContainer* root) {
  if (!root) return;
  elapsed_ = elapsed;
  PushClipState();
  int ox = 0, oy = 0;
  GetClipAndOffset(nullptr, nullptr, nullptr, nullptr, &ox, &oy);
  // In plain order, over the children root had at the start: one that left
  // or was destroyed before its turn is passed over; one that leaves in its
  // tick is still drawn.
  const ContainerWatch self(this);
  root->ForEachChild([&](Component* c) {
    const ContainerWatch lives(c);
    c->Tick(elapsed_);
    if (!self.Lives()) return true;
    if (lives.Lives() && c->IsVisible()) DisplayTopLevel(c, ox, oy, false);
    return !self.Lives();
  });
  if (!self.Lives()) return;
  PopClipAndOffset();
  SetOffset(ox, oy);
  DeletePendingComponents();
}

void ComponentDisplayerBase::DisplayOneComponent(Component* c) {
  if (!c) return;
  PushClipState();
  int ox = 0, oy = 0;
  GetClipAndOffset(nullptr, nullptr, nullptr, nullptr, &ox, &oy);
  const ContainerWatch self(this), lives(c);
  c->Tick(elapsed_);
  if (!self.Lives()) return;
  if (!lives.Lives() || !c->IsVisible()) {
    PopClipAndOffset();
    return;
  }
  DisplayTopLevel(c, ox, oy, true);
  if (!self.Lives()) return;
  PopClipAndOffset();
  SetOffset(ox, oy);
  DeletePendingComponents();
}

void ComponentDisplayerBase::DisplayComponent(Component* c) {
  if (!c || !c->IsVisible()) return;
  const ContainerWatch self(this), lives(c);
  c->Display(this);
  if (self.Lives() && lives.Lives()) DisplayChildren(c);
}

void ComponentDisplayerBase::DisplayChildren(Component* c) {
  if (!c || c->Children().empty()) return;
  // Drawing descends through the levels by calls: below this many nested
  // levels nothing more is drawn, so a tree of any depth draws on the stack
  // it has.
  if (childLevels_ >= kMaxDrawnLevels) return;
  // The count of levels is the displayer's: a level whose drawing destroyed
  // the displayer leaves it alone.
  struct Level {
    explicit Level(ComponentDisplayerBase* displayer) : self(displayer), levels_(displayer->childLevels_) { ++levels_; }
    ~Level() {
      if (self.Lives()) --levels_;
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    const ContainerWatch self;
    int& levels_;
  } level(this);
  PushClipState();
  int x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0;
  GetClipAndOffset(&x, &y, &w, &h, &ox, &oy);
  if (w != 0 && h != 0 && !clipEmpty_) {
    const math::tRect<int> clip(x, y, SaturateToInt(std::int64_t{x} + w), SaturateToInt(std::int64_t{y} + h));
    TickAndDrawChildren(this, c, elapsed_, [&](Component* d) { DisplayChild(d, {ox, oy}, clip); });
    if (!level.self.Lives()) return;
  }
  PopClipAndOffset();
  SetOffset(ox, oy);
}

void ComponentDisplayerBase::DisplayChild(Component* d, const math::vector2<int>& offset,
                                          const math::tRect<int>& clip) {
  if (!d) return;
  math::tRect<int> parentArea(0, 0, 500000, 500000);
  const ContainerWatch self(this), lives(d);
  if (Component* parent = d->GetParent()) parentArea = parent->GetClientArea();
  if (!self.Lives() || !lives.Lives()) return;
  const math::tRect<int> r(offset.x, offset.y,
                           SaturateToInt(std::int64_t{offset.x} + parentArea.right - parentArea.left),
                           SaturateToInt(std::int64_t{offset.y} + parentArea.bottom - parentArea.top));
  const math::vector2<int> pos = d->GetPosition();
  const int bx = SaturateToInt(std::int64_t{offset.x} + pos.x), by = SaturateToInt(std::int64_t{offset.y} + pos.y);
  math::tRect<int> b(bx, by, SaturateToInt(std::int64_t{bx} + d->GetWidth()),
                     SaturateToInt(std::int64_t{by} + d->GetHeight()));
  if (!b.Overlaps(clip) || !b.Overlaps(r)) return;
  b = b.Intersect(clip).Intersect(r);
  SetClipRect(b.left, b.top, b.right - b.left, b.bottom - b.top);
  SetOffset(bx, by);
  if (!clipEmpty_) {
    d->DisplayNonClient(this);
    if (!self.Lives() || !lives.Lives()) return;
  }

  const math::vector2<int> client = d->GetClientOffset();
  if (!self.Lives() || !lives.Lives()) return;
  const math::tRect<int> area = d->GetClientArea();
  if (!self.Lives() || !lives.Lives()) return;
  const int cx = SaturateToInt(std::int64_t{bx} + client.x), cy = SaturateToInt(std::int64_t{by} + client.y);
  math::tRect<int> c(cx, cy, SaturateToInt(std::int64_t{cx} + area.right - area.left),
                     SaturateToInt(std::int64_t{cy} + area.bottom - area.top));
  if (!c.Overlaps(clip) && !c.Overlaps(r)) return;
  c = c.Intersect(clip).Intersect(r);
  SetClipRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
  SetOffset(cx, cy);
  if (!clipEmpty_) DisplayComponent(d);
}

// ---- the update -----------------------------------------------------------------

namespace {

// A child whose tick changes its parent's number of children is visited
// again at the same index. That counts as a revisit only while the child just
// visited still stands at the index (a child that took the place of one that
// left is visited for the first time), and a child is revisited only this many
// times in one pass. One level of the walk makes at most this many visits more
// than one per child it had when its walk began and per child of a generous
// allowance for those added during the pass, so a pass ends whatever the ticks
// do.
constexpr int kMaxRevisits = 3;
constexpr std::size_t kAddedAllowance = 64;
constexpr std::size_t kNoLevel = static_cast<std::size_t>(-1);

// The walk of one level by index, as the update makes it. It watches its
// container: the destruction of the container (by any tick or event handler
// the walk calls) tells the walk which levels are gone.
struct UpdateLevel final : ContainerWatch {
  UpdateLevel(std::size_t& lostFrom, std::size_t depth, Component* c, ComponentContainer* owner)
      : ContainerWatch(owner), lostFrom(lostFrom), depth(depth), component(c), container(owner) {}

  void Lost() override { lostFrom = std::min(lostFrom, depth); }

  // The child to visit next, or null when the level is done.
  Component* Next() {
    const std::vector<Component*>& children = container->Children();
    if (visits == 0) maxVisits = (children.size() + kAddedAllowance) * (kMaxRevisits + 1);
    if (index >= children.size() || visits >= maxVisits) return nullptr;
    ++visits;
    countBefore = children.size();
    visiting = children[index];
    return children[index];
  }
  // After the visit of the child at index, which may have left or died.
  void Visited() {
    const std::vector<Component*>& children = container->Children();
    if (children.size() == countBefore) {
      ++index;
      revisits = 0;
    } else if (index < children.size() && children[index] == visiting) {
      if (++revisits > kMaxRevisits) {
        ++index;
        revisits = 0;
      }
    } else {
      revisits = 0;
    }
  }

  std::size_t& lostFrom;  // the walk's outermost level whose container was destroyed
  const std::size_t depth;
  Component* component;  // null for the displayer's own level
  ComponentContainer* container;
  std::size_t index = 0;
  std::size_t countBefore = 0;
  const Component* visiting = nullptr;  // compared, never read: it may be gone
  int revisits = 0;
  std::size_t visits = 0;
  std::size_t maxVisits = 0;
};

// The levels of the walk, the outermost first.
class UpdateWalk {
 public:
  void Enter(Component* c, ComponentContainer* owner) { levels_.emplace_back(lostFrom_, levels_.size(), c, owner); }
  bool Empty() const { return levels_.empty(); }
  UpdateLevel& Top() { return levels_.back(); }
  // The innermost level is done: it goes, and its parent level's visit of it
  // is over.
  void Leave() {
    levels_.pop_back();
    if (!levels_.empty()) levels_.back().Visited();
  }
  // Drops every level from the outermost one whose container was destroyed
  // on; the level outside them goes on. True when any level went.
  bool DropLost() {
    if (lostFrom_ == kNoLevel) return false;
    while (levels_.size() > lostFrom_ + 1) levels_.pop_back();
    lostFrom_ = kNoLevel;
    Leave();
    return true;
  }

 private:
  std::size_t lostFrom_ = kNoLevel;
  std::vector<UpdateLevel> levels_;
};

}  // namespace

// A tick or a delivery that destroys the displayer ends the update there.
void ComponentDisplayerBase::Update(float elapsed) {
  elapsed_ = elapsed;
  const ContainerWatch self(this);
  UpdateLevels(nullptr, elapsed);
  if (!self.Lives()) return;
  ProcessQueuedComponentEvents();
  if (!self.Lives()) return;
  DeletePendingComponents();
}

void ComponentDisplayerBase::UpdateComponent(Component* c, float elapsed) {
  if (c) UpdateLevels(c, elapsed);
}

// Each component ticks, then its children are updated by index, then the
// events queued at it are delivered. The levels are kept on a stack of the
// walk's own, so the depth of the tree costs no call depth. Whatever a tick or
// a delivery destroys, the walk goes on with the levels that live.
void ComponentDisplayerBase::UpdateLevels(Component* first, float elapsed) {
  UpdateWalk walk;
  if (first) {
    walk.Enter(first, first);
    first->Tick(elapsed);
  } else {
    walk.Enter(nullptr, this);
  }
  walk.DropLost();
  while (!walk.Empty()) {
    UpdateLevel& top = walk.Top();
    if (Component* child = top.Next()) {
      walk.Enter(child, child);
      child->Tick(elapsed);
      walk.DropLost();
      continue;
    }
    if (Component* done = top.component) {
      done->EventListener<ComponentEvent>::ProcessQueuedEvents();
      if (top.Lives()) done->ProcessQueuedComponentEvents();
    }
    if (!walk.DropLost()) walk.Leave();
  }
}

// Over the top-level components the displayer has at the start, as watches:
// a handler may destroy any of them.
void ComponentDisplayerBase::SendEventToTree(const ComponentEvent& event) {
  ForEachChild([this, &event](Component* c) { SendEventToSubtree(c, event); });
}

// Parents before their children (VisitSubtree).
void ComponentDisplayerBase::SendEventToSubtree(Component* c, const ComponentEvent& event) {
  if (c) VisitSubtree(c, true, [&event](Component* v) { v->HandleEvent(event); });
}

bool ComponentDisplayerBase::IsShownInTree(Component* c) const {
  if (!c) return false;
  for (; c; c = c->GetParent())
    if (!c->IsVisible()) return false;
  return true;
}

// ---- coordinates ----------------------------------------------------------------

void ComponentDisplayerBase::SetVirtualSize(const math::vector2<int>& real, const math::vector2<int>& virtualSize) {
  realWidth_ = real.x;
  realHeight_ = real.y;
  virtualWidth_ = virtualSize.x;
  virtualHeight_ = virtualSize.y;
  clientRect_ = math::tRect<int>(0, 0, real.x, real.y);
}

math::vector2<int> ComponentDisplayerBase::ScreenToVirtual(const math::vector2<int>& p) const {
  if (virtualWidth_ == 0 || realWidth_ == 0) return p;
  math::vector2<int> out(Scale(virtualWidth_, p.x, realWidth_), p.y);
  if (realHeight_ != 0) out.y = Scale(virtualHeight_, p.y, realHeight_);
  return out;
}

math::vector2<int> ComponentDisplayerBase::VirtualToScreen(const math::vector2<int>& p) const {
  if (virtualWidth_ == 0 || realWidth_ == 0) return p;
  math::vector2<int> out(Scale(realWidth_, p.x, virtualWidth_), p.y);
  if (virtualHeight_ != 0) out.y = Scale(realHeight_, p.y, virtualHeight_);
  return out;
}

void ComponentDisplayerBase::ScreenToVirtual(int* x, int* y, int* width, int* height) const {
  if (!x || !y || !width || !height || virtualWidth_ == 0 || realWidth_ == 0) return;
  const int left = Scale(virtualWidth_, *x, realWidth_);
  *width = Scale(virtualWidth_, std::int64_t{*x} + *width, realWidth_) - left;
  *x = left;
  if (realHeight_ == 0) return;
  const int top = Scale(*y, virtualHeight_, realHeight_);
  *height = Scale(std::int64_t{*y} + *height, virtualHeight_, realHeight_) - top;
  *y = top;
}

void ComponentDisplayerBase::VirtualToScreen(int* x, int* y, int* width, int* height) const {
  if (!x || !y || !width || !height || virtualWidth_ == 0 || realWidth_ == 0) return;
  const int left = Scale(realWidth_, *x, virtualWidth_);
  *width = Scale(realWidth_, std::int64_t{*x} + *width, virtualWidth_) - left;
  *x = left;
  if (virtualHeight_ == 0) return;
  const int top = Scale(*y, realHeight_, virtualHeight_);
  *height = Scale(std::int64_t{*y} + *height, realHeight_, virtualHeight_) - top;
  *y = top;
}

math::tRect<int> ComponentDisplayerBase::VirtualToScreen(const math::tRect<int>& rect) const {
  const math::vector2<int> a = VirtualToScreen(math::vector2<int>(rect.left, rect.top));
  const math::vector2<int> b = VirtualToScreen(math::vector2<int>(rect.right, rect.bottom));
  return {a.x, a.y, b.x, b.y};
}

void ComponentDisplayerBase::SetSize(int width, int height) {
  const math::vector2<int> size = ScreenToVirtual(math::vector2<int>(width, height));
  clientRect_.right = clientRect_.left + size.x;
  clientRect_.bottom = clientRect_.top + size.y;
  ComponentEvent resized(CE_DisplayerResized, nullptr);
  resized.x = width;
  resized.y = height;
  SendEventToTree(resized);
}

void ComponentDisplayerBase::OnWindowFrameEvent(const Vek::tRenderFrameEvent& event) {
  if (event.type == 1 && event.width != 0 && event.height != 0) SetSize(event.width, event.height);
}

// ---- service --------------------------------------------------------------------

void ComponentDisplayerBase::ConnectInput(Vek::IService* service) {
  auto* input = dynamic_cast<Ostra::OsInput*>(service);
  if (!input) return;
  if (input_ && input_ != input) input_->RemoveListener(this);
  input_ = input;
  input_->AddListener(this);
}

// The service given (or, for null, the one connected) stops sending to this
// displayer.
void ComponentDisplayerBase::DisconnectInput(Vek::IService* service) {
  Ostra::OsInput* input = service ? dynamic_cast<Ostra::OsInput*>(service) : input_;
  if (input) input->RemoveListener(this);
  if (!service || input == input_) input_ = nullptr;
}

void ComponentDisplayerBase::ConnectWindowFrame(Vek::IService* service) {
  auto* frame = dynamic_cast<Vek::RenderFrame*>(service);
  if (!frame) return;
  if (windowFrame_ && windowFrame_ != frame) DisconnectWindowFrame(nullptr);
  windowFrame_ = frame;
  frame->AddHandler(Vek::RenderFrame::Handler(this, &ComponentDisplayerBase::OnWindowFrameEvent));
}

void ComponentDisplayerBase::DisconnectWindowFrame(Vek::IService* service) {
  Vek::RenderFrame* frame = service ? dynamic_cast<Vek::RenderFrame*>(service) : windowFrame_;
  if (frame) frame->RemoveHandler(Vek::RenderFrame::Handler(this, &ComponentDisplayerBase::OnWindowFrameEvent));
  if (!service || frame == windowFrame_) windowFrame_ = nullptr;
}

void ComponentDisplayerBase::ServiceInit() {
  Vek::IEnvironment* env = GetEnvironment();
  if (!env) return;
  ConnectWindowFrame(env->GetService("WindowFrame"));
  ConnectInput(env->GetService("Input"));
}

void ComponentDisplayerBase::ServiceAdded(const char* name, Vek::IService* service) {
  if (!name) return;
  if (std::strcmp(name, "WindowFrame") == 0) ConnectWindowFrame(service);
  if (std::strcmp(name, "Input") == 0) ConnectInput(service);
}

void ComponentDisplayerBase::ServiceRemoved(const char* name, Vek::IService* service) {
  if (!name) return;
  if (std::strcmp(name, "WindowFrame") == 0 && service) DisconnectWindowFrame(service);
  if (std::strcmp(name, "Input") == 0) {
    if (service) DisconnectInput(service);
    input_ = nullptr;
  }
}

void ComponentDisplayerBase::ServiceExit() {
  if (Vek::IEnvironment* env = GetEnvironment()) {
    if (Vek::IService* frame = env->GetService("WindowFrame")) DisconnectWindowFrame(frame);
    if (Vek::IService* input = env->GetService("Input")) DisconnectInput(input);
  }
  input_ = nullptr;
}

bool ComponentDisplayerBase::ProcessNotification(const char* text, Vek::IService* sender) {
  if (!text || std::strcmp(text, "AssetLoader.AssetsLoaded") != 0) return false;
  // Only the registered loader speaks for the assets.
  Vek::IEnvironment* env = GetEnvironment() ? GetEnvironment() : Vek::Service::Environment::Instance();
  Vek::IService* registered = env->GetService("AssetLoader");
  if (sender != registered) return false;
  LoadDefaultFont(dynamic_cast<Ostra::Asset::IAssetLoader*>(sender));
  return true;
}

}  // namespace GUI
