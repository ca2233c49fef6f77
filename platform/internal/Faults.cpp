#include "platform/internal/Faults.h"

#include <map>
#include <string>

namespace Platform::Faults {
namespace {

struct CallEntry {
  DWORD error = 0;    // 0: not armed
  int remaining = 0;  // failures left; kAlways for no end
  int skip = 0;       // successful calls before the first failure
  unsigned calls = 0;
  int watchers = 0;
};

// Never destroyed: platform calls made during process exit still check it.
std::map<std::string, CallEntry, std::less<>>& Calls() {
  static auto* calls = new std::map<std::string, CallEntry, std::less<>>();
  return *calls;
}

CallEntry& Entry(std::string_view call) {
  auto& calls = Calls();
  auto it = calls.find(call);
  if (it == calls.end()) it = calls.emplace(std::string(call), CallEntry{}).first;
  return it->second;
}

void DropIfIdle(std::string_view call) {
  auto& calls = Calls();
  auto it = calls.find(call);
  if (it != calls.end() && it->second.error == 0 && it->second.watchers == 0) calls.erase(it);
}

}  // namespace

void Arm(std::string_view call, DWORD error, int times, int skip) {
  CallEntry& e = Entry(call);
  e.error = times == 0 ? 0 : error;
  e.remaining = times;
  e.skip = skip;
  DropIfIdle(call);
}

void Disarm(std::string_view call) {
  auto& calls = Calls();
  auto it = calls.find(call);
  if (it == calls.end()) return;
  it->second.error = 0;
  DropIfIdle(call);
}

void DisarmAll() {
  auto& calls = Calls();
  for (auto it = calls.begin(); it != calls.end();) {
    it->second.error = 0;
    it = it->second.watchers == 0 ? calls.erase(it) : std::next(it);
  }
}

void Watch(std::string_view call) { ++Entry(call).watchers; }

void Unwatch(std::string_view call) {
  --Entry(call).watchers;
  DropIfIdle(call);
}

unsigned Checks(std::string_view call) { return Entry(call).calls; }

DWORD Check(std::string_view call) {
  auto& calls = Calls();
  if (calls.empty()) return 0;
  auto it = calls.find(call);
  if (it == calls.end()) return 0;
  CallEntry& e = it->second;
  ++e.calls;
  if (e.error == 0) return 0;
  if (e.skip > 0) {
    --e.skip;
    return 0;
  }
  DWORD error = e.error;
  if (e.remaining != kAlways && --e.remaining == 0) {
    e.error = 0;
    DropIfIdle(call);
  }
  return error;
}

}  // namespace Platform::Faults

namespace Platform::Internal {
namespace {
MessageObserver& Observer() {
  static MessageObserver observer = nullptr;
  return observer;
}
}  // namespace

void SetMessageObserver(MessageObserver observer) { Observer() = observer; }

void ObserveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MessageObserver observer = Observer()) observer(hwnd, message, wParam, lParam);
}
}  // namespace Platform::Internal
