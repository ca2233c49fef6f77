// Each fault point the helpers' layer parts add makes its helper report the
// neutral failure.
#include <functional>

#include "platform/Memory.h"
#include "platform/Process.h"
#include "platform/System.h"
#include "platform/testing/System.h"
#include "tests/winhelpers/Fixture.h"
#include "winhelpers/Bitmaps.h"
#include "winhelpers/FileUtil.h"
#include "winhelpers/Processes.h"
#include "winhelpers/Registry.h"
#include "winhelpers/SystemInfo.h"

namespace {

using WinHelpersTest::HelpersTest;
namespace Reg = Win::RegistryUtil;

// An empty subclass gives these tests a suite name of their own, while temp_ and Win() come from
// HelpersTest.
class FaultPointsTest : public HelpersTest {};

// Runs each case twice, with its fault and then without. The faulted run must leave things as they
// were, or the second could not succeed: RemoveDir, for instance, needs the folder "d" still to be
// there. The order of the cases counts too, as the registry ones work on the same keys and delete
// "Sub" last.
TEST_F(FaultPointsTest, EachPointFailsItsHelper) {
  ASSERT_TRUE(temp_.WriteFile("f", "bytes"));
  ASSERT_TRUE(temp_.MakeFolder("d"));
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\F", "v", "1"));
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\F\\Sub", "v", "1"));
  const struct {
    const char* point;
    std::function<bool()> succeeds;
  } cases[] = {
      {"FindFirstFileExW",
       [&] {
         std::vector<Vek::string> l;
         // Win("*") calls the fixture's path function although a namespace has the same name:
         // before "::" C++ looks up namespaces and types but not functions.
         Win::Util::ListDirEntries(Win("*"), l, true, true);
         return !l.empty();
       }},
      {"FindNextFileW",
       [&] {
         std::vector<Vek::string> l;
         Win::Util::ListDirEntries(Win("*"), l, true, true);
         // The files made above give at least two entries. When the search cannot go on after the
         // first, fewer are listed.
         return l.size() >= 2;
       }},
      {"CopyFileW", [&] { return Win::Util::CopyFileTo(Win("f"), Win("g"), true); }},
      {"GetFileSizeEx",
       [&] {
         std::uint64_t n;
         return Win::Util::FileSize(Win("f"), n);
       }},
      {"RemoveDirectoryW", [&] { return Win::Util::RemoveDir(Win("d")); }},
      {"WideCharToMultiByte", [&] { return Win::WideToUTF8(u"x").Length() == 1; }},
      {"RegCreateKeyExW", [&] { return Reg::WriteString(HKEY_CURRENT_USER, "Software\\New", "v", "1"); }},
      {"RegSetValueExW", [&] { return Reg::WriteString(HKEY_CURRENT_USER, "Software\\F", "v", "2"); }},
      {"RegQueryValueExW",
       [&] {
         Vek::string t;
         return Reg::ReadString(HKEY_CURRENT_USER, "Software\\F", "v", t);
       }},
      {"RegQueryInfoKeyW", [&] { return !Reg::IsKeyEmpty(HKEY_CURRENT_USER, "Software\\F"); }},
      {"RegDeleteValueW", [&] { return Reg::DeleteValue(HKEY_CURRENT_USER, "Software\\F\\Sub", "v"); }},
      {"RegDeleteKeyW", [&] { return Reg::DeleteKey(HKEY_CURRENT_USER, "Software\\F\\Sub"); }},
      {"CreateProcessW", [&] { return Win::Helpers::RunAndWait("/bin/sh -c \"exit 0\"", nullptr, 1); }},
      {"GetFileVersionInfoSizeW",
       [&] {
         // FileVersion answers 0 for success, hence the comparison. Size query and data query are
         // separate steps, so each has its own case.
         std::uint64_t v;
         return Win::Helpers::FileVersion("C:\\Windows\\System32\\ddraw.dll", &v) == 0;
       }},
      {"GetFileVersionInfoW",
       [&] {
         std::uint64_t v;
         return Win::Helpers::FileVersion("C:\\Windows\\System32\\ddraw.dll", &v) == 0;
       }},
      {"AllocateAndInitializeSid", [&] { return Win::Helpers::IsUserAdmin(); }},
      {"GetTokenInformation", [&] { return Win::Helpers::IsUserAdmin(); }},
      {"GlobalReAlloc",
       [&] {
         Vek::Graphic::ImageData image;
         image.CreateData(2, 2, Vek::Graphic::ImageData::R8G8B8);
         // The fault turns the result into a null handle. The block is freed in here because the
         // case passes on nothing but success or failure.
         HGLOBAL block = Win::Helpers::CreateHDIBFromImage(image);
         GlobalFree(block);
         return block != nullptr;
       }},
  };
  // IsUserAdmin needs an enabled Administrators group to answer true, otherwise both of its cases
  // would fail in the run without the fault.
  Platform::Test::Facts().groups = {Platform::System::Administrators(SE_GROUP_ENABLED)};
  for (const auto& c : cases) {
    Platform::Faults::Fail(c.point, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(c.succeeds()) << c.point;
    // Drops the fault in case the helper did not use it up, so it cannot reach the next run.
    Platform::Faults::Clear(c.point);
    EXPECT_TRUE(c.succeeds()) << c.point << " without the fault";
  }
}

TEST_F(FaultPointsTest, IconsFailWithTheirPoint) {
  HBITMAP colour = CreateBitmap(2, 2, 1, 32, nullptr);
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  Platform::Faults::Fail("CreateIconIndirect", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
  // No Clear is needed before this call: a fault set without a count strikes once and is then
  // spent.
  HICON icon = CreateIconIndirect(&info);
  EXPECT_NE(icon, nullptr);
  DestroyIcon(icon);
  // CreateIconIndirect copies the bitmaps, so they still belong to the caller and are deleted
  // apart from the icon.
  DeleteObject(colour);
  DeleteObject(mask);
}

}  // namespace
