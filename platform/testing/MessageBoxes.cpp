#include "platform/testing/MessageBoxes.h"

#include "platform/internal/HeadlessScript.h"
#include "platform/internal/Observers.h"

namespace Platform::Test {
namespace {

void Record(HWND owner, const char* text, const char* caption, UINT type) {
  MessageBoxes().push_back({owner, text, caption, type});
}

// A program that reads the record sees every box from its start.
const bool kObserving = (Internal::TheObservers().messageBox = &Record, true);

}  // namespace

std::vector<MessageBoxRecord>& MessageBoxes() {
  static auto* boxes = new std::vector<MessageBoxRecord>();
  (void)kObserving;
  return *boxes;
}

void AnswerMessageBox(int answer) { Internal::TheScript().messageBoxAnswers.push_back(answer); }

std::size_t MessageBoxAnswersLeft() { return Internal::TheScript().messageBoxAnswers.size(); }

}  // namespace Platform::Test
