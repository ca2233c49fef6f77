/*
 * Queues answers for folder dialogs and records the dialogs the observer reports. The observer is
 * installed during static initialisation, and choices and cancels share one queue.
 */
#include "platform/testing/Shell.h"

#include "platform/internal/HeadlessScript.h"
#include "platform/internal/Observers.h"

namespace Platform::Test {
namespace {

void RecordDialog(HWND owner, const std::u16string& title, UINT flags, bool hadRoot, bool hadCallback) {
  FolderRequests().push_back({owner, title, flags, hadRoot, hadCallback});
}

// A program that reads the requests sees every dialog from its start.
const bool kObservingDialogs = (Internal::TheObservers().folderDialog = &RecordDialog, true);

}  // namespace

void ScriptFolderChoice(const std::u16string& folder) { Internal::TheScript().folderAnswers.push_back(folder); }

// An empty optional stands for a cancel, so it differs from choosing an empty path.
void ScriptFolderCancel() { Internal::TheScript().folderAnswers.push_back(std::nullopt); }

std::vector<FolderRequest>& FolderRequests() {
  // Made on first use, so a dialog recorded during static initialisation finds the list.
  static auto* requests = new std::vector<FolderRequest>();
  (void)kObservingDialogs;
  return *requests;
}

void ClearFolderScript() {
  Internal::TheScript().folderAnswers.clear();
  FolderRequests().clear();
}

}  // namespace Platform::Test
