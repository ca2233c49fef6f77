/*
 * Sends each message through the handler list while handlers may change that list or destroy it.
 * Dispatch pushes an entry on running_, CallFrom overwrites it with the name of the handler it is
 * about to call, and CallNext looks that name up to find the successor. depth_ counts the
 * callbacks under way: above zero RemoveHandler only queues names in removals_, and
 * WorkOffRemovals erases them once it is back at zero. A Watch on life_, taken before a callback
 * runs, tells afterwards whether members may still be touched.
 */
#include "core/SubclassManager.h"

#include <algorithm>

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
  // The front lies before the running handler, so a message already under way does not reach the
  // new one.
  handlers_.push_front(tSubclassInfo{userData, callback, key});
  return true;
}

bool SubclassManager::RemoveHandler(const char* name) {
  // A null name counts as the empty name; a name not in the list also answers true.
  const Vek::string key(name != nullptr ? name : "");
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if (it->Name != key) continue;
    if (depth_ > 0)
      removals_.push_back(key);
    else
      handlers_.erase(it);
    return true;
  }
  return true;
}

bool SubclassManager::Leaving(const Vek::string& name) const {
  return std::find(removals_.begin(), removals_.end(), name) != removals_.end();
}

// Entries stay in the list while any handler runs, so the copies taken here
// only guard against the handler replacing its own callback meanwhile.
LRESULT SubclassManager::CallFrom(std::list<tSubclassInfo>::iterator from, HWND hwnd, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  while (from != handlers_.end() && Leaving(from->Name)) ++from;
  if (from == handlers_.end()) return DefWindowProcA(hwnd, message, wParam, lParam);
  running_.back() = from->Name;
  const HandlerProc callback = from->Callback;
  void* const userData = from->UserData;
  const Vek::Watch lives(life_);
  ++depth_;
  // A handler without a callback answers 0 and ends the chain there.
  const LRESULT result = callback != nullptr ? callback(userData, hwnd, message, wParam, lParam) : 0;
  if (lives.Lives()) --depth_;
  return result;
}

// False when a removal destroyed the chain.
bool SubclassManager::WorkOffRemovals() {
  // Needs depth_ at 0: otherwise RemoveHandler would queue the name again and the loop would not
  // end.
  const Vek::Watch lives(life_);
  while (!removals_.empty()) {
    const Vek::string name = removals_.front();
    RemoveHandler(name.CStr());
    if (!lives.Lives()) return false;
    if (!removals_.empty()) removals_.pop_front();
  }
  return true;
}

LRESULT SubclassManager::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (handlers_.empty()) return DefWindowProcA(hwnd, message, wParam, lParam);
  // A handler that sends its window another message gets here again: running_ then holds two
  // entries, and as depth_ is still 1 after the inner call, removals wait for the outer one.
  const size_t size = running_.size();
  running_.push_back(handlers_.front().Name);
  const Vek::Watch lives(life_);
  const LRESULT result = CallFrom(handlers_.begin(), hwnd, message, wParam, lParam);
  if (!lives.Lives()) return result;
  running_.pop_back();
  if (depth_ == 0 && !WorkOffRemovals()) return result;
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
  const Vek::Watch lives(life_);
  const LRESULT result = CallFrom(++it, hwnd, message, wParam, lParam);
  if (lives.Lives() && depth_ == 0) WorkOffRemovals();
  return result;
}
