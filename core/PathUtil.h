// Path helpers: take paths apart and put them together as text, without
// touching the file system.
//
// Most helpers take a separator set: every character of the set counts as a
// separator and its first character is the one written. Callers pass "\\/"
// (kPathSeparators) so that both kinds are read and a backslash is written.
#pragma once

#include "core/String.h"

namespace Vek::PathUtil {

// Both separators of Windows paths, the backslash first.
inline constexpr char kPathSeparators[] = "\\/";

bool IsSeparator(char c, const Vek::string& separators);
// Index of the first separator at or after from; Vek::string::npos if none.
unsigned FindFirstOf(const Vek::string& text, unsigned from, const Vek::string& separators);
// False for a network path (two leading separators) and a drive ("C:...").
bool IsRelative(const Vek::string& path, const Vek::string& separators);
// False for an empty name and for names holding / " : * or ?.
bool IsValidFileName(const Vek::string& name);
bool StartsWith(const Vek::string& text, const Vek::string& prefix);

Vek::string AddSeparator(const Vek::string& path, const Vek::string& separators);
Vek::string RemoveSeparator(const Vek::string& path, const Vek::string& separators);

Vek::string Directory(const Vek::string& path, const Vek::string& separators);
Vek::string FileName(const Vek::string& path, const Vek::string& separators);
Vek::string Extension(const Vek::string& path);
Vek::string StripExtension(const Vek::string& path);
Vek::string ReplaceExtension(const Vek::string& path, const Vek::string& extension);
Vek::string FileTitle(const Vek::string& path, const Vek::string& separators);
Vek::string ParentDirectory(const Vek::string& path, const Vek::string& separators);
Vek::string LastComponent(const Vek::string& path, const Vek::string& separators);

// Joins sub to path and normalises the result (sub is always taken as
// relative to path).
Vek::string Append(const Vek::string& path, const Vek::string& sub, const Vek::string& separators);
Vek::string ReplaceFileName(const Vek::string& path, const Vek::string& name, const Vek::string& separators);
// Removes empty, "." and ".." components; lastToo resolves the last
// component as well. The first component never cancels a "..".
Vek::string Normalize(const Vek::string& path, bool lastToo, const Vek::string& separators);
// The leading components two paths share (letter case ignored).
Vek::string CommonPath(const Vek::string& a, const Vek::string& b, const Vek::string& separators);
bool IsInFolder(const Vek::string& folder, const Vek::string& path, const Vek::string& separators);
// The path leading from `from` to `to`.
Vek::string RelativePath(const Vek::string& from, bool fromIsFolder, const Vek::string& to, bool toIsFolder,
                         const Vek::string& separators);

}  // namespace Vek::PathUtil
