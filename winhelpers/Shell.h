// Win::Shell: the shell folders as the registry's "Shell Folders" key
// records them, program groups, and shortcut files made through the
// shell-link object. The shortcut functions read the registry and never
// write it.
#pragma once

#include "core/String.h"

namespace Win::Shell {

// The current user's value (such as "Desktop") under HKEY_CURRENT_USER, or
// all users' ("Common Desktop") under HKEY_LOCAL_MACHINE; "" when it cannot
// be read.
Vek::string ShellFolder(const Vek::string& folderName, bool currentUser);
Vek::string ProgramsFolder(bool currentUser);
// A value of HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion"
// with a trailing separator; "" when it cannot be read.
Vek::string CurrentVersionValue(const Vek::string& valueName);

// Writes "<folder>\<link name>.lnk" pointing at the target, working in the
// target's folder; the icon and the arguments are set when given. The file
// is replaced as a whole: a failed save leaves an earlier link in place.
bool CreateShortcut(const Vek::string& folder, const Vek::string& linkName, const Vek::string& target,
                    const char* iconFile, int iconIndex, const char* arguments);
bool CreateDesktopShortcut(const Vek::string& linkName, const Vek::string& target, const char* iconFile, int iconIndex,
                           bool currentUser);
bool CreateProgramShortcut(const Vek::string& linkName, const Vek::string& target, const char* arguments,
                           const char* iconFile, int iconIndex, bool currentUser);
// Makes the folder of a program group in the program menu (every missing level).
bool CreateProgramGroup(const Vek::string& groupName, bool currentUser);

// The shortcut file name of a link in a folder: a backslash goes between them
// unless the folder is empty or ends in a backslash or "/".
Vek::string ShortcutFileName(const Vek::string& folder, const Vek::string& linkName);

}  // namespace Win::Shell
