// Win::Util: folders and files by name. Names are UTF-8 and reach the system
// as UTF-16 in their long-path form ("\\?\" prefix), so names longer than the
// classic path limit work. Every function is stateless and reports failure by
// a neutral result (false, an empty text, buffer or list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/DateTime.h"
#include "core/String.h"
#include "core/WinUtil.h"

namespace Win::Util {

// The current user's and all users' application-data folders; empty when the
// system cannot tell.
Vek::string UserAppDataPath();
Vek::string CommonAppDataPath();
// The executable's folder without a trailing separator; its parent instead
// when the folder path ends in RELEASE or DEBUG (letter case ignored).
Vek::string AppPath();

// Every "\.\" becomes "\", every "/" a "\", then "\\?\" goes in front.
// Relative paths stay relative.
std::u16string LongPathName(const Vek::string& path);
// The C text (none when null) followed by the text.
Vek::string PrefixText(const char* prefix, const Vek::string& text);
// Every occurrence of find replaced, left to right, without overlaps; an
// empty find changes nothing.
Vek::string ReplaceAll(const Vek::string& text, const Vek::string& find, const Vek::string& replacement);
// Whole-name match, case-sensitive: "*" any run, "?" one character.
bool MatchWildcard(const char* pattern, const char* name);

// FileExists lives in the core library (core/WinUtil.h).
// True only for a folder; false for a file and for the errors that mean
// "nothing by that name", and also when the name exists but cannot be
// examined (no attributes to look at).
bool DirectoryExists(const Vek::string& path);
// Creates every missing folder level of the path; `separators` are the
// characters that end a level. Quotes around the path and a leading
// separator are dropped. False (with a line to the viewer log) when a level
// cannot be made.
bool CreateSubDir(const Vek::string& path, const Vek::string& separators);
// Removes an empty folder.
bool RemoveDir(const Vek::string& path);
// The list is emptied and receives the full path of every matching folder.
void ListSubDirs(const Vek::string& pattern, std::vector<Vek::string>& list);
// Appends the full path of every matching file, and of every matching folder
// when includeFolders is set; "." and ".." never appear.
void ListDirEntries(const Vek::string& pattern, std::vector<Vek::string>& list, bool includeFolders,
                    bool emptyListFirst);

bool RemoveFile(const Vek::string& path);
bool CopyFileTo(const Vek::string& source, const Vek::string& target, bool overwrite);
bool MoveFileTo(const Vek::string& source, const Vek::string& target, bool replace);
// Fails when the target exists or lies on another volume.
bool RenameFileTo(const Vek::string& source, const Vek::string& target);

// The file's times in UTC (the result holds UTC fields); false when the file
// does not open or the year is before 1900. The creation time is the file's
// birth time where the file system keeps one, else the earliest time the file
// system has for it.
bool FileCreationTime(const Vek::string& path, DateTime& time);
bool FileModificationTime(const Vek::string& path, DateTime& time);
bool FileSize(const Vek::string& path, std::uint64_t& size);

// The bytes read (exactly those); an empty buffer when the file does not open
// or is 4 GiB or larger.
ByteBuffer ReadWholeFile(const Vek::string& path);
Vek::string ReadFileToString(const Vek::string& path);
// Creates or truncates the file and writes all bytes; true when all were written.
bool WriteWholeFile(const Vek::string& path, const ByteBuffer& data);
bool WriteWholeFile(const Vek::string& path, const Vek::string& text);
// Adds the bytes at the end; the file is created when missing.
bool AppendToFile(const Vek::string& path, const ByteBuffer& data);
bool AppendToFile(const Vek::string& path, const Vek::string& text);

}  // namespace Win::Util
