// What the layer reports to whoever watches it, in one table: test control
// (platform/testing/) and the scripted run (ScriptedRun.h) set the observers
// they need. Each observer is null, and costs one test, until one is set.
#pragma once

#include <string>

#include "platform/Types.h"

namespace Platform::Internal {

// Sees every message handed to a window procedure.
using MessageObserver = void (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Sees every message box MessageBoxA shows (text and caption as shown).
using MessageBoxObserver = void (*)(HWND owner, const char* text, const char* caption, UINT type);

// Sees every ReadFile call that reached a file: what was asked and what
// arrived (failed calls deliver nothing).
using FileReadObserver = void (*)(DWORD asked, DWORD delivered);

// Sees every sync the layer's file writers ask of the disk, once it is done:
// a whole file's bytes (its host path) before it takes its target's name, or
// a folder's names (folder true) after one was made or changed in it.
using DiskSyncObserver = void (*)(const std::string& hostPath, bool folder);

// Sees every folder dialog SHBrowseForFolderW shows: its title and BIF_
// flags, and whether a root folder and a callback were given.
using FolderDialogObserver = void (*)(HWND owner, const std::u16string& title, UINT flags, bool hadRoot,
                                      bool hadCallback);

// Told of each frame the display hands on: a window's own (fullscreen
// false) or a full-screen frame, whether the host got it or it showed
// nothing new. The observer may change the display.
using PresentObserver = void (*)(HWND window, bool fullscreen);

struct Observers {
  MessageObserver message = nullptr;
  MessageBoxObserver messageBox = nullptr;
  FileReadObserver fileRead = nullptr;
  DiskSyncObserver diskSync = nullptr;
  FolderDialogObserver folderDialog = nullptr;
  PresentObserver present = nullptr;
};

Observers& TheObservers();

}  // namespace Platform::Internal
