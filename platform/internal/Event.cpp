/*
 * Event state lives in one map keyed by handle value; setting, taking and closing an event all
 * look the handle up there, and a handle that is not in the map is reported as no event.
 */
#include "platform/internal/Event.h"

#include "platform/Errors.h"

using Platform::Internal::EventObject;
using Platform::Internal::Events;

std::map<std::uintptr_t, EventObject>& Platform::Internal::Events() {
  static auto* events = new std::map<std::uintptr_t, EventObject>();
  return *events;
}

namespace {

EventObject* FindEvent(HANDLE event) {
  auto it = Events().find(reinterpret_cast<std::uintptr_t>(event));
  return it == Events().end() ? nullptr : &it->second;
}

}  // namespace

BOOL SetEvent(HANDLE event) {
  EventObject* e = FindEvent(event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->signalled = true;
  return TRUE;
}

namespace Platform {

bool TakeEvent(HANDLE handle, bool& signalled) {
  EventObject* e = FindEvent(handle);
  if (!e) return false;
  signalled = e->signalled;
  // The caller's copy is taken first, so the take that resets an auto-reset event still reports it
  // as signalled.
  if (signalled && !e->manualReset) e->signalled = false;
  return true;
}

bool CloseEventHandle(HANDLE handle) { return Events().erase(reinterpret_cast<std::uintptr_t>(handle)) != 0; }

}  // namespace Platform
