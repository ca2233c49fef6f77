/*
 * Converts paths between the Windows form and the host's form, purely as text, and chooses the
 * Windows error for a failed file call. The ToHostPath overloads all end in MapToHost, and the
 * UTF-16 one converts to UTF-8 afterwards. A refused path carries an error in place of a path, so
 * callers test the result before they use it.
 */
#include "platform/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/Errors.h"
#include "platform/internal/WideText.h"

namespace Platform {
namespace {

bool IsSeparator(char32_t c) { return c == '\\' || c == '/'; }

bool IsInvalidNameChar(char32_t c) {
  return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool IsDriveLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Works on either code unit width; the UTF-16 form converts the result.
template <typename Char>
HostPath MapToHost(std::basic_string_view<Char> p, std::basic_string<Char>& mapped) {
  if (auto end = p.find(Char(0)); end != p.npos) p = p.substr(0, end);
  static constexpr Char kLong[] = {'\\', '\\', '?', '\\'};
  // The long-path prefix goes first, so that the drive behind it is recognised and its two
  // backslashes are not taken for a network path.
  if (p.size() >= 4 && std::equal(kLong, kLong + 4, p.begin())) p.remove_prefix(4);
  // The drive is dropped whatever its letter: "C:\\Games\\a.txt" becomes "/Games/a.txt", and
  // "C:a.txt" becomes the relative "a.txt".
  if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':') p.remove_prefix(2);
  if (p.empty()) return {{}, ERROR_PATH_NOT_FOUND};
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) return {{}, ERROR_BAD_NETPATH};
  mapped.reserve(p.size());
  for (Char c : p) {
    if (IsInvalidNameChar(static_cast<char32_t>(c))) return {{}, ERROR_INVALID_NAME};
    mapped += c == Char('\\') ? Char('/') : c;
  }
  return {};
}

}  // namespace

std::string ToWindowsPathA(std::string_view hostPath) {
  std::string out;
  // Only an absolute path gets a drive; a relative one just has its slashes turned.
  if (!hostPath.empty() && hostPath[0] == '/') {
    out += kHostDrive;
    out += ':';
  }
  for (char c : hostPath) out += c == '/' ? '\\' : c;
  return out;
}

HostPath ToHostPath(std::u16string_view windowsPath) {
  std::u16string mapped;
  HostPath result = MapToHost(windowsPath, mapped);
  if (result) result.path = Utf16ToUtf8(mapped);
  return result;
}

HostPath ToHostPath(const WCHAR* windowsPath) {
  // Null counts as empty and so ends in ERROR_PATH_NOT_FOUND.
  return ToHostPath(windowsPath ? std::u16string_view(windowsPath) : std::u16string_view());
}

HostPath ToHostPath(std::string_view windowsPath) {
  std::string mapped;
  HostPath result = MapToHost(windowsPath, mapped);
  if (result) result.path = std::move(mapped);
  return result;
}

HostPath ToHostPath(const char* windowsPath) {
  return ToHostPath(windowsPath ? std::string_view(windowsPath) : std::string_view());
}

std::u16string ToWindowsPath(std::string_view hostPath) { return Utf8ToUtf16(ToWindowsPathA(hostPath)); }

DWORD FileErrorFromErrno(int err, const std::string& hostPath) {
  // ENOENT does not tell a missing file from a missing folder, but Windows has an error for each,
  // so the folder is looked up.
  if (err != ENOENT) return PlatformErrorFromErrno(err);
  std::string_view name(hostPath);
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const auto slash = name.rfind('/');
  // "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
  const std::string folder(slash == std::string_view::npos ? std::string_view(".")
                                                           : name.substr(0, slash == 0 ? 1 : slash));
  struct stat st;
  if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

}  // namespace Platform
