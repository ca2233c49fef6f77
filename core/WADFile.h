// WAD archives: one file holding many named files, and the process-wide file
// finder that looks in source folders first and in opened archives next.
//
// Directory layout (little-endian, read from the start of the archive): a
// 23-byte header, a 32-bit entry count, then per entry its name (32-bit byte
// count and the bytes), the offset of its data from the start of the
// archive, its size and one further 32-bit value that is not used.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/String.h"

namespace Vek {

// -1, 0 or 1; ASCII letters compared without case, bytes as signed values,
// a prefix before the longer name.
int CompareNoCase(const string& a, const string& b);

class WADFile {
 public:
  struct tWADFileEntry {
    string name;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  // The largest entry EntryStream reads from a file archive into memory.
  static constexpr std::uint32_t MaxEntryBytes = 256u << 20;

  WADFile() = default;
  WADFile(const WADFile&) = default;
  WADFile& operator=(const WADFile&) = default;
  ~WADFile();

  void Close();
  void CloseSources();

  bool Open(const char* file);
  bool Open(IIOStream& stream);
  // The bytes are read in place: the caller keeps the buffer alive and
  // unchanged while the archive is open.
  bool OpenFromMemory(const ByteBuffer& archive);

  std::uint32_t EntryCount() const { return static_cast<std::uint32_t>(entries_.size()); }
  string EntryName(std::uint32_t index) const;
  std::uint32_t EntryOffset(std::uint32_t index) const;
  std::uint32_t EntrySize(std::uint32_t index) const;
  int FindFile(const char* name) const;
  std::uint32_t EntryOffset(const char* name) const;
  std::uint32_t EntrySize(const char* name) const;
  std::uint32_t TotalSize() const;

  IO::FileStream& Stream() { return file_; }
  // A reading stream over the entry's bytes; valid until the next
  // EntryStream or Close of this archive. Closed for an entry that does not
  // lie inside the archive, and for an entry of a file archive larger than
  // MaxEntryBytes or than the memory left.
  MemoryStream EntryStream(std::uint32_t index);

 private:
  IO::FileStream file_;
  MemoryStream memory_;
  ByteBuffer extraction_;
  string fileName_;
  std::vector<tWADFileEntry> entries_;
};

}  // namespace Vek

using Vek::CompareNoCase;

class CWADFileSystem {
 public:
  struct tWADFileEntry {
    Vek::WADFile archive;
    Vek::string fileName;
  };

  static CWADFileSystem& Instance();

  void AddSource(const char* folder);
  bool AddWAD(const char* file);
  void RemoveWAD(const char* file);
  // From the first source folder that opens the name, else the whole archive
  // file positioned at the entry of the first archive that lists it.
  Vek::IO::FileStream OpenFile(const char* name);

 private:
  // A list, so that archives (and streams reading them) never move.
  std::list<tWADFileEntry> archives_;
  std::vector<Vek::string> sources_;
};
