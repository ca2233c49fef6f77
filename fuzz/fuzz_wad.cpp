// Opens arbitrary bytes as a WAD archive in memory and reads every entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/WADFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  const ByteBuffer archive(data, static_cast<std::uint32_t>(size));
  Vek::WADFile wad;
  if (!wad.OpenFromMemory(archive)) return 0;
  std::uint8_t byte;
  for (std::uint32_t i = 0; i < wad.EntryCount(); ++i) {
    MemoryStream entry = wad.EntryStream(i);
    std::uint64_t read = 0;
    while (entry.ReadBlock(&byte, 1) == 1) ++read;
    if (entry.IsOpen() && read != wad.EntrySize(i)) std::abort();
    wad.FindFile(wad.EntryName(i).CStr());
  }
  return 0;
}
