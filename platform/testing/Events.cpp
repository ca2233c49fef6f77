/*
 * Creates events as entries in a table keyed by handle value, and clears their signalled flag; the
 * security attributes and name are ignored.
 */
#include "platform/testing/Events.h"

#include "platform/Errors.h"
#include "platform/internal/Event.h"
#include "platform/internal/Handles.h"

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  const std::uintptr_t value = Platform::Internal::NewHandleValue();
  Platform::Internal::Events()[value] = {manualReset != FALSE, initialState != FALSE};
  return reinterpret_cast<HANDLE>(value);
}

BOOL ResetEvent(HANDLE event) {
  auto& events = Platform::Internal::Events();
  auto it = events.find(reinterpret_cast<std::uintptr_t>(event));
  // A handle not in the table fails with the last error set, and nothing changes.
  if (it == events.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  it->second.signalled = false;
  return TRUE;
}
