#include "platform/internal/Event.h"

#include <map>

#include "platform/Errors.h"
#include "platform/internal/Handles.h"

namespace {

struct EventObject {
  bool manualReset = false;
  bool signalled = false;
};

std::map<std::uintptr_t, EventObject>& Events() {
  static auto* events = new std::map<std::uintptr_t, EventObject>();  // never destroyed
  return *events;
}

EventObject* FindEvent(HANDLE event) {
  auto it = Events().find(reinterpret_cast<std::uintptr_t>(event));
  return it == Events().end() ? nullptr : &it->second;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  const std::uintptr_t value = Platform::Internal::NewHandleValue();
  Events()[value] = EventObject{manualReset != FALSE, initialState != FALSE};
  return reinterpret_cast<HANDLE>(value);
}

namespace {
BOOL SetState(HANDLE event, bool signalled) {
  EventObject* e = FindEvent(event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->signalled = signalled;
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return SetState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetState(event, false); }

namespace Platform {

bool TakeEvent(HANDLE handle, bool& signalled) {
  EventObject* e = FindEvent(handle);
  if (!e) return false;
  signalled = e->signalled;
  if (signalled && !e->manualReset) e->signalled = false;
  return true;
}

bool CloseEventHandle(HANDLE handle) { return Events().erase(reinterpret_cast<std::uintptr_t>(handle)) != 0; }

}  // namespace Platform

namespace Platform::Internal {
void ResetEvents() { Events().clear(); }
}  // namespace Platform::Internal
