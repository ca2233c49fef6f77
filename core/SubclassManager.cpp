#include "core/SubclassManager.h"

#include "core/Debug.h"
#include "platform/Window.h"

bool SubclassManager::AddHandler(const char* name, void* userData, HandlerProc callback) {
  const Vek::string key(name != nullptr ? name : "");
  removals_.remove(key);  // re-adding keeps a handler that removed itself
  for (tSubclassInfo& handler : handlers_) {
    if (handler.Name == key) {
      handler.Callback = callback;
      handler.UserData = userData;
      return true;
    }
  }
  handlers_.push_front(tSubclassInfo{userData, callback, key});
  return true;
}

bool SubclassManager::RemoveHandler(const char* name) {
  const Vek::string key(name != nullptr ? name : "");
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (it->Name != key) continue;
    if (depth_ > 0) removals_.push_back(key);
    else handlers_.erase(it);
    return true;
  }
  return true;
}

// Entries stay in the list while any handler runs, so the copy taken here only
// guards against the handler replacing its own callback meanwhile.
LRESULT SubclassManager::Call(const tSubclassInfo& handler, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HandlerProc callback = handler.Callback;
  void* const userData = handler.UserData;
  ++depth_;
  const LRESULT result = callback != nullptr ? callback(userData, hwnd, message, wParam, lParam) : 0;
  --depth_;
  return result;
}

void SubclassManager::WorkOffRemovals() {
  while (!removals_.empty()) {
    const Vek::string name = removals_.front();
    RemoveHandler(name.CStr());
    if (!removals_.empty()) removals_.pop_front();
  }
}

LRESULT SubclassManager::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (handlers_.empty()) return DefWindowProcA(hwnd, message, wParam, lParam);
  const size_t size = running_.size();
  running_.push_back(handlers_.front().Name);
  const LRESULT result = Call(handlers_.front(), hwnd, message, wParam, lParam);
  running_.pop_back();
  if (depth_ == 0) WorkOffRemovals();
  if (running_.size() != size) LogErrorToViewer("SubclassManager: Handler list size corrupted!");
  return result;
}

LRESULT SubclassManager::CallNext(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (handlers_.empty()) {
    LogErrorToViewer("SubclassManager: Callnext - List is empty! This should never happen!");
    return 0;
  }
  if (running_.empty()) {
    LogErrorToViewer("SubclassManager: Ran out of current handlers! This should never happen!");
    return 0;
  }
  auto it = handlers_.begin();
  while (it != handlers_.end() && it->Name != running_.back()) ++it;
  if (it == handlers_.end()) {
    LogErrorToViewer("SubclassManager: Callnext - List is empty! This should never happen!");
    return 0;
  }
  if (++it == handlers_.end()) return DefWindowProcA(hwnd, message, wParam, lParam);
  running_.back() = it->Name;
  const LRESULT result = Call(*it, hwnd, message, wParam, lParam);
  if (depth_ == 0) WorkOffRemovals();
  return result;
}
