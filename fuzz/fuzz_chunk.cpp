// Reads arbitrary bytes as a sequence of chunks, and each chunk's data again
// as nested chunks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/ChunkFile.h"

namespace {
void ReadChunks(IIOStream& source, int depth) {
  Vek::IO::FileChunk chunk;
  while (chunk.Read(source)) {
    if (depth < 4) {
      MemoryStream inner = chunk.ToMemoryStream();
      ReadChunks(inner, depth + 1);
    }
    if (chunk.ToBuffer().Size() != chunk.Size() + 6) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  MemoryStream source(data, static_cast<std::uint32_t>(size), 1);
  ReadChunks(source, 0);
  return 0;
}
