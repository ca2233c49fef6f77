/*
 * Exercises the helpers that look up shell folders and write shortcuts, by saving links into a
 * temporary tree and reading them back. The fixture points the registry's shell-folder values at
 * folders of that tree, and those values decide where a link lands and whether a .desktop entry is
 * written beside it. Load reads links through the COM shell-link object instead of the helpers
 * under test, while desktop entries are compared as text. Links are expected to hold Win() paths
 * and desktop entries Host() paths for the same file. Later tests inject failures to check what
 * stays on disk.
 */
#include "winhelpers/Shell.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Shell.h"
#include "tests/winhelpers/Fixture.h"
#include "winhelpers/FileUtil.h"
#include "winhelpers/Registry.h"

namespace {

using WinHelpersTest::HelpersTest;
using WinHelpersTest::ReadHostFile;
namespace Reg = Win::RegistryUtil;

// The same subkey is used under both roots: HKEY_CURRENT_USER holds the user's folders,
// HKEY_LOCAL_MACHINE the "Common ..." ones.
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A shortcut file read back through the shell-link object.
struct ReadLink {
  // Stays false, with all strings empty, if any COM step fails, so a test that compares only the
  // target still fails on an unreadable link.
  bool ok = false;
  std::u16string target, arguments, folder, description, icon;
  // Starts at -1 so that an index that was never read differs from a real one such as 0 or 2.
  int iconIndex = -1;
};

// The steps are chained with &&, so a failed creation never leads to a call through a null
// pointer. A failure is reported only through ok.
ReadLink Load(const Vek::string& file) {
  ReadLink r;
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(Win::UTF8ToWide(file).c_str(), 0))) {
    // One buffer serves every getter, so each string must be copied into the result before the
    // next call overwrites it.
    WCHAR buffer[1024];
    link->GetPath(buffer, 1024, nullptr, 0);
    r.target = buffer;
    link->GetArguments(buffer, 1024);
    r.arguments = buffer;
    link->GetWorkingDirectory(buffer, 1024);
    r.folder = buffer;
    link->GetDescription(buffer, 1024);
    r.description = buffer;
    link->GetIconLocation(buffer, 1024, &r.iconIndex);
    r.icon = buffer;
    r.ok = true;
  }
  // Both pointers hold their own reference to the same object. They are released before
  // CoUninitialize, since COM objects must not be used after it, and either may be null after a
  // failed step.
  if (persist) persist->Release();
  if (link) link->Release();
  CoUninitialize();
  return r;
}

class ShellTest : public HelpersTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the folders below are made through temp_.
    HelpersTest::SetUp();
    ASSERT_TRUE(temp_.MakeFolder("desk"));
    ASSERT_TRUE(temp_.MakeFolder("menu"));
    ASSERT_TRUE(temp_.MakeFolder("common"));
    ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, kShellFolders, "Desktop", Win("desk").CStr()));
    ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, kShellFolders, "Programs", Win("menu").CStr()));
    // "Common Programs" gets no value here; tests that need the all-users menu to be missing
    // delete that value themselves.
    ASSERT_TRUE(Reg::WriteString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop", Win("common").CStr()));
  }
};

TEST_F(ShellTest, FoldersComeFromTheRegistry) {
  // The flag picks the user's folder (true) or the one for all users (false). "Desktop" with false
  // therefore resolves to the value stored as "Common Desktop". An unknown name gives an empty
  // string.
  EXPECT_EQ(Win::Shell::ShellFolder("Desktop", true), Win("desk"));
  EXPECT_EQ(Win::Shell::ShellFolder("Desktop", false), Win("common"));
  EXPECT_EQ(Win::Shell::ProgramsFolder(true), Win("menu"));
  EXPECT_EQ(Win::Shell::ShellFolder("Nothing", true), Vek::string(""));

  const char* cv = "Software\\Microsoft\\Windows\\CurrentVersion";
  Reg::WriteString(HKEY_LOCAL_MACHINE, cv, "ProgramFilesDir", "C:\\Programs");
  Reg::WriteString(HKEY_LOCAL_MACHINE, cv, "Slashed", "C:/x/");
  // A backslash is added only if the value does not already end in a slash of either kind:
  // "C:\Programs" gains one, "C:/x/" does not. A missing value stays empty instead of becoming a
  // lone backslash.
  EXPECT_EQ(Win::Shell::CurrentVersionValue("ProgramFilesDir"), Vek::string("C:\\Programs\\"));
  EXPECT_EQ(Win::Shell::CurrentVersionValue("Slashed"), Vek::string("C:/x/"));
  EXPECT_EQ(Win::Shell::CurrentVersionValue("Missing"), Vek::string(""));
}

TEST_F(ShellTest, ShortcutFileNames) {
  EXPECT_EQ(Win::Shell::ShortcutFileName("C:\\d", "Game"), Vek::string("C:\\d\\Game.lnk"));
  EXPECT_EQ(Win::Shell::ShortcutFileName("C:\\d\\", "Game"), Vek::string("C:\\d\\Game.lnk"));
  // An empty folder must not gain a separator, or the relative name "Game.lnk" would turn into a
  // path from the root.
  EXPECT_EQ(Win::Shell::ShortcutFileName("", "Game"), Vek::string("Game.lnk"));
  EXPECT_EQ(Win::Shell::ShortcutFileName("C:/d/", "Game"), Vek::string("C:/d/Game.lnk"));
}

// A desktop named with a closing forward slash is still the desktop.
TEST_F(ShellTest, AFolderEndingInASlashShowsOnTheDesktop) {
  // The registry value has no closing slash, so the folder comparison has to ignore it for the
  // entry to be written.
  ASSERT_TRUE(Win::Shell::CreateShortcut(Win("desk") + "/", "Slash", Win("x"), nullptr, 0, nullptr));
  EXPECT_TRUE(Win::Util::FileExists(Win("desk/Slash.lnk")));
  EXPECT_NE(ReadHostFile(Host("desk/Slash.desktop")).find("Name=Slash\n"), std::string::npos);
}

// A desktop entry the user made is left alone; the ones the links wrote are
// brought up to date.
TEST_F(ShellTest, TheUsersOwnDesktopEntryIsKept) {
  const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/mine\n";
  ASSERT_TRUE(temp_.WriteFile("desk/Mine.desktop", own));
  ASSERT_TRUE(Win::Shell::CreateDesktopShortcut("Mine", Win("bin/game"), nullptr, 0, true));
  // The link itself is still written; only the existing entry beside it is spared, byte for byte.
  EXPECT_EQ(Load(Win("desk/Mine.lnk")).target, Win::UTF8ToWide(Win("bin/game")));
  EXPECT_EQ(ReadHostFile(Host("desk/Mine.desktop")), own);

  // The second call with the same name must replace the entry from the first, so Exec moves from
  // bin/first to bin/second.
  ASSERT_TRUE(Win::Shell::CreateDesktopShortcut("Ours", Win("bin/first"), nullptr, 0, true));
  ASSERT_TRUE(Win::Shell::CreateDesktopShortcut("Ours", Win("bin/second"), nullptr, 0, true));
  const std::string entry = ReadHostFile(Host("desk/Ours.desktop"));
  EXPECT_NE(entry.find("Exec=\"" + Host("bin/second") + "\"\n"), std::string::npos) << entry;
}

// Each save goes through a temporary file of its own, so one left behind
// (or anything else of that name) is no obstacle, and nothing stays behind.
TEST_F(ShellTest, ALinkIsWrittenThroughATemporaryFileOfItsOwn) {
  // A folder cannot be opened for writing as a file, so a save that used either of these fixed
  // names would fail.
  ASSERT_TRUE(temp_.MakeFolder("desk/Game.lnk.tmp~"));
  ASSERT_TRUE(temp_.MakeFolder("desk/Game.desktop.tmp~"));
  ASSERT_TRUE(Win::Shell::CreateDesktopShortcut("Game", Win("bin/game"), nullptr, 0, true));
  EXPECT_EQ(Load(Win("desk/Game.lnk")).target, Win::UTF8ToWide(Win("bin/game")));
  EXPECT_NE(ReadHostFile(Host("desk/Game.desktop")).find("Name=Game\n"), std::string::npos);
  std::vector<Vek::string> files;
  Win::Util::ListDirEntries(Win("desk") + "\\*", files, true, true);
  // Both lists are sorted because the order of a directory listing is not guaranteed. The
  // comparison is exact: a temporary file left behind would show up as a fifth name.
  std::sort(files.begin(), files.end());
  std::vector<Vek::string> expected = {Win("desk\\Game.desktop"), Win("desk\\Game.desktop.tmp~"), Win("desk\\Game.lnk"),
                                       Win("desk\\Game.lnk.tmp~")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

// On a fresh account the program menu's folder does not exist yet: the first
// link written into it makes it.
TEST_F(ShellTest, TheProgramMenuIsMadeByTheFirstLink) {
  // Three levels are missing here, so making just the last folder would not be enough.
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, kShellFolders, "Programs", Win("fresh/share/applications").CStr()));
  ASSERT_TRUE(Win::Shell::CreateProgramShortcut("Tool", Win("t/tool"), nullptr, nullptr, 0, true));
  EXPECT_EQ(Load(Win("fresh/share/applications/Tool.lnk")).target, Win::UTF8ToWide(Win("t/tool")));
  EXPECT_TRUE(Win::Util::FileExists(Win("fresh/share/applications/Tool.desktop")));
  // A folder that is no shell folder is not made.
  EXPECT_FALSE(Win::Shell::CreateShortcut(Win("elsewhere"), "L", Win("x"), nullptr, 0, nullptr));
  // The refused call must not leave an empty folder behind either.
  EXPECT_FALSE(Win::Util::DirectoryExists(Win("elsewhere")));
}

TEST_F(ShellTest, DesktopShortcutReadsBackAndShowsOnTheDesktop) {
  // The space in the name matters: the Exec line below has to quote the path to keep it one word.
  const Vek::string target = Win("bin/my game");
  const Vek::string icon = Win("bin/game.ico");
  ASSERT_TRUE(Win::Shell::CreateDesktopShortcut("My Game", target, icon.CStr(), 2, true));
  const ReadLink link = Load(Win("desk/My Game.lnk"));
  ASSERT_TRUE(link.ok);
  EXPECT_EQ(link.target, Win::UTF8ToWide(target));
  // The working folder is not passed in; it is derived from the target, so "bin/my game" gives
  // "bin".
  EXPECT_EQ(link.folder, Win::UTF8ToWide(Win("bin")));
  EXPECT_EQ(link.icon, Win::UTF8ToWide(icon));
  EXPECT_EQ(link.iconIndex, 2);
  EXPECT_EQ(link.arguments, u"");

  const std::string entry = ReadHostFile(Host("desk/My Game.desktop"));
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(entry.find("Name=My Game\n"), std::string::npos);
  EXPECT_NE(entry.find("Exec=\"" + Host("bin/my game") + "\"\n"), std::string::npos) << entry;
  // Path and Icon are expected without quotes, unlike Exec.
  EXPECT_NE(entry.find("Path=" + Host("bin") + "\n"), std::string::npos);
  EXPECT_NE(entry.find("Icon=" + Host("bin/game.ico") + "\n"), std::string::npos);

  // All users' desktop is another folder.
  ASSERT_TRUE(Win::Shell::CreateDesktopShortcut("Shared", target, nullptr, 0, false));
  EXPECT_TRUE(Win::Util::FileExists(Win("common/Shared.lnk")));
}

TEST_F(ShellTest, ProgramShortcutKeepsTheRegistry) {
  ASSERT_TRUE(Win::Shell::CreateProgramShortcut("Tool", Win("t/tool"), "-x \"a b\"", nullptr, 0, true));
  EXPECT_EQ(Win::Shell::ProgramsFolder(true), Win("menu"));
  const ReadLink link = Load(Win("menu/Tool.lnk"));
  ASSERT_TRUE(link.ok);
  // The link keeps the argument string verbatim, while the desktop entry splits it into words and
  // quotes each one: -x "a b" becomes "-x" "a b".
  EXPECT_EQ(link.arguments, u"-x \"a b\"");
  EXPECT_EQ(link.icon, u"");
  const std::string entry = ReadHostFile(Host("menu/Tool.desktop"));
  EXPECT_NE(entry.find("Exec=\"" + Host("t/tool") + "\" \"-x\" \"a b\"\n"), std::string::npos) << entry;
  // No program menu: nothing is written.
  Reg::DeleteValue(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs");
  EXPECT_FALSE(Win::Shell::CreateProgramShortcut("Tool", Win("t/tool"), nullptr, nullptr, 0, false));
}

TEST_F(ShellTest, ShortcutsElsewhereGetNoDesktopEntry) {
  // This folder exists but belongs to no registered shell folder, so the link is saved without a
  // desktop entry.
  ASSERT_TRUE(temp_.MakeFolder("plain"));
  ASSERT_TRUE(Win::Shell::CreateShortcut(Win("plain"), "L", Win("x"), nullptr, 0, nullptr));
  EXPECT_TRUE(Win::Util::FileExists(Win("plain/L.lnk")));
  EXPECT_FALSE(Win::Util::FileExists(Win("plain/L.desktop")));
}

TEST_F(ShellTest, AFailedSaveLeavesTheEarlierShortcut) {
  ASSERT_TRUE(Win::Shell::CreateShortcut(Win("desk"), "Keep", Win("first"), nullptr, 0, nullptr));
  // Each fault hits a different stage of the save, and the target must still be "first"
  // afterwards. The last Load needs CoCreateInstance to work again, so the test relies on an
  // injected fault being used up by the call it fails.
  Platform::Faults::Fail("IPersistFile::Save", ERROR_DISK_FULL);
  EXPECT_FALSE(Win::Shell::CreateShortcut(Win("desk"), "Keep", Win("second"), nullptr, 0, nullptr));
  EXPECT_EQ(Load(Win("desk/Keep.lnk")).target, Win::UTF8ToWide(Win("first")));
  Platform::Faults::Fail("CoCreateInstance", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(Win::Shell::CreateShortcut(Win("desk"), "Keep", Win("third"), nullptr, 0, nullptr));
  Platform::Faults::Fail("CoInitialize", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(Win::Shell::CreateShortcut(Win("desk"), "Keep", Win("third"), nullptr, 0, nullptr));
  EXPECT_EQ(Load(Win("desk/Keep.lnk")).target, Win::UTF8ToWide(Win("first")));
  // Into a folder that does not exist.
  EXPECT_FALSE(Win::Shell::CreateShortcut(Win("nowhere"), "L", Win("x"), nullptr, 0, nullptr));
}

TEST_F(ShellTest, ProgramGroups) {
  {
    // Counts calls within this scope. A count of zero shows that an existing folder is recognised
    // beforehand, not merely that a failed creation is tolerated.
    Platform::Test::CallCounter made("CreateDirectoryW");
    EXPECT_TRUE(Win::Shell::CreateProgramGroup("", true));  // the menu itself exists
    EXPECT_EQ(made.Count(), 0u);
  }
  // Neither level exists yet, so the parent "Studio" has to be made before "Game".
  EXPECT_TRUE(Win::Shell::CreateProgramGroup("Studio\\Game", true));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("menu/Studio/Game")));
  {
    Platform::Test::CallCounter made("CreateDirectoryW");
    EXPECT_TRUE(Win::Shell::CreateProgramGroup("Studio\\Game", true));
    EXPECT_EQ(made.Count(), 0u);
  }
  Reg::DeleteValue(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs");
  EXPECT_FALSE(Win::Shell::CreateProgramGroup("G", false));
  // A link inside a group of the menu shows on the desktop's menu too.
  ASSERT_TRUE(Win::Shell::CreateShortcut(Win("menu/Studio/Game"), "Play", Win("p"), nullptr, 0, nullptr));
  // The folder lies two levels below the registered menu, so a match on the menu folder alone
  // would miss it.
  EXPECT_TRUE(Win::Util::FileExists(Win("menu/Studio/Game/Play.desktop")));
}

// Works on memory alone, so it needs no fixture.
TEST(ShellLinkFile, FileFormRefusesDamage) {
  Platform::ShellLinks::Link link{u"t", u"a", u"w", u"d", u"i", 7};
  const std::vector<BYTE> bytes = Platform::ShellLinks::Serialize(link);
  Platform::ShellLinks::Link back;
  ASSERT_TRUE(Platform::ShellLinks::Parse(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.iconIndex, 7);
  EXPECT_EQ(back.description, u"d");
  // Tries every shorter length, from 0 up to one byte less than the whole, so no field may be
  // treated as an optional tail.
  for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(Platform::ShellLinks::Parse(bytes.data(), cut, back));
}

}  // namespace
