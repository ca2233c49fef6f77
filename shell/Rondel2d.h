// The 2D application frame: the frame with a window page and a full-screen
// page, the fixed-step main loop, the switch between window and full-screen,
// screenshots, a software mouse cursor, named images and the game-state
// manager. It is the service "Application" and carries out the App.* global
// events on its states.
#pragma once

#include <cstdint>
#include <map>

#include "Common/Grafik/DirectXPage.h"
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GDIPage.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/GfxImage.h"
#include "Common/Grafik/Palette.h"
#include "core/EventQueue.h"
#include "shell/GameState.h"
#include "shell/Rondel.h"

class Rondel2d : public Rondel, public IGlobalEventListener, public RDGameStateManager<Vek::Graphic::GFXPage> {
 public:
  using GameState = IGameState<Vek::Graphic::GFXPage>;

  Rondel2d();
  ~Rondel2d() override;

  void Reset() override;
  bool Shutdown() override;
  int Run() override;
  bool ToggleFullscreen() override;

  // One logic step, one drawn frame's update (elapsed seconds) and its
  // drawing: the application's.
  virtual void UpdateFrame(float elapsed) = 0;
  virtual void DisplayFrame(Vek::Graphic::GFXPage* page) = 0;
  virtual void UpdateFixed() = 0;
  // The full-screen page while full-screen, else the window page.
  virtual Vek::Graphic::GFXPage* GetPage();
  virtual void SetPalette(const Palette& palette);
  // Creates the frame (Rondel::Create) and its pages; on failure the window
  // is gone again.
  virtual bool Create2d(int width, int height, int depth, int flags);
  // The handler "Rondel2d", first in the frame's chain.
  virtual LRESULT WindowProc2d(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // The App.* global events.
  void ProcessEvent(const tGlobalEvent& event) override;

  bool CreatePages();
  void DestroyPages();
  // Milliseconds per logic step.
  float GetFrameTime();
  // The next drawn frame goes to the file.
  void SaveScreenshot(const char* name);
  void TakeScreenshot(const char* name);
  // Null hides the software cursor; otherwise a copy is drawn every frame.
  void SetCursorImage(const Vek::Graphic::Image* image, int hotspotX, int hotspotY);
  void AddImage(const char* name, Vek::Graphic::Image* image);
  void RemoveImage(const char* name);
  Vek::Graphic::Image* LoadImage(const char* name);
  bool PrintText(int x, int y, const Vek::string& text);
  bool PrintText(int x, int y, const char* text);

  // The console overlay and its font.
  void DrawConsole();
  void CreateConsoleFont();

  // What Run does before its loop: the application's Init with the frame's
  // events going to the application; false when Init fails.
  bool Start();
  // One pass of the main loop; false once the loop is to end.
  bool RunPass();

  Vek::Graphic::GDIPage* WindowPage() const { return windowPage_; }
  Vek::Graphic::DirectXPage* FullscreenPage() const { return fullscreenPage_; }
  Vek::Font* ConsoleFont() const { return consoleFont_; }
  const std::map<Vek::string, Vek::Graphic::Image*>& Images() const { return images_; }
  unsigned PageDepth() const { return pageDepth_; }
  bool ScreenshotPending() const { return screenshotPending_; }
  const Vek::string& ScreenshotName() const { return screenshotName_; }
  bool CursorShown() const { return cursorShown_; }
  // Logic steps run so far.
  std::uint64_t StepCount() const { return stepCount_; }
  // Pages made so far (CreatePages): a page that is not the one drawn on
  // before has another count, wherever it lies in memory.
  std::uint64_t PagesMade() const { return pagesMade_; }

 protected:
  void HandleCommand(Vek::Tokenizer::TokenList& tokens, const Vek::string& line) override;
  // A press made for the screen before does not act in the new top state.
  void TopStateChanged() override { ForgetInputPresses(); }

  std::map<Vek::string, Vek::Graphic::Image*> images_;
  std::uint8_t pageDepth_ = 0;
  std::uint8_t requestedDepth_ = 0;
  int imagesCommand_ = 0;
  Vek::string screenshotName_;
  bool screenshotPending_ = false;
  int changeStateId_ = 0;
  int pushStateId_ = 0;
  int popStateId_ = 0;
  int shutDownId_ = 0;
  int toggleWindowId_ = 0;
  Vek::Graphic::Image cursorImage_{1, 1, 8};
  int hotspotX_ = 0;
  int hotspotY_ = 0;
  bool cursorShown_ = false;
  Vek::Graphic::GDIPage* windowPage_ = nullptr;
  Vek::Graphic::DirectXPage* fullscreenPage_ = nullptr;
  Palette palette_;
  Vek::Font* consoleFont_ = nullptr;

 private:
  static LRESULT HandlerProc2d(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void PumpMessages();
  void RunSteps();
  // The tick count, carried on past the wrap of the millisecond counter.
  double StepClockTicks();
  void DrawAndPresent();
  void ChangeStateByName(const Vek::string& text);
  void PaletteToPages();
  // The window's placement, for its return from the full screen.
  void KeepWindowPlacement();
  // Makes the pages again, full-screen or windowed; the window (also after a
  // failed switch to the full screen) takes the kept placement.
  bool SwitchPages(bool fullscreen);

  WPARAM lastMessageParam_ = 0;
  std::uint64_t stepCount_ = 0;
  std::uint64_t pagesMade_ = 0;
  DWORD lastTick_ = 0;            // the tick count StepClockTicks read last
  std::uint64_t ticks_ = 0;       // and that count past the wraps since
  bool altWasDown_ = false;       // at the last active pass
  bool fullscreenStart_ = false;  // Create2d was asked to start full-screen
  int startModeX_ = 0;            // the full-screen mode Create2d tried
  int startModeY_ = 0;
};
