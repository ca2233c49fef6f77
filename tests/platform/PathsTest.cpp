/*
 * Checks the mapping of paths from Windows form to host form and back. A table drives the wide
 * form of ToHostPath; the narrow form, null pointers and an embedded zero have their own tests,
 * followed by ToWindowsPath and a round trip. A path that maps has error 0, and one that fails has
 * an error code and an empty path.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"

namespace {

struct ToHostCase {
  const char16_t* windows;
  const char* host;  // null when the mapping fails
  DWORD error;
};

// Z: and C: both lead to the host's root, so C:\tmp under the long-path prefix gives /tmp. A path
// without drive or leading slash stays relative.
const ToHostCase kToHost[] = {
    {u"Z:\\home\\me\\a.txt", "/home/me/a.txt", 0},
    {u"\\\\?\\Z:\\home\\me\\a.txt", "/home/me/a.txt", 0},
    {u"\\\\?\\C:\\tmp", "/tmp", 0},
    {u"c:/tmp/x", "/tmp/x", 0},
    {u"\\tmp\\x", "/tmp/x", 0},
    {u"levels\\level1.dat", "levels/level1.dat", 0},
    {u"\\\\?\\levels\\level1.dat", "levels/level1.dat", 0},
    {u"Z:\\dir\\", "/dir/", 0},
    {u"Z:\\gr\u00FC\u00DFe\\\u20AC.txt",
     "/gr\xC3\xBC\xC3\x9F"
     "e/\xE2\x82\xAC.txt",
     0},
    {u"", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\\\?\\", nullptr, ERROR_PATH_NOT_FOUND},
    {u"Z:", nullptr, ERROR_PATH_NOT_FOUND},
    {u"\\\\server\\share\\a", nullptr, ERROR_BAD_NETPATH},
    {u"Z:\\a*b", nullptr, ERROR_INVALID_NAME},
    {u"Z:\\a?b", nullptr, ERROR_INVALID_NAME},
    {u"Z:\\a<b>", nullptr, ERROR_INVALID_NAME},
    {u"Z:\\a|b", nullptr, ERROR_INVALID_NAME},
    {u"Z:\\a\tb", nullptr, ERROR_INVALID_NAME},
};

TEST(Paths, WindowsToHost) {
  for (const auto& c : kToHost) {
    SCOPED_TRACE(Platform::ToHostPath(c.windows).path);
    Platform::HostPath wide = Platform::ToHostPath(c.windows);
    EXPECT_EQ(wide.error, c.error);
    EXPECT_EQ(wide.path, c.host ? c.host : "");
  }
}

TEST(Paths, NarrowFormMapsTheSame) {
  EXPECT_EQ(Platform::ToHostPath("\\\\?\\Z:\\home\\me\\a.txt").path, "/home/me/a.txt");
  EXPECT_EQ(Platform::ToHostPath("levels\\level1.dat").path, "levels/level1.dat");
  EXPECT_EQ(Platform::ToHostPath("Z:\\a*b").error, ERROR_INVALID_NAME);
  // The cast chooses the narrow or the wide overload, which a bare nullptr could not.
  EXPECT_EQ(Platform::ToHostPath(static_cast<const char*>(nullptr)).error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Platform::ToHostPath(static_cast<const WCHAR*>(nullptr)).error, ERROR_PATH_NOT_FOUND);
}

TEST(Paths, TextEndsAtFirstZero) {
  // The explicit length 7 keeps the zero and the two characters after it in the string; without it
  // the copy would end after four.
  std::u16string withZero(u"Z:\\a\0\\b", 7);
  EXPECT_EQ(Platform::ToHostPath(std::u16string_view(withZero)).path, "/a");
}

TEST(Paths, HostToWindowsUsesDriveFormForAbsolutePaths) {
  EXPECT_EQ(Platform::ToWindowsPath("/home/me/pelvora/build/pelvora"), u"Z:\\home\\me\\pelvora\\build\\pelvora");
  EXPECT_EQ(Platform::ToWindowsPathA("/"), "Z:\\");
  EXPECT_EQ(Platform::ToWindowsPathA("levels/a.dat"), "levels\\a.dat");
  // The literal is split because the e would otherwise be read as another hex digit of \x9F.
  EXPECT_EQ(Platform::ToWindowsPath("/gr\xC3\xBC\xC3\x9F"
                                    "e"),
            u"Z:\\gr\u00FC\u00DFe");
  // Empty stays empty here, while ToHostPath answers an empty path with an error.
  EXPECT_EQ(Platform::ToWindowsPath(""), u"");
}

TEST(Paths, RoundTripOfAbsolutePath) {
  const char* host = "/var/tmp/some dir/file.txt";
  EXPECT_EQ(Platform::ToHostPath(Platform::ToWindowsPath(host)).path, host);
}

}  // namespace
