/*
 * Splits the command line into arguments, loads the sound, input and music libraries, and sets up
 * the folders of an application. The constructor puts the framework's services into the
 * environment under fixed names, and the destructor takes them out after releasing the plug-ins.
 * Each loader first releases what it replaces, then stores the new interface in its member before
 * initialising it, so that a failure or the framework's end can release it. SetupFolders sets the
 * application folder in which a library is looked for second, so it belongs before Startup.
 */
#include "gamebase/Framework.h"

#include <utility>

#include "core/AppWindow.h"
#include "core/Conversion.h"
#include "core/Debug.h"
#include "core/Environment.h"
#include "core/FileLocator.h"
#include "core/PathUtil.h"
#include "platform/CommandLine.h"
#include "platform/Module.h"
#include "platform/System.h"
#include "platform/WindowManager.h"
#include "winhelpers/FileUtil.h"

namespace Vek::Gamebase {

namespace {

// The length test comes first because a pair of quotes with nothing between them yields an empty
// argument. An argument that starts with a slash counts as a switch, even if it is meant as a
// path.
bool IsSwitch(const Vek::string& argument) {
  return argument.Length() >= 1 && (argument[0] == '-' || argument[0] == '/');
}

}  // namespace

Framework::Framework() {
  // The hooks object is declared before the window, so it is built first and outlives it.
  window_.SetOwner(&windowOwner_);
  ParseCommandLine();
  // Both bases have an AddListener; the qualified name picks the one for registry changes.
  LocalRegistry::AddListener(Listener(this, &Framework::OnRegistryChange));
  IEnvironment* environment = Vek::Service::Environment::Instance();
  environment->SetService("ValueStorage", &valueStorage_);
  environment->SetService("Application", static_cast<LocalRegistry*>(this));
  environment->SetService("FileLocator", &Vek::IO::FileLocator::Instance());
}

Framework::~Framework() {
  // Plug-in interfaces belong to their libraries: let go of them before the
  // libraries could be unloaded with the process.
  ShutdownPlugins();
  IEnvironment* environment = Vek::Service::Environment::Instance();
  // A window service made after the framework holds the name now.
  if (environment->GetService("SubclassManager") == static_cast<Vek::IService*>(&window_.Handlers()))
    environment->RemoveService("SubclassManager");
  environment->RemoveService("ValueStorage");
  environment->RemoveService("Application");
  environment->RemoveService("FileLocator");
}

std::int32_t Framework::Run() {
  LogToViewer("%s", "Override Framework::Run!");
  return -1;
}

// ---------------------------------------------------------------------------
// Command line

void Framework::ParseCommandLine() {
  const WCHAR* line = GetCommandLineW();
  // The process's line normally starts with the program's own path, which then becomes the first
  // argument.
  ParseCommandLine(Vek::Conversion::UTF16ToUTF8(line ? std::u16string(line) : std::u16string()));
}

// Spaces part arguments and quotes keep them together: app -f "a b" gives app, -f and a b. Text
// right before an opening quote joins the quoted part, so -x"a b" gives the single argument -xa b.
// A backslash has no special meaning.
void Framework::ParseCommandLine(const Vek::string& line) {
  commandLine_ = line;
  arguments_.clear();
  Vek::string current;
  const std::uint32_t length = line.Length();
  for (std::uint32_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (c == '"') {
      // A quoted stretch, spaces included, up to the closing quote or the end.
      std::uint32_t end = i + 1;
      while (end < length && line[end] != '"') ++end;
      current.AppendBytes(line.CStr() + i + 1, end - i - 1);
      // Only a closing quote ends the argument here, even an empty one. Without it the text runs
      // to the end of the line and is added after the loop.
      if (end < length) {
        arguments_.push_back(current);
        current = Vek::string();
      }
      // The loop's own increment then steps past the closing quote.
      i = end;
    } else if (c == ' ') {
      // The test keeps a run of spaces, or a space after a closing quote, from adding empty
      // arguments.
      if (current.Length() > 0) {
        arguments_.push_back(current);
        current = Vek::string();
      }
    } else {
      current += c;
    }
  }
  if (current.Length() > 0) arguments_.push_back(current);
}

// The match is exact, case included, while GetParameterValue ignores case.
bool Framework::HasParameter(const char* name) const {
  if (!name) return false;
  const Vek::string wanted(name);
  for (const Vek::string& argument : arguments_)
    if (IsSwitch(argument) && argument.SubStringFrom(1) == wanted) return true;
  return false;
}

// The value is simply the argument after the first matching switch, even if that is a switch
// itself: for -startuppath -w it is -w. An empty result means that the switch is absent, comes
// last or has an empty value.
Vek::string Framework::GetParameterValue(const Vek::string& name) const {
  const Vek::string wanted = ToUpper(name);
  for (auto it = arguments_.begin(); it != arguments_.end(); ++it) {
    if (!IsSwitch(*it) || ToUpper(it->SubStringFrom(1)) != wanted) continue;
    auto next = std::next(it);
    return next == arguments_.end() ? Vek::string() : *next;
  }
  return Vek::string();
}

// ---------------------------------------------------------------------------
// Plug-ins

bool Framework::Startup() {
  if (HasParameter("f")) displayMode_.FullScreen = true;
  // Tested second, so w wins when both switches are given. With neither, the mode set beforehand
  // stays.
  if (HasParameter("w")) displayMode_.FullScreen = false;
  // A load may end with the framework destroyed, so the watch is asked after each call, before the
  // next member is touched.
  const Vek::Watch lives(life_);
  if (soundLibraryName_.Length() == 0) soundLibraryName_ = "SoundPlug.dll";
  LoadSoundPlugin(soundLibraryName_.CStr());
  if (!lives.Lives()) return true;
  if (inputLibraryName_.Length() == 0) inputLibraryName_ = "InputPlug.dll";
  LoadInputPlugin(inputLibraryName_.CStr());
  if (!lives.Lives()) return true;
  if (musicLibraryName_.Length() == 0) musicLibraryName_ = "OggPlug.dll";
  LoadMusicPlugin(musicLibraryName_.CStr());
  if (!lives.Lives()) return true;
  if (sound_) sound_->SetMasterVolume(static_cast<std::uint32_t>(fxVolume_), 1);
  if (!lives.Lives()) return true;
  // Music can be null here, since a missing library or export leaves no silent music in its place.
  if (music_) music_->SetVolume(static_cast<std::uint32_t>(musicVolume_));
  return true;
}

// The handle stays in the library argument even when the export is missing, so the caller has to
// free it after a null result.
template <class Interface>
Interface* Framework::LoadPlugin(const char* fileName, HMODULE& library) {
  library = LoadLibraryA(fileName);
  if (!library) library = LoadLibraryA(valueStorage_.AppFile(fileName));
  if (!library) return nullptr;
  using GetInterface = Interface* (*)();
  auto getInterface = reinterpret_cast<GetInterface>(GetProcAddress(library, "GetInterface"));
  return getInterface ? getInterface() : nullptr;
}

void Framework::FreePlugin(HMODULE& library) {
  if (library) FreeLibrary(library);
  library = nullptr;
}

void Framework::SendFrameEvent(std::int32_t type) {
  tOsFrameEvent event;
  event.Type = type;
  // This comes last because a listener may destroy the framework.
  SendEvent(event);
}

// The plug-in and its library are taken out before the plug-in is told to
// let go, so that what its Release or the services told of its removal do
// (destroying the framework among it) finds them gone; the library is freed
// last in any case.
void Framework::ReleaseSound() {
  const Vek::Watch lives(life_);
  // Unlike the music and input releases, this one removes the service while the members still hold
  // the sound. If the framework is destroyed in this call, its destructor releases the sound, and
  // nothing is left to do here.
  Vek::Service::Environment::Instance()->RemoveService("Sound");
  if (!lives.Lives()) return;
  OsSound* const sound = std::exchange(sound_, nullptr);
  HMODULE library = std::exchange(soundLibrary_, nullptr);
  // The silent sound passes through here too, with a null library.
  if (sound) sound->Release();
  FreePlugin(library);
}

void Framework::ReleaseMusic() {
  // After these two exchanges only locals and the environment are used, so no watch is needed.
  OsMusic* const music = std::exchange(music_, nullptr);
  HMODULE library = std::exchange(musicLibrary_, nullptr);
  if (music) music->Release();
  Vek::Service::Environment::Instance()->RemoveService("Music");
  // The interface's code lives in the library, so unloading must follow its Release.
  FreePlugin(library);
}

void Framework::ReleaseInput() {
  Ostra::OsInput* const input = std::exchange(input_, nullptr);
  HMODULE library = std::exchange(inputLibrary_, nullptr);
  if (input) input->Release();
  Vek::Service::Environment::Instance()->RemoveService("Input");
  FreePlugin(library);
}

// Each step after a call that may destroy the framework is taken only while
// it lives. A load that the framework's end cut short answers null; one that
// ended with its frame event answers what it loaded, kept before the event.
OsSound* Framework::LoadSoundPlugin(const char* fileName) {
  const Vek::Watch lives(life_);
  ReleaseSound();
  if (!lives.Lives()) return nullptr;
  if (fileName) {
    auto* sound = LoadPlugin<OsSound>(fileName, soundLibrary_);
    if (sound) {
      sound_ = sound;
      const bool started = sound->Initialize(Vek::Service::Environment::Instance(), 16);
      if (!lives.Lives()) return nullptr;
      if (started) {
        Vek::Service::Environment::Instance()->SetService("Sound", static_cast<Vek::IService*>(sound));
        if (!lives.Lives()) return nullptr;
        SendFrameEvent(tOsFrameEvent::SoundChanged);
        return sound;
      }
    }
    // Reached when the library, the export or the initialisation failed. The second call releases
    // whatever was loaded and, having no name to load, ends with the silent sound.
    return LoadSoundPlugin(nullptr);
  }
  sound_ = &OsNullSound::Instance();
  InvalidateWindow();
  SendFrameEvent(tOsFrameEvent::SoundChanged);
  // Null means that no plug-in was loaded; Sound() still gives the silent one.
  return nullptr;
}

Ostra::OsInput* Framework::LoadInputPlugin(const char* fileName) {
  const Vek::Watch lives(life_);
  ReleaseInput();
  if (!lives.Lives() || !fileName) return nullptr;
  auto* input = LoadPlugin<Ostra::OsInput>(fileName, inputLibrary_);
  if (input) {
    input_ = input;
    const bool started = input->Initialize(Vek::Service::Environment::Instance());
    if (!lives.Lives()) return nullptr;
    // The second call only releases the failed plug-in; input has no silent form, and no event is
    // sent.
    if (!started) return LoadInputPlugin(nullptr);
  }
  if (!input_) {
    // A library without the export stays of no use.
    FreePlugin(inputLibrary_);
    return nullptr;
  }
  Ostra::OsInput* const loaded = input_;
  Vek::Service::Environment::Instance()->SetService("Input", static_cast<Vek::IService*>(loaded));
  if (!lives.Lives()) return nullptr;
  SendFrameEvent(tOsFrameEvent::InputChanged);
  return loaded;
}

OsMusic* Framework::LoadMusicPlugin(const char* fileName) {
  const Vek::Watch lives(life_);
  ReleaseMusic();
  if (!lives.Lives()) return nullptr;
  if (!fileName) {
    music_ = &OsNullMusic::Instance();
    return nullptr;
  }
  auto* music = LoadPlugin<OsMusic>(fileName, musicLibrary_);
  if (music) {
    music_ = music;
    // Music is registered before it is initialised, the reverse of sound and input. If it then
    // fails to start, the release in the second call removes the name again.
    Vek::Service::Environment::Instance()->SetService("Music", music);
    if (!lives.Lives()) return nullptr;
    const bool started = music->Initialize(Vek::Service::Environment::Instance());
    if (!lives.Lives()) return nullptr;
    if (!started) return LoadMusicPlugin(nullptr);
  } else {
    // Music stays null here, and the event below is still sent.
    FreePlugin(musicLibrary_);
  }
  OsMusic* const loaded = music_;
  SendFrameEvent(tOsFrameEvent::MusicChanged);
  return loaded;
}

// The destructor calls this as well, and there this version runs even if an application overrides
// it, because the derived part is already gone.
void Framework::ShutdownPlugins() {
  if (sound_) ReleaseSound();
  if (music_) ReleaseMusic();
  if (input_) ReleaseInput();
}

// ---------------------------------------------------------------------------
// Languages

std::uint32_t Framework::PreferredLanguage() const {
  const std::uint32_t user = GetUserDefaultLangID();
  if (!languageTable_ || languageTable_->LanguageCount() == 0) return user;
  if (languageTable_->HasLanguage(user)) return user;
  if (languageTable_->HasLanguage(LANG_ENGLISH)) return LANG_ENGLISH;
  return user;
}

// Wraps at the end: with three languages, index 2 leads to (2 + 1) % 3 = 0. A language not in the
// table comes back unchanged, and an empty table never reaches the division.
std::uint32_t Framework::NextLanguage(std::uint32_t language) const {
  if (!languageTable_) return language;
  const auto count = static_cast<int>(languageTable_->LanguageCount());
  for (int i = 0; i < count; ++i)
    if (languageTable_->LanguageID(i) == language) return languageTable_->LanguageID((i + 1) % count);
  return language;
}

// Adding the count keeps the dividend from going negative: with three languages, index 0 leads to
// (0 + 3 - 1) % 3 = 2, where -1 % 3 would give -1.
std::uint32_t Framework::PreviousLanguage(std::uint32_t language) const {
  if (!languageTable_) return language;
  const auto count = static_cast<int>(languageTable_->LanguageCount());
  for (int i = 0; i < count; ++i)
    if (languageTable_->LanguageID(i) == language) return languageTable_->LanguageID((i + count - 1) % count);
  return language;
}

bool Framework::HasLanguage(std::uint32_t language) const {
  return languageTable_ && languageTable_->HasLanguage(language);
}

// ---------------------------------------------------------------------------
// Window

void Framework::SetCursorVisible(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  // While the cursor is suppressed it stays hidden, although the flag records the wish to show it.
  SetCursor(!visible || cursorSuppressed_ ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
}

void Framework::InvalidateWindow() { window_.Invalidate(); }

// ---------------------------------------------------------------------------
// Folders

bool Framework::SetupFolders(const Vek::string& applicationName, const Vek::string& userSubFolder) {
  applicationName_ = applicationName;
  const Vek::string userFolder = Vek::PathUtil::Append(Win::Util::UserAppDataPath(), userSubFolder, "\\/");
  // The startuppath switch replaces the program's own folder; the constructor has already split
  // the command line by now.
  Vek::string appFolder = GetParameterValue("startuppath");
  if (appFolder.Length() == 0) appFolder = Win::Util::AppPath();
  valueStorage_.SetUserFolder(userFolder);
  valueStorage_.SetAppFolder(appFolder);
  Vek::IO::FileLocator::Instance().AddSourceFolder(userFolder.CStr());
  Vek::IO::FileLocator::Instance().AddSourceFolder(appFolder.CStr());
  if (userFolder.Length() > 0) {
    const Vek::string target(valueStorage_.UserFile(""));
    // On failure the folders and search sources set above stay in place; only the answer tells of
    // it.
    if (!Win::Util::CreateSubDir(target, "\\/")) {
      LogToViewer("%s", "CreateSubDir userAppData failed");
      return false;
    }
  }
  return true;
}

// Builds on the application folder that SetupFolders stores, so it belongs after that call, as
// does UserPath.
Vek::string Framework::AppPath(const Vek::string& name) { return Vek::string(valueStorage_.AppFile(name.CStr())); }

Vek::string Framework::UserPath(const Vek::string& name) { return Vek::string(valueStorage_.UserFile(name.CStr())); }

}  // namespace Vek::Gamebase
