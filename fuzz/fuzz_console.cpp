// Console command lines typed into the frame's window: every byte of the
// input is a character the console's line editor receives (a line feed ends
// the line as Enter does), so each line goes through the frame's own
// commands. The frame's store starts empty each run.
#include <cstddef>
#include <cstdint>

#include "Common/Grafik/GFXPage.h"
#include "core/Debug.h"
#include "platform/Start.h"
#include "platform/Windows.h"
#include "shell/Rondel2d.h"

namespace {

class ConsoleFrame : public Rondel2d {
 public:
  bool Init() override { return Create2d(160, 100, 16, Rondel::FlagCaption); }
  void Exit() override {}
  void UpdateFixed() override {}
  void UpdateFrame(float) override {}
  void DisplayFrame(Vek::Graphic::GFXPage*) override {}
  using RDGameStateManager<Vek::Graphic::GFXPage>::HandleEvent;
  bool HandleEvent(const RondelEvent&) override { return false; }
};

ConsoleFrame* Frame() {
  static ConsoleFrame* frame = [] {
    LogSettings::Instance().OutputMask = 0;
    Platform::Start("headless");
    auto* f = new ConsoleFrame();  // lives as long as the process
    if (!f->Init()) __builtin_trap();
    f->AddImage("logo", new Vek::Graphic::Image(4, 2, 16));
    f->ToggleConsole();
    return f;
  }();
  return frame;
}

// Messages the commands posted (a close request among them) are dropped.
void Drain() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 14) return 0;
  ConsoleFrame* frame = Frame();
  HWND window = frame->GetHWND();
  for (std::size_t i = 0; i < size; ++i) {
    const WPARAM c = data[i] == '\n' ? 13 : data[i];
    SendMessageA(window, WM_CHAR, c, 0);
    if (frame->ConsoleInput().Length() > 200) __builtin_trap();
  }
  SendMessageA(window, WM_CHAR, 13, 0);
  SendMessageA(window, WM_KEYDOWN, VK_F3, 0);  // the last line back
  SendMessageA(window, WM_CHAR, 13, 0);
  if (frame->Lines().size() > Console::kMaxLines) __builtin_trap();
  Drain();
  static_cast<LocalRegistry*>(frame)->Clear();
  if (frame->IsFullscreen()) frame->ToggleFullscreen();
  return 0;
}
