/*
 * Keeps copies of the messages the layer reports, for tests. Live captures sit in one list;
 * joining it installs RecordMessage as the observer, which copies a message to the captures whose
 * window matches, and the last to leave removes it.
 */
#include "platform/testing/MessageCapture.h"

#include "platform/Messages.h"
#include "platform/internal/Observers.h"
#include "platform/testing/Recorders.h"

namespace Platform::Test {
namespace {
std::vector<MessageCapture*>& Captures() {
  static auto* captures = new std::vector<MessageCapture*>();
  return *captures;
}
}  // namespace

MessageCapture::MessageCapture(HWND window) : window_(window) {
  JoinRecorders(Captures(), this, Internal::TheObservers().message, &RecordMessage);
}

MessageCapture::~MessageCapture() { LeaveRecorders(Captures(), this, Internal::TheObservers().message); }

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
  // The sender's block may be gone once the message is handled, so its bytes are copied now; a
  // null or empty block leaves the payload empty.
  if (message == WM_COPYDATA && lParam != 0) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    m.copyData = cds->dwData;
    m.copyBytes = cds->cbData;
    if (cds->lpData && cds->cbData) {
      const auto* bytes = static_cast<const BYTE*>(cds->lpData);
      m.payload.assign(bytes, bytes + cds->cbData);
    }
  }
  // A capture made with a null window takes the messages of every window.
  for (MessageCapture* capture : captures)
    if (!capture->window_ || capture->window_ == hwnd) capture->messages_.push_back(m);
}

}  // namespace Platform::Test
