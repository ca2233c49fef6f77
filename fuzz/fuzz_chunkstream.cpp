// Chunk files from a source that cannot tell its size (a pipe, a socket): the
// chunks read must be the very chunks a memory stream over the same bytes
// gives. The chunks nested in their data are read as a reader does, from a
// memory stream over the chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ChunkFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool Same(const Vek::IO::FileChunk& a, const Vek::IO::FileChunk& b) {
  return a.Id() == b.Id() && a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

void ReadNested(const Vek::IO::FileChunk& outer, int depth) {
  MemoryStream inner = outer.ToMemoryStream();
  Vek::IO::FileChunk chunk;
  while (chunk.Read(inner))
    if (depth < 3) ReadNested(chunk, depth + 1);
}

void ReadBoth(IIOStream& sizeless, IIOStream& known) {
  Vek::IO::FileChunk a;
  Vek::IO::FileChunk b;
  for (;;) {
    const bool gotA = a.Read(sizeless);
    const bool gotB = b.Read(known);
    if (gotA != gotB || (gotA && !Same(a, b))) __builtin_trap();
    if (!gotA) return;
    ReadNested(a, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 22) return 0;
  Fuzz::SizelessStream sizeless(data, size);
  MemoryStream known(data, static_cast<std::uint32_t>(size), 1);
  ReadBoth(sizeless, known);
  return 0;
}
