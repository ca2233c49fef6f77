#include "platform/Memory.h"

#include "platform/Errors.h"
#include "platform/internal/Faults.h"

#include <cstdlib>

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (auto err = Platform::Faults::Check("GlobalAlloc")) {
    SetLastError(err);
    return nullptr;
  }
  SIZE_T size = bytes ? bytes : 1;
  void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::free(block);
  return nullptr;
}
