/*
 * Reads versions from files, module resources, the system and the registry, tests for
 * administrator rights and loads string resources. File versions are packed into 64 bits so that
 * plain integer comparison orders them; DirectXVersion builds on this by running FileVersion over
 * a table of system files. Version blocks are checked for length before they are queried. The
 * functions share no mutable state and can be called in any order.
 */
#include "winhelpers/SystemInfo.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Conversion.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Resource.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "winhelpers/Registry.h"

namespace Win::Helpers {
namespace {

// Cast to signed because the top bit is set, which makes these failure codes negative while
// success is 0.
constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);

int Major(std::uint64_t v) { return static_cast<int>(v >> 48); }

// The queries trust the block's own length: it must lie within the bytes.
bool BlockFits(const std::vector<BYTE>& block, size_t size) {
  // The first two bytes hold the block's length, low byte first: 0x34 0x03 is 0x0334, or 820
  // bytes. A block that claims more than was read is refused.
  return size >= 6 && static_cast<size_t>(block[0] | (block[1] << 8)) <= size;
}

// Takes the number before the first separator into `out` and the rest stays.
void TakePart(Vek::string& text, char separator, std::uint32_t* out) {
  // With ',' the text "1,0,0,12" yields 1 and leaves "0,0,12". Without a separator both the text
  // and the output stay untouched; a null output still uses up its part.
  const unsigned at = text.Find(separator);
  if (at == Vek::string::npos) return;
  if (out) *out = static_cast<std::uint32_t>(Vek::Conversion::ToUnsigned(text.SubString(0, at), 10));
  text = text.SubStringFrom(at + 1);
}

}  // namespace

std::uint64_t MakeVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build) {
  return (static_cast<std::uint64_t>(major & 0xFFFF) << 48) | (static_cast<std::uint64_t>(minor & 0xFFFF) << 32) |
         (static_cast<std::uint64_t>(release & 0xFFFF) << 16) | (build & 0xFFFF);
}

// Compares instead of subtracting, since a 64-bit difference would not fit the 32-bit result.
std::int32_t CompareVersion(std::uint64_t a, std::uint64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

// The output is written only on success, so after any error code the caller's value is unchanged.
std::int32_t FileVersion(const char* fileName, std::uint64_t* version) {
  if (!fileName || !version) return kInvalidArg;
  const std::u16string wide = UTF8ToWide(fileName);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
  if (size == 0) return kFail;
  std::vector<BYTE> data;
  try {
    // The size comes from the file, so a failed allocation is turned into an error code here
    // instead of leaving as an exception.
    data.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  if (!GetFileVersionInfoW(wide.c_str(), handle, size, data.data()) || !BlockFits(data, size)) return kFail;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), u"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return kFail;
  VS_FIXEDFILEINFO info;
  // Copied out because the pointer leads into a plain byte buffer. The high half holds major and
  // minor, the low half release and build, which matches the layout of MakeVersion.
  std::memcpy(&info, fixed, sizeof info);
  *version = (static_cast<std::uint64_t>(info.dwFileVersionMS) << 32) | info.dwFileVersionLS;
  return 0;
}

std::uint32_t DirectXVersion() {
  WCHAR folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // On a buffer that is too small the call returns the length it needs, so a result of MAX_PATH or
  // more means the folder was not filled in.
  if (n == 0 || n >= MAX_PATH) return 0;
  const Vek::string system = Vek::Conversion::UTF16ToUTF8(std::u16string(folder, n));
  struct Check {
    const char* file;
    std::function<bool(std::uint64_t)> holds;
    std::uint32_t code;
  };
  // The limit is captured by value because the returned test outlives this call.
  auto atLeast = [](std::uint64_t v) { return [v](std::uint64_t f) { return CompareVersion(f, v) >= 0; }; };
  // For files numbered in two series, 4.x and 5.x, each with its own minimum. A 5.1.2600.0 file is
  // held against v5 alone, and any other major version fails.
  auto either = [](std::uint64_t v4, std::uint64_t v5) {
    return [v4, v5](std::uint64_t f) {
      return (Major(f) == 4 && CompareVersion(f, v4) >= 0) || (Major(f) == 5 && CompareVersion(f, v5) >= 0);
    };
  };
  // Ordered by rising code, because the loop below keeps the last entry that holds. New entries
  // must keep this order.
  const Check checks[] = {
      {"\\ddraw.dll", atLeast(MakeVersion(4, 2, 0, 95)), 0x100},
      {"\\ddraw.dll", atLeast(MakeVersion(4, 3, 0, 1096)), 0x200},
      {"\\ddraw.dll", atLeast(MakeVersion(4, 4, 0, 68)), 0x300},
      {"\\d3drg8x.dll", atLeast(MakeVersion(4, 4, 0, 70)), 0x301},
      {"\\ddraw.dll", atLeast(MakeVersion(4, 5, 0, 155)), 0x500},
      {"\\ddraw.dll", atLeast(MakeVersion(4, 6, 0, 318)), 0x600},
      {"\\ddraw.dll", atLeast(MakeVersion(4, 6, 0, 436)), 0x601},
      {"\\dplayx.dll", atLeast(MakeVersion(4, 6, 3, 518)), 0x602},
      {"\\ddraw.dll",
       [](std::uint64_t f) {
         return CompareVersion(f, MakeVersion(4, 7, 0, 700)) >= 0 ||
                (Major(f) == 5 && CompareVersion(f, MakeVersion(5, 0, 2180, 1)) >= 0);
       },
       0x700},
      {"\\dinput.dll", atLeast(MakeVersion(4, 7, 0, 716)), 0x701},
      {"\\ddraw.dll", either(MakeVersion(4, 8, 0, 400), MakeVersion(5, 1, 2258, 400)), 0x800},
      {"\\d3d8.dll", either(MakeVersion(4, 8, 1, 881), MakeVersion(5, 1, 2600, 881)), 0x801},
      {"\\d3d8.dll", either(MakeVersion(4, 8, 1, 901), MakeVersion(5, 1, 2600, 901)), 0x802},
      {"\\mpg2splt.ax", atLeast(MakeVersion(6, 3, 1, 885)), 0x803},
      {"\\dpnet.dll", either(MakeVersion(4, 9, 0, 134), MakeVersion(5, 2, 3677, 134)), 0x804},
      {"\\d3d9.dll", [](std::uint64_t) { return true; }, 0x900},
  };
  std::uint32_t code = 0;
  for (const Check& c : checks) {
    std::uint64_t version = 0;
    const Vek::string file = system + c.file;
    if (FileVersion(file.CStr(), &version) == 0 && c.holds(version)) code = c.code;
  }
  return code;
}

Vek::string RemoveChar(const Vek::string& text, char c) {
  Vek::string out;
  for (unsigned i = 0; i < text.Length(); ++i)
    if (text[i] != c) out += text[i];
  return out;
}

// True means that the resource was loaded, not that numbers were found. Each translation in the
// block is tried in turn, so a later one overwrites what an earlier one stored.
bool VersionInfoString(HMODULE module, std::uint32_t resource, std::uint32_t* major, std::uint32_t* minor,
                       std::uint32_t* release, std::uint32_t* build, const Vek::string& valueName) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(resource)), RT_VERSION);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (!loaded) return false;
  const DWORD size = SizeofResource(module, found);
  // The queries work on a writable copy.
  std::vector<BYTE> copy(static_cast<size_t>(size) * 2, 0);
  // Only the first half of the buffer is filled; the rest stays zero. The length check below
  // therefore uses the resource's size, not the buffer's.
  std::memcpy(copy.data(), LockResource(loaded), size);
  void* pairs = nullptr;
  UINT length = 0;
  if (BlockFits(copy, size) && VerQueryValueW(copy.data(), u"\\VarFileInfo\\Translation", &pairs, &length) &&
      length >= 4) {
    // A translation takes four bytes, language first and then code page; an incomplete one at the
    // end is ignored.
    for (UINT i = 0; i + 4 <= length; i += 4) {
      const auto* p = static_cast<const BYTE*>(pairs) + i;
      const unsigned language = p[0] | (p[1] << 8);
      const unsigned codePage = p[2] | (p[3] << 8);
      char path[32];
      // Language 0x0409 with code page 0x04B0 gives "\StringFileInfo\040904b0\". That is 25
      // characters plus the terminator, which fits the 32 bytes.
      std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\", language, codePage);
      const std::u16string query = UTF8ToWide(path) + UTF8ToWide(valueName);
      void* value = nullptr;
      UINT units = 0;
      Vek::string text;
      if (VerQueryValueW(copy.data(), query.c_str(), &value, &units) && units > 0) {
        // Bounded by the reported length first, then cut at the first null by c_str() on the next
        // line, so the terminator does not reach the number parsing.
        std::u16string wide(static_cast<const char16_t*>(value), units);
        text = Vek::Conversion::UTF16ToUTF8(std::u16string(wide.c_str()));
      }
      text = RemoveChar(RemoveChar(text, ' '), '\0');
      // A dot anywhere makes it the separator; otherwise commas are used. "1, 0, 0, 12" is by now
      // "1,0,0,12".
      const char separator = text.Find('.') != Vek::string::npos ? '.' : ',';
      TakePart(text, separator, major);
      TakePart(text, separator, minor);
      TakePart(text, separator, release);
      // What is left after the three takes is the last part, here 12. An empty text leaves every
      // output alone.
      if (text.Length() > 0 && build) *build = static_cast<std::uint32_t>(Vek::Conversion::ToUnsigned(text, 10));
    }
  }
  FreeResource(loaded);
  return true;
}

std::uint32_t OSVersion() {
  OSVERSIONINFOW info{};
  // The call fails unless the structure's size is set beforehand.
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return 0;
  const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return 1;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (major == 4 && minor == 10) return 3;
      if (major == 4 && minor == 90) return 4;
      return 0;
    case VER_PLATFORM_WIN32_NT:
      // Newer Windows reports 6.2 to programs whose manifest does not name a later system; that
      // and a true 10.0 both give 12.
      if (major > 6 || (major == 6 && minor >= 2)) return 12;
      if (major == 6) return minor == 0 ? 10 : 11;
      // 5.0, 5.1 and 5.2 become 7, 8 and 9.
      if (major == 5) return minor <= 2 ? 7 + minor : 0;
      if (major == 4) return minor == 0 ? 6 : 0;
      if (major == 3) return minor == 51 ? 5 : 0;
      return 0;
    default: return 0;
  }
}

std::uint32_t InternetExplorerVersion() {
  const char* key = "SOFTWARE\\Microsoft\\Internet Explorer";
  Vek::string text;
  if (RegistryUtil::ReadString(HKEY_LOCAL_MACHINE, key, "Version", text)) {
    // The major version is the number before the first dot ("11.0.19041.1" is 11).
    const unsigned dot = text.Find('.');
    return static_cast<std::uint32_t>(
        Vek::Conversion::ToUnsigned(dot == Vek::string::npos ? text : text.SubString(0, dot), 10));
  }
  // Reached only when "Version" cannot be read. This value is a code rather than a version, so it
  // is mapped by table.
  if (RegistryUtil::ReadString(HKEY_LOCAL_MACHINE, key, "IVer", text) && text.Length() > 0) {
    switch (Vek::Conversion::ToSigned(text, 10)) {
      case 100: return 1;
      case 101:
      case 102: return 2;
      case 103: return 3;
      default: return 0;
    }
  }
  return 0;
}

// Looks for the Administrators group among the groups of the process's token. Under User Account
// Control an administrator's unelevated process carries that group for denying only, so the answer
// there is false. Failures also answer false.
bool IsUserAdmin() {
  // The top bit is set on systems not based on NT, which have no tokens to ask, so every user
  // counts as administrator there.
  if (GetVersion() & 0x80000000u) return true;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                0, 0, 0, 0, &administrators))
    return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    FreeSid(administrators);
    return false;
  }
  std::vector<BYTE> buffer(1024);
  DWORD needed = 0;
  bool read = GetTokenInformation(token, TokenGroups, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
  // 1024 bytes is a first guess. When the group list is longer, the call reports the size needed
  // and is repeated once with that.
  if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.assign(needed, 0);
    read = GetTokenInformation(token, TokenGroups, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
  }
  bool admin = false;
  if (read) {
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount && !admin; ++i) {
      const SID_AND_ATTRIBUTES& g = groups->Groups[i];
      // Only a group in force counts: enabled, and not kept for denying access alone.
      admin = EqualSid(g.Sid, administrators) && (g.Attributes & SE_GROUP_ENABLED) &&
              !(g.Attributes & SE_GROUP_USE_FOR_DENY_ONLY);
    }
  }
  CloseHandle(token);
  FreeSid(administrators);
  return admin;
}

// String tables are stored in blocks of 16, numbered from 1: id 35 is entry 3 of block 3. The text
// is empty when the block or the entry is missing.
Vek::string LoadStringResourceLang(std::uint32_t id, std::uint16_t language) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1)), language);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (!loaded) return Vek::string();
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, found);
  size_t at = 0;
  Vek::string text;
  for (unsigned i = 0; at + 2 <= size; ++i) {
    const size_t n = static_cast<size_t>(data[at] | (data[at + 1] << 8));
    // Entries are a 16-bit count followed by that many UTF-16 units, without a terminator. A count
    // of 5 takes 12 bytes; one that runs past the block ends the search.
    if (at + 2 + 2 * n > size) break;
    if (i == id % 16) {
      std::u16string units(n, u'\0');
      for (size_t k = 0; k < n; ++k)
        units[k] = static_cast<char16_t>(data[at + 2 + 2 * k] | (data[at + 3 + 2 * k] << 8));
      text = WideToUTF8(units);
      break;
    }
    // Unused ids still hold a count of 0, so stepping over them takes two bytes and keeps the
    // index in line.
    at += 2 + 2 * n;
  }
  FreeResource(loaded);
  return text;
}

Vek::string LoadStringResource(std::uint32_t id) {
  const Vek::string text = LoadStringResourceLang(id, GetUserDefaultLangID());
  // An entry that is present but empty is treated like a missing one and also falls back to
  // language 0.
  return text.Length() > 0 ? text : LoadStringResourceLang(id, 0);
}

}  // namespace Win::Helpers
