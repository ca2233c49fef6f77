// Test control of the folder dialog (platform/Shell.h): the answers the
// headless host gives it and what it was asked.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

// Scripts the next answer of the headless host's folder dialog: a folder
// (Windows form), or cancel. Unscripted dialogs are cancelled.
void ScriptFolderChoice(const std::u16string& folder);
void ScriptFolderCancel();
// What the dialogs shown so far were asked (title and flags), oldest first.
struct FolderRequest {
  HWND owner = nullptr;
  std::u16string title;
  UINT flags = 0;
  bool hadRoot = false;
  bool hadCallback = false;
};
// Emptied by the layer's reset.
std::vector<FolderRequest>& FolderRequests();
// Forgets the answers not yet given and the requests.
void ClearFolderScript();

}  // namespace Platform::Test
