// What the system is: version resources (GetFileVersionInfoSizeW,
// GetFileVersionInfoW, VerQueryValueW), string tables (LoadStringW and the
// user's language), the system folder, the OS version (GetVersion,
// GetVersionExW), the process token's groups (AllocateAndInitializeSid,
// OpenProcessToken, GetTokenInformation, EqualSid, FreeSid) and the host
// environment (ExpandEnvironmentStringsW).
//
// Where a question has no meaning on this host (the Windows version, the
// DirectX libraries of the system folder, membership of the Administrators
// group) the answer comes from the facts below, Default() unless a test
// changes them; see the README for the values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Types.h"

inline const LPCWSTR RT_STRING = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(6));
inline const LPCWSTR RT_VERSION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(16));
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
inline constexpr WORD LANG_NEUTRAL = 0;
inline constexpr WORD LANG_ENGLISH = 0x09;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// A file's version information: the executable's own version resource
// (type RT_VERSION, id 1), or for a file of the system folder the version
// Facts gives it. 0 / FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND for files
// without one, ERROR_FILE_NOT_FOUND for files that do not exist.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Looks a path up in a version-information block: "\" the fixed information,
// "\VarFileInfo\Translation" the language and code-page pairs,
// "\StringFileInfo\<lang><cp>\<name>" a text (length in UTF-16 units with its
// 0). Names compare without regard to case; FALSE for a missing path or a
// damaged block.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

// The string of an id from the executable's string tables: the user's
// language, then the neutral one, then any. With a size of 0 the buffer
// receives a pointer to the text (not terminated); answers its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
WORD GetUserDefaultLangID();

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);

// Replaces every %NAME% of the host environment (names without regard to
// case as Windows has them: the host's exact name first, then any case); an
// unknown name stays as written. Answers the length needed including the 0;
// the text is written only when it fits.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// FALSE with ERROR_INSUFFICIENT_BUFFER when the size field is not the record's.
BOOL GetVersionExW(OSVERSIONINFOW* info);
// Major, minor (<< 8), build (<< 16); the top bit set on the 9x platform.
DWORD GetVersion();

using PSID = void*;
struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY = {{0, 0, 0, 0, 0, 5}};
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
inline constexpr DWORD SE_GROUP_MANDATORY = 0x00000001;
inline constexpr DWORD SE_GROUP_ENABLED_BY_DEFAULT = 0x00000002;
inline constexpr DWORD SE_GROUP_ENABLED = 0x00000004;
inline constexpr DWORD SE_GROUP_USE_FOR_DENY_ONLY = 0x00000010;
inline constexpr DWORD TOKEN_QUERY = 0x0008;

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};
struct TOKEN_GROUPS {
  DWORD GroupCount;
  SID_AND_ATTRIBUTES Groups[1];  // GroupCount entries
};
enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenGroups = 2 };

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
PVOID FreeSid(PSID sid);
BOOL EqualSid(PSID a, PSID b);
// Only the current process (GetCurrentProcess()) has a token here; close it
// with CloseHandle.
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
// TokenGroups only: the groups of Facts, their identifiers inside the buffer.
// ERROR_INSUFFICIENT_BUFFER with the size needed when it does not fit.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD length, LPDWORD returned);

namespace Platform::System {

struct Group {
  SID_IDENTIFIER_AUTHORITY authority{};
  std::vector<DWORD> subAuthorities;
  DWORD attributes = 0;
};

struct SystemFacts {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
  WORD userLanguage = MAKELANGID(LANG_ENGLISH, 0x01);  // English (United States)
  // The libraries of the system folder with their file versions (packed as
  // major << 48 | minor << 32 | release << 16 | build).
  std::map<std::u16string, std::uint64_t> systemFiles;
  // The process token's groups.
  std::vector<Group> groups;
};

// The facts the layer starts with.
SystemFacts Default();

// The Administrators group (S-1-5-32-544) as a token group.
Group Administrators(DWORD attributes);

// A version-information block as GetFileVersionInfoW hands it out: the
// fixed file version, the translations (language << 16 | code page) and, per
// translation, its named texts.
struct VersionBlock {
  std::uint64_t fileVersion = 0;
  std::vector<DWORD> translations;
  std::map<DWORD, std::vector<std::pair<std::u16string, std::u16string>>> strings;
};
std::vector<BYTE> BuildVersionInfo(const VersionBlock& block);

}  // namespace Platform::System
