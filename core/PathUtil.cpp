/*
 * Splits, joins, normalizes and compares paths purely as text, without asking the file system.
 * Each character of a separator set is recognized when reading, while the first one is what gets
 * written. Append finishes with Normalize, and ReplaceFileName and RelativePath build on Append,
 * so ".." is resolved in their results too. CommonPath supplies the shared start from which
 * IsInFolder and RelativePath work. The index searches answer npos when nothing is found.
 */
#include "core/PathUtil.h"

#include <cstring>

#include "platform/AsciiCase.h"

namespace Vek::PathUtil {

namespace {

using Platform::AsciiLower;

// Folds ASCII letters; other bytes have to match exactly.
bool SameIgnoringCase(const Vek::string& a, const Vek::string& b) {
  return Platform::EqualAsciiNoCase(std::string_view(a.CStr(), a.Length()), std::string_view(b.CStr(), b.Length()));
}

// The separator a helper writes: the first of the set.
Vek::string WrittenSeparator(const Vek::string& separators) {
  // An empty set gives an empty string, so parts are then joined with nothing between them.
  return separators.Length() > 0 && separators[0] != 0 ? Vek::string(separators[0]) : Vek::string();
}

unsigned FindLastOf(const Vek::string& text, const Vek::string& separators) {
  // i runs one above the index it tests, because an unsigned index could not go below 0 to end the
  // loop.
  for (unsigned i = text.Length(); i > 0; --i)
    if (IsSeparator(text[i - 1], separators)) return i - 1;
  return Vek::string::npos;
}

bool EndsWithSeparator(const Vek::string& path, const Vek::string& separators) {
  return path.Length() > 0 && IsSeparator(path[path.Length() - 1], separators);
}

// Index of the last point, the first character not counting.
unsigned LastPoint(const Vek::string& path) {
  // Stopping at i > 1 leaves index 0 out, so ".profile" has no extension.
  for (unsigned i = path.Length(); i > 1; --i)
    if (path[i - 1] == '.') return i - 1;
  return Vek::string::npos;
}

// ParentDirectory and LastComponent: what they answer when no separator
// remains once one trailing separator is dropped.
Vek::string WithoutSeparatorRule(const Vek::string& path, const Vek::string& trimmed) {
  // Keeps a drive root whole: "C:/" is trimmed to "C:", two characters, so the path is answered as
  // given. "docs/" gives "docs".
  return trimmed.Length() > 2 ? trimmed : path;
}

}  // namespace

bool IsSeparator(char c, const Vek::string& separators) {
  // strchr also finds the terminating zero, so without the first test a zero character would count
  // as a separator.
  return c != 0 && std::strchr(separators.CStr(), c) != nullptr;
}

unsigned FindFirstOf(const Vek::string& text, unsigned from, const Vek::string& separators) {
  for (unsigned i = from; i < text.Length(); ++i)
    if (IsSeparator(text[i], separators)) return i;
  return Vek::string::npos;
}

// Two leading separators or a colon in second place make a path absolute. One leading separator
// does not, so "/a" counts as relative.
bool IsRelative(const Vek::string& path, const Vek::string& separators) {
  if (path.Length() < 2) return true;
  if (IsSeparator(path[0], separators) && IsSeparator(path[1], separators)) return false;
  return path[1] != ':';
}

bool IsValidFileName(const Vek::string& name) {
  if (name.Length() == 0) return false;
  return std::strpbrk(name.CStr(), "/\":*?") == nullptr;
}

bool StartsWith(const Vek::string& text, const Vek::string& prefix) {
  // Empty text has no prefix, not even an empty one. The length test keeps memcmp inside the text.
  if (text.Length() == 0 || prefix.Length() > text.Length()) return false;
  return std::memcmp(text.CStr(), prefix.CStr(), prefix.Length()) == 0;
}

// An empty path becomes a lone separator.
Vek::string AddSeparator(const Vek::string& path, const Vek::string& separators) {
  if (EndsWithSeparator(path, separators)) return path;
  return path + WrittenSeparator(separators);
}

// Drops one separator at most: "a//" becomes "a/".
Vek::string RemoveSeparator(const Vek::string& path, const Vek::string& separators) {
  if (!EndsWithSeparator(path, separators)) return path;
  return path.SubString(0, path.Length() - 1);
}

// Empty when the sole separator is the first character, as in "/a". A trailing separator counts,
// so "a/b/" gives "a/b", where ParentDirectory gives "a".
Vek::string Directory(const Vek::string& path, const Vek::string& separators) {
  const unsigned last = FindLastOf(path, separators);
  if (last == Vek::string::npos || last == 0) return Vek::string();
  return path.SubString(0, last);
}

// A path that ends in a separator has an empty file name; LastComponent finds "b" in "a/b/".
Vek::string FileName(const Vek::string& path, const Vek::string& separators) {
  const unsigned last = FindLastOf(path, separators);
  if (last == Vek::string::npos) return path;
  return path.SubStringFrom(last + 1);
}

// Answers what follows the last point, without the point: "a.tar.gz" gives "gz".
Vek::string Extension(const Vek::string& path) {
  const unsigned point = LastPoint(path);
  if (point == Vek::string::npos) return Vek::string();
  return path.SubStringFrom(point + 1);
}

Vek::string StripExtension(const Vek::string& path) {
  const unsigned point = LastPoint(path);
  if (point == Vek::string::npos) return path;
  return path.SubString(0, point);
}

// The extension is passed without its point. A path that had none gains one: "a" with "txt" gives
// "a.txt".
Vek::string ReplaceExtension(const Vek::string& path, const Vek::string& extension) {
  return StripExtension(path) + "." + extension;
}

Vek::string FileTitle(const Vek::string& path, const Vek::string& separators) {
  return FileName(StripExtension(path), separators);
}

Vek::string ParentDirectory(const Vek::string& path, const Vek::string& separators) {
  const Vek::string trimmed = RemoveSeparator(path, separators);
  const unsigned last = FindLastOf(trimmed, separators);
  if (last == Vek::string::npos) return WithoutSeparatorRule(path, trimmed);
  return trimmed.SubString(0, last);
}

Vek::string LastComponent(const Vek::string& path, const Vek::string& separators) {
  const Vek::string trimmed = RemoveSeparator(path, separators);
  const unsigned last = FindLastOf(trimmed, separators);
  if (last == Vek::string::npos) return WithoutSeparatorRule(path, trimmed);
  return trimmed.SubStringFrom(last + 1);
}

// One leading separator of sub is dropped so that the joint is not doubled. The separators given
// serve the joining; the result is normalized with kPathSeparators.
Vek::string Append(const Vek::string& path, const Vek::string& sub, const Vek::string& separators) {
  Vek::string joined = path;
  if (path.Length() > 0 && !EndsWithSeparator(path, separators)) joined += WrittenSeparator(separators);
  if (sub.Length() > 0 && IsSeparator(sub[0], separators))
    joined += sub.SubStringFrom(1);
  else
    joined += sub;
  return Normalize(joined, false, kPathSeparators);
}

Vek::string ReplaceFileName(const Vek::string& path, const Vek::string& name, const Vek::string& separators) {
  return Append(Directory(path, separators), name, separators);
}

// Scans from the end to the start, so that each ".." cancels the nearest
// component before it.
Vek::string Normalize(const Vek::string& path, bool lastToo, const Vek::string& separators) {
  if (path.Length() == 0) return Vek::string();
  const Vek::string s = WrittenSeparator(separators);
  Vek::string result;
  unsigned end = path.Length();
  bool metSeparator = false;
  // Without lastToo the last component is kept untouched, even when it is "..", and a path without
  // separators comes back as it is.
  if (!lastToo) {
    const unsigned last = FindLastOf(path, separators);
    if (last == Vek::string::npos) return path;
    result = path.SubStringFrom(last + 1);
    end = last;
    metSeparator = true;
  }
  // Counts the ".." met so far that still have to cancel a component further left. For "a/b/../c"
  // with set "/" and lastToo off, "c" is kept, ".." raises it to 1, "b" brings it back to 0, and
  // the result is "a/c".
  unsigned pending = 0;
  for (unsigned i = end; i > 0; --i) {
    if (!IsSeparator(path[i - 1], separators)) continue;
    const unsigned at = i - 1;
    const Vek::string component = path.SubString(at + 1, end - at - 1);
    metSeparator = true;
    if (component.Length() == 0 || component == ".") {
      // dropped
    } else if (component == "..") {
      ++pending;
    } else if (pending > 0) {
      --pending;
    } else {
      // The scan runs backwards, so each kept component goes in front of the result.
      result = result.Length() == 0 ? component : component + s + result;
    }
    end = at;
  }
  if (!metSeparator) return path;
  // What stands before the first separator, such as a drive, is not cancelled by "..": "a/../../b"
  // keeps its "a".
  const Vek::string first = path.SubString(0, end);
  if (pending == 0) return first + s + result;
  Vek::string up;
  for (unsigned i = 0; i < pending; ++i) up += ".." + s;
  result = up + result;
  if (first.Length() == 0) return result;
  // Takes one character more than first, which keeps the path's own separator after it.
  return path.SubString(0, end + 1) + result;
}

// Compares component by component and takes the spelling from a. "C:/a/b" and "C:/a/c" share
// "C:/a".
Vek::string CommonPath(const Vek::string& a, const Vek::string& b, const Vek::string& separators) {
  if (a.Length() == 0 || b.Length() == 0) return Vek::string();
  if (SameIgnoringCase(a, b)) return a;
  const Vek::string s = WrittenSeparator(separators);
  Vek::string result;
  unsigned p = 0;
  while (p < a.Length() && p < b.Length()) {
    unsigned ea = FindFirstOf(a, p, separators);
    unsigned eb = FindFirstOf(b, p, separators);
    if (ea == Vek::string::npos) ea = a.Length();
    if (eb == Vek::string::npos) eb = b.Length();
    // Components of different length cannot match, so "C:/data" and "C:/database" share just
    // "C:/".
    if (ea != eb) break;
    bool match = true;
    for (unsigned i = p; i < ea && match; ++i) {
      const char ca = a[i], cb = b[i];
      // Either slash matches the other, even when the set does not contain both.
      const bool bothSlashes = (ca == '\\' || ca == '/') && (cb == '\\' || cb == '/');
      match = bothSlashes || AsciiLower(ca) == AsciiLower(cb);
    }
    if (!match) break;
    result += a.SubString(p, ea - p) + s;
    p = ea + 1;
  }
  // Up to three characters the separator stays, so that the root "C:/" is not cut to "C:".
  if (result.Length() > 3 && EndsWithSeparator(result, separators)) result = result.SubString(0, result.Length() - 1);
  return result;
}

// The folder goes first because CommonPath copies the spelling of its first argument; differences
// in case in path then do not spoil the comparison. The folder itself counts as inside.
bool IsInFolder(const Vek::string& folder, const Vek::string& path, const Vek::string& separators) {
  return CommonPath(folder, path, separators) == RemoveSeparator(folder, kPathSeparators);
}

Vek::string RelativePath(const Vek::string& from, bool fromIsFolder, const Vek::string& to, bool toIsFolder,
                         const Vek::string& separators) {
  if (from.Length() == 0 || to.Length() == 0) return to;
  const Vek::string f = AddSeparator(fromIsFolder ? from : Directory(from, kPathSeparators), kPathSeparators);
  const Vek::string t = AddSeparator(toIsFolder ? to : Directory(to, kPathSeparators), kPathSeparators);
  // Different first characters, such as two drives, leave no relative way, so the target is
  // answered unchanged.
  if (AsciiLower(from[0]) != AsciiLower(to[0])) return to;
  const unsigned n = CommonPath(f, t, separators).Length();
  const Vek::string s = WrittenSeparator(separators);
  Vek::string result;
  unsigned i = n;
  // Writes one ".." for each component of f beyond the common part. From folder "C:/a/b" to folder
  // "C:/a/c" the common part is "C:/a", so "b" yields one ".." and "c" is appended below.
  while (i < f.Length()) {
    if (IsSeparator(f[i], separators)) {
      ++i;
      continue;
    }
    const unsigned next = FindFirstOf(f, i, separators);
    if (next == Vek::string::npos) {
      result += "..";
      break;
    }
    result += ".." + s;
    i = next + 1;
  }
  // When the target is the common part itself, nothing is added: from "C:/a/b" to "C:/a" the
  // answer is "..", and for two equal folders it is empty.
  if (n < to.Length()) result = Append(result, to.SubStringFrom(n), kPathSeparators);
  if (result.Length() > 0 && IsSeparator(result[0], separators)) result = result.SubStringFrom(1);
  return RemoveSeparator(result, separators);
}

}  // namespace Vek::PathUtil
