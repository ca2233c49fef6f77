/*
 * Reads the directory of an archive and hands out the bytes of its entries, and above that finds
 * files by name across folders and archives. The Open variants end in Open(IIOStream&), which
 * fills entries_; EntryStream later fetches the content, from the reopened file if fileName_ is
 * set, otherwise from memory_. CWADFileSystem asks its folders first and then its archives in the
 * order they were added, and answers a FileStream that for an archive stands at the entry's first
 * byte.
 */
#include "core/WADFile.h"

#include <algorithm>
#include <new>

#include "core/Debug.h"
#include "platform/AsciiCase.h"

namespace Vek {

namespace {
// The smallest directory entry: an empty name's count, offset, size and the
// unused value.
constexpr std::uint32_t kMinEntryBytes = 16;

// Added in 64 bits: offset 4294967295 with size 2 would wrap to 1 in 32 bits and pass. An entry
// may end exactly at the archive's end.
bool InsideArchive(const WADFile::tWADFileEntry& entry, std::uint64_t archiveSize) {
  return static_cast<std::uint64_t>(entry.offset) + entry.size <= archiveSize;
}
}  // namespace

// Bytes compare as signed values, so those from 128 up sort before ASCII. When one name begins the
// other, the shorter comes first.
int CompareNoCase(const string& a, const string& b) {
  const unsigned n = std::min(a.Length(), b.Length());
  for (unsigned i = 0; i < n; ++i) {
    const auto x = static_cast<signed char>(Platform::AsciiUpper(a[i]));
    const auto y = static_cast<signed char>(Platform::AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.Length() == b.Length()) return 0;
  return a.Length() < b.Length() ? -1 : 1;
}

WADFile::~WADFile() { Close(); }

void WADFile::Close() {
  entries_.clear();
  fileName_.Clear();
  CloseSources();
}

void WADFile::CloseSources() {
  file_.Close();
  memory_.Close();
  extraction_.Clear();
}

bool WADFile::Open(const char* file) {
  // A file that cannot be opened leaves the directory read earlier as it was, since nothing has
  // been cleared yet.
  if (!file || file_.IsOpen() || !file_.Open(file, 1)) return false;
  const bool read = Open(static_cast<IIOStream&>(file_));
  // The file is needed only for the directory; EntryStream opens it again by name for each entry.
  file_.Close();
  if (!read) return false;
  // Set last, because Open(IIOStream&) clears the name.
  fileName_ = file;
  return true;
}

bool WADFile::Open(IIOStream& stream) {
  // OpenFromMemory passes memory_ itself, already open; closing it here would take away the stream
  // about to be read.
  if (&stream != &memory_) {
    entries_.clear();
    fileName_.Clear();
    memory_.Close();
    extraction_.Clear();
  }
  if (!stream.IsOpen()) {
    LogToViewer("WADFile::Open stream is not good");
    return false;
  }
  // These 23 bytes are read to get past them; their content is not looked at. A stream holding
  // fewer fails.
  std::uint8_t header[23];
  if (stream.ReadBlock(header, sizeof header) < sizeof header) return false;
  const std::uint32_t count = stream.ReadU32();

  // The announced count must fit in what the stream still holds (when the
  // stream knows its size); every entry is then read only while bytes come.
  entries_.clear();
  const std::uint64_t size = stream.GetSize();
  const std::int64_t position = stream.GetPosition();
  if (size > 0 && position >= 0 && static_cast<std::uint64_t>(position) <= size) {
    // With 100 bytes left at most 6 entries fit, so a count of 7 is refused. Dividing avoids the
    // 32-bit overflow that count * 16 could bring, and the check also bounds the reserve below.
    if (count > (size - static_cast<std::uint64_t>(position)) / kMinEntryBytes) {
      LogToViewer("WADFile::Open directory of %u entries does not fit the archive", count);
      return false;
    }
    entries_.reserve(count);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    tWADFileEntry entry;
    stream.ReadString(entry.name);
    entry.offset = stream.ReadU32();
    entry.size = stream.ReadU32();
    // The unused value must still be read, or the next entry would start four bytes early.
    stream.ReadU32();
    // One entry that runs into the end discards the whole directory, so after this loop entries_
    // is either complete or empty.
    if (stream.IsEOF()) {
      LogToViewer("WADFile::Open directory ends after %u of %u entries", i, count);
      entries_.clear();
      return false;
    }
    entries_.push_back(entry);
  }
  return true;
}

bool WADFile::OpenFromMemory(const ByteBuffer& archive) {
  // An empty name is what makes EntryStream take the bytes from memory_.
  fileName_.Clear();
  if (!memory_.Open(archive, 1)) {
    LogToViewer("Memory open failed");
    return false;
  }
  if (!Open(static_cast<IIOStream&>(memory_))) {
    LogToViewer("open from stream");
    return false;
  }
  return true;
}

string WADFile::EntryName(std::uint32_t index) const {
  return index < entries_.size() ? entries_[index].name : string();
}

std::uint32_t WADFile::EntryOffset(std::uint32_t index) const {
  return index < entries_.size() ? entries_[index].offset : 0;
}

std::uint32_t WADFile::EntrySize(std::uint32_t index) const {
  return index < entries_.size() ? entries_[index].size : 0;
}

// Ignores ASCII case and takes the first match, so of two entries with the same name the later one
// can be reached only by index.
int WADFile::FindFile(const char* name) const {
  if (!name) return -1;
  const string wanted(name);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (CompareNoCase(entries_[i].name, wanted) == 0) return static_cast<int>(i);
  return -1;
}

// A missing name gives 0, as an index out of range does. For the size, 0 can also mean an empty
// entry, and only FindFile tells the two apart.
std::uint32_t WADFile::EntryOffset(const char* name) const {
  const int index = FindFile(name);
  return index < 0 ? 0 : entries_[index].offset;
}

std::uint32_t WADFile::EntrySize(const char* name) const {
  const int index = FindFile(name);
  return index < 0 ? 0 : entries_[index].size;
}

std::uint32_t WADFile::TotalSize() const {
  std::uint32_t total = 0;
  for (const tWADFileEntry& entry : entries_) total += entry.size;
  return total;
}

MemoryStream WADFile::EntryStream(std::uint32_t index) {
  // extraction_ holds one entry at a time; each call drops the previous one, even if it then
  // fails.
  extraction_.Clear();
  if (index >= entries_.size()) return MemoryStream();
  const tWADFileEntry& entry = entries_[index];

  if (fileName_.Length() == 0) {
    if (!memory_.Data()) return MemoryStream();
    if (!InsideArchive(entry, memory_.GetSize())) {
      LogToViewer("WADFile::EntryStream entry %s lies outside the archive", entry.name.CStr());
      return MemoryStream();
    }
    return MemoryStream(memory_.Data() + entry.offset, entry.size, 1);
  }

  IO::FileStream archive;
  if (!archive.Open(fileName_, 1)) return MemoryStream();
  // Measured against the file as it is now, which may have changed since the directory was read.
  if (!InsideArchive(entry, archive.GetSize())) {
    LogToViewer("WADFile::EntryStream entry %s lies outside the archive", entry.name.CStr());
    return MemoryStream();
  }
  // The entry is read whole into memory: one above the limit is refused
  // before anything is allocated, and so is one the memory cannot take.
  if (entry.size > MaxEntryBytes) {
    LogToViewer("WADFile::EntryStream entry %s of %u bytes is larger than an entry may be", entry.name.CStr(),
                entry.size);
    return MemoryStream();
  }
  try {
    extraction_.Resize(entry.size);
  } catch (const std::bad_alloc&) {
    LogToViewer("WADFile::EntryStream entry %s of %u bytes does not fit in memory", entry.name.CStr(), entry.size);
    return MemoryStream();
  }
  archive.SetPosition(entry.offset, 0);
  const std::uint32_t got = entry.size ? archive.ReadBlock(extraction_.Data(), entry.size) : 0;
  // After a short read the buffer shrinks to the bytes that came, so the stream does not present
  // the rest as content.
  extraction_.Resize(got);
  archive.Close();
  return MemoryStream(static_cast<const ByteBuffer&>(extraction_), 1);
}

}  // namespace Vek

CWADFileSystem& CWADFileSystem::Instance() {
  static CWADFileSystem fileSystem;
  return fileSystem;
}

// A null folder is stored as an empty one, which makes OpenFile try the bare name.
void CWADFileSystem::AddSource(const char* folder) { sources_.push_back(folder ? folder : ""); }

bool CWADFileSystem::AddWAD(const char* file) {
  if (!file) return false;
  for (const tWADFileEntry& entry : archives_)
    if (entry.fileName == file) return true;
  // The archive is opened inside its new list element, which is removed again if that fails. A
  // file already listed answers true without being read again.
  archives_.emplace_back();
  if (!archives_.back().archive.Open(file)) {
    archives_.pop_back();
    return false;
  }
  archives_.back().fileName = file;
  return true;
}

void CWADFileSystem::RemoveWAD(const char* file) {
  if (!file) return;
  for (auto it = archives_.begin(); it != archives_.end(); ++it) {
    if (it->fileName == file) {
      it->archive.Close();
      archives_.erase(it);
      // Erasing invalidates the iterator, so the loop must end here; AddWAD lets no file name in
      // twice, so there is no second match to look for.
      return;
    }
  }
}

Vek::IO::FileStream CWADFileSystem::OpenFile(const char* name) {
  if (!name) name = "";
  if (sources_.empty() && archives_.empty()) {
    LogToViewer("CWADFileSystem::OpenFile  No Source given when trying to open %s\n", name);
    return Vek::IO::FileStream();
  }
  for (const Vek::string& folder : sources_) {
    Vek::string path = folder;
    // "data" and "a.txt" give "data\a.txt". An empty folder gets no backslash, since "\a.txt"
    // would mean the root of the drive.
    if (folder.Length() && folder[folder.Length() - 1] != '\\') path += '\\';
    path += name;
    Vek::IO::FileStream stream;
    if (stream.Open(path, 1)) return stream;
  }
  for (const tWADFileEntry& entry : archives_) {
    // The first archive that lists the name decides: if it cannot be opened or the entry lies
    // outside it, a stream that is not open is returned and later archives are not tried.
    const int index = entry.archive.FindFile(name);
    if (index < 0) continue;
    Vek::IO::FileStream stream;
    if (stream.Open(entry.fileName, 1)) {
      const std::uint32_t offset = entry.archive.EntryOffset(index);
      if (static_cast<std::uint64_t>(offset) + entry.archive.EntrySize(index) > stream.GetSize()) {
        LogToViewer("CWADFileSystem::OpenFile entry %s lies outside the archive %s", name, entry.fileName.CStr());
        stream.Close();
      } else {
        // The stream covers the whole archive, so reading past the entry's size runs on into the
        // bytes behind it.
        stream.SetPosition(offset, 0);
      }
    }
    return stream;
  }
  LogToViewer("CWADFileSystem::OpenFile  File not found %s\n", name);
  return Vek::IO::FileStream();
}
