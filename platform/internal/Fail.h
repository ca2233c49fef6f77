// The failing return of a call of the layer: the thread's last error is set,
// and the call answers `result`:
//   if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
#pragma once

#include "platform/Errors.h"
#include "platform/Types.h"

namespace Platform::Internal {

template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

}  // namespace Platform::Internal
