// The application frame: the one object of a program that owns the
// application window, the frame settings, the console, the set-up of the
// sound and input services, and a bus of frame events through which window
// messages, input events and console lines reach the application.
//
// The frame is itself a named-variable store (the console's set, inc, dec
// and erase act on it); its settings ("frametime", "maxupdates", the
// resolution keys) live in a second store, Settings().
//
// What the frame calls out to (the listeners of its bus and of its stores,
// the application's overrides, the handlers of its window chains) may
// destroy the frame: the frame's code then returns at once, watching frameLife_
// (core/Watch.h) across such calls.
#pragma once

#include <cstdint>
#include <list>

#include "core/Console.h"
#include "core/DebugService.h"
#include "core/EventListener.h"
#include "core/EventProducer.h"
#include "core/LocalRegistry.h"
#include "core/String.h"
#include "core/SubclassManager.h"
#include "core/Watch.h"
#include "core/Win32Window.h"
#include "platform/Windows.h"
#include "shell/RondelEvent.h"

namespace Ostra {
class OsInput;
}

class Rondel : public LocalRegistry,
               public Console,
               public EventListener<RondelEvent>,
               public EventProducer<RondelEvent> {
 public:
  // Creation flags and run-time bits.
  static constexpr std::uint32_t FlagFullscreen = 0x01;
  static constexpr std::uint32_t FlagCaption = 0x02;
  static constexpr std::uint32_t FlagPaused = 0x08;
  static constexpr std::uint32_t FlagConsole = 0x10;
  static constexpr std::uint32_t FlagSizeable = 0x20;
  static constexpr std::uint32_t FlagCursorHidden = 0x40;
  static constexpr std::uint32_t FlagWindowsInput = 0x80;

  // Registers "SubclassManager", "Window", "GlobalQueue" and "Logger", sets
  // the setting defaults and prints the banner into the console.
  Rondel();
  ~Rondel() override;
  Rondel(const Rondel&) = delete;
  Rondel& operator=(const Rondel&) = delete;

  // The application's start-up and end.
  virtual bool Init() = 0;
  virtual void Exit() = 0;
  virtual void Reset();
  // Releases the input service and the window class; may run any number of
  // times.
  virtual bool Shutdown();
  virtual int Run() = 0;
  virtual void PostClose();
  virtual void ToggleConsole();
  virtual void Pause();
  virtual void Resume();
  virtual bool ToggleFullscreen();
  virtual HWND GetHWND();
  virtual HINSTANCE GetHInstance();
  // Opens the window (once), sets up sound and input (once each) and shows
  // the splash; false when a step fails.
  virtual bool Create(int width, int height, int depth, int flags);
  // The handler "Rondel" of the frame's chain.
  virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  using EventProducer<RondelEvent>::PostEvent;
  using EventProducer<RondelEvent>::SendEvent;
  // Queued in every listener, worked off at the next logic step.
  void PostEvent(const char* text, std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                 std::intptr_t p4);
  void PostEvent(std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4);
  // Delivered at once.
  void SendEvent(const char* text, std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3,
                 std::intptr_t p4);
  void SendEvent(std::uint32_t type, std::intptr_t p1, std::intptr_t p2, std::intptr_t p3, std::intptr_t p4);

  void ShowCursor(bool show);
  void SetCursorHandle(HCURSOR cursor);
  bool SetLockedFPS(int fps);
  Vek::string AppFile(const char* name);
  // Loads a WAVE file through the file system into the sound service; 0 on
  // failure.
  int LoadSound(const char* file, bool is3D);

  // The command line, split into arguments ("..." keeps blanks together).
  void ParseCommandLine();
  void ParseCommandLine(const char* commandLine);
  // An argument "-name" or "/name" exists (letter case counts).
  bool HasSwitch(const char* name) const;
  const std::list<Vek::string>& Arguments() const { return arguments_; }

  static LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The frame the window procedure reaches (the first one constructed).
  static Rondel* Frame();

  // A folder of the application's own below the current user's AppData
  // folder. The name is kept for the whole process; the folder is created
  // (with its parents) and true answered when it exists afterwards.
  static bool SetAppDataFolder(const Vek::string& name);
  // A file of that folder: the AppData folder, the stored name and name.
  static Vek::string AppDataFile(const Vek::string& name);

  LocalRegistry& Settings() { return settings_; }
  Ostra::Win32Window& WindowService() { return window_; }
  SubclassManager& Handlers() { return handlers_; }
  DebugService& Logger() { return debug_; }
  Ostra::OsInput* Input() const { return input_; }
  std::uint32_t Flags() const { return flags_; }
  bool IsActive() const { return active_; }
  bool IsQuitting() const { return quitting_; }
  bool IsFullscreen() const { return fullscreen_; }
  bool SoundInitialised() const { return soundInitialised_; }
  bool InputCreated() const { return inputCreated_; }
  const Vek::string& ConsoleInput() const { return consoleInput_; }
  const Vek::string& LastConsoleLine() const { return lastConsoleLine_; }

  HINSTANCE instance_ = nullptr;
  HCURSOR cursor_ = nullptr;
  Vek::string commandLine_;
  Vek::string applicationName_;
  std::uint16_t iconId_ = 0;

 protected:
  void HandleCommand(Vek::Tokenizer::TokenList& tokens, const Vek::string& line) override;
  // The console's line editing (only while the console is open).
  void EditConsoleLine(UINT message, WPARAM wParam);

  // The device services (sound, the input service the frame owns).
  bool SetUpSound();
  bool SetUpInput();
  void ReleaseInput();
  void UpdateInput();
  bool InputKeyPressedOnce(int button);
  // The one-shot presses and taps the input service holds are dropped; held
  // keys stay held (the console closing, another screen on top).
  void ForgetInputPresses();
  bool InputKeyDown(int button);
  bool InputAltPressed();
  int InputMouseX();
  int InputMouseY();
  int SoundCount();
  void PlaySound(int id);
  void LoopSound(int id);
  void StopSound(int id);
  void StopAllSounds();

  Vek::string lastConsoleLine_;
  Vek::string consoleInput_;
  bool quitting_ = false;
  DebugService debug_;
  LocalRegistry settings_;
  WINDOWPLACEMENT savedPlacement_{};
  Ostra::Win32Window window_;
  bool inputCreated_ = false;
  bool soundInitialised_ = false;
  bool fullscreen_ = false;
  std::uint32_t flags_ = 0;
  double lastStepTime_ = 0;
  std::list<Vek::string> arguments_;
  SubclassManager handlers_;
  bool active_ = false;
  Ostra::OsInput* input_ = nullptr;
  // Relays the input service's events to the frame's bus.
  class InputRelay;
  InputRelay* inputRelay_ = nullptr;
  Vek::Watched frameLife_;

 private:
  static LRESULT FrameChainProc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT HandlerProc(void* self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SetDefaults();
  void DrawSplash();
};
