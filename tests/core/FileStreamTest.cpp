/*
 * Runs the file stream against real files in a temporary folder and checks reads, writes, seeks,
 * open modes, shared copies and error codes. The larger files hold a computed byte pattern, so the
 * bytes expected at an offset are worked out again instead of stored. A recorder lists the sizes
 * asked of the platform, which shows when the read-ahead cache answered, and injected faults make
 * chosen platform calls fail. The recorder is created only after the opening and any reads that
 * should not be counted.
 */
#include "core/FileStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "core/PathUtil.h"
#include "core/WinUtil.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/testing/Faults.h"
#include "platform/testing/Files.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/HostFiles.h"

using Vek::IO::FileStream;

namespace {

// Byte i is i * 7 + 3 cut to 8 bits: 3, 10, 17 and so on. As 7 is odd, the values repeat only
// after 256 bytes, so a read from a wrong offset differs unless it is off by a multiple of 256. A
// shorter pattern is a prefix of a longer one, which the substr comparisons rely on.
std::string Pattern(unsigned n) {
  std::string s(n, '\0');
  for (unsigned i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Host().empty());
    ASSERT_TRUE(folder_.WriteFile("k.bin", Pattern(1000)));
    ASSERT_TRUE(folder_.WriteFile("hundred.bin", Pattern(100)));
  }
  // A fault still pending at the end of a test must not reach the next one.
  void TearDown() override { Platform::Faults::ClearAll(); }
  Vek::string Path(const std::string& name) const { return folder_.Windows(name).c_str(); }
  std::string Contents(const std::string& name) const { return TestFiles::ReadHostFile(folder_.Host() + "/" + name); }
  // Keeps the size requested, not the size delivered, in call order, so a test can compare the
  // whole sequence of platform reads at once.
  static std::vector<DWORD> Asked(const Platform::Test::FileReadRecorder& r) {
    std::vector<DWORD> sizes;
    for (const auto& read : r.Reads()) sizes.push_back(read.asked);
    return sizes;
  }

  Platform::Test::TempFolder folder_;
};

TEST_F(FileStreamTest, ReadAheadCacheExample) {
  FileStream s(Path("k.bin"), 1);
  ASSERT_TRUE(s.IsOpen());
  Platform::Test::FileReadRecorder record;
  std::string buf(400, '\0');
  EXPECT_EQ(s.ReadBlock(buf.data(), 100), 100u);
  EXPECT_EQ(s.ReadBlock(buf.data() + 100, 100), 100u);
  // The first 100 bytes made the stream ask for 256; the second 100 came from the cache, so there
  // is no second entry.
  EXPECT_EQ(Asked(record), std::vector<DWORD>{256});
  EXPECT_EQ(buf.substr(0, 200), Pattern(200));
  // Bytes 200 to 255 are still cached, 56 in all. The other 344 are more than a 256 byte block and
  // are asked for in one call of exactly that size.
  EXPECT_EQ(s.ReadBlock(buf.data(), 400), 400u);
  EXPECT_EQ(Asked(record), (std::vector<DWORD>{256, 344}));
  EXPECT_EQ(buf, Pattern(600).substr(200));
  EXPECT_EQ(s.GetPosition(), 600);
  EXPECT_FALSE(s.IsEOF());
}

TEST_F(FileStreamTest, ReadAheadRefillsForSmallRemainders) {
  FileStream s(Path("k.bin"), 1);
  Platform::Test::FileReadRecorder record;
  std::string buf(300, '\0');
  s.ReadBlock(buf.data(), 100);
  s.ReadBlock(buf.data(), 100);
  EXPECT_EQ(s.ReadBlock(buf.data(), 300), 300u);  // 56 cached, 244 of a new block
  EXPECT_EQ(Asked(record), (std::vector<DWORD>{256, 256}));
  EXPECT_EQ(buf, Pattern(500).substr(200));
  // The second block covers offsets 256 to 511, so byte 500 is cached and the number of platform
  // reads stays at 2.
  EXPECT_EQ(s.ReadU8(), static_cast<std::uint8_t>(Pattern(501)[500]));
  EXPECT_EQ(record.Reads().size(), 2u);
}

TEST_F(FileStreamTest, ShortReadAtTheEnd) {
  FileStream s(Path("k.bin"), 1);
  EXPECT_EQ(s.SetPosition(995, 0), 995);
  char buf[10];
  EXPECT_EQ(s.ReadBlock(buf, 10), 5u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(std::string(buf, 5), Pattern(1000).substr(995));
  EXPECT_EQ(s.LastError(), 0);  // a short read is no error
  EXPECT_EQ(s.ReadBlock(buf, 300), 0u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.GetPosition(), 1000);
}

TEST_F(FileStreamTest, ModesReachThePlatformAsTheTableSays) {
  // 2 creates or truncates.
  FileStream w(Path("new.bin"), 2);
  ASSERT_TRUE(w.IsOpen());
  // The line end adds a carriage return and a line feed, so three characters make 5 bytes.
  EXPECT_EQ(w.WriteLine("abc"), 5);
  char c;
  EXPECT_EQ(w.ReadBlock(&c, 1), 0u);
  EXPECT_TRUE(w.IsEOF());
  // Written with FILE_SHARE_READ only: a second writer is refused.
  FileStream second(Path("new.bin"), 3);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.LastError(), static_cast<int>(ERROR_SHARING_VIOLATION));
  // ...and mode 5 may read beside it.
  FileStream shared(Path("new.bin"), 5);
  ASSERT_TRUE(shared.IsOpen());
  EXPECT_EQ(shared.WriteBlock("x", 1), 0);
  EXPECT_EQ(shared.LastError(), static_cast<int>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(w.Flush());
  Vek::string line;
  // The line comes back without its carriage return and line feed.
  EXPECT_TRUE(shared.ReadLine(line));
  EXPECT_EQ(line, "abc");
  // Mode 1 lets nobody write, so it cannot join the writer.
  FileStream reader(Path("new.bin"), 1);
  EXPECT_FALSE(reader.IsOpen());
  // The mode 3 open above was refused while w held the file, so w has to let go before rw can open
  // it.
  w.Close();
  shared.Close();

  // 3 needs the file, reads and writes in place.
  FileStream missing(Path("none.bin"), 3);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.LastError(), static_cast<int>(ERROR_FILE_NOT_FOUND));
  FileStream rw(Path("new.bin"), 3);
  ASSERT_TRUE(rw.IsOpen());
  EXPECT_EQ(rw.ReadU8(), 'a');
  // The one-byte read leaves the position at 1, so the write replaces the second byte and nothing
  // else.
  EXPECT_EQ(rw.WriteU8('B'), 1);
  rw.Close();
  EXPECT_EQ(Contents("new.bin"), "aBc\r\n");

  // 4 creates when missing and always appends; its position counts from 0.
  for (int round = 0; round < 2; ++round) {
    FileStream a(Path("log.txt"), 4);
    ASSERT_TRUE(a.IsOpen());
    EXPECT_EQ(a.WriteBlock("12", 2), 2);
    // In the second round the file already holds 2 bytes, yet the position is 2 and not 4.
    EXPECT_EQ(a.GetPosition(), 2);
    EXPECT_EQ(a.ReadBlock(&c, 1), 0u);
  }
  EXPECT_EQ(Contents("log.txt"), "1212");

  FileStream bad(Path("k.bin"), 6);
  EXPECT_FALSE(bad.IsOpen());
  EXPECT_EQ(bad.LastError(), static_cast<int>(ERROR_INVALID_PARAMETER));
}

TEST_F(FileStreamTest, OpenFailuresAndReopen) {
  FileStream s;
  // A stream that was never opened answers -1 for the position and the largest 32-bit number for
  // the size. Its calls fail without storing an error.
  EXPECT_EQ(s.GetPosition(), -1);
  EXPECT_EQ(s.GetSize(), 4294967295u);
  EXPECT_EQ(s.SetPosition(0, 0), -1);
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(s.WriteBlock("x", 1), 0);
  EXPECT_EQ(s.LastError(), 0);
  EXPECT_FALSE(s.Open(Path("missing.bin"), 1));
  EXPECT_EQ(s.LastError(), static_cast<int>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(s.Open(Path("k.bin").CStr(), 1));
  // An open stream refuses a second Open and keeps its file; Close has to come first.
  EXPECT_FALSE(s.Open(Path("hundred.bin"), 1));
  EXPECT_EQ(s.GetSize(), 1000u);  // still the first file
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.GetPosition(), -1);
  ASSERT_TRUE(s.Open(Path("hundred.bin"), 1));
  EXPECT_EQ(s.GetSize(), 100u);

  // The file exists and would open, so the stored error can only be the injected one.
  Platform::Faults::Fail("CreateFileW", ERROR_LOCK_VIOLATION);
  FileStream failed(Path("k.bin"), 1);
  EXPECT_FALSE(failed.IsOpen());
  EXPECT_EQ(failed.LastError(), static_cast<int>(ERROR_LOCK_VIOLATION));
}

TEST_F(FileStreamTest, Seeking) {
  FileStream s(Path("hundred.bin"), 1);
  // Origin 0 counts from the start, 1 from the current position and 2 from the end, so -10 in 100
  // bytes gives 90. An origin of 3 is refused with -1.
  EXPECT_EQ(s.SetPosition(-10, 2), 90);
  char buf[20];
  EXPECT_EQ(s.ReadBlock(buf, 20), 10u);
  EXPECT_EQ(std::string(buf, 10), Pattern(100).substr(90));
  EXPECT_EQ(s.SetPosition(5, 0), 5);
  EXPECT_EQ(s.SetPosition(-2, 1), 3);
  EXPECT_EQ(s.SetPosition(0, 3), -1);
  EXPECT_EQ(s.SetPosition(-4, 1), -1);  // before the start: the platform refuses
  EXPECT_EQ(s.GetPosition(), 3);

  Platform::Test::FileReadRecorder record;
  s.ReadBlock(buf, 3);
  EXPECT_EQ(s.SetPosition(0, 1), 6);  // answered without the platform, cache kept
  s.ReadBlock(buf, 3);
  // The first read started at 3 and fetched more than its 3 bytes. The seek reported 6, where the
  // caller stands, and the second read took bytes 6 to 8 from the cache.
  EXPECT_EQ(record.Reads().size(), 1u);
  EXPECT_EQ(std::string(buf, 3), Pattern(9).substr(6));
}

// A file past 4 GiB (sparse: it takes no disk) has its whole size and is read
// at positions beyond the 32-bit range.
TEST_F(FileStreamTest, SizesAndPositionsPastFourGigabytes) {
  constexpr std::uint64_t k4G = 1ull << 32;
  // An offset of 2^32 cut to 32 bits would be 0, so a stream that lost the upper half would read
  // "head" where "tail!" is expected.
  ASSERT_TRUE(folder_.WriteSparseFile("big.bin", k4G + 5, {{0, "head"}, {k4G, "tail!"}}));
  FileStream s(Path("big.bin"), 1);
  ASSERT_TRUE(s.IsOpen());
  EXPECT_EQ(s.GetSize(), k4G + 5);
  s.SetPosition(-5, 2);
  EXPECT_EQ(s.GetPosition(), static_cast<std::int64_t>(k4G));
  char buf[10];
  EXPECT_EQ(s.ReadBlock(buf, 10), 5u);
  EXPECT_EQ(std::string(buf, 5), "tail!");
  EXPECT_TRUE(s.IsEOF());
  s.SetPosition(static_cast<std::int64_t>(k4G + 1), 0);
  EXPECT_EQ(s.ReadBlock(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "ail");
  EXPECT_EQ(s.GetPosition(), static_cast<std::int64_t>(k4G + 4));
  s.SetPosition(0, 0);
  EXPECT_EQ(s.ReadBlock(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "head");
}

TEST_F(FileStreamTest, RefusedMoveKeepsPositionAndCache) {
  FileStream s(Path("k.bin"), 1);
  char buf[10];
  s.ReadBlock(buf, 10);
  // The caller has 10 bytes, but the platform pointer is further on because of the read-ahead.
  // After the refused move the next 10 bytes must still come from offset 10, and the last 980 show
  // that cache and platform pointer still fit together: 10 + 10 + 980 = 1000.
  Platform::Faults::Fail("SetFilePointerEx", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(s.SetPosition(500, 0), -1);
  EXPECT_EQ(s.GetPosition(), 10);
  EXPECT_EQ(s.ReadBlock(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), Pattern(20).substr(10));
  std::string rest(980, '\0');
  EXPECT_EQ(s.ReadBlock(rest.data(), 980), 980u);
  EXPECT_EQ(rest, Pattern(1000).substr(20));
}

TEST_F(FileStreamTest, FailedPlatformReadStoresTheError) {
  FileStream s(Path("k.bin"), 1);
  // The fault hits one read only. The failed ReadU32 gives 0 and leaves the position at 0, so the
  // later ReadBlock gets the first four bytes.
  Platform::Faults::Fail("ReadFile", ERROR_LOCK_VIOLATION);
  EXPECT_EQ(s.ReadU32(), 0u);
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.LastError(), static_cast<int>(ERROR_LOCK_VIOLATION));
  EXPECT_EQ(s.GetPosition(), 0);
  char buf[4];
  EXPECT_EQ(s.ReadBlock(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), Pattern(4));
}

TEST_F(FileStreamTest, CacheSizeZeroReadsDirectly) {
  FileStream s(Path("k.bin"), 1);
  char buf[8];
  s.ReadBlock(buf, 2);
  Platform::Test::FileReadRecorder record;
  s.SetCacheSize(0);  // the bytes read ahead are not lost
  EXPECT_EQ(s.ReadBlock(buf, 3), 3u);
  EXPECT_EQ(s.ReadBlock(buf + 3, 1), 1u);
  // The exact sizes 3 and 1 show that nothing is read ahead any more. The bytes are those from
  // offset 2 on, so the platform pointer, which had run ahead, was put back first.
  EXPECT_EQ(Asked(record), (std::vector<DWORD>{3, 1}));
  EXPECT_EQ(std::string(buf, 4), Pattern(6).substr(2));
}

TEST_F(FileStreamTest, WriteAfterReadContinuesAtTheReadPosition) {
  FileStream s(Path("hundred.bin"), 3);
  char buf[4];
  s.ReadBlock(buf, 4);
  // Reading ahead has moved the platform pointer past offset 4. The stream has to go back there
  // before it writes, or WXYZ would land behind the bytes already fetched.
  EXPECT_EQ(s.WriteBlock("WXYZ", 4), 4);
  EXPECT_EQ(s.GetPosition(), 8);
  EXPECT_EQ(s.ReadU8(), static_cast<std::uint8_t>(Pattern(9)[8]));
  s.Close();
  std::string expected = Pattern(100);
  expected.replace(4, 4, "WXYZ");
  EXPECT_EQ(Contents("hundred.bin"), expected);
}

TEST_F(FileStreamTest, CopiesShareOneFile) {
  FileStream a(Path("k.bin"), 1);
  char buf[3];
  a.ReadBlock(buf, 3);
  FileStream b(a);
  // The copy continues where the original stopped: it reads byte 3 and so moves both to 4.
  EXPECT_EQ(b.ReadU8(), static_cast<std::uint8_t>(Pattern(4)[3]));
  EXPECT_EQ(a.GetPosition(), 4);
  EXPECT_EQ(a.GetHandle(), b.GetHandle());
  b.Close();
  EXPECT_FALSE(a.IsOpen());
  // A closed stream opened again gets a file of its own.
  ASSERT_TRUE(a.Open(Path("hundred.bin"), 1));
  EXPECT_FALSE(b.IsOpen());
}

TEST_F(FileStreamTest, CopyAssignmentCountsReferences) {
  // Kept outside the block so the handle can be probed once all the streams are gone.
  HANDLE handle;
  {
    FileStream a(Path("k.bin"), 1);
    handle = a.GetHandle();
    FileStream& same = a;
    // Here a holds the only reference; releasing the old file before counting the new reference
    // would close it.
    a = same;
    EXPECT_TRUE(a.IsOpen());
    FileStream b;
    b = a;
    EXPECT_EQ(b.GetHandle(), handle);
    FileStream c(Path("hundred.bin"), 1);
    HANDLE other = c.GetHandle();
    c = b;  // drops the last reference to the other file
    // CloseHandle fails on a handle that is already closed, which proves that the assignment
    // closed it.
    EXPECT_FALSE(CloseHandle(other));
    EXPECT_EQ(c.ReadU8(), static_cast<std::uint8_t>(Pattern(1)[0]));
    EXPECT_EQ(a.GetPosition(), 1);
  }
  EXPECT_FALSE(CloseHandle(handle));  // closed once, by the last copy
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileStreamTest, LongPathForms) {
  // Relative names resolve against the current folder, so it is set before the expected paths are
  // built from it.
  ASSERT_TRUE(Platform::Test::SetCurrentFolder(folder_.Host()));
  const Vek::string cwd = Win::Util::CurrentDirectory();
  EXPECT_EQ(cwd, Path(""));
  // Behind this prefix Windows no longer turns forward slashes around or resolves "..", so both
  // have to be dealt with before it is added.
  const std::u16string base = u"\\\\?\\" + Vek::Conversion::UTF8ToUTF16(cwd);
  EXPECT_EQ(FileStream::ToLongPath("sub/x.txt"), base + u"\\sub\\x.txt");
  EXPECT_EQ(FileStream::ToLongPath("\\x.txt"), base + u"\\x.txt");
  EXPECT_EQ(FileStream::ToLongPath("..\\x.txt"),
            u"\\\\?\\" + Vek::Conversion::UTF8ToUTF16(Vek::PathUtil::ParentDirectory(cwd, "\\/")) + u"\\x.txt");
  EXPECT_EQ(FileStream::ToLongPath("C:\\a\\.\\b/c"), u"\\\\?\\C:\\a\\b\\c");
  EXPECT_EQ(FileStream::ToLongPath("C:\\a\\.\\.\\b"), u"\\\\?\\C:\\a\\.\\b");
  EXPECT_EQ(FileStream::ToLongPath("//server/share"), u"\\\\?\\\\\\server\\share");
  // The two UTF-8 bytes C3 A4 become the single UTF-16 unit 00E4.
  EXPECT_EQ(FileStream::ToLongPath("C:\\\xC3\xA4.txt"), u"\\\\?\\C:\\\u00E4.txt");

  // A relative name opens below the current folder.
  ASSERT_TRUE(folder_.MakeFolder("sub"));
  ASSERT_TRUE(folder_.WriteFile("sub/x.txt", "hi"));
  FileStream s("sub/x.txt", 1);
  ASSERT_TRUE(s.IsOpen());
  // The low byte comes first: 'h' is 0x68 and 'i' is 0x69, which gives 0x6968.
  EXPECT_EQ(s.ReadU16(), 'h' | ('i' << 8));
}

}  // namespace
