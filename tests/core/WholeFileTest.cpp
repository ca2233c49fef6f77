// Files replaced whole (Vek::IO::ReplaceFileWhole): by two programs at once,
// by programs killed half-way, over whatever lies beside the file, and on a
// disk that refuses the bytes. The other programs are real processes.
#include "core/FileStream.h"

#include "platform/Errors.h"
#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/Programs.h"
#include "tests/support/HostFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestPrograms::Programs;
using TestPrograms::StartGate;

// As large as a saved game, and written in many blocks, as the game writes it.
constexpr size_t kSize = 640 * 1024;
constexpr size_t kBlock = 4096;

// What writer `tag` writes: the one byte over and over.
std::string Version(char tag) { return std::string(kSize, tag); }

bool WriteVersion(IIOStream& out, char tag) {
  const std::string block(kBlock, tag);
  for (size_t done = 0; done < kSize; done += kBlock)
    if (out.WriteBlock(block.data(), kBlock) != static_cast<int>(kBlock)) return false;
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  return write(fd, data, size) == static_cast<ssize_t>(size);
}

class WholeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Host().empty());
    ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
  }
  void TearDown() override { Platform::Faults::ClearAll(); }

  Vek::string Path(const std::string& name = "save.dat") const { return folder_.Windows(name).c_str(); }
  std::string HostPath(const std::string& name = "save.dat") const { return folder_.Host() + "/" + name; }
  std::string Contents(const std::string& name = "save.dat") const { return TestFiles::ReadHostFile(HostPath(name)); }
  // Which version the bytes are whole ("0" the first file, "A" and "B" the
  // writers'), or what they are instead.
  static std::string Kind(const std::string& bytes) {
    if (bytes.size() == kSize && bytes.find_first_not_of(bytes[0]) == std::string::npos) return bytes.substr(0, 1);
    return "mixed, " + std::to_string(bytes.size()) + " bytes";
  }
  static bool Whole(const std::string& bytes) { return Kind(bytes).size() == 1; }

  Platform::Test::TempFolder folder_;
  Programs programs_;
};

TEST_F(WholeFiles, TwoProgramsReplacingOneFileEachLeaveItWhole) {
  constexpr int kReplaces = 40;
  StartGate gate;
  ASSERT_TRUE(gate.Made());
  int stop[2], report[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(report), 0);

  // The reader reads the file straight from the disk until the writers end.
  const std::string file = HostPath();
  const pid_t reader = programs_.Start([&] {
    close(stop[1]);
    fcntl(stop[0], F_SETFL, fcntl(stop[0], F_GETFL) | O_NONBLOCK);
    int counts[2] = {0, 0};  // snapshots, snapshots of no one version
    for (char byte;;) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      if (!Whole(s.str())) ++counts[1];
      ++counts[0];
      if (read(stop[0], &byte, 1) == 0) break;
    }
    return WriteAll(report[1], counts, sizeof counts) ? 0 : 1;
  });
  ASSERT_GT(reader, 0);
  close(stop[0]);

  const Vek::string path = Path();
  std::vector<pid_t> writers;
  for (char tag : {'A', 'B'}) {
    writers.push_back(programs_.Start([&, tag] {
      gate.Wait();
      int refused = 0;
      for (int i = 0; i < kReplaces; ++i)
        if (!Vek::IO::ReplaceFileWhole(path, [tag](IIOStream& out) { return WriteVersion(out, tag); })) ++refused;
      return refused;
    }));
    ASSERT_GT(writers.back(), 0);
  }
  gate.Open(2);
  for (pid_t writer : writers) EXPECT_EQ(programs_.Wait(writer), 0) << "replaces that answered false";
  close(stop[1]);
  ASSERT_EQ(programs_.Wait(reader), 0);
  int counts[2] = {-1, -1};
  ASSERT_EQ(read(report[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
  close(report[0]);
  close(report[1]);
  EXPECT_GT(counts[0], 0);
  EXPECT_EQ(counts[1], 0) << "mixed snapshots of " << counts[0];
  const std::string last = Kind(Contents());
  EXPECT_TRUE(last == "A" || last == "B") << last;
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"save.dat"}) << "nothing is left beside it";
}

TEST_F(WholeFiles, TwoProgramsKilledHalfWayLeaveAWholeFile) {
  constexpr int kRounds = 30;
  const Vek::string path = Path();
  for (int round = 0; round < kRounds; ++round) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    // Each writer says when its first replace is over, then goes on until killed.
    std::vector<pid_t> writers;
    for (char tag : {'A', 'B'}) {
      writers.push_back(programs_.Start([&, tag] {
        close(done[0]);
        for (bool told = false;; told = true) {
          Vek::IO::ReplaceFileWhole(path, [tag](IIOStream& out) { return WriteVersion(out, tag); });
          if (!told && !WriteAll(done[1], &tag, 1)) return 2;
        }
      }));
      ASSERT_GT(writers.back(), 0);
    }
    close(done[1]);
    char tag;
    for (int told = 0; told < 2; ++told) ASSERT_TRUE(TestPrograms::ReadWithin(done[0], &tag, 1)) << "round " << round;
    close(done[0]);
    usleep(static_cast<useconds_t>(500 * (round % 10)));  // somewhere in a later replace
    for (pid_t writer : writers) kill(writer, SIGKILL);
    for (pid_t writer : writers) EXPECT_EQ(programs_.Wait(writer), -1);
    // The old file or a new one, never a mix.
    const std::string kind = Kind(Contents());
    ASSERT_TRUE(kind == "0" || kind == "A" || kind == "B") << "round " << round << ": " << kind;
  }
}

// The next replace of a file removes what writers killed half-way left
// beside it, and nothing else: not the file of a writer still at work, not
// what lies at such a name but is no file of a writer, not another file's.
TEST_F(WholeFiles, AReplaceRemovesWhatKilledWritersLeftAndNothingElse) {
  const Vek::string path = Path();
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  // Each writer writes half its file, says so and waits for the word to go on.
  auto startWriter = [&](char tag) {
    const pid_t writer = programs_.Start([&, tag] {
      const bool kept = Vek::IO::ReplaceFileWhole(path, [&](IIOStream& out) {
        const std::string block(kBlock, tag);
        for (size_t done = 0; done < kSize / 2; done += kBlock) out.WriteBlock(block.data(), kBlock);
        char byte = tag;
        if (!WriteAll(ready[1], &byte, 1) || read(go[0], &byte, 1) != 1) return false;
        for (size_t done = kSize / 2; done < kSize; done += kBlock) out.WriteBlock(block.data(), kBlock);
        return true;
      });
      return kept ? 0 : 1;
    });
    char byte;
    EXPECT_TRUE(TestPrograms::ReadWithin(ready[0], &byte, 1));
    return writer;
  };
  const pid_t live = startWriter('B');
  ASSERT_GT(live, 0);
  const std::vector<std::string> withLive = folder_.Names();
  ASSERT_EQ(withLive.size(), 2u) << "the live writer's file beside the old one";
  for (int i = 0; i < 3; ++i) {
    const pid_t killed = startWriter('K');
    ASSERT_GT(killed, 0);
    programs_.Kill(killed);
  }
  ASSERT_GT(folder_.Names().size(), withLive.size()) << "a killed writer's file";

  // Names a writer of this file might have drawn, of things no writer made,
  // and a file a killed writer of another file left.
  ASSERT_TRUE(folder_.WriteFile("victim", "victim"));
  ASSERT_TRUE(folder_.MakeSymlink(".save.dat.Link00.tmp", "victim"));
  ASSERT_TRUE(folder_.MakeFolder(".save.dat.Fold00.tmp"));
  ASSERT_EQ(mkfifo(HostPath(".save.dat.Pipe00.tmp").c_str(), 0600), 0);
  ASSERT_TRUE(folder_.WriteFile(".other.dat.Left00.tmp", "left"));
  std::vector<std::string> expected = withLive;
  for (const char* name : {".save.dat.Link00.tmp", ".save.dat.Fold00.tmp", ".save.dat.Pipe00.tmp",
                           ".other.dat.Left00.tmp", "victim"})
    expected.push_back(name);
  std::sort(expected.begin(), expected.end());

  ASSERT_TRUE(Vek::IO::ReplaceFileWhole(path, [](IIOStream& out) { return WriteVersion(out, 'A'); }));
  EXPECT_EQ(Kind(Contents()), "A");
  EXPECT_EQ(folder_.Names(), expected);
  EXPECT_EQ(Contents("victim"), "victim");

  // The live writer ends its file, which takes the name.
  ASSERT_EQ(write(go[1], "g", 1), 1);
  EXPECT_EQ(programs_.Wait(live), 0);
  EXPECT_EQ(Kind(Contents()), "B");
  std::erase_if(expected, [&](const std::string& name) {
    return std::find(withLive.begin(), withLive.end(), name) != withLive.end() && name != "save.dat";
  });
  EXPECT_EQ(folder_.Names(), expected);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// Whatever lies at the names a writer once used is left as it is, and the
// file is replaced all the same.
TEST_F(WholeFiles, WhatLiesBesideTheFileIsNeitherFollowedNorInTheWay) {
  ASSERT_TRUE(folder_.WriteFile("victim", "victim"));
  ASSERT_TRUE(folder_.MakeFolder("elsewhere"));
  const struct {
    const char* what;
    const char* besideName;
    const char* target;  // a link's target; null: a folder
  } cases[] = {
      {"a link to another file", "save.dat.tmp", "victim"},
      {"a link to no file yet", "save.dat.tmp", "elsewhere/made"},
      {"a folder", "save.dat.tmp", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
    ASSERT_TRUE(c.target ? folder_.MakeSymlink(c.besideName, c.target) : folder_.MakeFolder(c.besideName));
    EXPECT_TRUE(Vek::IO::ReplaceFileWhole(Path(), [](IIOStream& out) { return WriteVersion(out, 'A'); }));
    struct stat st;
    ASSERT_EQ(lstat(HostPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the file is a file of its own";
    EXPECT_EQ(Kind(Contents()), "A");
    EXPECT_TRUE(Contents("victim") == "victim") << "the file a link points at is not written";
    EXPECT_TRUE(folder_.Names("elsewhere").empty());
    ASSERT_EQ(lstat(HostPath(c.besideName).c_str(), &st), 0);
    EXPECT_TRUE(c.target ? S_ISLNK(st.st_mode) : S_ISDIR(st.st_mode)) << "left as it was";
    const std::vector<std::string> names = {"elsewhere", "save.dat", c.besideName, "victim"};
    EXPECT_EQ(folder_.Names(), names);
    ASSERT_EQ(c.target ? unlink(HostPath(c.besideName).c_str()) : rmdir(HostPath(c.besideName).c_str()), 0);
  }
}

// A replace that fails on the way leaves the old file and nothing beside it,
// answers false even when the writer did not see its writes fail, and keeps
// the reason as the last error.
TEST_F(WholeFiles, AFailedReplaceKeepsTheOldFileAndTheReason) {
  const struct {
    const char* call;
    DWORD error;
    int skip;  // calls that still succeed
  } cases[] = {
      {"CreateFileW", ERROR_ACCESS_DENIED, 0},
      {"WriteFile", ERROR_DISK_FULL, 0},
      {"WriteFile", ERROR_DISK_FULL, 100},  // the disk fills half-way
      {"FlushFileBuffers", ERROR_DISK_FULL, 0},
      {"MoveFileExW", ERROR_ACCESS_DENIED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.call << " after " << c.skip);
    ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
    Platform::Faults::Fail(c.call, c.error, 1, c.skip);
    SetLastError(0);
    // The writer goes on past a failed write and answers true, as writers of
    // streams that do not look at each write do.
    EXPECT_FALSE(Vek::IO::ReplaceFileWhole(Path(), [](IIOStream& out) {
      WriteVersion(out, 'A');
      return true;
    }));
    EXPECT_EQ(GetLastError(), c.error);
    Platform::Faults::ClearAll();
    EXPECT_EQ(Kind(Contents()), "0");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"save.dat"}) << "nothing is left beside it";
  }
  // A writer that refuses (answers false) leaves the old file too.
  EXPECT_FALSE(Vek::IO::ReplaceFileWhole(Path(), [](IIOStream& out) { return !WriteVersion(out, 'A'); }));
  EXPECT_EQ(Kind(Contents()), "0");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"save.dat"});
}

// The host itself refuses to let the file grow past a limit (as a full disk
// would), in a program of its own, which the limit is set for.
TEST_F(WholeFiles, AWriteTheHostRefusesHalfWayKeepsTheOldFile) {
  const Vek::string path = Path();
  const pid_t program = programs_.Start([&] {
    if (!TestPrograms::LimitFileSize(kSize / 2)) return 1;
    SetLastError(0);
    if (Vek::IO::ReplaceFileWhole(path, [](IIOStream& out) { return WriteVersion(out, 'A'); })) return 2;
    return GetLastError() != 0 ? 0 : 3;
  });
  ASSERT_GT(program, 0);
  EXPECT_EQ(programs_.Wait(program), 0) << "1: no limit; 2: answered true; 3: no reason kept";
  EXPECT_EQ(Kind(Contents()), "0");
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"save.dat"});
}

}  // namespace
