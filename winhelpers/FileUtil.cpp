/*
 * File and folder helpers that take UTF-8 paths and call the wide Windows functions. Most paths
 * pass through LongPathName, which gives them the long-path prefix; the helpers that read or
 * append content use a FileStream instead. The two listing functions share Search, which yields
 * bare names that they join to the pattern's folder. Whole-file writes replace the target in one
 * go, while appending opens the file itself. Failures come back as false, an empty string or an
 * empty buffer, so a caller of the reading functions cannot tell a failure from an empty file.
 */
#include "winhelpers/FileUtil.h"

#include <ctime>
#include <vector>

#include "core/Conversion.h"
#include "core/Debug.h"
#include "core/FileStream.h"
#include "core/PathUtil.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileInfo.h"
#include "platform/FileMove.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "platform/Time.h"

namespace Win::Util {
namespace {

constexpr int kReadShared = 5;
constexpr int kAppend = 4;

// Gives an empty string if the system cannot supply the folder.
Vek::string FolderPath(int csidl) {
  WCHAR path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return Vek::string();
  return Vek::Conversion::UTF16ToUTF8(std::u16string(path));
}

// Only the text is put in upper case, so the suffix must be passed in upper case. The length test
// comes first because the subtraction would wrap round for a text shorter than the suffix.
bool EndsWithNoCase(const Vek::string& text, const char* suffix) {
  const Vek::string upper = Vek::ToUpper(text);
  const Vek::string end(suffix);
  return upper.Length() >= end.Length() && upper.SubStringFrom(upper.Length() - end.Length()) == end;
}

// Leaves the caller's time untouched unless everything succeeds. The times are read through the
// open handle, so this has to happen before Close. Years before 1900 are refused because tm_year
// counts from there.
bool FileTime(const Vek::string& path, bool creation, DateTime& time) {
  Vek::IO::FileStream file;
  if (!file.Open(path, kReadShared)) return false;
  FILETIME created{}, accessed{}, written{};
  const BOOL read = GetFileTime(file.GetHandle(), &created, &accessed, &written);
  file.Close();
  SYSTEMTIME st;
  if (!read || !FileTimeToSystemTime(creation ? &created : &written, &st) || st.wYear < 1900) return false;
  // The system time's fields are in range already and stay UTC: only the day
  // of the year is worked out (the C runtime's conversions stop at 1970).
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int year = st.wYear;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (st.wMonth < 1 || st.wMonth > 12) return false;
  struct tm fields {};
  fields.tm_sec = st.wSecond;
  fields.tm_min = st.wMinute;
  fields.tm_hour = st.wHour;
  fields.tm_mday = st.wDay;
  fields.tm_mon = st.wMonth - 1;
  fields.tm_year = year - 1900;
  fields.tm_wday = st.wDayOfWeek;
  // Counts from 0, with the leap day added from March on: 1 March 2024 gives 59 + 1 - 1 + 1 = 60.
  fields.tm_yday = kDaysBefore[fields.tm_mon] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
  fields.tm_isdst = 0;
  DateTime utc(true);
  utc.SetTm(fields);
  time = utc;
  return true;
}

// With no bytes to write, opening the file is enough for success. The sign is tested before the
// cast, so a negative result cannot pass for a large count.
bool WriteBytes(const Vek::string& path, int mode, const void* data, std::uint32_t size) {
  Vek::IO::FileStream file;
  if (!file.Open(path, mode)) return false;
  const int written = size ? file.WriteBlock(data, size) : 0;
  file.Close();
  return written >= 0 && static_cast<std::uint32_t>(written) == size;
}

// The file replaced whole by the bytes, or left as it was.
bool ReplaceBytes(const Vek::string& path, const void* data, std::uint32_t size) {
  return Vek::IO::ReplaceFileWhole(path, [&](IIOStream& file) {
    return size == 0 || file.WriteBlock(data, size) == static_cast<int>(size);
  });
}

// Runs the search of a pattern and hands each entry but "." and ".." on.
template <typename F>
void Search(const Vek::string& pattern, FINDEX_INFO_LEVELS level, F&& entry) {
  const std::u16string wide = LongPathName(pattern);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(wide.c_str(), level, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name(data.cFileName);
    // In a do-while loop, continue still evaluates the condition, so the search moves on to the
    // next entry.
    if (name == u"." || name == u"..") continue;
    entry(Vek::Conversion::UTF16ToUTF8(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Needed for prefixed paths, in which Windows does not turn forward slashes into backslashes.
Vek::string Backslashes(const Vek::string& text) { return Vek::ReplaceAll(text, "/", "\\"); }

}  // namespace

Vek::string UserAppDataPath() { return FolderPath(CSIDL_APPDATA); }

Vek::string CommonAppDataPath() { return FolderPath(CSIDL_COMMON_APPDATA); }

// The folder of the running program, or its parent if the program lies in a build folder:
// C:\Game\Release\app.exe gives C:\Game. The large buffer leaves room for paths well beyond
// MAX_PATH.
Vek::string AppPath() {
  std::vector<WCHAR> buffer(65536, 0);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0) return Vek::string();
  const Vek::string exe = Vek::Conversion::UTF16ToUTF8(std::u16string(buffer.data(), n));
  const Vek::string folder = Vek::PathUtil::Directory(exe, "\\/");
  if (EndsWithNoCase(folder, "RELEASE") || EndsWithNoCase(folder, "DEBUG"))
    return Vek::PathUtil::Directory(folder, "\\/");
  return folder;
}

// The prefix lifts the MAX_PATH limit but makes Windows take the rest literally, so "." steps and
// forward slashes are dealt with before it is added: C:\a\.\b/c becomes \\?\C:\a\b\c. Callers pass
// the path without the prefix.
std::u16string LongPathName(const Vek::string& path) {
  const Vek::string plain = Backslashes(Vek::ReplaceAll(path, "\\.\\", "\\"));
  return u"\\\\?\\" + Vek::Conversion::UTF8ToUTF16(plain);
}

// A null or empty prefix gives the text unchanged.
Vek::string PrefixText(const char* prefix, const Vek::string& text) {
  return prefix && *prefix ? Vek::string(prefix) + text : text;
}

Vek::string ReplaceAll(const Vek::string& text, const Vek::string& find, const Vek::string& replacement) {
  return Vek::ReplaceAll(text, find, replacement);
}

// A null pattern or name matches nothing; the test also keeps null from being passed on.
bool MatchWildcard(const char* pattern, const char* name) {
  return pattern && name && Platform::MatchWildcard(pattern, name, false);
}

// False for a file as well as for a path whose attributes cannot be read.
bool DirectoryExists(const Vek::string& path) {
  const std::u16string wide = u"\\\\?\\" + Vek::Conversion::UTF8ToUTF16(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return false;
}

// Makes each missing folder along the path, from the outermost inwards, since CreateDirectoryW
// makes only the last level. It stops at the first failure, and folders made up to then stay.
bool CreateSubDir(const Vek::string& path, const Vek::string& separators) {
  // Quotes around the path are not part of it.
  Vek::string plain = Vek::ReplaceAll(path, "\"", "");
  // A path from the root of the current drive gets that drive.
  if (plain.Length() > 0 && Vek::PathUtil::IsSeparator(plain[0], separators) &&
      !(plain.Length() > 1 && Vek::PathUtil::IsSeparator(plain[1], separators))) {
    const Vek::string current = CurrentDirectory();
    // With D:\work as the current folder, \data becomes D:\data. Paths that begin with two
    // separators keep their form.
    if (current.Length() >= 2 && current[1] == ':') plain = current.SubString(0, 2) + plain;
  }
  const Vek::string full = PrefixText("\\\\?\\", plain);
  // The prefix and a drive root ("C:\") are never folders to make.
  unsigned start = 4;
  if (plain.Length() >= 2 && plain[1] == ':') start = plain.Length() > 2 ? 7 : 6;
  for (unsigned i = start; i < full.Length(); ++i) {
    const bool levelEnds = i + 1 == full.Length() || Vek::PathUtil::IsSeparator(full[i + 1], separators);
    // A level ends at a character that is followed by a separator or by the end of the text. For
    // \\?\C:\a\b the walk starts at index 7 and makes C:\a there, then C:\a\b at index 9. Doubled
    // or trailing separators add no level.
    if (!levelEnds || Vek::PathUtil::IsSeparator(full[i], separators)) continue;
    const Vek::string folder = full.SubString(0, i + 1);
    // The first four characters are the prefix, which DirectoryExists and LongPathName each add
    // themselves.
    if (DirectoryExists(folder.SubStringFrom(4))) continue;
    const std::u16string wide = LongPathName(folder.SubStringFrom(4));
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // Something else may have made the folder since the check above, so the walk goes on.
      if (error == ERROR_ALREADY_EXISTS) continue;
      LogToViewer("Win::Util::CreateSubDir  Failed to create directory %s (%x)", folder.CStr(),
                  static_cast<unsigned>(error));
      return false;
    }
  }
  return true;
}

// RemoveDirectoryW removes only an empty folder.
bool RemoveDir(const Vek::string& path) { return RemoveDirectoryW(LongPathName(path).c_str()) != FALSE; }

// Replaces the list with the folders that match, each with the pattern's folder in front:
// C:\data\* with a subfolder maps gives C:\data\maps. If nothing matches, the list is left empty.
void ListSubDirs(const Vek::string& pattern, std::vector<Vek::string>& list) {
  list.clear();
  const Vek::string folder = Vek::PathUtil::Directory(pattern, "\\/");
  const bool hasFolder = Vek::PathUtil::FindFirstOf(pattern, 0, "\\/") != Vek::string::npos;
  const Vek::string base = Backslashes(hasFolder ? folder + "\\" : CurrentDirectory() + "\\");
  Search(pattern, FindExInfoBasic, [&](const Vek::string& name, bool isFolder) {
    if (isFolder) list.push_back(base + name);
  });
}

// Without emptyListFirst, the results of several patterns can be gathered in one list; an entry
// that two of them match is then listed twice.
void ListDirEntries(const Vek::string& pattern, std::vector<Vek::string>& list, bool includeFolders,
                    bool emptyListFirst) {
  if (emptyListFirst) list.clear();
  const bool hasFolder = Vek::PathUtil::FindFirstOf(pattern, 0, "\\/") != Vek::string::npos;
  // A pattern without a folder searches the current folder, so the entries are named from there.
  const Vek::string base = Backslashes(
      hasFolder ? Vek::PathUtil::AddSeparator(Vek::PathUtil::Directory(pattern, "\\/"), "\\/")
                : CurrentDirectory() + "\\");
  Search(pattern, FindExInfoStandard, [&](const Vek::string& name, bool isFolder) {
    if (!isFolder || includeFolders) list.push_back(base + name);
  });
}

bool RemoveFile(const Vek::string& path) { return DeleteFileW(LongPathName(path).c_str()) != FALSE; }

bool CopyFileTo(const Vek::string& source, const Vek::string& target, bool overwrite) {
  // The last argument of CopyFileW means "fail if the target exists", hence the inverted flag.
  return CopyFileW(LongPathName(source).c_str(), LongPathName(target).c_str(), overwrite ? FALSE : TRUE) != FALSE;
}

bool MoveFileTo(const Vek::string& source, const Vek::string& target, bool replace) {
  // Allowing a copy lets a file move to another volume, where a plain rename is impossible.
  const DWORD flags = MOVEFILE_COPY_ALLOWED | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExW(LongPathName(source).c_str(), LongPathName(target).c_str(), flags) != FALSE;
}

// Unlike MoveFileTo, this neither replaces an existing target nor crosses volumes. It returns only
// once the move has reached the disk.
bool RenameFileTo(const Vek::string& source, const Vek::string& target) {
  return MoveFileExW(LongPathName(source).c_str(), LongPathName(target).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool FileCreationTime(const Vek::string& path, DateTime& time) { return FileTime(path, true, time); }

bool FileModificationTime(const Vek::string& path, DateTime& time) { return FileTime(path, false, time); }

// The size is 0 after a failure too, so the result has to be checked to recognise an empty file.
bool FileSize(const Vek::string& path, std::uint64_t& size) {
  size = 0;
  Vek::IO::FileStream file;
  if (!file.Open(path, kReadShared)) return false;
  LARGE_INTEGER value{};
  const BOOL ok = GetFileSizeEx(file.GetHandle(), &value);
  file.Close();
  if (!ok) return false;
  size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

ByteBuffer ReadWholeFile(const Vek::string& path) {
  ByteBuffer buffer;
  Vek::IO::FileStream file;
  if (!file.Open(path, kReadShared)) return buffer;
  const std::uint64_t size = file.GetSize();
  // A byte buffer holds less than 4 GiB: a larger file is not read at all.
  if (size > 0xFFFFFFFFu) return buffer;
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
  // The buffer below takes the count that ReadBlock returns, not the size asked for earlier, so a
  // short read gives a shorter buffer.
  const std::uint32_t read = bytes.empty() ? 0 : file.ReadBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  file.Close();
  buffer.Assign(bytes.data(), read);
  return buffer;
}

// Takes the length from the buffer instead of looking for a terminating zero.
Vek::string ReadFileToString(const Vek::string& path) {
  const ByteBuffer bytes = ReadWholeFile(path);
  return Vek::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

bool WriteWholeFile(const Vek::string& path, const ByteBuffer& data) {
  return ReplaceBytes(path, data.Data(), data.Size());
}

bool WriteWholeFile(const Vek::string& path, const Vek::string& text) {
  return ReplaceBytes(path, text.CStr(), text.Length());
}

// Adds to the file through WriteBytes instead of replacing it whole as WriteWholeFile does; true
// means that the full block was written.
bool AppendToFile(const Vek::string& path, const ByteBuffer& data) {
  return WriteBytes(path, kAppend, data.Data(), data.Size());
}

bool AppendToFile(const Vek::string& path, const Vek::string& text) {
  return WriteBytes(path, kAppend, text.CStr(), text.Length());
}

}  // namespace Win::Util
