// Plug-in libraries through LoadLibraryA: found only right in the folder of
// the program, by bare name or by a path into that folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Resource.h"
#include "platform/testing/Faults.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

namespace {

// The folder of the test program (host form): where the plug-ins are built.
std::string ProgramFolder() {
  // readlink adds no terminating zero, so the string is built from the returned length. If the
  // call fails, the path is empty, rfind finds no slash and the function answers an empty string.
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  const std::string path(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/'));
}

TEST(PluginLibraries, LoadByBareNameOrFromTheProgramFolder) {
  const std::string folder = Platform::ToWindowsPathA(ProgramFolder());
  // Both the bare name, with or without .dll, and the full path, with either slash before the file
  // name, must load. Names on the host side, ending in .so, are refused although such a file is
  // what lies in the folder.
  const struct {
    std::string name;
    bool loads;
  } cases[] = {
      {"TestPlugNOEXPORT.dll", true},
      {"TestPlugNOEXPORT", true},
      {"testplugnoexport.DLL", false},  // the host's names keep their case
      {folder + "\\TestPlugNOEXPORT.dll", true},
      {folder + "/TestPlugNOEXPORT.dll", true},
      {folder + "\\..\\tests\\TestPlugNOEXPORT.dll", false},
      {"..\\tests\\TestPlugNOEXPORT.dll", false},
      {"sub\\TestPlugNOEXPORT.dll", false},
      {"Z:\\tmp\\TestPlugNOEXPORT.dll", false},
      {"TestPlugNOEXPORT.so", false},
      {"libTestPlugNOEXPORT.so", false},
      {"..", false},
      {"Absent.dll", false},
  };
  for (const auto& c : cases) {
    // The last error is cleared for each name, so a code left by the previous failure can't
    // satisfy the check below.
    SetLastError(0);
    HMODULE module = LoadLibraryA(c.name.c_str());
    EXPECT_EQ(module != nullptr, c.loads) << c.name;
    if (module) {
      EXPECT_TRUE(FreeLibrary(module));
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << c.name;
    }
  }
}

TEST(PluginLibraries, NeverFromTheCurrentFolder) {
  Platform::Test::TempFolder temp;
  // The copy gets a name that the program's folder is not expected to hold. A load that succeeded
  // could then only have come from the temporary folder.
  std::filesystem::copy_file(ProgramFolder() + "/libTestPlugNOEXPORT.so", temp.Host() + "/libElsewhere.so");
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that run after this one.
  ASSERT_TRUE(Platform::Test::SetCurrentFolder(temp.Host()));
  EXPECT_EQ(LoadLibraryA("Elsewhere.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(temp.Windows("Elsewhere.dll").c_str()), nullptr);
  EXPECT_EQ(LoadLibraryA(".\\Elsewhere.dll"), nullptr);
  ASSERT_TRUE(Platform::Test::SetCurrentFolder(before.string()));
}

TEST(PluginLibraries, ExportsLoadsAndFrees) {
  HMODULE first = LoadLibraryA("TestPlugNOEXPORT.dll");
  ASSERT_NE(first, nullptr);
  // Two loads need two frees: after the first free the exports can still be looked up, the second
  // ends the handle, and a third is refused as an invalid handle.
  EXPECT_EQ(LoadLibraryA("TestPlugNOEXPORT"), first);  // loaded once, counted twice
  EXPECT_NE(GetProcAddress(first, "TestPlugCalls"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(first, "GetInterface"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCEA(1)), nullptr);  // no ordinals
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetProcAddress(first, "TestPlugCalls"), nullptr);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HMODULE again = LoadLibraryA("TestPlugNOEXPORT.dll");
  EXPECT_NE(again, first);  // handles are never reused
  EXPECT_TRUE(FreeLibrary(again));
}

TEST(PluginLibraries, TheMissingLibraryFault) {
  Platform::Faults::Fail("LoadLibraryA", ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("TestPlugNOEXPORT.dll"), nullptr);
  Platform::Faults::ClearAll();
  // The same name loads once the faults are cleared, which shows that the null above came from the
  // fault and not from an absent file.
  HMODULE module = LoadLibraryA("TestPlugNOEXPORT.dll");
  EXPECT_NE(module, nullptr);
  FreeLibrary(module);
}

}  // namespace
