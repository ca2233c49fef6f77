// The fault points no other test arms: each injected failure answers the
// call's failure value with the armed error, leaves what the call would
// have changed as it was, and is spent after one call.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/Paths.h"
#include "platform/Windows.h"
#include "platform/internal/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"

namespace {

HWND const kFaultWindow = reinterpret_cast<HWND>(0x7301);

class FaultPoints : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(folder_.WriteFile("ten.bin", "0123456789")); }
  void TearDown() override {
    Platform::Faults::ClearAll();
    Clean();
  }
  // Closes what a call opened, so the next call starts alike.
  void Clean() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (dd_) dd_->Release();
    dd_ = nullptr;
  }

  std::u16string Path(const std::string& name) const {
    return u"\\\\?\\" + Platform::ToWindowsPath(folder_.Host() + "/" + name);
  }
  HANDLE OpenTen(DWORD access) {
    file_ = CreateFileW(Path("ten.bin").c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    return file_;
  }
  bool TenExists() const { return std::ifstream(folder_.Host() + "/ten.bin").good(); }
  // DirectDraw in exclusive mode with a full-screen mode entered.
  IDirectDraw* FullScreen() {
    if (DirectDrawCreate(nullptr, &dd_, nullptr) != DD_OK) return nullptr;
    if (dd_->SetCooperativeLevel(kFaultWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) return nullptr;
    if (dd_->SetDisplayMode(640, 480, 8) != DD_OK) return nullptr;
    return dd_;
  }

  Platform::Test::TempFolder folder_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  IDirectDraw* dd_ = nullptr;
};

// One fault point: `call` makes the call once and answers whether it
// reported the failure; `kept` whether what it would have changed is as it
// was (null: nothing to look at).
struct FaultCase {
  const char* point;
  std::function<bool(FaultPoints&)> call;
  std::function<bool(FaultPoints&)> kept;
};

constexpr DWORD kError = ERROR_ACCESS_DENIED;

// What a Win32 call reports once it failed: the armed error.
bool FailedWithArmedError(bool failed) { return failed && GetLastError() == kError; }

const FaultCase kCases[] = {
    {"CloseHandle", [](FaultPoints& t) { return FailedWithArmedError(!CloseHandle(t.OpenTen(GENERIC_READ))); },
     [](FaultPoints& t) { return GetFileSize(t.file_, nullptr) == 10; }},  // the file is still open
    {"DeleteFileW", [](FaultPoints& t) { return FailedWithArmedError(!DeleteFileW(t.Path("ten.bin").c_str())); },
     [](FaultPoints& t) { return t.TenExists(); }},
    {"FlushFileBuffers",
     [](FaultPoints& t) { return FailedWithArmedError(!FlushFileBuffers(t.OpenTen(GENERIC_READ | GENERIC_WRITE))); },
     nullptr},
    {"GetCurrentDirectoryW",
     [](FaultPoints&) {
       WCHAR folder[300] = {u'x'};
       return FailedWithArmedError(GetCurrentDirectoryW(300, folder) == 0) && folder[0] == u'x';
     },
     nullptr},
    {"GetFileSize",
     [](FaultPoints& t) {
       return FailedWithArmedError(GetFileSize(t.OpenTen(GENERIC_READ), nullptr) == INVALID_FILE_SIZE);
     },
     nullptr},
    {"GetModuleFileNameW",
     [](FaultPoints&) {
       WCHAR path[300] = {u'x'};
       return FailedWithArmedError(GetModuleFileNameW(nullptr, path, 300) == 0) && path[0] == u'x';
     },
     nullptr},
    {"GetModuleHandleA", [](FaultPoints&) { return FailedWithArmedError(GetModuleHandleA(nullptr) == nullptr); },
     nullptr},
    {"FindResourceW",
     [](FaultPoints&) {
       return FailedWithArmedError(FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"WAVE") == nullptr);
     },
     nullptr},
    {"LoadResource",
     [](FaultPoints&) {
       HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(105), u"WAVE");
       return found && FailedWithArmedError(LoadResource(nullptr, found) == nullptr);
     },
     nullptr},
    {"CreateCompatibleDC", [](FaultPoints&) { return FailedWithArmedError(CreateCompatibleDC(nullptr) == nullptr); },
     nullptr},
    {"CreateFontA",
     [](FaultPoints&) {
       return FailedWithArmedError(CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                               "Arial") == nullptr);
     },
     nullptr},
    // A COM method answers the armed value as its HRESULT.
    {"IDirectDraw::RestoreDisplayMode",
     [](FaultPoints& t) {
       IDirectDraw* dd = t.FullScreen();
       return dd && dd->RestoreDisplayMode() == static_cast<HRESULT>(kError);
     },
     [](FaultPoints&) { return Platform::Display::FullscreenState().active; }},  // the mode stays
};

TEST_F(FaultPoints, EachFailsOnceWithTheArmedErrorAndChangesNothing) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.point);
    Platform::Faults::Fail(c.point, kError);
    SetLastError(ERROR_SUCCESS);
    EXPECT_TRUE(c.call(*this));
    if (c.kept) {
      EXPECT_TRUE(c.kept(*this));
    }
    Clean();
    Platform::Test::CallCounter counter(c.point);
    EXPECT_FALSE(c.call(*this)) << "the armed failure is spent after one call";
    EXPECT_EQ(counter.Count(), 1u) << "the second call reached the check";
    Clean();
    ASSERT_TRUE(folder_.WriteFile("ten.bin", "0123456789"));
  }
}

}  // namespace
