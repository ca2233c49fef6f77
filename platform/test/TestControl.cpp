/*
 * Keeps two process-wide registers for tests: one entry per call name for injected failures and
 * call counts, and a list of the live message captures. Fail arms an entry, Check counts the call
 * and uses the arming up, and CallCounter reads the same count. An entry stays only while it is
 * armed or counted, so Check finds an empty map and returns at once when no test is interested.
 * There is no locking here.
 */
#include "platform/test/TestControl.h"

#include "platform/Messages.h"

#include <algorithm>
#include <map>

namespace Platform {
namespace {

struct CallEntry {
  DWORD error = 0;    // 0: not armed
  int remaining = 0;  // failures left; kAlways for no end
  int skip = 0;       // successful calls before the first failure
  unsigned calls = 0;
  int counters = 0;   // live CallCounters
};

// Never destroyed: platform calls made during process exit still check it.
std::map<std::string, CallEntry, std::less<>>& Calls() {
  static auto* calls = new std::map<std::string, CallEntry, std::less<>>();
  return *calls;
}

// Adds a missing entry, so a caller that leaves it unarmed and uncounted must call DropIfIdle.
CallEntry& Entry(std::string_view call) {
  auto& calls = Calls();
  auto it = calls.find(call);
  if (it == calls.end()) it = calls.emplace(std::string(call), CallEntry{}).first;
  return it->second;
}

void DropIfIdle(std::string_view call) {
  auto& calls = Calls();
  auto it = calls.find(call);
  if (it != calls.end() && it->second.error == 0 && it->second.counters == 0) calls.erase(it);
}

std::vector<Test::MessageCapture*>& Captures() {
  static auto* captures = new std::vector<Test::MessageCapture*>();
  return *captures;
}

}  // namespace

namespace Faults {

void Fail(std::string_view call, DWORD error, int times, int skip) {
  CallEntry& e = Entry(call);
  // A times of 0 disarms the call. The calls field is left alone, since live counters measure from
  // it.
  e.error = times == 0 ? 0 : error;
  e.remaining = times;
  e.skip = skip;
  DropIfIdle(call);
}

void Clear(std::string_view call) {
  auto& calls = Calls();
  auto it = calls.find(call);
  if (it == calls.end()) return;
  it->second.error = 0;
  DropIfIdle(call);
}

void ClearAll() {
  auto& calls = Calls();
  for (auto it = calls.begin(); it != calls.end();) {
    it->second.error = 0;
    it = it->second.counters == 0 ? calls.erase(it) : std::next(it);
  }
}

DWORD Check(std::string_view call) {
  auto& calls = Calls();
  if (calls.empty()) return 0;
  auto it = calls.find(call);
  if (it == calls.end()) return 0;
  CallEntry& e = it->second;
  // Counted before the fault is looked at, so skipped and failed calls count too.
  ++e.calls;
  if (e.error == 0) return 0;
  // With skip 2 and times 1, the first two calls return 0, the third fails and the fourth succeeds
  // again.
  if (e.skip > 0) {
    --e.skip;
    return 0;
  }
  // Copied first because DropIfIdle may erase the entry that e refers to.
  DWORD error = e.error;
  if (e.remaining != kAlways && --e.remaining == 0) {
    e.error = 0;
    DropIfIdle(call);
  }
  return error;
}

}  // namespace Faults

namespace Test {

CallCounter::CallCounter(std::string_view call) : call_(call) {
  CallEntry& e = Entry(call_);
  ++e.counters;
  // The entry may already hold calls from an earlier counter or arming, so Count subtracts this
  // start.
  start_ = e.calls;
}

CallCounter::~CallCounter() {
  --Entry(call_).counters;
  DropIfIdle(call_);
}

unsigned CallCounter::Count() const { return Entry(call_).calls - start_; }

MessageCapture::MessageCapture(HWND window) : window_(window) { Captures().push_back(this); }

// The list holds plain pointers, so a capture must leave it before it dies.
MessageCapture::~MessageCapture() {
  auto& captures = Captures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<CapturedMessage> MessageCapture::Of(UINT message) const {
  std::vector<CapturedMessage> found;
  for (const auto& m : messages_)
    if (m.message == message) found.push_back(m);
  return found;
}

void RecordMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& captures = Captures();
  if (captures.empty()) return;
  CapturedMessage m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (message == WM_COPYDATA && lParam != 0) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    m.copyData = cds->dwData;
    m.copyBytes = cds->cbData;
    if (cds->lpData && cds->cbData) {
      const auto* bytes = static_cast<const BYTE*>(cds->lpData);
      m.payload.assign(bytes, bytes + cds->cbData);
    }
  }
  for (MessageCapture* capture : captures)
    if (!capture->window_ || capture->window_ == hwnd) capture->messages_.push_back(m);
}

}  // namespace Test
}  // namespace Platform
