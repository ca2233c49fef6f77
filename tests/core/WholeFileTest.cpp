// Files replaced whole (Vek::IO::ReplaceFileWhole): by two programs at once,
// by programs killed half-way, over whatever lies beside the file, on a disk
// that refuses the bytes, and over what the file was: its mode and owner, a
// link to it, a mode or a folder that refuses the writer. The other programs
// are real processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileStream.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/HostFiles.h"
#include "tests/support/Programs.h"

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

bool WriteAll(int fd, const void* data, size_t size) { return write(fd, data, size) == static_cast<ssize_t>(size); }

class WholeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Host().empty());
    ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
  }
  void TearDown() override { Platform::Faults::ClearAll(); }

  struct stat Stat(const std::string& name = "save.dat", bool followLink = true) const {
    struct stat st {};
    EXPECT_EQ(followLink ? stat(HostPath(name).c_str(), &st) : lstat(HostPath(name).c_str(), &st), 0) << name;
    return st;
  }
  // The name of a whole file the writer is writing beside `name`; empty when
  // there is none.
  std::string TemporaryBeside(const std::string& name, const std::string& folder = "") const {
    for (const std::string& entry : folder_.Names(folder))
      if (entry.rfind("." + name + ".", 0) == 0) return (folder.empty() ? "" : folder + "/") + entry;
    return {};
  }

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
  for (const char* name :
       {".save.dat.Link00.tmp", ".save.dat.Fold00.tmp", ".save.dat.Pipe00.tmp", ".other.dat.Left00.tmp", "victim"})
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
      {"CreateFileW", ERROR_ACCESS_DENIED, 0},   {"WholeFileTemporary", ERROR_TOO_MANY_OPEN_FILES, 0},
      {"WholeFileMode", ERROR_ACCESS_DENIED, 0}, {"WriteFile", ERROR_DISK_FULL, 0},
      {"WriteFile", ERROR_DISK_FULL, 100},  // the disk fills half-way
      {"WholeFileSync", ERROR_DISK_FULL, 0},     {"WholeFileRename", ERROR_ACCESS_DENIED, 0},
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

// The mode a file is given, and what the umask takes away from a new one.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// A replace keeps the file's mode and its owner; the file being written is
// never open to anyone the old file was not open to. A new file gets the
// mode an open that makes it would give it.
TEST_F(WholeFiles, AReplaceKeepsTheFilesModeAndOwner) {
  // Root may give the file to another user; any user may keep its own.
  const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  const mode_t modes[] = {0600, 0640, 0604, 0644, 0664, 0755, 0700, 0620};
  for (mode_t umaskBits : {mode_t{022}, mode_t{077}}) {
    const Umask mask(umaskBits);
    for (mode_t mode : modes) {
      SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode << ", umask " << umaskBits);
      ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
      ASSERT_EQ(chown(HostPath().c_str(), owner, group), 0);
      ASSERT_EQ(chmod(HostPath().c_str(), mode), 0);
      struct stat written {};
      EXPECT_TRUE(Vek::IO::ReplaceFileWhole(Path(), [&](IIOStream& out) {
        const std::string temporary = TemporaryBeside("save.dat");
        EXPECT_FALSE(temporary.empty());
        written = Stat(temporary);
        return WriteVersion(out, 'A');
      }));
      EXPECT_EQ(written.st_mode & 07777, mode) << "the file being written, from the start";
      EXPECT_EQ(written.st_uid, owner);
      EXPECT_EQ(written.st_gid, group);
      const struct stat st = Stat();
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_EQ(st.st_uid, owner);
      EXPECT_EQ(st.st_gid, group);
      EXPECT_EQ(Kind(Contents()), "A");
    }
    ASSERT_EQ(unlink(HostPath().c_str()), 0);
    EXPECT_TRUE(Vek::IO::ReplaceFileWhole(Path(), [](IIOStream& out) { return WriteVersion(out, 'A'); }));
    EXPECT_EQ(Stat().st_mode & 07777, 0666 & ~umaskBits) << "a new file";
    EXPECT_EQ(Stat().st_uid, geteuid());
  }
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"save.dat"});
}

// What the ordinary user meets in one folder: a file of a mode (none: no
// file) in a folder of a mode, both the user's.
struct PermissionCase {
  const char* what;
  mode_t fileMode;
  mode_t folderMode;
  bool replaced;  // the writer answers true
  bool inPlace;   // and writes the file itself, not a new one
};

// A file that the host's open for writing refuses is refused: the writer
// answers false with the open's error and writes nothing. A file the open
// would write in a folder that takes no new file is written in place. The
// writer answers as the layer's open for writing does. Run as a user the
// host's permissions bind.
TEST_F(WholeFiles, AFileTheOpenForWritingRefusesIsRefusedAndOneOnlyItSelfMayTakeIsWrittenInPlace) {
  const PermissionCase cases[] = {
      {"a writable file", 0644, 0755, true, false},
      {"a read-only file", 0444, 0755, false, false},
      {"a file its owner may only read", 0400, 0700, false, false},
      {"a writable file in a folder that takes no new file", 0644, 0555, true, true},
      {"a read-only file in a folder that takes no new file", 0444, 0555, false, false},
      {"no file in a folder that takes no new file", 0, 0555, false, false},
  };
  ASSERT_EQ(chmod(folder_.Host().c_str(), 0711), 0);  // the ordinary user passes through
  const pid_t probe = programs_.Start([] { return TestPrograms::BecomeOrdinaryUser() ? 0 : 1; });
  if (programs_.Wait(probe) != 0) GTEST_SKIP() << "no user whom the host's file permissions bind";
  int number = 0;
  for (const PermissionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = "case" + std::to_string(number++);
    const std::string name = folder + "/save.dat";
    ASSERT_TRUE(folder_.MakeFolder(folder));
    if (c.fileMode) {
      ASSERT_TRUE(folder_.WriteFile(name, Version('0')));
      ASSERT_EQ(chown(HostPath(name).c_str(), TestPrograms::OrdinaryUser(), TestPrograms::OrdinaryGroup()), 0);
      ASSERT_EQ(chmod(HostPath(name).c_str(), c.fileMode), 0);
    }
    ASSERT_EQ(chown(HostPath(folder).c_str(), TestPrograms::OrdinaryUser(), TestPrograms::OrdinaryGroup()), 0);
    ASSERT_EQ(chmod(HostPath(folder).c_str(), c.folderMode), 0);
    struct stat before {};
    if (c.fileMode) before = Stat(name);

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const Vek::string path = Path(name);
    const std::u16string wide = u"\\\\?\\" + Platform::ToWindowsPath(HostPath(name));
    const pid_t user = programs_.Start([&] {
      if (!TestPrograms::BecomeOrdinaryUser()) return 1;
      // What the layer's own open for writing answers, changing nothing.
      const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
      const DWORD openError = opened == INVALID_HANDLE_VALUE ? GetLastError() : 0;
      if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
      SetLastError(0);
      const DWORD answers[3] = {Vek::IO::ReplaceFileWhole(path, [](IIOStream& out) { return WriteVersion(out, 'A'); })
                                    ? 1u
                                    : 0u,
                                GetLastError(), openError};
      return WriteAll(report[1], answers, sizeof answers) ? 0 : 2;
    });
    EXPECT_EQ(programs_.Wait(user), 0);
    DWORD answers[3] = {9, 9, 9};
    EXPECT_EQ(read(report[0], answers, sizeof answers), static_cast<ssize_t>(sizeof answers));
    close(report[0]);
    close(report[1]);
    EXPECT_EQ(answers[0] != 0, c.replaced);
    if (c.replaced) {
      EXPECT_EQ(Kind(Contents(name)), "A");
      EXPECT_EQ(Stat(name).st_ino == before.st_ino, c.inPlace) << "the file itself is written";
      EXPECT_EQ(Stat(name).st_mode & 07777, c.fileMode);
    } else {
      EXPECT_EQ(answers[1], static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the reason";
      if (c.fileMode) {
        EXPECT_EQ(Kind(Contents(name)), "0");
        EXPECT_EQ(Stat(name).st_mode & 07777, c.fileMode);
      }
    }
    if (c.fileMode) {
      EXPECT_EQ(answers[2] == 0, c.replaced) << "as the layer's open for writing answers";
      if (!c.replaced) EXPECT_EQ(answers[2], answers[1]);
    }
    EXPECT_EQ(folder_.Names(folder), c.fileMode ? std::vector<std::string>{"save.dat"} : std::vector<std::string>{});
    ASSERT_EQ(chmod(HostPath(folder).c_str(), 0755), 0);
  }
}

// A file written in place is the one case that cannot be whole: still, the
// old bytes stay until the writer is done and nothing failed, the new bytes
// replace all of them, and a failure keeps its reason. The folder here
// refuses the new file through the fault point of its making.
TEST_F(WholeFiles, AFileWrittenInPlaceChangesOnlyOnceItsBytesAreAllThere) {
  const struct {
    const char* what;
    const char* point;  // a second fault point armed, or null
    DWORD error;
    bool writerAnswers;
    bool replaced;
  } cases[] = {
      {"a shorter file", nullptr, 0, true, true},
      {"a writer that refuses", nullptr, 0, false, false},
      {"a write that fails", "WriteFile", ERROR_DISK_FULL, true, false},
      {"the write over the file fails", "WholeFileInPlace", ERROR_DISK_FULL, true, false},
      {"the sync fails", "WholeFileSync", ERROR_IO_DEVICE, true, false},
  };
  const std::string shorter(kSize / 3, 'A');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
    const ino_t inode = Stat().st_ino;
    Platform::Faults::Fail("WholeFileTemporary", ERROR_ACCESS_DENIED);
    if (c.point) Platform::Faults::Fail(c.point, c.error);
    SetLastError(0);
    std::string during;
    const bool replaced = Vek::IO::ReplaceFileWhole(Path(), [&](IIOStream& out) {
      out.WriteBlock(shorter.data(), static_cast<std::uint32_t>(shorter.size()));
      during = Contents();
      return c.writerAnswers;
    });
    Platform::Faults::ClearAll();
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(Kind(during), "0") << "nothing changes while the writer writes";
    if (c.point && c.point != std::string("WholeFileSync")) {
      EXPECT_EQ(Kind(Contents()), "0");
    }
    if (c.replaced) EXPECT_TRUE(Contents() == shorter) << Kind(Contents());
    if (c.error) EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(Stat().st_ino, inode) << "the file itself";
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"save.dat"});
  }
}

// A file that is a link stays a link: the file it leads to, at the end of a
// chain of links too, is replaced whole beside itself (a link to no file
// makes the file, as an open does).
TEST_F(WholeFiles, AReplaceOfALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  ASSERT_TRUE(folder_.MakeFolder("elsewhere"));
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it says
    const char* file;                                        // where the bytes go
    bool there;                                              // the file is there before
  } cases[] = {
      {"a link beside its file", {{"save.dat", "real.dat"}}, "real.dat", true},
      {"a link to a file elsewhere by its full path",
       {{"save.dat", folder_.Host() + "/elsewhere/real.dat"}},
       "elsewhere/real.dat",
       true},
      {"a chain of links", {{"save.dat", "hop"}, {"hop", "elsewhere/real.dat"}}, "elsewhere/real.dat", true},
      {"a link to a link that leads on from its own folder",
       {{"save.dat", "elsewhere/hop"}, {"elsewhere/hop", "../real.dat"}},
       "real.dat",
       true},
      {"a link to no file yet", {{"save.dat", "elsewhere/made.dat"}}, "elsewhere/made.dat", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(unlink(HostPath().c_str()), 0);
    for (const auto& [name, text] : c.links) ASSERT_TRUE(folder_.MakeSymlink(name, text));
    int old = -1;
    if (c.there) {
      ASSERT_TRUE(folder_.WriteFile(c.file, Version('0')));
      ASSERT_EQ(chmod(HostPath(c.file).c_str(), 0600), 0);
      old = open(HostPath(c.file).c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(old, 0);
    }
    EXPECT_TRUE(Vek::IO::ReplaceFileWhole(Path(), [](IIOStream& out) { return WriteVersion(out, 'A'); }));
    for (const auto& [name, text] : c.links) {
      char said[PATH_MAX] = {};
      EXPECT_EQ(readlink(HostPath(name).c_str(), said, sizeof said - 1), static_cast<ssize_t>(text.size())) << name;
      EXPECT_EQ(said, text) << "the link stays";
    }
    EXPECT_EQ(Kind(Contents(c.file)), "A");
    if (c.there) {
      EXPECT_EQ(Stat(c.file).st_mode & 07777, 0600u) << "the file keeps its mode";
      std::string bytes(kSize, '\0');
      EXPECT_EQ(pread(old, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(kSize));
      EXPECT_EQ(Kind(bytes), "0") << "replaced whole, not written in place";
      close(old);
    }
    EXPECT_TRUE(TemporaryBeside("real.dat").empty() && TemporaryBeside("real.dat", "elsewhere").empty() &&
                TemporaryBeside("made.dat", "elsewhere").empty() && TemporaryBeside("save.dat").empty());
    for (const auto& [name, text] : c.links) ASSERT_EQ(unlink(HostPath(name).c_str()), 0);
    unlink(HostPath(c.file).c_str());
    ASSERT_TRUE(folder_.WriteFile("save.dat", Version('0')));
  }
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"elsewhere", "save.dat"}));
  EXPECT_TRUE(folder_.Names("elsewhere").empty());
}

// What is no regular file (a pipe here, a device such as /dev/null alike)
// cannot be replaced by a new file: it takes the bytes as an open of it
// would, and stays what it was, named by itself or through a link.
TEST_F(WholeFiles, APipeOrADeviceTakesTheBytesAndStaysWhatItWas) {
  const std::string bytes(kBlock, 'A');
  for (const bool throughALink : {false, true}) {
    SCOPED_TRACE(throughALink ? "through a link" : "by its own name");
    ASSERT_EQ(mkfifo(HostPath("pipe").c_str(), 0600), 0);
    if (throughALink) ASSERT_TRUE(folder_.MakeSymlink("link", "pipe"));
    const int reader = open(HostPath("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(Vek::IO::ReplaceFileWhole(Path(throughALink ? "link" : "pipe"), [&](IIOStream& out) {
      return out.WriteBlock(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    }));
    std::string got(2 * kBlock, '\0');
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    EXPECT_EQ(n, static_cast<ssize_t>(kBlock));
    EXPECT_TRUE(got.compare(0, kBlock, bytes) == 0) << "the pipe took the bytes";
    EXPECT_TRUE(S_ISFIFO(Stat("pipe", false).st_mode)) << "still the pipe";
    EXPECT_TRUE(TemporaryBeside("pipe").empty() && TemporaryBeside("link").empty());
    if (throughALink) ASSERT_EQ(unlink(HostPath("link").c_str()), 0);
    ASSERT_EQ(unlink(HostPath("pipe").c_str()), 0);
  }
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"save.dat"}));
}

// Links an open would not follow are refused, and nothing is written: a
// loop, as the open refuses it, and a link that another user left in a
// folder every user may write to, which a host that guards such folders does
// not follow (the writer never follows it).
TEST_F(WholeFiles, ALinkTheOpenWouldNotFollowIsNotFollowed) {
  ASSERT_TRUE(folder_.MakeSymlink("save.dat.loop", "loop.dat"));
  ASSERT_TRUE(folder_.MakeSymlink("loop.dat", "save.dat.loop"));
  const std::u16string loop = u"\\\\?\\" + Platform::ToWindowsPath(HostPath("loop.dat"));
  SetLastError(0);
  EXPECT_FALSE(Vek::IO::ReplaceFileWhole(Path("loop.dat"), [](IIOStream& out) { return WriteVersion(out, 'A'); }));
  const DWORD refused = GetLastError();
  EXPECT_EQ(CreateFileW(loop.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(refused, GetLastError()) << "as the open refuses it";
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"loop.dat", "save.dat", "save.dat.loop"}));

  if (geteuid() != 0) GTEST_SKIP() << "a link of another user's cannot be made";
  ASSERT_TRUE(folder_.MakeFolder("shared"));
  ASSERT_EQ(chmod(HostPath("shared").c_str(), 01777), 0);
  ASSERT_TRUE(folder_.MakeSymlink("shared/save.dat", HostPath()));
  ASSERT_EQ(lchown(HostPath("shared/save.dat").c_str(), 65534, 65534), 0);
  SetLastError(0);
  EXPECT_FALSE(
      Vek::IO::ReplaceFileWhole(Path("shared/save.dat"), [](IIOStream& out) { return WriteVersion(out, 'A'); }));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Kind(Contents()), "0") << "the file the link leads to is not written";
  EXPECT_EQ(folder_.Names("shared"), std::vector<std::string>{"save.dat"});
}

}  // namespace
