// WAD archives read from a file and from a stream that cannot tell its size:
// every entry is read whole through the archive and through the process's
// file finder, which must agree on its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "core/WADFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/testing/TempFolder.h"

namespace {

std::vector<std::uint8_t> ReadAll(IIOStream& stream, std::uint32_t limit) {
  std::vector<std::uint8_t> bytes(limit);
  bytes.resize(stream.ReadBlock(bytes.data(), limit));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  static const bool quiet = [] {
    LogSettings::Instance().OutputMask = 0;
    return true;
  }();
  (void)quiet;
  static Platform::Test::TempFolder folder;  // removed at exit
  static const std::string name = folder.Windows("fuzz.wad");
  if (!folder.WriteFile("fuzz.wad", std::string(reinterpret_cast<const char*>(data), size))) return 0;

  Vek::WADFile wad;
  const bool opened = wad.Open(name.c_str());
  if (opened) {
    CWADFileSystem& finder = CWADFileSystem::Instance();
    const bool added = finder.AddWAD(name.c_str());
    if (!added) __builtin_trap();  // the same file opened a moment ago
    for (std::uint32_t i = 0; i < wad.EntryCount() && i < 256; ++i) {
      MemoryStream entry = wad.EntryStream(i);
      const bool inside = static_cast<std::uint64_t>(wad.EntryOffset(i)) + wad.EntrySize(i) <= size;
      if (entry.IsOpen() != inside) __builtin_trap();
      if (!inside) continue;
      const std::vector<std::uint8_t> read = ReadAll(entry, wad.EntrySize(i));
      if (read.size() != wad.EntrySize(i) ||
          (!read.empty() && std::memcmp(read.data(), data + wad.EntryOffset(i), read.size()) != 0))
        __builtin_trap();
      // The finder answers the first entry of that name.
      const Vek::string entryName = wad.EntryName(i);
      const int first = wad.FindFile(entryName.CStr());
      Vek::IO::FileStream found = finder.OpenFile(entryName.CStr());
      if (first == static_cast<int>(i) && found.IsOpen() &&
          static_cast<std::uint64_t>(found.GetPosition()) != wad.EntryOffset(i))
        __builtin_trap();
    }
    finder.RemoveWAD(name.c_str());
  }

  Fuzz::SizelessStream stream(data, size);
  Vek::WADFile streamed;
  // The same directory, whether the reader knows the size or not.
  if (streamed.Open(stream) != opened || streamed.EntryCount() != wad.EntryCount()) __builtin_trap();
  return 0;
}
