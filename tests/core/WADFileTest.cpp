/*
 * Builds small archives byte by byte and checks how WADFile reads their directory and entries,
 * from memory and from disk, and how CWADFileSystem searches folders and archives. Archive lays
 * out the bytes, Buffer or the temporary folder hands them over, and ReadAll drains the streams
 * that come back. Refusals are checked twice, by the closed stream or false answer and by the
 * exact lines that reach the log window. That window has to exist before the code under test logs,
 * so the fixture opens it first.
 */
#include "core/WADFile.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/ViewerLog.h"

using Vek::WADFile;

namespace {

struct Entry {
  std::string name;
  std::string data;
};

void Put32(std::string& out, std::uint32_t v) {
  // Lowest byte first: 0x7FFFFFFF is written as FF FF FF 7F.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 23-byte header, the directory, then the entries' data in order.
std::string Archive(const std::vector<Entry>& entries) {
  std::string directory;
  // The directory starts after the header and a 4-byte count. An entry takes its name plus four
  // 32-bit fields: name length, offset, size and one more. Offsets count from the start of the
  // archive, so the size of the directory must be known before the first one is written. For a
  // single entry "a" it is 27 + 17 = 44, where its data begins.
  std::uint32_t dirSize = 23 + 4;
  for (const Entry& e : entries) dirSize += 16 + static_cast<std::uint32_t>(e.name.size());
  std::uint32_t offset = dirSize;
  std::string out(23, 'H');
  Put32(out, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    Put32(out, static_cast<std::uint32_t>(e.name.size()));
    out += e.name;
    Put32(out, offset);
    Put32(out, static_cast<std::uint32_t>(e.data.size()));
    // The tests expect nothing from this last field; the hand-made directory further down writes 0
    // here.
    Put32(out, 0xDEADBEEF);
    offset += static_cast<std::uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) out += e.data;
  return out;
}

// The limit is for streams that run on past an entry to the end of its archive. It is tested
// before the read, so no byte beyond it is taken from the stream.
std::string ReadAll(IIOStream& stream, std::uint32_t limit = 1u << 20) {
  std::string out;
  char c;
  while (out.size() < limit && stream.ReadBlock(&c, 1) == 1) out += c;
  return out;
}

ByteBuffer Buffer(const std::string& bytes) {
  // The length is passed along because archives contain zero bytes, at which a C string would end.
  return ByteBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

class WAD : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(log_.Open());
    ASSERT_FALSE(temp_.Host().empty());
  }
  TestViewer::ViewerLog log_;
  Platform::Test::TempFolder temp_;
};

TEST(WADNames, CompareNoCase) {
  EXPECT_EQ(CompareNoCase("Data\\Level1.dat", "data\\LEVEL1.DAT"), 0);
  // Case is ignored, but a slash and a backslash remain different characters.
  EXPECT_NE(CompareNoCase("Data\\Level1.dat", "data/level1.dat"), 0);
  EXPECT_EQ(CompareNoCase("ab", "abc"), -1);
  EXPECT_EQ(CompareNoCase("b", "A"), 1);
  // As a signed char 0xE4 is -28, which sorts before 'a' at 97.
  EXPECT_EQ(CompareNoCase("\xE4", "a"), -1);  // bytes compare as signed values
}

TEST_F(WAD, MemoryArchiveDirectoryAndEntries) {
  const ByteBuffer bytes = Buffer(Archive({{"Data\\Level1.dat", "level"}, {"b.txt", "bee"}, {"empty", ""}}));
  WADFile wad;
  ASSERT_TRUE(wad.OpenFromMemory(bytes));
  ASSERT_EQ(wad.EntryCount(), 3u);
  EXPECT_EQ(wad.FindFile("data\\LEVEL1.DAT"), 0);
  EXPECT_EQ(wad.FindFile("data/level1.dat"), -1);
  EXPECT_EQ(wad.EntrySize("B.TXT"), 3u);
  // An unknown name gives offset and size 0, the same as an empty entry might have for its size;
  // FindFile tells the two apart with -1.
  EXPECT_EQ(wad.EntryOffset("nothing"), 0u);
  EXPECT_STREQ(wad.EntryName(1).CStr(), "b.txt");
  EXPECT_STREQ(wad.EntryName(9).CStr(), "");
  EXPECT_EQ(wad.EntrySize(9), 0u);
  // The sum of the entries' data, 5 + 3 + 0, without header and directory.
  EXPECT_EQ(wad.TotalSize(), 8u);
  // The stream needs a name because ReadAll takes it by non-const reference, which a temporary
  // cannot bind to.
  MemoryStream level = wad.EntryStream(0);
  EXPECT_EQ(level.GetSize(), 5u);
  EXPECT_EQ(ReadAll(level), "level");
  MemoryStream bee = wad.EntryStream(1);
  EXPECT_EQ(ReadAll(bee), "bee");
  // Index 3 is one past the last entry and gives a closed stream.
  EXPECT_FALSE(wad.EntryStream(3).IsOpen());
  wad.Close();
  EXPECT_EQ(wad.EntryCount(), 0u);
}

TEST_F(WAD, FileArchiveExtractsEachEntry) {
  ASSERT_TRUE(temp_.WriteFile("game.wad", Archive({{"one", "first entry"}, {"two", "second"}})));
  WADFile wad;
  ASSERT_TRUE(wad.Open(temp_.Windows("game.wad").c_str()));
  // The archive is closed again once its directory is read, and the entries come back as memory
  // streams of their own.
  EXPECT_FALSE(wad.Stream().IsOpen());  // no file stays open between calls
  MemoryStream one = wad.EntryStream(0);
  EXPECT_EQ(one.GetSize(), 11u);
  EXPECT_EQ(ReadAll(one), "first entry");
  MemoryStream two = wad.EntryStream(1);
  EXPECT_EQ(ReadAll(two), "second");
  EXPECT_FALSE(wad.Open(temp_.Windows("missing.wad").c_str()));
}

TEST_F(WAD, DirectoryIsCheckedAgainstTheArchive) {
  struct Case {
    std::string bytes;
    bool opens;
    std::vector<std::string> lines;
  };
  std::string countOnly(23, 'H');
  // An archive of 27 bytes with a count of 0 is valid: it opens with no entries and logs nothing.
  Put32(countOnly, 0);
  std::string hugeCount(23, 'H');
  Put32(hugeCount, 0x7FFFFFFF);
  // Cut inside the second entry's name, with room for two entries left.
  std::string truncated = Archive({{"a", "x"}, {"longname_longname", "y"}}).substr(0, 23 + 4 + 17 + 4 + 12);
  // The truncated archive has 60 bytes. Two entries need at least 27 + 2 * 16 = 59, so the count
  // is accepted and reading fails only inside the second name, after 12 of its 17 characters.
  const Case cases[] = {
      {std::string(22, 'H'), false, {"open from stream\n"}},
      {countOnly, true, {}},
      {hugeCount,
       false,
       {"WADFile::Open directory of 2147483647 entries does not fit the archive\n", "open from stream\n"}},
      {truncated, false, {"WADFile::Open directory ends after 1 of 2 entries\n", "open from stream\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    // Each case compares the whole log, so the lines of the case before must go first.
    log_.Clear();
    const ByteBuffer bytes = Buffer(c.bytes);
    WADFile wad;
    EXPECT_EQ(wad.OpenFromMemory(bytes), c.opens);
    // Holds for the truncated archive too: the one entry that could be read is not kept when the
    // directory fails.
    EXPECT_EQ(wad.EntryCount(), 0u);
    EXPECT_EQ(log_.Lines(), c.lines);
  }
  MemoryStream closed;
  WADFile wad;
  log_.Clear();
  EXPECT_FALSE(wad.Open(closed));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"WADFile::Open stream is not good\n"}));
}

// An entry above the reader's limit is refused before any memory is taken
// for it; the other entries of the archive (sparse here) still read.
TEST_F(WAD, FileEntriesAboveTheLimitAreRefused) {
  // Written by hand because Archive would need the big entry's data in memory.
  std::string directory(23, 'H');
  Put32(directory, 2);
  const std::uint32_t dirSize = 23 + 4 + (16 + 5) + (16 + 3);
  // One byte over the limit, which gives the 268435457 in the expected log line.
  const std::uint32_t big = WADFile::MaxEntryBytes + 1;
  for (const auto& [name, offset, size] :
       {std::tuple<std::string, std::uint32_t, std::uint32_t>{"small", dirSize, 2}, {"big", dirSize + 2, big}}) {
    Put32(directory, static_cast<std::uint32_t>(name.size()));
    directory += name;
    Put32(directory, offset);
    Put32(directory, size);
    Put32(directory, 0);
  }
  ASSERT_EQ(directory.size(), dirSize);
  // The file really has the length that the directory claims, so the big entry lies inside the
  // archive and is refused for its size alone. Sparse, it need not fill the disk.
  ASSERT_TRUE(temp_.WriteSparseFile("big.wad", std::uint64_t{dirSize} + 2 + big, {{0, directory + "ok"}}));
  WADFile wad;
  ASSERT_TRUE(wad.Open(temp_.Windows("big.wad").c_str()));
  log_.Clear();
  EXPECT_FALSE(wad.EntryStream(1).IsOpen());
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"WADFile::EntryStream entry big of 268435457 bytes is larger than "
                                                    "an entry may be\n"}));
  MemoryStream small = wad.EntryStream(0);
  EXPECT_EQ(ReadAll(small), "ok");
}

TEST_F(WAD, EntriesOutsideTheArchiveGiveClosedStreams) {
  std::string bytes = Archive({{"inside", "ok"}, {"outside", "zz"}});
  // Point the second entry's size past the end of the archive.
  const std::size_t sizeField = 23 + 4 + (4 + 6 + 12) + (4 + 7) + 4;
  // The field starts at byte 64: 27 for header and count, 22 for the first entry, 11 for the
  // second name and its length, 4 for the offset. Its low byte goes from 2 to 100, which reaches
  // past the archive's 76 bytes.
  bytes[sizeField] = 100;
  const ByteBuffer memory = Buffer(bytes);
  WADFile wad;
  // Opening succeeds all the same, because an entry's extent is checked when its stream is asked
  // for; the good entry still reads.
  ASSERT_TRUE(wad.OpenFromMemory(memory));
  MemoryStream inside = wad.EntryStream(0);
  EXPECT_EQ(ReadAll(inside), "ok");
  log_.Clear();
  EXPECT_FALSE(wad.EntryStream(1).IsOpen());
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"WADFile::EntryStream entry outside lies outside the archive\n"}));

  ASSERT_TRUE(temp_.WriteFile("bad.wad", bytes));
  WADFile file;
  ASSERT_TRUE(file.Open(temp_.Windows("bad.wad").c_str()));
  log_.Clear();
  EXPECT_FALSE(file.EntryStream(1).IsOpen());
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"WADFile::EntryStream entry outside lies outside the archive\n"}));
}

TEST_F(WAD, FileSystemLooksInFoldersThenArchives) {
  // A file system of its own: the program's one keeps its sources for good.
  CWADFileSystem fs;
  log_.Clear();
  Vek::IO::FileStream none = fs.OpenFile("a.igf");
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"CWADFileSystem::OpenFile  No Source given when trying to open a.igf\n\n"}));

  ASSERT_TRUE(temp_.MakeFolder("game"));
  ASSERT_TRUE(temp_.WriteFile("game/loose.txt", "from the folder"));
  // Both names exist twice with different contents, so the bytes read tell which source answered:
  // the folder before an archive, and the archive added first before the later one.
  ASSERT_TRUE(temp_.WriteFile("first.wad", Archive({{"loose.txt", "from the archive"}, {"packed.txt", "first"}})));
  ASSERT_TRUE(temp_.WriteFile("second.wad", Archive({{"PACKED.TXT", "second"}, {"other.txt", "other"}})));
  fs.AddSource((temp_.Windows("game") + "\\").c_str());
  const std::string first = temp_.Windows("first.wad");
  ASSERT_TRUE(fs.AddWAD(first.c_str()));
  ASSERT_TRUE(fs.AddWAD(first.c_str()));  // already there
  ASSERT_TRUE(fs.AddWAD(temp_.Windows("second.wad").c_str()));
  EXPECT_FALSE(fs.AddWAD(temp_.Windows("missing.wad").c_str()));

  Vek::IO::FileStream loose = fs.OpenFile("loose.txt");
  EXPECT_EQ(ReadAll(loose), "from the folder");
  // An archive stream is the whole archive, positioned at the entry.
  Vek::IO::FileStream packed = fs.OpenFile("packed.txt");
  ASSERT_TRUE(packed.IsOpen());
  EXPECT_EQ(ReadAll(packed, 5), "first");
  Vek::IO::FileStream other = fs.OpenFile("other.txt");
  // Needs no limit, since this entry's data is the last in its archive.
  EXPECT_EQ(ReadAll(other), "other");

  // With the first archive gone, the second answers for the same name, found although it is stored
  // in capitals.
  fs.RemoveWAD(first.c_str());
  Vek::IO::FileStream again = fs.OpenFile("packed.txt");
  // Without the limit of 6 the read would run on into the next entry and give "secondother".
  EXPECT_EQ(ReadAll(again, 6), "second");
  log_.Clear();
  EXPECT_FALSE(fs.OpenFile("nowhere.txt").IsOpen());
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"CWADFileSystem::OpenFile  File not found nowhere.txt\n\n"}));
}

}  // namespace
