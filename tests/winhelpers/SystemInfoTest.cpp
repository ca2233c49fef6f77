/*
 * Checks the helpers that report versions, the Windows release, administrator rights and resource
 * strings against a simulated system. Tests overwrite Platform::Test::Facts() or register
 * resources built in memory, then call the helper and compare its answer. Both kinds of state
 * outlive a single test, so the fixture's TearDown undoes them. Within a test the changes add up,
 * so later checks often depend on what earlier lines left in place.
 */
#include "winhelpers/SystemInfo.h"

#include "platform/Resource.h"
#include "platform/System.h"
#include "platform/testing/System.h"
#include "tests/winhelpers/Fixture.h"
#include "winhelpers/Registry.h"

namespace {

using WinHelpersTest::HelpersTest;
namespace H = Win::Helpers;
namespace Sys = Platform::System;

class SystemInfoTest : public HelpersTest {
 protected:
  // Resources are unregistered while kept_ still owns their bytes, and the facts are reset so that
  // no later test sees this one's system.
  void TearDown() override {
    for (unsigned r : registrations_) Platform::UnregisterResource(r);
    Platform::Test::ResetFacts();
    HelpersTest::TearDown();
  }
  // type: RT_VERSION 16, RT_STRING 6.
  void Register(WORD type, WORD id, WORD language, std::vector<BYTE> bytes) {
    // The registration is given a pointer into kept_, so the bytes must be stored first. Growing
    // the outer vector moves the inner ones without moving their heap data, so pointers registered
    // earlier stay valid.
    kept_.push_back(std::move(bytes));
    registrations_.push_back(
        Platform::RegisterResource(type, id, language, kept_.back().data(), static_cast<DWORD>(kept_.back().size())));
  }

  std::vector<unsigned> registrations_;
  std::vector<std::vector<BYTE>> kept_;
};

TEST(Versions, MakeAndCompare) {
  // Four 16-bit fields, the most significant first. A part that is too large loses its upper bits:
  // 65537 is 0x10001 and counts as 1.
  EXPECT_EQ(H::MakeVersion(1, 2, 3, 4), 0x0001000200030004ull);
  EXPECT_EQ(H::MakeVersion(65537, 0, 0, 0), H::MakeVersion(1, 0, 0, 0));
  // The highest field decides first, so 1.0 beats 0.99 whatever follows. The result is 1, 0 or -1.
  EXPECT_EQ(H::CompareVersion(H::MakeVersion(1, 0, 0, 0), H::MakeVersion(0, 99, 0, 0)), 1);
  EXPECT_EQ(H::CompareVersion(H::MakeVersion(4, 8, 0, 400), H::MakeVersion(4, 8, 0, 400)), 0);
  EXPECT_EQ(H::CompareVersion(H::MakeVersion(4, 8, 0, 400), H::MakeVersion(4, 8, 1, 0)), -1);
  EXPECT_EQ(H::RemoveChar("1, 0", ' '), Vek::string("1,0"));
}

TEST_F(SystemInfoTest, DirectXFromTheSystemLibraries) {
  EXPECT_EQ(H::DirectXVersion(), 0x800u);  // what this layer gives
  const struct {
    // The code does not rise with the library version: 5.3 gives 0x800 but 6.0 gives 0x700. The
    // last two rows sit on either side of the lowest accepted build, 95.
    std::uint64_t ddraw;
    std::uint32_t code;
  } cases[] = {{H::MakeVersion(5, 3, 2600, 5512), 0x800},
               {H::MakeVersion(6, 0, 0, 0), 0x700},
               {H::MakeVersion(4, 2, 0, 95), 0x100},
               {H::MakeVersion(4, 2, 0, 94), 0}};
  for (const auto& c : cases) {
    Platform::Test::Facts().systemFiles = {{u"ddraw.dll", c.ddraw}};
    EXPECT_EQ(H::DirectXVersion(), c.code) << std::hex << c.ddraw;
  }
  Platform::Test::Facts().systemFiles[u"d3d9.dll"] = 0;
  EXPECT_EQ(H::DirectXVersion(), 0x900u);
  Platform::Test::Facts().systemFiles.clear();
  EXPECT_EQ(H::DirectXVersion(), 0u);
}

TEST_F(SystemInfoTest, FileVersionStatuses) {
  std::uint64_t v = 0;
  // A null argument gives E_INVALIDARG. A file that is missing or has no version resource gives
  // E_FAIL.
  EXPECT_EQ(H::FileVersion(nullptr, &v), static_cast<std::int32_t>(0x80070057u));
  EXPECT_EQ(H::FileVersion("C:\\Windows\\System32\\ddraw.dll", nullptr), static_cast<std::int32_t>(0x80070057u));
  // The file name is matched without regard to case.
  EXPECT_EQ(H::FileVersion("C:\\Windows\\System32\\DDRAW.DLL", &v), 0);
  EXPECT_EQ(v, H::MakeVersion(5, 3, 2600, 5512));
  ASSERT_TRUE(temp_.WriteFile("plain.dll", "no resources"));
  EXPECT_EQ(H::FileVersion(Win("plain.dll").CStr(), &v), static_cast<std::int32_t>(0x80004005u));
  EXPECT_EQ(H::FileVersion(Win("missing.dll").CStr(), &v), static_cast<std::int32_t>(0x80004005u));
}

TEST_F(SystemInfoTest, VersionNumbersFromTheVersionResource) {
  const struct {
    // The first number goes to major and the last to build: "2.5" sets 2 and 5. A lone number
    // counts as the last, so "7" sets build and leaves major at 90.
    const char16_t* text;
    std::uint32_t major, minor, release, build;
  } cases[] = {
      {u"1, 0, 0, 12", 1, 0, 0, 12},
      {u"2.5", 2, 91, 92, 5},  // minor and release untouched
      {u"7", 90, 91, 92, 7},
  };
  // Each case takes its own id because earlier registrations remain until TearDown.
  WORD id = 40;
  for (const auto& c : cases) {
    Sys::VersionBlock block;
    block.translations = {0x040904B0};
    block.strings[0x040904B0] = {{u"FileVersion", c.text}};
    Register(16, id, 0, Sys::BuildVersionInfo(block));
    // Distinct starting values reveal which outputs were left unwritten.
    std::uint32_t major = 90, minor = 91, release = 92, build = 93;
    EXPECT_TRUE(H::VersionInfoString(nullptr, id, &major, &minor, &release, &build, "FileVersion"));
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(release, c.release);
    EXPECT_EQ(build, c.build);
    ++id;
  }
  std::uint32_t untouched = 5;
  EXPECT_FALSE(H::VersionInfoString(nullptr, 99, &untouched, &untouched, &untouched, &untouched, "FileVersion"));
  EXPECT_EQ(untouched, 5u);
}

TEST_F(SystemInfoTest, WindowsVersionCodes) {
  EXPECT_EQ(H::OSVersion(), 12u);
  const struct {
    DWORD platform, major, minor;
    // Zero means the combination has no code, as with 3.50 or 5.3 on platform 2. 6.3 and 10.0
    // share code 12.
    std::uint32_t code;
  } cases[] = {{0, 3, 10, 1}, {1, 4, 10, 3}, {1, 4, 90, 4},  {1, 4, 0, 0}, {2, 3, 51, 5}, {2, 3, 50, 0},
               {2, 4, 0, 6},  {2, 4, 1, 0},  {2, 5, 0, 7},   {2, 5, 2, 9}, {2, 5, 3, 0},  {2, 6, 0, 10},
               {2, 6, 1, 11}, {2, 6, 3, 12}, {2, 10, 0, 12}, {2, 2, 0, 0}};
  for (const auto& c : cases) {
    Platform::Test::Facts().platformId = c.platform;
    Platform::Test::Facts().major = c.major;
    Platform::Test::Facts().minor = c.minor;
    EXPECT_EQ(H::OSVersion(), c.code) << c.platform << " " << c.major << "." << c.minor;
  }
}

TEST_F(SystemInfoTest, BrowserVersionFromTheRegistry) {
  EXPECT_EQ(H::InternetExplorerVersion(), 0u);
  const char* key = "SOFTWARE\\Microsoft\\Internet Explorer";
  // IVer is consulted only while Version is absent: "103" gives 3 and "101" gives 2. Once Version
  // exists it wins, and its leading number is the answer, with or without a dot after it.
  Win::RegistryUtil::WriteString(HKEY_LOCAL_MACHINE, key, "IVer", "103");
  EXPECT_EQ(H::InternetExplorerVersion(), 3u);
  Win::RegistryUtil::WriteString(HKEY_LOCAL_MACHINE, key, "IVer", "101");
  EXPECT_EQ(H::InternetExplorerVersion(), 2u);
  Win::RegistryUtil::WriteString(HKEY_LOCAL_MACHINE, key, "Version", "11.0.19041.1");
  EXPECT_EQ(H::InternetExplorerVersion(), 11u);
  Win::RegistryUtil::WriteString(HKEY_LOCAL_MACHINE, key, "Version", "6");
  EXPECT_EQ(H::InternetExplorerVersion(), 6u);
}

TEST_F(SystemInfoTest, AdministratorTest) {
  const DWORD enabled = SE_GROUP_MANDATORY | SE_GROUP_ENABLED;
  Platform::Test::Facts().groups = {Sys::Administrators(enabled)};
  EXPECT_TRUE(H::IsUserAdmin());
  Platform::Test::Facts().groups = {Sys::Administrators(SE_GROUP_USE_FOR_DENY_ONLY)};
  EXPECT_FALSE(H::IsUserAdmin());
  // The deny-only flag outweighs the enabled one, and the next case shows that a group which is
  // merely mandatory does not count.
  Platform::Test::Facts().groups = {Sys::Administrators(enabled | SE_GROUP_USE_FOR_DENY_ONLY)};
  EXPECT_FALSE(H::IsUserAdmin());
  Platform::Test::Facts().groups = {Sys::Administrators(SE_GROUP_MANDATORY)};
  EXPECT_FALSE(H::IsUserAdmin());
  // More groups than the first buffer holds.
  Platform::Test::Facts().groups.assign(80, Sys::Default().groups[0]);
  // The group sought is the 81st, so a check that gave up after a too-small first buffer would
  // miss it.
  Platform::Test::Facts().groups.push_back(Sys::Administrators(enabled));
  EXPECT_TRUE(H::IsUserAdmin());
  // The administrators group is still present, so the false answer comes from the token that
  // cannot be opened.
  Platform::Faults::Fail("OpenProcessToken", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(H::IsUserAdmin());
  // With no groups left, the true answer can only come from the platform id.
  Platform::Test::Facts().groups.clear();
  Platform::Test::Facts().platformId = VER_PLATFORM_WIN32_WINDOWS;
  EXPECT_TRUE(H::IsUserAdmin());
}

TEST_F(SystemInfoTest, StringResourcesByLanguage) {
  const WORD german = MAKELANGID(0x07, 0x01);
  // Strings 16 to 31 live in block 2.
  Register(6, 2, 0, Platform::Test::BuildStringTable({u"neutral 16", u"", u"nur neutral \u00fc"}));
  // This table has just one string, so 18, the third slot of block 2, has to fall back to the
  // neutral table.
  Register(6, 2, german, Platform::Test::BuildStringTable({u"deutsch 16"}));
  Platform::Test::Facts().userLanguage = german;
  EXPECT_EQ(H::LoadStringResource(16), Vek::string("deutsch 16"));
  EXPECT_EQ(H::LoadStringResource(18), Vek::string("nur neutral \xC3\xBC"));
  EXPECT_EQ(H::LoadStringResource(17), Vek::string(""));
  EXPECT_EQ(H::LoadStringResource(500), Vek::string(""));
  // Asking for a language explicitly allows no fallback: 0 skips the German text, and a language
  // with no table gives an empty string.
  EXPECT_EQ(H::LoadStringResourceLang(16, 0), Vek::string("neutral 16"));
  EXPECT_EQ(H::LoadStringResourceLang(16, MAKELANGID(0x0C, 0x01)), Vek::string(""));

  WCHAR buffer[8];
  // Eight characters hold seven plus the terminator, so "deutsch 16" is cut to "deutsch".
  EXPECT_EQ(LoadStringW(nullptr, 16, buffer, 8), 7);
  EXPECT_EQ(std::u16string(buffer), u"deutsch");
  const WCHAR* direct = nullptr;
  // With a size of 0, LoadStringW stores a pointer to the resource text itself and returns its
  // length. That text need not be terminated, hence the explicit 10 below.
  EXPECT_EQ(LoadStringW(nullptr, 16, reinterpret_cast<LPWSTR>(&direct), 0), 10);
  EXPECT_EQ(std::u16string(direct, 10), u"deutsch 16");
}

TEST(VersionBlocks, QueriesAreBoundsChecked) {
  Sys::VersionBlock block;
  block.fileVersion = 0x0001000200030004ull;
  block.translations = {0x04070000};
  block.strings[0x04070000] = {{u"ProductName", u"Pelvora"}};
  std::vector<BYTE> bytes = Sys::BuildVersionInfo(block);
  void* value = nullptr;
  UINT length = 0;
  // The translation value becomes eight hex digits in the path, and the string name is matched
  // without regard to case.
  ASSERT_TRUE(VerQueryValueW(bytes.data(), u"\\StringFileInfo\\04070000\\productname", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"Pelvora");
  // Counts characters including the terminator: seven for the name plus one.
  EXPECT_EQ(length, 8u);
  EXPECT_FALSE(VerQueryValueW(bytes.data(), u"\\StringFileInfo\\04090000\\ProductName", &value, &length));
  // A child whose length runs past its parent.
  const size_t child = 0x5C;  // StringFileInfo, after the header and the fixed information
  // A block begins with its 16-bit length, so this raises the low byte and makes the length at
  // least 255.
  bytes[child] = 0xFF;
  EXPECT_FALSE(VerQueryValueW(bytes.data(), u"\\StringFileInfo\\04070000\\ProductName", &value, &length));
}

}  // namespace
