// What the user-interface tests share: recorders of output events and
// component events, a log-viewer window that catches the log lines, and a
// font of fixed measures.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/Grafik/Font.h"
#include "gui/GUI.h"
#include "platform/Window.h"
#include "tests/core/ViewerLog.h"

namespace GuiTest {

// Hears output events as a listener and as an output handler.
class Recorder : public EventListener<GUI::OutputEvent> {
 public:
  bool HandleEvent(const GUI::OutputEvent& e) override {
    heard.push_back(e);
    return false;
  }
  void OnOutput(const GUI::OutputEvent& e) { handled.push_back(e); }
  GUI::OutputHandler Handler() { return GUI::OutputHandler(this, &Recorder::OnOutput); }

  // The events of one type, as heard by listening or by the handler.
  std::vector<GUI::OutputEvent> Heard(std::uint32_t type) const { return Of(heard, type); }
  std::vector<GUI::OutputEvent> Handled(std::uint32_t type) const { return Of(handled, type); }

  std::vector<GUI::OutputEvent> heard;
  std::vector<GUI::OutputEvent> handled;

 private:
  static std::vector<GUI::OutputEvent> Of(const std::vector<GUI::OutputEvent>& all, std::uint32_t type) {
    std::vector<GUI::OutputEvent> out;
    for (const auto& e : all)
      if (e.type == type) out.push_back(e);
    return out;
  }
};

// A component that keeps every event it handles and can be told to answer
// the drag query with an item.
class Probe : public GUI::Component {
 public:
  using GUI::Component::Component;
  bool HandleEvent(const GUI::ComponentEvent& e) override {
    received.push_back(e);
    if (e.type == GUI::CE_DragQuery && dragItem) {
      e.DragInfoParam()->item = dragItem;
      e.DragInfoParam()->offsetX = -2;
      e.DragInfoParam()->offsetY = -3;
      return true;
    }
    return GUI::Component::HandleEvent(e);
  }
  std::vector<std::uint32_t> Types() const {
    std::vector<std::uint32_t> t;
    for (const auto& e : received) t.push_back(e.type);
    return t;
  }
  bool Got(std::uint32_t type) const {
    for (const auto& e : received)
      if (e.type == type) return true;
    return false;
  }
  std::vector<GUI::ComponentEvent> received;
  GUI::Component* dragItem = nullptr;
};

// A font whose letters are 10 pixels wide and whose lines are 12 high.
class FixedFont : public Vek::Font {
 public:
  using Vek::Font::TextHeight;
  using Vek::Font::TextLength;
  int TextLength(const Vek::string& text) const override { return 10 * static_cast<int>(text.Length()); }
  int TextHeight(const Vek::string&) const override { return 12; }
};

// The shared log viewer, with the lines as the component tree writes them
// (one per call, ending in a line break).
using LogViewer = TestViewer::LogLines;

// A left-button mouse event of a type at a point.
inline GUI::ComponentEvent Mouse(std::uint32_t type, int x, int y, std::uint32_t buttons = 0) {
  GUI::ComponentEvent e(type, nullptr);
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  return e;
}

}  // namespace GuiTest

namespace GuiTest {

// A displayer without a page whose clip and offset only record: the clip
// rectangles and offsets it was given, with a clip and an offset of its own
// that PushClipState saves.
class RecordingDisplayer : public GUIComponentDisplayer {
 public:
  void SetClipRect(int x, int y, int width, int height) override {
    clip = math::tRect<int>(x, y, x + width, y + height);
    SetClipEmpty(width <= 0 || height <= 0);
    calls.push_back("clip " + Rect(clip));
  }
  void SetOffset(int x, int y) override {
    offset = math::vector2<int>(x, y);
    calls.push_back("offset " + std::to_string(x) + "," + std::to_string(y));
  }
  math::vector2<int> GetOffset() override { return offset; }
  void PushClipState() override {
    PushClipAndOffset(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, offset.x, offset.y);
    calls.push_back("push");
  }
  static std::string Rect(const math::tRect<int>& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  math::tRect<int> clip{0, 0, 640, 480};
  math::vector2<int> offset;
  std::vector<std::string> calls;
};

// A component that notes its ticks and drawing in a shared log, with the
// clip and offset the displayer had set at the time.
class Painted : public GUI::Component {
 public:
  Painted(int x, int y, int w, int h, std::int32_t id, std::vector<std::string>* log)
      : GUI::Component(x, y, w, h, id), log_(log) {}
  void Tick(float) override {
    ++ticks;
    if (onTick) onTick(this);
  }
  bool Display(GUI::ComponentDisplayerBase* d) override { return Note("client", d); }
  bool DisplayNonClient(GUI::ComponentDisplayerBase* d) override { return Note("frame", d); }
  int ticks = 0;
  std::function<void(Painted*)> onTick;
  std::function<void(Painted*)> onDisplay;

 private:
  bool Note(const char* what, GUI::ComponentDisplayerBase* d) {
    auto* r = static_cast<RecordingDisplayer*>(d);
    log_->push_back(std::to_string(GetID()) + " " + what + " " + RecordingDisplayer::Rect(r->clip) + " @" +
                    std::to_string(r->offset.x) + "," + std::to_string(r->offset.y));
    if (onDisplay) onDisplay(this);
    return true;
  }
  std::vector<std::string>* log_;
};

}  // namespace GuiTest
