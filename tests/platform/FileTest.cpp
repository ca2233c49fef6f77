/*
 * Checks the Win32 file calls against real files in a temporary folder: opening, sharing, reading,
 * seeking, copying, and the last error they leave. The fixture opens files by Windows path and
 * remembers the handles, while file contents are looked at by host path. A large part is about
 * whole files, which are normally written under a temporary name and take the target's name when
 * CloseWholeFile keeps them; there, injected faults, call counters and sync recorders show which
 * steps ran and in what order. The last test covers module file names and needs no folder.
 */
#include "platform/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Resource.h"
#include "platform/Shell.h"
#include "platform/WholeFile.h"
#include "platform/testing/Faults.h"
#include "platform/testing/Files.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/Registry.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/HostFiles.h"
#include "tests/support/Programs.h"

namespace {

// A fresh folder holding ten.bin, where each byte is the digit of its own offset, so what a read
// returns also tells where the file pointer was.
class Files : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.WriteFile("ten.bin", "0123456789")); }
  void TearDown() override {
    // Faults are cleared first, so that one still armed for CloseHandle cannot keep the handles
    // below from being closed.
    Platform::Faults::ClearAll();
    for (HANDLE h : open_) CloseHandle(h);
  }
  std::u16string Win(const std::string& name) const {
    return u"\\\\?\\" + Platform::ToWindowsPath(folder_.Host() + "/" + name);
  }
  // Opens through CreateFileW and keeps a valid handle for TearDown. Tests read GetLastError right
  // after it, even when the open succeeded, so no other Win32 call may be put between the open and
  // the return.
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
    HANDLE h = CreateFileW(Win(name).c_str(), access, share, nullptr, disposition,
                           FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) open_.push_back(h);
    return h;
  }
  std::string Contents(const std::string& name) const { return TestFiles::ReadHostFile(folder_.Host() + "/" + name); }
  // Reads up to n bytes and cuts the string to what was delivered: fewer when the end is reached,
  // none when the pointer is at the end. A failed ReadFile fails the test, so tests that expect a
  // failure call ReadFile themselves.
  std::string Read(HANDLE h, DWORD n) {
    std::string bytes(n, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, bytes.data(), n, &got, nullptr));
    bytes.resize(got);
    return bytes;
  }
  // Closes a handle before the test ends and drops it from the list, so that TearDown does not
  // close it a second time.
  void Close(HANDLE h) {
    EXPECT_TRUE(CloseHandle(h));
    std::erase(open_, h);
  }

  Platform::Test::TempFolder folder_;
  std::vector<HANDLE> open_;
};

TEST_F(Files, ReadsAndShortReadIsSuccess) {
  HANDLE h = Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(Read(h, 4), "0123");
  // 100 bytes are asked for with 6 left: the call succeeds with those 6, and the next one, at the
  // end of the file, succeeds with none.
  EXPECT_EQ(Read(h, 100), "456789");
  EXPECT_EQ(Read(h, 5), "");
  // The odd starting values of high and written show that the calls really set them, to 0 for the
  // upper half of a small size and to 0 for a refused write.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  DWORD written = 9;
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(written, 0u);
}

TEST_F(Files, ModeTableDispositions) {
  // Write: creates, then truncates; reports that the file was there.
  HANDLE w = Open("new.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(w, "abc", 3, &n, nullptr));
  EXPECT_EQ(n, 3u);
  EXPECT_TRUE(FlushFileBuffers(w));
  Close(w);
  w = Open("new.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The file held 3 bytes, so the open itself has emptied it before anything is written.
  EXPECT_EQ(GetFileSize(w, nullptr), 0u);
  Close(w);

  // Read and write an existing file: writes replace in place.
  HANDLE rw = Open("ten.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(rw, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Read(rw, 2), "01");
  // The read left the pointer at 2, so the two bytes replace "23" and the rest of the file stays.
  ASSERT_TRUE(WriteFile(rw, "ab", 2, &n, nullptr));
  Close(rw);
  EXPECT_EQ(Contents("ten.bin"), "01ab456789");

  // These opens must fail. A missing last name tells file not found and a missing folder tells
  // path not found, even where the open could have created the file. CREATE_NEW refuses a file
  // that is there, and a folder cannot be opened as a file.
  EXPECT_EQ(Open("missing", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open("nofolder/x", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Open("nofolder/x", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Open("ten.bin", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(folder_.MakeFolder("sub"));
  EXPECT_EQ(Open("sub", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, AppendDataAlwaysWritesAtTheEnd) {
  HANDLE a = Open("log.txt", FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(a, "one", 3, &n, nullptr));
  LARGE_INTEGER start{};
  // The move to the start succeeds but has no say in where an append handle writes: "two" still
  // lands after "one".
  ASSERT_TRUE(SetFilePointerEx(a, start, nullptr, FILE_BEGIN));
  ASSERT_TRUE(WriteFile(a, "two", 3, &n, nullptr));
  char c;
  EXPECT_FALSE(ReadFile(a, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  Close(a);
  a = Open("log.txt", FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS succeeds either way, so the last error is what tells a file that was already there
  // from one just made.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(WriteFile(a, "3", 1, &n, nullptr));
  EXPECT_EQ(Contents("log.txt"), "onetwo3");
}

// Sharing is checked in both directions: the handles already open must allow the access a new one
// asks for, and the new one must allow the access they already have. Handles not closed here stay
// in open_ and so remain in force until the test ends.
TEST_F(Files, SharingBetweenHandles) {
  HANDLE reader = Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_NE(Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // Both readers refuse writers.
  EXPECT_EQ(Open("ten.bin", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Contents("ten.bin"), "0123456789");  // a refused open truncates nothing

  HANDLE writer = Open("w.txt", FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // A reader that does not let others write cannot join a writer...
  EXPECT_EQ(Open("w.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // ...one that does can.
  HANDLE shared = Open("w.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  // Letting others write gives this handle no right to write itself.
  EXPECT_FALSE(WriteFile(shared, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  Close(writer);
  EXPECT_NE(Open("w.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
}

TEST_F(Files, FilePointer) {
  HANDLE h = Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The cases share one handle, and each starts where the one before left the pointer, so their
  // order matters: 3, then 3 + 2 = 5, then 10 - 1 = 9. From 9 a move by -10 would reach -1, so it
  // fails and the pointer stays at 9. Going past the end to 20 is allowed. A method of 7 is
  // refused, and so is INT64_MAX from the end, as the sum does not fit in 64 bits.
  struct Case {
    std::int64_t distance;
    DWORD method;
    bool ok;
    std::int64_t position;
    DWORD error;
  } cases[] = {{3, FILE_BEGIN, true, 3, 0},
               {2, FILE_CURRENT, true, 5, 0},
               {-1, FILE_END, true, 9, 0},
               {-10, FILE_CURRENT, false, 9, ERROR_NEGATIVE_SEEK},
               {20, FILE_BEGIN, true, 20, 0},
               {0, 7, false, 20, ERROR_INVALID_PARAMETER},
               {INT64_MAX, FILE_END, false, 20, ERROR_INVALID_PARAMETER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    LARGE_INTEGER d{}, at{};
    d.QuadPart = c.distance;
    at.QuadPart = -5;
    EXPECT_EQ(SetFilePointerEx(h, d, &at, c.method), c.ok ? TRUE : FALSE);
    if (c.ok) {
      EXPECT_EQ(at.QuadPart, c.position);
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // A move by 0 from the current place reads the pointer back, which shows after a failed move
    // that it stayed where it was.
    LARGE_INTEGER zero{}, here{};
    ASSERT_TRUE(SetFilePointerEx(h, zero, &here, FILE_CURRENT));
    EXPECT_EQ(here.QuadPart, c.position);
  }
}

TEST_F(Files, StaleAndInvalidHandles) {
  HANDLE h = Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Close(h);
  HANDLE again = Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(again, h);  // values are never handed out twice
  // A closed handle, the failure value of CreateFileW and null are refused alike. The same file is
  // open through another handle meanwhile, and the old value must not lead to it.
  for (HANDLE bad : {h, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    char c;
    DWORD n = 0;
    LARGE_INTEGER d{};
    EXPECT_FALSE(ReadFile(bad, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(bad, &c, 1, &n, nullptr));
    EXPECT_FALSE(FlushFileBuffers(bad));
    EXPECT_EQ(GetFileSize(bad, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetFilePointerEx(bad, d, nullptr, FILE_BEGIN));
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST_F(Files, FaultInjectionAndReadRecord) {
  // One armed failure is spent by one call: this open fails, and the same open then works.
  Platform::Faults::Fail("CreateFileW", ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  HANDLE h = Open("ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  // The recorder lists the reads in order, failed ones included: 3 asked and 3 delivered, then
  // none delivered by the injected failure, then 100 asked and 7 delivered. The failed read does
  // not move the pointer, as the last one goes on at "3".
  Platform::Test::FileReadRecorder record;
  EXPECT_EQ(Read(h, 3), "012");
  Platform::Faults::Fail("ReadFile", ERROR_LOCK_VIOLATION);
  char buf[4];
  DWORD n = 9;
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(Read(h, 100), "3456789");
  ASSERT_EQ(record.Reads().size(), 3u);
  EXPECT_EQ(record.Reads()[0].asked, 3u);
  EXPECT_EQ(record.Reads()[0].delivered, 3u);
  EXPECT_EQ(record.Reads()[1].delivered, 0u);
  EXPECT_EQ(record.Reads()[2].asked, 100u);
  EXPECT_EQ(record.Reads()[2].delivered, 7u);
}

// Two whole files of one target at once are two files: each is written on
// its own, the last one kept takes the target's place, and one given up or
// closed leaves the target alone.
TEST_F(Files, WholeFilesOfOneTargetAreFilesOfTheirOwn) {
  const std::u16string target = Win("ten.bin");
  HANDLE first = Platform::CreateWholeFileW(target.c_str());
  HANDLE second = Platform::CreateWholeFileW(target.c_str());
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  // The writes take turns, so if the two handles shared a file, its bytes would come out mixed.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WriteFile(first, "first", 5, &n, nullptr));
    ASSERT_TRUE(WriteFile(second, "second", 6, &n, nullptr));
  }
  EXPECT_EQ(Contents("ten.bin"), "0123456789") << "nothing shows before it is kept";
  // The file made second is kept first. The order of closing decides, not the order of creation,
  // so the other one has the last word.
  EXPECT_TRUE(Platform::CloseWholeFile(second, TRUE));
  EXPECT_EQ(Contents("ten.bin"), "secondsecondsecond");
  EXPECT_TRUE(Platform::CloseWholeFile(first, TRUE));
  EXPECT_EQ(Contents("ten.bin"), "firstfirstfirst");
  // The listing also shows that no temporary file is left beside the target.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"ten.bin"});

  HANDLE dropped = Platform::CreateWholeFileW(target.c_str());
  HANDLE closed = Platform::CreateWholeFileW(target.c_str());
  ASSERT_TRUE(WriteFile(dropped, "x", 1, &n, nullptr));
  ASSERT_TRUE(WriteFile(closed, "y", 1, &n, nullptr));
  // Giving a file up answers FALSE, just as a failed keep does. A plain CloseHandle succeeds, but
  // it does not keep the file either.
  EXPECT_FALSE(Platform::CloseWholeFile(dropped, FALSE));
  EXPECT_TRUE(CloseHandle(closed));
  EXPECT_FALSE(Platform::CloseWholeFile(closed, TRUE)) << "closed already";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Contents("ten.bin"), "firstfirstfirst");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"ten.bin"});

  // A target in a folder that is not there has no whole file.
  EXPECT_EQ(Platform::CreateWholeFileW(Win("none/ten.bin").c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A write that failed is remembered: the file is not kept, though the writes
// after it went through, and the reason is the failed write's.
TEST_F(Files, AWholeFileWithAFailedWriteIsNotKept) {
  HANDLE h = Platform::CreateWholeFileW(Win("ten.bin").c_str());
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  // One write is armed to fail, and the write and flush after it succeed. The close must still
  // refuse and bring back ERROR_DISK_FULL, or a file without its first four bytes would replace a
  // good one.
  Platform::Faults::Fail("WriteFile", ERROR_DISK_FULL);
  EXPECT_FALSE(WriteFile(h, "lost", 4, &n, nullptr));
  EXPECT_TRUE(WriteFile(h, "later", 5, &n, nullptr));
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_FALSE(Platform::CloseWholeFile(h, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(Contents("ten.bin"), "0123456789");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"ten.bin"});
}

// A kept whole file's bytes are on the disk before it takes its name, and
// its name is on the disk after: its folder is synced once the rename is
// done. A folder made is on the disk in the folder it was made in.
TEST_F(Files, AKeptWholeFileAndAMadeFolderReachTheDisk) {
  std::vector<std::string> seen;  // the target's bytes at each sync
  // The callback reads the target at the moment of the sync, which tells whether the rename had
  // happened by then.
  Platform::Test::DiskSyncRecorder syncs([&](const Platform::Test::DiskSync&) { seen.push_back(Contents("ten.bin")); });
  HANDLE h = Platform::CreateWholeFileW(Win("ten.bin").c_str());
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "new", 3, &n, nullptr));
  ASSERT_TRUE(Platform::CloseWholeFile(h, TRUE));
  ASSERT_EQ(syncs.Syncs().size(), 2u);
  EXPECT_FALSE(syncs.Syncs()[0].folder);
  // What is synced is the temporary file, which lies beside the target under a name that starts
  // with a dot and the target's name. Calling rfind with position 0 finds a match only at the
  // start, so the rest of the name is left open.
  EXPECT_EQ(syncs.Syncs()[0].hostPath.rfind(folder_.Host() + "/.ten.bin.", 0), 0u) << syncs.Syncs()[0].hostPath;
  EXPECT_EQ(seen[0], "0123456789") << "the bytes, before the name";
  EXPECT_TRUE(syncs.Syncs()[1].folder);
  EXPECT_EQ(syncs.Syncs()[1].hostPath, folder_.Host());
  EXPECT_EQ(seen[1], "new") << "the folder, after the rename";

  ASSERT_TRUE(CreateDirectoryW(Win("made").c_str(), nullptr));
  ASSERT_EQ(syncs.Syncs().size(), 3u);
  EXPECT_TRUE(syncs.Syncs()[2].folder);
  EXPECT_EQ(syncs.Syncs()[2].hostPath, folder_.Host()) << "the folder it was made in";
  EXPECT_FALSE(CreateDirectoryW(Win("made").c_str(), nullptr));
  EXPECT_EQ(syncs.Syncs().size(), 3u) << "nothing made, nothing synced";
}

// Each step of a kept whole file checks a fault point of its own, once; the
// points of the calls it stands in for (a flush of a file, a move) are those
// calls' own, and failing them leaves whole files alone. A whole file written
// in place (its folder takes no new file) is synced through the same point.
TEST_F(Files, EachStepOfAKeptWholeFileHasAFaultPointOfItsOwn) {
  const struct {
    const char* what;
    bool inPlace;
    std::vector<std::pair<const char*, unsigned>> checks;  // point, times checked
  } cases[] = {
      {"beside the target",
       false,
       {{"CreateFileW", 1},
        {"WholeFileTemporary", 1},
        {"WholeFileMode", 1},
        {"WriteFile", 1},
        {"WholeFileSync", 1},
        {"WholeFileRename", 1},
        {"FolderSync", 1},
        {"WholeFileInPlace", 0},
        {"FlushFileBuffers", 0},
        {"MoveFileExW", 0}}},
      {"in place",
       true,
       {{"WholeFileInPlace", 1},
        {"WholeFileSync", 1},
        {"WholeFileRename", 0},
        {"FolderSync", 0},
        {"FlushFileBuffers", 0},
        {"MoveFileExW", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Armed to fail however often they are called, these two would spoil the keep if it went
    // through the plain flush or move.
    Platform::Faults::Fail("FlushFileBuffers", ERROR_IO_DEVICE, Platform::Faults::kAlways);
    Platform::Faults::Fail("MoveFileExW", ERROR_ACCESS_DENIED, Platform::Faults::kAlways);
    // With the temporary file refused, the whole file is written straight into the target, so
    // there is no rename and no folder sync to count.
    if (c.inPlace) Platform::Faults::Fail("WholeFileTemporary", ERROR_ACCESS_DENIED);
    // Holding the counters by pointer keeps each one at the same address while the vector grows.
    std::vector<std::unique_ptr<Platform::Test::CallCounter>> counters;
    for (const auto& [point, times] : c.checks)
      counters.push_back(std::make_unique<Platform::Test::CallCounter>(point));
    HANDLE h = Platform::CreateWholeFileW(Win("ten.bin").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The bytes are the case's own name, so the second case cannot pass on what the first one left
    // in the file.
    const std::string bytes = c.what;
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
    EXPECT_TRUE(Platform::CloseWholeFile(h, TRUE)) << GetLastError();
    EXPECT_EQ(Contents("ten.bin"), bytes);
    // The counts are compared before the plain open and flush below, which go through CreateFileW
    // and FlushFileBuffers themselves and would add to them.
    for (std::size_t i = 0; i < counters.size(); ++i)
      EXPECT_EQ(counters[i]->Count(), c.checks[i].second) << c.checks[i].first;
    HANDLE plain = Open("ten.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(FlushFileBuffers(plain)) << "the flush of a file still fails by its point";
    EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
    Close(plain);
    Platform::Faults::ClearAll();
  }
}

// A folder whose names cannot be synced to the disk is told in the log, and
// what was done in it stays done: a whole file that took its name there, a
// folder made there.
TEST_F(Files, AFolderThatCannotBeSyncedIsLoggedAndItsChangeStays) {
  const struct {
    const char* what;
    std::function<bool()> change;
    std::function<bool()> done;
  } cases[] = {
      {"a kept whole file",
       [this] {
         HANDLE h = Platform::CreateWholeFileW(Win("ten.bin").c_str());
         DWORD n = 0;
         return h != INVALID_HANDLE_VALUE && WriteFile(h, "new", 3, &n, nullptr) && Platform::CloseWholeFile(h, TRUE);
       },
       [this] { return Contents("ten.bin") == "new"; }},
      {"a folder made", [this] { return CreateDirectoryW(Win("made").c_str(), nullptr) != FALSE; },
       [this] {
         return folder_.Names() == std::vector<std::string>{"made", "ten.bin"};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases and tests may have logged lines already, so the check is for exactly one more
    // than now.
    const std::size_t logged = Platform::LoggedLines().size();
    Platform::Test::DiskSyncRecorder syncs;
    Platform::Faults::Fail("FolderSync", ERROR_IO_DEVICE);
    EXPECT_TRUE(c.change()) << GetLastError();
    EXPECT_TRUE(c.done());
    // The folder sync that failed must not be listed as done; the sync of the whole file's own
    // bytes may be.
    for (const Platform::Test::DiskSync& sync : syncs.Syncs()) EXPECT_FALSE(sync.folder) << sync.hostPath;
    const std::vector<std::string> lines = Platform::LoggedLines();
    ASSERT_EQ(lines.size(), logged + 1);
    EXPECT_EQ(lines.back().rfind("The folder " + folder_.Host() + " could not be synced: ", 0), 0u) << lines.back();
    Platform::Faults::ClearAll();
  }
}

// Each of the layer's writers of whole files keeps what the file was: a
// link stays a link and the file it leads to is written (made by the first
// write, as an open makes it), and that file keeps its owner and its mode,
// but for a copy, which takes its source's mode.
TEST_F(Files, EveryWriterOfWholeFilesKeepsTheLinkTheOwnerAndTheMode) {
  // Giving a file to another user takes root. Run as root, the test uses a foreign owner, so a
  // writer that replaced the file without restoring its owner would be noticed. Run as another
  // user, it can only use the caller's own ids.
  const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  ASSERT_TRUE(folder_.MakeFolder("registry"));
  ASSERT_TRUE(folder_.MakeFolder("files"));
  ASSERT_TRUE(folder_.WriteFile("source.bin", "copied"));
  ASSERT_EQ(chmod((folder_.Host() + "/source.bin").c_str(), 0750), 0);
  Platform::Registry::SetFolder(folder_.Host() + "/registry");
  // Each step runs only if the one before it succeeded, and both pointers start as null, so the
  // code below releases just what was obtained. The releases come before CoUninitialize, while COM
  // is still up.
  auto saveLink = [](const std::u16string& path) {
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    CoInitialize(nullptr);
    bool saved = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                            reinterpret_cast<void**>(&link))) &&
                 SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                 SUCCEEDED(link->SetPath(u"Z:\\bin\\game")) && SUCCEEDED(persist->Save(path.c_str(), FALSE));
    if (persist) persist->Release();
    if (link) link->Release();
    CoUninitialize();
    return saved;
  };
  const struct {
    const char* what;
    std::string name;  // the link the writer is given
    std::function<bool(const std::u16string&)> write;
    mode_t mode;  // the file's mode after the second write: 0, its own
  } writers[] = {
      {"a whole file", "ten.bin",
       [](const std::u16string& path) {
         const HANDLE h = Platform::CreateWholeFileW(path.c_str());
         DWORD n = 0;
         return h != INVALID_HANDLE_VALUE && WriteFile(h, "whole", 5, &n, nullptr) && Platform::CloseWholeFile(h, TRUE);
       },
       0},
      {"a copy", "copy.bin",
       [this](const std::u16string& path) {
         return CopyFileW(Win("source.bin").c_str(), path.c_str(), FALSE) != FALSE;
       },
       0750},
      {"a shell link", "game.lnk", saveLink, 0},
      {"a registry root", "registry/HKEY_CURRENT_USER.reg",
       [](const std::u16string&) {
         // Counting the calls makes the second write store 2 where the first stored 1, so the
         // root's content really changes. The path argument is not used, since the registry
         // chooses the file itself from its folder and the root's name.
         static DWORD value = 0;
         ++value;
         HKEY key;
         if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr) != ERROR_SUCCESS)
           return false;
         const bool set = RegSetValueExW(key, u"written", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                         sizeof value) == ERROR_SUCCESS;
         RegCloseKey(key);
         return set;
       },
       0},
  };
  // Each writer runs twice. The first run makes the file through a link that leads nowhere yet;
  // then the owner and the mode are set, so that the second run has something to keep.
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    const std::string link = folder_.Host() + "/" + w.name;
    const std::string file = folder_.Host() + "/files/" + std::string(w.what);
    // The fixture has already put a plain file at ten.bin, and a link cannot be made over it. For
    // a name that is not there the call just fails, so its result is not looked at.
    unlink(link.c_str());
    ASSERT_TRUE(folder_.MakeSymlink(w.name, file));
    ASSERT_TRUE(w.write(Win(w.name))) << "through a link to no file";
    ASSERT_EQ(chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The old file still exists while its replacement is written beside it, so the two cannot have
    // the same inode number. A changed number therefore means replaced, not overwritten in place.
    const ino_t first = st.st_ino;
    ASSERT_TRUE(w.write(Win(w.name)));
    char said[PATH_MAX] = {};
    // On a name that is no longer a link readlink answers -1; otherwise it gives the length of the
    // link's target, without a terminator.
    EXPECT_EQ(readlink(link.c_str(), said, sizeof said - 1), static_cast<ssize_t>(file.size())) << "the link stays";
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, first) << "the file it leads to is replaced";
    // The mask drops the file type and leaves the mode bits. The copy is the one writer with a
    // mode here, 0750 from source.bin rather than the 0640 set above, and its file belongs to the
    // caller instead of the former owner.
    EXPECT_EQ(st.st_mode & 07777, w.mode ? w.mode : 0640);
    EXPECT_EQ(st.st_uid, w.mode ? geteuid() : owner);
    EXPECT_EQ(st.st_gid, w.mode ? getegid() : group);
  }
  EXPECT_EQ(folder_.Names("files").size(), std::size(writers)) << "nothing left beside the files";
  Platform::Registry::SetFolder("");
}

// A disk that is full, a quota used up, a file-size limit and a failing
// device each answer the code a program tests for, from the host's error
// and from a real write the host refuses.
TEST_F(Files, FullAndFailingDisksAnswerTheirOwnCodes) {
  const struct {
    int err;
    DWORD code;
  } cases[] = {{ENOSPC, ERROR_DISK_FULL},
               {EDQUOT, ERROR_DISK_FULL},
               {EFBIG, ERROR_FILE_TOO_LARGE},
               {EIO, ERROR_IO_DEVICE}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlatformErrorFromErrno(c.err), c.code) << std::strerror(c.err);
    EXPECT_EQ(Platform::FileErrorFromErrno(c.err, folder_.Host() + "/ten.bin"), c.code) << std::strerror(c.err);
  }

  const std::u16string name = Win("ten.bin");
  TestPrograms::Programs programs;
  // The write runs in a process of its own, so that the size limit does not stay in force for the
  // tests that follow.
  const pid_t program = programs.Start([&] {
    if (!TestPrograms::LimitFileSize(4)) return 1;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 2;
    DWORD n = 0;
    // With a limit of 4, the 10 bytes are written only in part: the call fails, yet n must tell
    // the 4 that reached the file.
    const BOOL written = WriteFile(h, "0123456789", 10, &n, nullptr);
    // The error is read before CloseHandle, which may set the last error itself.
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (written || n != 4) return 3;
    return error == ERROR_FILE_TOO_LARGE ? 0 : 4;
  });
  ASSERT_GT(program, 0);
  EXPECT_EQ(programs.Wait(program), 0) << "1: no limit; 2: no file; 3: not refused at the limit; 4: another code";
}

// A copy goes through a file of its own beside the target: what lies at the
// name a copy once used is neither followed nor in the way.
TEST_F(Files, ACopyLeavesWhatLiesBesideItsTarget) {
  ASSERT_TRUE(folder_.WriteFile("victim", "victim"));
  ASSERT_TRUE(folder_.MakeFolder("elsewhere"));
  // A copy that went through this one fixed name would overwrite victim by the first link, make a
  // file in elsewhere by the second, and be blocked by the folder in the third. The checks in the
  // loop look for each of these.
  const struct {
    const char* what;
    const char* target;  // a link's target; null: a folder
  } cases[] = {{"a link to another file", "victim"},
               {"a link to no file yet", "elsewhere/made"},
               {"a folder", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The old content is put back in each round; otherwise the bytes copied in the round before
    // would satisfy the check.
    ASSERT_TRUE(folder_.WriteFile("copy.bin", "old"));
    ASSERT_TRUE(c.target ? folder_.MakeSymlink("copy.bin.copy~", c.target) : folder_.MakeFolder("copy.bin.copy~"));
    EXPECT_TRUE(CopyFileW(Win("ten.bin").c_str(), Win("copy.bin").c_str(), FALSE));
    EXPECT_EQ(Contents("copy.bin"), "0123456789");
    EXPECT_EQ(Contents("victim"), "victim");
    EXPECT_TRUE(folder_.Names("elsewhere").empty());
    const std::vector<std::string> names = {"copy.bin", "copy.bin.copy~", "elsewhere", "ten.bin", "victim"};
    EXPECT_EQ(folder_.Names(), names);
    const std::string beside = folder_.Host() + "/copy.bin.copy~";
    // The name must be free for the next round. For a link, unlink removes the link and not the
    // file it leads to; a folder needs rmdir.
    ASSERT_EQ(c.target ? unlink(beside.c_str()) : rmdir(beside.c_str()), 0);
  }
}

TEST_F(Files, CurrentFolderInDriveForm) {
  ASSERT_TRUE(Platform::Test::SetCurrentFolder(folder_.Host()));
  const std::u16string expected = Platform::ToWindowsPath(folder_.Host());
  // The two kinds of answer differ by one: with no buffer or one too small, the call gives the
  // size needed with the terminator, and with enough room the length without it. A buffer that is
  // too small is left untouched.
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  EXPECT_EQ(needed, expected.size() + 1);
  std::u16string small(3, u'?');
  EXPECT_EQ(GetCurrentDirectoryW(3, small.data()), needed);
  EXPECT_EQ(small, u"???");
  std::u16string buf(needed, u'?');
  EXPECT_EQ(GetCurrentDirectoryW(needed, buf.data()), needed - 1);
  EXPECT_EQ(buf.substr(0, needed - 1), expected);
  EXPECT_EQ(buf[needed - 1], 0);
  EXPECT_EQ(expected.substr(0, 3), u"Z:\\");
  // A relative name opens below the current folder.
  HANDLE h = CreateFileW(u"ten.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // This handle did not come from Open, so it is added by hand for TearDown to close.
  open_.push_back(h);
}

TEST(ModuleFileName, ExecutableInDriveFormAndOverride) {
  WCHAR buf[600];
  // The length of the test program's own path is kept to check at the end that the override is
  // gone.
  const DWORD n = GetModuleFileNameW(nullptr, buf, 600);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(std::u16string(buf, 3), u"Z:\\");
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleA(nullptr), buf, 600), n);

  Platform::Test::SetExecutablePath("C:\\Games\\RELEASE\\pelvora.exe");
  // A path already in drive form is answered unchanged, 28 characters long. The host path set
  // further down is turned into its Z: form, 19 characters long.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 600), 28u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Games\\RELEASE\\pelvora.exe");
  // Five places hold four characters and the terminator. The call answers the size of the buffer,
  // not the length of the text, which together with the error tells that the path was cut.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"C:\\G");
  Platform::Test::SetExecutablePath("/opt/game/pelvora");
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 600), 19u);
  EXPECT_EQ(std::u16string(buf), u"Z:\\opt\\game\\pelvora");
  Platform::Test::SetExecutablePath("");
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 600), n);
  // The address is real but belongs to no loaded module, so the call must refuse it rather than
  // answer with the program's own path.
  static HINSTANCE__ other;
  EXPECT_EQ(GetModuleFileNameW(&other, buf, 600), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
