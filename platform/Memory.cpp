/*
 * Serves global memory from the C heap. A handle is the heap address itself, and a table keyed by
 * it holds the requested size and the lock count. The size, lock and reallocation calls look there
 * first and fail for an address it does not hold.
 */
#include "platform/Memory.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/Errors.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"

using Platform::Internal::Fail;

namespace {

struct Block {
  SIZE_T size = 0;
  int locks = 0;
};

// Never destroyed: blocks may still be freed during process exit.
std::map<void*, Block>& Blocks() {
  static auto* blocks = new std::map<void*, Block>();
  return *blocks;
}

Block* FindBlock(HGLOBAL block) {
  auto& blocks = Blocks();
  auto it = blocks.find(block);
  return it == blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (auto err = Platform::Faults::Check("GlobalAlloc")) return Fail(err, nullptr);
  // A request for 0 bytes still takes one, so it has an address of its own, while the table
  // records 0.
  SIZE_T size = bytes ? bytes : 1;
  void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
  if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  Blocks()[block] = Block{bytes, 0};
  return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (block) Blocks().erase(block);
  std::free(block);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block) {
  const Block* b = FindBlock(block);
  if (!b) return Fail(ERROR_INVALID_HANDLE, 0);
  return b->size;
}

LPVOID GlobalLock(HGLOBAL block) {
  Block* b = FindBlock(block);
  if (!b) return Fail(ERROR_INVALID_HANDLE, nullptr);
  ++b->locks;
  return block;
}

BOOL GlobalUnlock(HGLOBAL block) {
  Block* b = FindBlock(block);
  if (!b) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (b->locks > 0) --b->locks;
  // FALSE is also the normal answer once the last lock is gone; the cleared error tells that apart
  // from a failure.
  SetLastError(ERROR_SUCCESS);
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
  Block* b = FindBlock(block);
  if (!b) return Fail(ERROR_INVALID_HANDLE, nullptr);
  if (auto err = Platform::Faults::Check("GlobalReAlloc")) return Fail(err, nullptr);
  if (b->locks > 0 && bytes > b->size) return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  const SIZE_T old = b->size;
  void* grown = std::realloc(block, bytes ? bytes : 1);
  if (!grown) return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  // Read before the erase, because b points into the entry that goes. The old entry goes first,
  // since the new address may be the same.
  const int locks = b->locks;
  Blocks().erase(block);
  Blocks()[grown] = Block{bytes, locks};
  // Growing from 10 to 16 bytes clears offsets 10 to 15 only.
  if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(static_cast<BYTE*>(grown) + old, 0, bytes - old);
  return grown;
}
