#include <gtest/gtest.h>

#include <set>

#include "platform/Windows.h"
#include "platform/internal/Handles.h"
#include "platform/internal/Modules.h"
#include "platform/internal/WideText.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/PlainWindow.h"

namespace {

void Nothing() {}

// Handles of every kind come from one allocator: no two handles share a
// value, whatever their kinds.
TEST(Handles, KindsNeverShareAValue) {
  HWND window = TestSupport::PlainWindow("HandleKinds", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_WAIT);
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  // The same number as IDI_APPLICATION, yet a cursor: another object.
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  Platform::Test::TempFolder folder;
  const std::u16string path = Platform::Utf8ToUtf16(folder.Windows("file.bin"));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Platform::Internal::RegisterModule("handles.dll", {{"Nothing", Platform::Internal::Export(&Nothing)}});
  HMODULE module = LoadLibraryA("handles.dll");

  const std::set<const void*> values{window, dc, memory, cursor, icon, arrow, file, module, GetModuleHandleA(nullptr)};
  EXPECT_EQ(values.size(), 9u);
  EXPECT_EQ(values.count(nullptr), 0u);

  CloseHandle(file);
  FreeLibrary(module);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  UnregisterClassA("HandleKinds", nullptr);
}

// Device contexts made on every paint never reach the values of handles of
// other kinds made before them (once, the arrow cursor's).
TEST(Handles, ManyDeviceContextsDoNotMeetACursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  for (int i = 0; i < 70000; ++i) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(static_cast<const void*>(dc), static_cast<const void*>(arrow));
    ReleaseDC(nullptr, dc);
  }
}

TEST(Handles, ValuesAreNeverGivenTwice) {
  std::set<std::uintptr_t> seen;
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(Platform::Internal::NewHandleValue()).second);
}

}  // namespace
