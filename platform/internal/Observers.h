// What the layer reports to whoever watches it (platform_testing): each
// observer is null, and costs one test, until one is set.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <string>

namespace Platform::Internal {

// Sees every message box MessageBoxA shows (text and caption as shown).
using MessageBoxObserver = void (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxObserver(MessageBoxObserver observer);

// Sees every ReadFile call that reached a file: what was asked and what
// arrived (failed calls deliver nothing).
using FileReadObserver = void (*)(DWORD asked, DWORD delivered);
void SetFileReadObserver(FileReadObserver observer);

// Sees every sync the layer's file writers ask of the disk, once it is done:
// a whole file's bytes (its host path) before it takes its target's name, or
// a folder's names (folder true) after one was made or changed in it.
using DiskSyncObserver = void (*)(const std::string& hostPath, bool folder);
void SetDiskSyncObserver(DiskSyncObserver observer);

// Sees every folder dialog SHBrowseForFolderW shows: its title and BIF_
// flags, and whether a root folder and a callback were given.
using FolderDialogObserver = void (*)(HWND owner, const std::u16string& title, UINT flags, bool hadRoot,
                                      bool hadCallback);
void SetFolderDialogObserver(FolderDialogObserver observer);

// Makes GetModuleFileNameW answer this path (Windows form, or a host path,
// which is answered in drive form); an empty path restores the real one.
void SetExecutablePath(const std::string& path);

// Entries the executable's resource table holds: what a long run of
// registrations and unregistrations leaves behind.
std::size_t ResourceTableSize();

}  // namespace Platform::Internal
