// Vek::Gamebase::Framework: an application shell of its own. An application
// derives from it and gets a settings store (the framework is itself a
// LocalRegistry, registered as "Application"), the command line, a value
// storage with the user and application folders, a render frame, a localised
// string database, key bindings, and sound, input and music services loaded
// from plug-in libraries, with silent fallbacks for sound and music. Plug-in
// changes are sent to the listeners as frame events.
//
// The application window is a member: the shell's window service, made
// with the framework (registering "SubclassManager" and "Window") and
// reporting to the framework's hooks. An application creates its window
// through AppWindow().Create.
//
// What the plug-in loads call out to (the frame-event listeners, the
// plug-ins, the environment's services) may destroy the framework: the
// loads and the start-up then return at once (a watch on life_,
// core/Watch.h).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Common/Grafik/ContextDescriptor.h"
#include "core/AppWindowOwner.h"
#include "core/EventProducer.h"
#include "core/IOStream.h"
#include "core/LocalRegistry.h"
#include "core/RenderFrame.h"
#include "core/String.h"
#include "core/Watch.h"
#include "core/Win32Window.h"
#include "devices/OsInput.h"
#include "devices/Sound.h"
#include "gamebase/Assets.h"
#include "gamebase/Database.h"
#include "gamebase/Table.h"
#include "gamebase/ValueStorage.h"
#include "platform/Types.h"

namespace Vek::Gamebase {

// A frame event: what the framework tells its listeners.
struct tOsFrameEvent {
  enum : std::int32_t {
    SoundChanged = 2,  // a sound plug-in was loaded, or the silent sound took its place
    InputChanged = 3,  // an input plug-in was loaded
    MusicChanged = 9,  // a music plug-in was loaded, or its library or export was missing
  };
  std::int32_t Type = 0;
  std::int32_t Param1 = 0;
  std::int32_t Param2 = 0;
  Vek::string Text;
};

class Framework : public EventProducer<tOsFrameEvent>, public LocalRegistry {
 public:
  // Frame-event listeners and registry-change listeners, side by side.
  using EventProducer<tOsFrameEvent>::AddListener;
  using EventProducer<tOsFrameEvent>::RemoveListener;
  using LocalRegistry::AddListener;
  using LocalRegistry::RemoveListener;

  // The chunk id of the settings in a chunk file.
  static constexpr std::uint16_t kSettingsChunk = 0xF100;

  struct tDisplayMode {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Depth = 0;
    bool FullScreen = false;
  };
  // What the application's window is made with.
  struct tWindowSettings {
    std::int32_t Width = 800;
    std::int32_t Height = 600;
    Vek::string Caption = "Sample Application";
    bool PopupStyle = false;
    bool SecondFlag = false;
    std::uint16_t IconId = 0;
    std::int32_t Values[4] = {15, 0, 0, 0};
  };
  struct tRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  };

  // Splits the process's command line, listens to its own settings and
  // registers "ValueStorage", "Application" and "FileLocator"; the window
  // member registers "SubclassManager" and "Window".
  Framework();
  // Removes "SubclassManager" (while it is the window member's),
  // "ValueStorage", "Application" and "FileLocator"; plug-ins still loaded
  // are released. The window member removes "Window" as it goes.
  ~Framework() override;
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // The settings chunk; saving answers false when the stream did not take
  // every byte of it.
  virtual bool SaveSettings(IIOStream& stream);
  virtual bool LoadSettings(IIOStream& stream);

  // The application's own: set-up and one pass of its work.
  virtual bool Initialize() = 0;
  virtual bool Update() = 0;

  // Drives the application; the default says it must be overridden.
  virtual std::int32_t Run();
  // Switches, plug-ins, volumes. Always true.
  virtual bool Startup();
  virtual void ShutdownPlugins();
  virtual void ReservedHook1() {}
  virtual void ReservedHook2() {}
  virtual void OnChar(std::uint32_t character) { (void)character; }
  virtual void OnKeyDown(std::uint32_t virtualKey) { (void)virtualKey; }
  virtual void ReservedHook3(std::uint32_t value) { (void)value; }
  virtual void OnSize() {}
  virtual void OnPaint() {}

  // Command line.
  void ParseCommandLine();
  // Splits the given UTF-8 line instead of the process's.
  void ParseCommandLine(const Vek::string& line);
  bool HasParameter(const char* name) const;
  Vek::string GetParameterValue(const Vek::string& name) const;
  const Vek::string& CommandLine() const { return commandLine_; }
  const std::list<Vek::string>& Arguments() const { return arguments_; }

  // Plug-ins. Each loader releases the current interface first; a null name
  // leaves the silent sound or music (input has none).
  OsSound* LoadSoundPlugin(const char* fileName);
  Ostra::OsInput* LoadInputPlugin(const char* fileName);
  OsMusic* LoadMusicPlugin(const char* fileName);
  OsSound* Sound() const { return sound_; }
  OsMusic* Music() const { return music_; }
  Ostra::OsInput* Input() const { return input_; }

  // Languages of the language table (numbers as the database's).
  // The user's default language identifier (GetUserDefaultLangID) when the
  // table holds it, or there is no table or it holds no language; else
  // English (LANG_ENGLISH, 9) when the table holds it; else the user's.
  std::uint32_t PreferredLanguage() const;
  std::uint32_t NextLanguage(std::uint32_t language) const;
  std::uint32_t PreviousLanguage(std::uint32_t language) const;
  bool HasLanguage(std::uint32_t language) const;
  void SetLanguageTable(Vek::Database::Table* table) { languageTable_ = table; }

  // Window hooks and flags.
  void SetActive(bool active) { active_ = active; }
  bool IsActive() const { return active_; }
  void RequestExit(std::int32_t code) {
    exitCode_ = code;
    exitRequested_ = true;
  }
  bool ExitRequested() const { return exitRequested_; }
  std::int32_t ExitCode() const { return exitCode_; }
  bool IsCursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible);
  void InvalidateWindow();
  void MarkPending() { pending_ = true; }
  // What the application window reports to.
  Ostra::IAppWindowOwner& WindowOwner() { return windowOwner_; }
  // The application window; it reports to WindowOwner().
  Ostra::Win32Window& AppWindow() { return window_; }

  // Folders.
  bool SetupFolders(const Vek::string& applicationName, const Vek::string& userSubFolder);
  Vek::string AppPath(const Vek::string& name);
  Vek::string UserPath(const Vek::string& name);
  const Vek::string& ApplicationName() const { return applicationName_; }

  // Settings and key bindings.
  void OnRegistryChange(LocalRegistryEvent event, const Vek::string& name);
  void ResetBindings();
  void SetBinding(std::uint32_t id, std::uint32_t virtualKey) { bindings_[id] = virtualKey; }
  void RemoveBinding(std::uint32_t id) { bindings_.erase(id); }
  std::uint32_t KeyBinding(std::uint32_t id) const;
  bool IsBoundKeyDown(std::uint32_t id) const;
  bool IsBoundKeyPressedOnce(std::uint32_t id) const;
  const std::map<std::uint32_t, std::uint32_t>& Bindings() const { return bindings_; }

  // Assets of the asset loader. A build whose old objects (or the image
  // loader) destroy the framework ends there and answers false. The release
  // gives back the loader it released, or null when there was none or an
  // object's destructor took it away.
  bool LoadAssets();
  Ostra::Asset::IAssetLoader* ReleaseAssets();
  Vek::Graphic::ContextDescriptor& Image(const Vek::string& name);
  Vek::Graphic::ContextDescriptor& ImageSection(const Vek::string& name);
  std::int32_t LayeredMapCount();
  Vek::string LayeredMapFile(const Vek::string& name);
  Vek::string LayeredMapFile(std::int32_t index);
  Vek::string LayeredMapName(std::int32_t index);
  Vek::string ParameterList(const Vek::string& table, const Vek::string& key);
  std::int32_t ParameterListCount(const Vek::string& table);
  Vek::string ParameterName(const Vek::string& table, std::int32_t index);
  Vek::string ScriptFile(const Vek::string& name);
  Vek::string ScriptText(const Vek::string& name);
  Vek::string ValueList(const Vek::string& table, std::uint32_t index);
  std::int32_t ValueTableCount(const Vek::string& table);
  std::int32_t ValueListInt(const Vek::string& table, std::int32_t index);
  const std::vector<Ostra::Asset::tAnimation>& Animations() const { return animations_; }

  // Members an application reads and sets.
  ValueStorage& Storage() { return valueStorage_; }
  Vek::RenderFrame& Frame() { return renderFrame_; }
  Vek::Database::Database& Texts() { return database_; }
  tDisplayMode& DisplayMode() { return displayMode_; }
  tDisplayMode& WindowMode() { return windowMode_; }
  tWindowSettings& WindowSettings() { return windowSettings_; }
  tRect& WindowRect() { return windowRect_; }
  std::int32_t FxVolume() const { return fxVolume_; }
  std::int32_t MusicVolume() const { return musicVolume_; }
  bool OptionFlag() const { return optionFlag_; }
  void SetOptionFlag(bool flag) { optionFlag_ = flag; }
  bool Pending() const { return pending_; }
  Vek::string& SoundLibraryName() { return soundLibraryName_; }
  Vek::string& InputLibraryName() { return inputLibraryName_; }
  Vek::string& MusicLibraryName() { return musicLibraryName_; }
  Vek::string& SpareLibraryName() { return spareLibraryName_; }

 private:
  // Passes the window's reports on to the framework's hooks.
  class WindowHooks : public Ostra::IAppWindowOwner {
   public:
    explicit WindowHooks(Framework& framework) : framework_(framework) {}
    void SetActive(bool active) override { framework_.SetActive(active); }
    void RequestExit(int code) override { framework_.RequestExit(code); }
    bool IsCursorVisible() override { return framework_.IsCursorVisible(); }
    void OnSize() override { framework_.OnSize(); }
    void OnPaint() override { framework_.OnPaint(); }
    void OnKeyDown(WPARAM virtualKey) override { framework_.OnKeyDown(static_cast<std::uint32_t>(virtualKey)); }
    void OnChar(WPARAM character) override { framework_.OnChar(static_cast<std::uint32_t>(character)); }

   private:
    Framework& framework_;
  };

  // LoadLibraryA of the name as given, then of the application file of it;
  // on success the "GetInterface" export, or null.
  template <class Interface>
  Interface* LoadPlugin(const char* fileName, HMODULE& library);
  static void FreePlugin(HMODULE& library);
  void ReleaseSound();
  void ReleaseMusic();
  void ReleaseInput();
  void SendFrameEvent(std::int32_t type);
  Ostra::Asset::IAssetLoader* Loader(bool logMissing, const char* missingLine) const;

  ValueStorage valueStorage_;
  std::map<std::uint32_t, std::uint32_t> bindings_;
  Vek::string commandLine_;
  bool active_ = false;
  bool cursorVisible_ = true;
  bool cursorSuppressed_ = false;
  bool exitRequested_ = false;
  std::int32_t exitCode_ = 0;
  Vek::RenderFrame renderFrame_;
  tDisplayMode displayMode_;
  HMODULE soundLibrary_ = nullptr;
  HMODULE inputLibrary_ = nullptr;
  HMODULE musicLibrary_ = nullptr;
  Vek::string soundLibraryName_;
  Vek::string musicLibraryName_;
  Vek::string inputLibraryName_;
  Vek::string spareLibraryName_;
  WindowHooks windowOwner_{*this};
  Ostra::Win32Window window_;
  std::list<Vek::string> arguments_;
  Vek::Database::Table* languageTable_ = nullptr;
  Vek::string applicationName_;
  OsMusic* music_ = nullptr;
  OsSound* sound_ = nullptr;
  Ostra::OsInput* input_ = nullptr;
  std::int32_t musicVolume_ = 80;
  std::int32_t fxVolume_ = 100;
  bool optionFlag_ = false;
  Vek::Database::Database database_;
  std::vector<Ostra::Asset::tAnimation> animations_;
  tWindowSettings windowSettings_;
  bool pending_ = true;
  tRect windowRect_;
  tDisplayMode windowMode_;
  Vek::Watched life_;
};

}  // namespace Vek::Gamebase
