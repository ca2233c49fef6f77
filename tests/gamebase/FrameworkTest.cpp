// The framework: command line, plug-ins and their frame events, languages,
// cursor, folders.
#include <functional>

#include "core/FileLocator.h"
#include "core/Win32Window.h"
#include "devices/DXSound.h"
#include "gamebase/SimpleTable.h"
#include "platform/Time.h"
#include "platform/WindowManager.h"
#include "platform/testing/Clock.h"
#include "platform/testing/InputDevices.h"
#include "platform/testing/System.h"
#include "tests/gamebase/FrameworkTestSupport.h"
#include "winhelpers/FileUtil.h"

namespace {

using FrameworkTest::FrameworkFixture;
using FrameworkTest::PluginProbe;
using FrameworkTest::TestApp;
using Vek::Gamebase::tOsFrameEvent;

// Parses the line into the app and returns a copy of its arguments. The parsed arguments stay in
// the app, so later tests call this only for that effect and then query switches or start up.
std::vector<std::string> Split(FrameworkTest::TestApp& app, const std::string& line) {
  app.ParseCommandLine(Vek::string(line.c_str()));
  std::vector<std::string> out;
  // Copies by length, so an empty argument stays in the list as an empty string.
  for (const Vek::string& a : app.Arguments()) out.emplace_back(a.CStr(), a.Length());
  return out;
}

using Args = std::vector<std::string>;

// Each row fixes one rule. A run of spaces separates once, and a tab does not separate at all.
// Quotes may open inside an argument, but the closing quote ends it: -x"y z"w gives "-xy z" and
// then "w". An empty pair of quotes is an argument of its own, and an unclosed quote runs to the
// end of the line with its spaces kept.
TEST_F(FrameworkFixture, SplitsTheCommandLineAtSpacesAndQuotes) {
  const struct {
    const char* line;
    Args arguments;
  } cases[] = {
      {"game.exe", {"game.exe"}},
      {"game.exe  -f", {"game.exe", "-f"}},
      {"\"C:\\My Games\\game.exe\" -w", {"C:\\My Games\\game.exe", "-w"}},
      {"game.exe \"\" x", {"game.exe", "", "x"}},
      {"game.exe /startuppath \"D:\\a b\"", {"game.exe", "/startuppath", "D:\\a b"}},
      {"game.exe -x\"y z\"w", {"game.exe", "-xy z", "w"}},
      {"game.exe \"open  end", {"game.exe", "open  end"}},
      {"a\tb c", {"a\tb", "c"}},
      {"", {}},
  };
  // All rows go through one app, so each parse must replace the arguments of the one before. The
  // empty line at the end would otherwise still show "a\tb" and "c".
  for (const auto& c : cases) EXPECT_EQ(Split(*app, c.line), c.arguments) << c.line;
}

TEST_F(FrameworkFixture, TheProcessCommandLineStartsWithTheProgram) {
  app->ParseCommandLine();
  // An assertion rather than an expectation, because front() on an empty list is undefined.
  ASSERT_FALSE(app->Arguments().empty());
  const std::string program = app->Arguments().front().CStr();
  // Searches for the name instead of comparing, since the program may be started with a path
  // before it or an extension after it.
  EXPECT_NE(program.find("test_gamebase"), std::string::npos) << program;
}

TEST_F(FrameworkFixture, SwitchesAndTheirValues) {
  // Both - and / mark a switch, and the value of a switch is simply the argument after it, here
  // C:\x.
  Split(*app, "game.exe -F /startuppath C:\\x -w");
  EXPECT_FALSE(app->HasParameter("f"));  // letter case counts here
  EXPECT_TRUE(app->HasParameter("F"));
  EXPECT_TRUE(app->HasParameter("w"));
  // A switch must match as a whole; the beginning of a longer one does not count.
  EXPECT_FALSE(app->HasParameter("startuppat"));
  EXPECT_EQ(app->GetParameterValue("STARTUPPATH"), Vek::string("C:\\x"));  // but not here
  EXPECT_EQ(app->GetParameterValue("w"), Vek::string());                   // the last argument
  EXPECT_EQ(app->GetParameterValue("missing"), Vek::string());
  Split(*app, "game.exe - /");
  // A lone - or / is a switch whose name is empty.
  EXPECT_TRUE(app->HasParameter(""));
}

TEST_F(FrameworkFixture, TheWindowSwitchWinsOverFullScreen) {
  Split(*app, "game.exe -f");
  // Library names that lead nowhere keep real plug-ins out of this test, which is only about the
  // display mode.
  app->SoundLibraryName() = "Absent.dll";
  app->InputLibraryName() = "Absent.dll";
  app->MusicLibraryName() = "Absent.dll";
  app->Startup();
  EXPECT_TRUE(app->DisplayMode().FullScreen);
  // The second start-up runs on the same app, whose full-screen flag is still true from the first,
  // so -w has to clear the flag and not merely leave it unset.
  Split(*app, "game.exe -f -w");
  app->Startup();
  EXPECT_FALSE(app->DisplayMode().FullScreen);
}

TEST_F(FrameworkFixture, StartupWithoutPluginLibraries) {
  app->SoundLibraryName() = "Absent.dll";
  app->InputLibraryName() = "Absent.dll";
  app->MusicLibraryName() = "Absent.dll";
  EXPECT_TRUE(app->Startup());
  EXPECT_EQ(app->Sound(), &OsNullSound::Instance());
  EXPECT_EQ(Service("Sound"), nullptr);
  EXPECT_EQ(app->Input(), nullptr);
  EXPECT_EQ(app->Music(), nullptr);
  // The order is part of the check: sound is reported before music. A missing input library causes
  // no event, whereas missing sound and music libraries do.
  EXPECT_EQ(events.types, (std::vector<std::int32_t>{tOsFrameEvent::SoundChanged, tOsFrameEvent::MusicChanged}));
}

TEST_F(FrameworkFixture, StartupLoadsTheProjectsSoundAndInputPlugins) {
  // Set before any sound exists, so the volume has to be handed over when the plug-in is loaded;
  // the 40 turns up in MasterVolume below.
  app->SetVarI("FX.Volume", 40);
  EXPECT_TRUE(app->Startup());  // default names; there is no music library
  EXPECT_EQ(app->Sound(), &DXSound::Instance());
  // The service lookup returns the IService base, so the object is converted to that base before
  // the addresses are compared.
  EXPECT_EQ(Service("Sound"), static_cast<Vek::IService*>(&DXSound::Instance()));
  EXPECT_TRUE(DXSound::Instance().IsInitialized());
  EXPECT_EQ(DXSound::Instance().MasterVolume(1), 40u);
  ASSERT_NE(app->Input(), nullptr);
  EXPECT_TRUE(app->Input()->IsInitialized());
  EXPECT_EQ(Service("Input"), static_cast<Vek::IService*>(app->Input()));
  EXPECT_EQ(app->Music(), nullptr);
  EXPECT_EQ(events.types, (std::vector<std::int32_t>{tOsFrameEvent::SoundChanged, tOsFrameEvent::InputChanged,
                                                     tOsFrameEvent::MusicChanged}));

  app->ShutdownPlugins();
  // After a shutdown the sound is null, not the silent sound that a failed load leaves.
  EXPECT_EQ(app->Sound(), nullptr);
  EXPECT_EQ(app->Input(), nullptr);
  EXPECT_EQ(Service("Sound"), nullptr);
  EXPECT_EQ(Service("Input"), nullptr);
  EXPECT_FALSE(DXSound::Instance().IsInitialized());
}

TEST_F(FrameworkFixture, AFailingSoundPluginLeavesTheSilentSound) {
  // The probe resets the library's counters and keeps it loaded. The counts below therefore belong
  // to this one load and can still be read after the framework has let the library go.
  PluginProbe probe("TestPlugSOUNDFAILS.dll");
  ASSERT_TRUE(probe.Loaded());
  EXPECT_EQ(app->LoadSoundPlugin("TestPlugSOUNDFAILS.dll"), nullptr);
  EXPECT_EQ(probe.Call("Initialize"), 1);
  EXPECT_EQ(probe.Call("Channels"), 16);
  // A plug-in whose Initialize fails is still released, exactly once.
  EXPECT_EQ(probe.Call("Release"), 1);
  EXPECT_EQ(app->Sound(), &OsNullSound::Instance());
  EXPECT_EQ(Service("Sound"), nullptr);
  EXPECT_EQ(events.types, std::vector<std::int32_t>{tOsFrameEvent::SoundChanged});
}

// A library that loads but lacks the expected export ends like an absent one: silent sound, no
// input, no music, and events for sound and music only.
TEST_F(FrameworkFixture, PluginsWithoutTheExport) {
  EXPECT_EQ(app->LoadSoundPlugin("TestPlugNOEXPORT.dll"), nullptr);
  EXPECT_EQ(app->Sound(), &OsNullSound::Instance());
  EXPECT_EQ(app->LoadInputPlugin("TestPlugNOEXPORT.dll"), nullptr);
  EXPECT_EQ(app->LoadMusicPlugin("TestPlugNOEXPORT.dll"), nullptr);
  EXPECT_EQ(app->Music(), nullptr);
  EXPECT_EQ(events.types, (std::vector<std::int32_t>{tOsFrameEvent::SoundChanged, tOsFrameEvent::MusicChanged}));
}

TEST_F(FrameworkFixture, MusicPlugins) {
  {
    PluginProbe probe("TestPlugMUSICOK.dll");
    OsMusic* music = app->LoadMusicPlugin("TestPlugMUSICOK.dll");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(probe.Call("RegisteredFirst"), 1);
    EXPECT_EQ(Service("Music"), static_cast<Vek::IService*>(music));
    EXPECT_EQ(events.types, std::vector<std::int32_t>{tOsFrameEvent::MusicChanged});
    // Here the volume changes while the plug-in is already loaded, and the new value must reach it
    // at once.
    app->SetVarI("Music.Volume", 55);
    EXPECT_EQ(probe.Call("Volume"), 55);
    app->ShutdownPlugins();
    // Readable after the shutdown only because the probe still holds the library.
    EXPECT_EQ(probe.Call("Release"), 1);
    EXPECT_EQ(Service("Music"), nullptr);
  }
  // Forgets the events of the first half, so the final check sees only what the failing load
  // reports.
  events.types.clear();
  PluginProbe failing("TestPlugMUSICFAILS.dll");
  EXPECT_EQ(app->LoadMusicPlugin("TestPlugMUSICFAILS.dll"), nullptr);
  EXPECT_EQ(failing.Call("Release"), 1);
  // A music plug-in that fails to initialize leaves the silent music and no event. A library that
  // is missing or lacks the export leaves null and does send MusicChanged.
  EXPECT_EQ(app->Music(), &OsNullMusic::Instance());
  EXPECT_EQ(Service("Music"), nullptr);
  EXPECT_TRUE(events.types.empty());
}

// A frame-event listener may destroy the framework when told of a plug-in:
// the load, and the start-up that made it, return at once.
TEST_F(FrameworkFixture, AFrameEventListenerMayDestroyTheFramework) {
  // Destroys the framework from inside the framework's own notification, on the first event of the
  // chosen type. Events of other types pass, so a start-up can get beyond its sound and be cut off
  // at its input.
  class Destroyer : public EventListener<tOsFrameEvent> {
   public:
    Destroyer(std::unique_ptr<TestApp>& app, std::int32_t type) : app_(app), type_(type) {}
    bool HandleEvent(const tOsFrameEvent& event) override {
      if (event.Type == type_) app_.reset();
      return false;
    }

   private:
    // A reference to the fixture's own pointer, so the test sees it become null.
    std::unique_ptr<TestApp>& app_;
    std::int32_t type_;
  };
  struct Case {
    const char* what;
    std::int32_t type;
    // The framework passed in dies during the call, so an action must not touch it after the load
    // or start-up returns. The pointers that loads return are compared with null and never
    // followed.
    std::function<void(TestApp&)> act;
  };
  const Case cases[] = {
      {"the silent sound of the start-up", tOsFrameEvent::SoundChanged,
       [](TestApp& app) {
         app.SoundLibraryName() = "Absent.dll";
         app.Startup();
       }},
      {"the sound plug-in of the start-up", tOsFrameEvent::SoundChanged, [](TestApp& app) { app.Startup(); }},
      {"the input plug-in of the start-up", tOsFrameEvent::InputChanged, [](TestApp& app) { app.Startup(); }},
      {"an input plug-in", tOsFrameEvent::InputChanged,
       [](TestApp& app) { EXPECT_NE(app.LoadInputPlugin("InputPlug.dll"), nullptr); }},
      {"a music plug-in", tOsFrameEvent::MusicChanged,
       [](TestApp& app) { EXPECT_NE(app.LoadMusicPlugin("TestPlugMUSICOK.dll"), nullptr); }},
      {"a missing music plug-in", tOsFrameEvent::MusicChanged,
       [](TestApp& app) { EXPECT_EQ(app.LoadMusicPlugin("Absent.dll"), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has destroyed the framework. The first case uses the one from the fixture.
    if (!app) app = std::make_unique<TestApp>();
    Destroyer destroyer(app, c.type);
    app->AddListener(&destroyer);
    c.act(*app);
    EXPECT_EQ(app, nullptr);
    // Destroying the framework in the middle of a load must still take its services out of the
    // registry.
    EXPECT_EQ(Service("Sound"), nullptr);
    EXPECT_EQ(Service("Input"), nullptr);
    EXPECT_EQ(Service("Music"), nullptr);
  }
}

// Like sound, a failing input plug-in is initialized once and released once, but nothing takes its
// place and no event is sent.
TEST_F(FrameworkFixture, AFailingInputPluginLeavesNoInput) {
  PluginProbe probe("TestPlugINPUTFAILS.dll");
  EXPECT_EQ(app->LoadInputPlugin("TestPlugINPUTFAILS.dll"), nullptr);
  EXPECT_EQ(probe.Call("Initialize"), 1);
  EXPECT_EQ(probe.Call("Release"), 1);
  EXPECT_EQ(app->Input(), nullptr);
  EXPECT_EQ(Service("Input"), nullptr);
  EXPECT_TRUE(events.types.empty());
}

TEST_F(FrameworkFixture, ReplacingAPluginReleasesTheOldOne) {
  ASSERT_NE(app->LoadSoundPlugin("SoundPlug.dll"), nullptr);
  EXPECT_TRUE(DXSound::Instance().IsInitialized());
  // The old plug-in is given up even though the new one fails: the result is the silent sound, not
  // a return to DXSound.
  EXPECT_EQ(app->LoadSoundPlugin("TestPlugSOUNDFAILS.dll"), nullptr);
  EXPECT_FALSE(DXSound::Instance().IsInitialized());
  EXPECT_EQ(app->Sound(), &OsNullSound::Instance());
}

TEST_F(FrameworkFixture, BoundKeysAskTheInputPlugin) {
  Platform::Test::ResetInputDevices();  // the test's keyboard is the only one
  const unsigned keyboard = Platform::Test::AddStandardKeyboard();
  app->SetBinding(1, 0);
  // Without an input plug-in the query answers false instead of failing.
  EXPECT_FALSE(app->IsBoundKeyDown(1));  // no input service
  ASSERT_NE(app->LoadInputPlugin("InputPlug.dll"), nullptr);
  Ostra::OsInput& input = *app->Input();
  // Bindings hold the virtual key that the plug-in maps to, while the test keyboard is driven by
  // the untranslated code 57.
  const std::uint32_t space = input.MapKeyToVKey(57);
  app->SetBinding(1, space);
  Platform::VirtualClock::AdvanceMilliseconds(50);
  // Key states are read after an Update, so each change on the test keyboard is followed by one
  // before the next query.
  input.Update();
  EXPECT_FALSE(app->IsBoundKeyDown(1));
  Platform::Test::SetInputKey(keyboard, 57, true);
  Platform::VirtualClock::AdvanceMilliseconds(50);
  input.Update();
  EXPECT_TRUE(app->IsBoundKeyDown(1));
  // IsBoundKeyDown above left the press in place; this call is the one that consumes it, so the
  // same call right after answers false although the key is still held.
  EXPECT_TRUE(app->IsBoundKeyPressedOnce(1));
  EXPECT_FALSE(app->IsBoundKeyPressedOnce(1));  // the press is taken
  EXPECT_FALSE(app->IsBoundKeyDown(2));         // unbound
  EXPECT_EQ(app->KeyBinding(1), space);
  app->RemoveBinding(1);
  EXPECT_EQ(app->KeyBinding(1), 0u);
  // The key is still held down here, so the answer is false because the binding is gone.
  EXPECT_FALSE(app->IsBoundKeyDown(1));
}

TEST_F(FrameworkFixture, LanguagesOfTheLanguageTable) {
  Vek::Database::SimpleTable table;
  for (std::uint32_t language : {7u, 9u, 12u}) table.AddLanguage(language, 0);
  // With no table to search, the given language comes back unchanged.
  EXPECT_EQ(app->NextLanguage(7), 7u);  // no table yet
  Platform::Test::Facts().userLanguage = 5;
  EXPECT_EQ(app->PreferredLanguage(), 5u);
  app->SetLanguageTable(&table);
  // Stepping wraps at both ends: from 12 on to 7, and from 7 back to 12. A language the table
  // lacks, such as 8, comes back as it is.
  EXPECT_EQ(app->NextLanguage(7), 9u);
  EXPECT_EQ(app->NextLanguage(12), 7u);
  EXPECT_EQ(app->PreviousLanguage(7), 12u);
  EXPECT_EQ(app->NextLanguage(8), 8u);
  EXPECT_TRUE(app->HasLanguage(12));
  EXPECT_FALSE(app->HasLanguage(5));
  // The user's language is 5, which the table lacks, so 9 is taken. A user language that the table
  // holds, such as 12 below, comes first.
  EXPECT_EQ(app->PreferredLanguage(), 9u);
  Platform::Test::Facts().userLanguage = 12;
  EXPECT_EQ(app->PreferredLanguage(), 12u);
  // The table is changed after it was handed over, and the app sees the change. With 9 gone as
  // well, the user's language 5 is returned even though the table does not hold it.
  table.RemoveLanguage(9);
  Platform::Test::Facts().userLanguage = 5;
  EXPECT_EQ(app->PreferredLanguage(), 5u);
}

TEST_F(FrameworkFixture, CursorIsSetOnlyWhenTheFlagChanges) {
  // A predefined system cursor is shared, so its handle can be compared directly later on.
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  app->SetCursorVisible(true);  // already visible: nothing
  EXPECT_EQ(GetCursor(), arrow);
  app->SetCursorVisible(false);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_FALSE(app->IsCursorVisible());
  // The app and its window owner interface must report the same flag.
  EXPECT_FALSE(app->WindowOwner().IsCursorVisible());
  app->SetCursorVisible(true);
  EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(FrameworkFixture, WindowReportsReachTheHooks) {
  Ostra::IAppWindowOwner& owner = app->WindowOwner();
  owner.SetActive(true);
  EXPECT_TRUE(app->IsActive());
  owner.RequestExit(3);
  EXPECT_TRUE(app->ExitRequested());
  EXPECT_EQ(app->ExitCode(), 3);
  // TestApp does not override Run, so this reaches the base version, which logs a message and
  // returns -1 whatever exit code was requested.
  EXPECT_EQ(app->Run(), -1);
  EXPECT_TRUE(ViewerSaw("Override Framework::Run!"));
}

TEST_F(FrameworkFixture, ServicesLiveWithTheFramework) {
  EXPECT_EQ(Service("ValueStorage"), static_cast<Vek::IService*>(&app->Storage()));
  // The inner cast chooses the LocalRegistry base, so that the IService address compared is the
  // one reached through it.
  EXPECT_EQ(Service("Application"), static_cast<Vek::IService*>(static_cast<LocalRegistry*>(app.get())));
  EXPECT_EQ(Service("FileLocator"), static_cast<Vek::IService*>(&Vek::IO::FileLocator::Instance()));
  app.reset();
  // The file locator is a separate instance reached through Instance(), yet its registration ends
  // with the framework too.
  for (const char* name : {"ValueStorage", "Application", "FileLocator"}) EXPECT_EQ(Service(name), nullptr) << name;
  // The new framework does not have the fixture's event recorder attached.
  app = std::make_unique<FrameworkTest::TestApp>();
}

TEST_F(FrameworkFixture, TheApplicationWindowComesAndGoesWithTheFramework) {
  Ostra::Win32Window& window = app->AppWindow();
  EXPECT_EQ(Service("Window"), static_cast<Vek::IService*>(&window));
  EXPECT_EQ(Service("SubclassManager"), static_cast<Vek::IService*>(&window.Handlers()));
  EXPECT_EQ(window.Owner(), &app->WindowOwner());
  // The window reference is dead from here on, so the checks that follow look up names only.
  app.reset();
  EXPECT_EQ(Service("Window"), nullptr);
  EXPECT_EQ(Service("SubclassManager"), nullptr);
  app = std::make_unique<FrameworkTest::TestApp>();
}

// A window service that was there before the framework keeps the services
// (the framework's window finds the names taken), and keeps them when the
// framework goes.
TEST_F(FrameworkFixture, AnEarlierWindowServiceKeepsItsServicesWhenTheFrameworkGoes) {
  // The fixture's framework must go first; its window would otherwise hold the names before the
  // local one is made.
  app.reset();
  Ostra::Win32Window window;
  app = std::make_unique<FrameworkTest::TestApp>();
  EXPECT_EQ(Service("Window"), static_cast<Vek::IService*>(&window));
  // The framework's window never got the names, so its end must not remove the entries of the
  // other window.
  app.reset();
  EXPECT_EQ(Service("SubclassManager"), static_cast<Vek::IService*>(&window.Handlers()));
  EXPECT_EQ(Service("Window"), static_cast<Vek::IService*>(&window));
  app = std::make_unique<FrameworkTest::TestApp>();
}

TEST_F(FrameworkFixture, SetupFoldersMakesTheUserFolder) {
  // The startup path switch decides the application folder, which AppPath puts before the file
  // name below.
  Split(*app, "game.exe /startuppath " + std::string(Win("app").CStr()));
  EXPECT_TRUE(app->SetupFolders("Game", "Studio\\Game"));
  EXPECT_EQ(app->ApplicationName(), Vek::string("Game"));
  // The second argument may name nested folders; both Studio and Game exist afterwards.
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("data/Studio/Game")));
  EXPECT_EQ(app->AppPath("a.txt"), Vek::string(temp_.Windows("app\\a.txt").c_str()));
  EXPECT_EQ(app->UserPath("s.dat"), Vek::string(temp_.Windows("data\\Studio\\Game\\s.dat").c_str()));
}

TEST_F(FrameworkFixture, SetupFoldersReportsAUserFolderItCannotMake) {
  ASSERT_TRUE(temp_.MakeFolder("data"));
  // A file stands where the first folder of the path is needed, so Blocked\Game cannot be made.
  // The data folder is created first so that the file has a place to go.
  ASSERT_TRUE(temp_.WriteFile("data/Blocked", "a file, not a folder"));
  EXPECT_FALSE(app->SetupFolders("Game", "Blocked\\Game"));
  EXPECT_TRUE(ViewerSaw("CreateSubDir userAppData failed"));
  // The folders stay set all the same.
  EXPECT_EQ(app->Storage().UserFolder(), Vek::string(temp_.Windows("data\\Blocked\\Game").c_str()));
}

}  // namespace
