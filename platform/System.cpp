/*
 * Answers Win32 calls about file versions, string resources, the system version, SIDs, the process
 * token and environment strings from data held in the process. What describes the system comes
 * from one SystemFacts object, handed out by reference from Facts(), so a change made through it
 * shows in later calls. BuildVersionInfo writes version blocks as nested nodes and VerQueryValueW
 * walks them through FindNode, so the two must agree on header layout, value units and 4-byte
 * alignment. Callers that fetch a version block or the token's groups ask for the size first, then
 * pass a buffer of that size.
 */
#include "platform/System.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Resource.h"
#include "platform/Time.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/SystemFacts.h"
#include "platform/internal/WideText.h"

extern char** environ;

namespace {

// GetSystemDirectoryW returns this same folder, so a path built from its answer reaches the table
// of system files in VersionBytes.
constexpr char16_t kSystemFolder[] = u"C:\\Windows\\System32";

using Platform::Internal::Fail;

using Platform::EqualAsciiNoCase;

// ---- Version-information blocks --------------------------------------------

void PutWord(std::vector<BYTE>& out, WORD w) {
  // Low byte first, whatever the host's byte order: 0x04B0 becomes B0 04.
  out.push_back(static_cast<BYTE>(w & 0xFF));
  out.push_back(static_cast<BYTE>(w >> 8));
}

// Pads relative to the start of this vector. That still holds inside a parent, because Node aligns
// the parent before it appends a child.
void Align(std::vector<BYTE>& out) {
  while (out.size() % 4) out.push_back(0);
}

// One node: length, value length, type, key, value, children.
std::vector<BYTE> Node(const std::u16string& key, WORD type, const std::vector<BYTE>& value, WORD valueLength,
                       const std::vector<std::vector<BYTE>>& children) {
  // The length goes in as 0 and is patched last, since it covers the key, the value and all
  // children. A "Translation" node with a 4-byte value has 6 header bytes, 22 of key and 2 of
  // terminator, padded from 30 to 32, so its length is 36.
  std::vector<BYTE> out;
  PutWord(out, 0);
  PutWord(out, valueLength);
  PutWord(out, type);
  for (char16_t c : key) PutWord(out, c);
  PutWord(out, 0);
  Align(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const auto& child : children) {
    // This padding counts in the parent's length but not in that of the child before it, so a
    // reader must round up again to reach the next child.
    Align(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  // The length field has 16 bits, so a node has to stay below 65536 bytes.
  const auto length = static_cast<WORD>(out.size());
  out[0] = static_cast<BYTE>(length & 0xFF);
  out[1] = static_cast<BYTE>(length >> 8);
  return out;
}

// The terminator is part of the value, which is why BuildVersionInfo passes text.size() + 1 as the
// value length.
std::vector<BYTE> TextValue(const std::u16string& text) {
  std::vector<BYTE> out;
  for (char16_t c : text) PutWord(out, c);
  PutWord(out, 0);
  return out;
}

// The value points into the searched block and lives only as long as it does. The length is in
// characters for text nodes and in bytes for binary ones, as stored in the node.
struct Found {
  const BYTE* value = nullptr;
  UINT length = 0;
};

// Finds a path (components already split) below the node at `offset`.
bool FindNode(const BYTE* base, size_t end, size_t offset, const std::vector<std::u16string>& path, size_t depth,
              Found& found) {
  // The three header words take 6 bytes and must fit before any of them is read.
  if (offset + 6 > end) return false;
  auto word = [&](size_t at) { return static_cast<WORD>(base[at] | (base[at + 1] << 8)); };
  const size_t length = word(offset);
  const WORD valueLength = word(offset + 2);
  const WORD type = word(offset + 4);
  // A node may be neither shorter than its own header nor run past the end of its parent.
  if (length < 6 || offset + length > end) return false;
  const size_t nodeEnd = offset + length;
  size_t at = offset + 6;
  while (at + 1 < nodeEnd && word(at) != 0) at += 2;
  // The key has to end with a zero word inside the node.
  if (at + 1 >= nodeEnd) return false;
  at += 2;
  // Rounds up from the start of the block, as Node padded it: a key that ends at 30 has its value
  // at 32.
  const size_t valueStart = (at + 3) & ~size_t{3};
  // Type 1 counts its value in 16-bit characters, other types in bytes.
  const size_t valueBytes = type == 1 ? static_cast<size_t>(valueLength) * 2 : valueLength;
  if (valueStart + valueBytes > nodeEnd) return false;
  // The whole path is matched. An empty path stops at the root, whose value is the fixed file
  // information. A node without a value, such as "StringFileInfo", counts as not found.
  if (depth == path.size()) {
    found.value = base + valueStart;
    found.length = valueLength;
    return valueLength > 0;
  }
  for (size_t child = (valueStart + valueBytes + 3) & ~size_t{3}; child + 6 <= nodeEnd;) {
    const size_t childLength = word(child);
    // A child length below 6 is refused here; a length of 0 would otherwise keep the loop on the
    // same child for ever.
    if (childLength < 6 || child + childLength > nodeEnd) return false;
    std::u16string key;
    for (size_t k = child + 6; k + 1 < child + childLength && word(k) != 0; k += 2)
      key += static_cast<char16_t>(word(k));
    // The first child whose key matches decides the result: if the rest of the path is missing
    // below it, later siblings of the same name are not tried. The child's search is bounded by
    // this node's end.
    if (EqualAsciiNoCase(key, path[depth])) return FindNode(base, nodeEnd, child, path, depth + 1, found);
    child = (child + childLength + 3) & ~size_t{3};
  }
  return false;
}

// The bytes of a file's version information, or the error why there are none.
DWORD VersionBytes(LPCWSTR fileName, std::vector<BYTE>& bytes) {
  if (!fileName || !*fileName) return ERROR_INVALID_PARAMETER;
  const std::u16string name(fileName);
  const size_t cut = name.find_last_of(u"\\/");
  // The folder part must be the system folder itself, in any letter case; a folder below it goes
  // to the host's file system instead.
  if (cut != std::u16string::npos && EqualAsciiNoCase(std::u16string_view(name).substr(0, cut), kSystemFolder)) {
    const auto& files = Platform::System::Facts().systemFiles;
    for (const auto& [file, version] : files) {
      if (!EqualAsciiNoCase(file, std::u16string_view(name).substr(cut + 1))) continue;
      Platform::System::VersionBlock block;
      block.fileVersion = version;
      // The high word 0x0409 and the low word 0x04B0 are written as a pair. With no strings set,
      // the block gets no "StringFileInfo" node.
      block.translations = {0x040904B0};
      bytes = Platform::System::BuildVersionInfo(block);
      return 0;
    }
    // A name in the system folder is answered from the table alone and never looked up on the
    // host.
    return ERROR_FILE_NOT_FOUND;
  }
  const Platform::HostPath host = Platform::ToHostPath(name);
  if (!host) return host.error;
  struct stat st;
  if (stat(host.path.c_str(), &st) != 0) return Platform::FileErrorFromErrno(errno, host.path);
  WCHAR exe[4096];
  const DWORD n = GetModuleFileNameW(nullptr, exe, 4096);
  const Platform::HostPath self = Platform::ToHostPath(std::u16string_view(exe, n));
  struct stat own;
  // Device and inode show whether the name means the running program, even through a link or
  // another spelling. Its version resource is the only one read; another file that exists ends in
  // ERROR_RESOURCE_TYPE_NOT_FOUND.
  if (self && stat(self.path.c_str(), &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_VERSION);
    if (resource) {
      const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
      bytes.assign(data, data + SizeofResource(nullptr, resource));
      return 0;
    }
  }
  return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// The counted string `index` (0 to 15) of a string-table block.
bool StringOf(const BYTE* data, DWORD size, unsigned index, const WCHAR*& text, int& length) {
  // Entries have no index: each is a length word followed by that many characters, so the earlier
  // ones must be stepped over. After entries of 0 and 5 characters, entry 2 starts at 2 + 12 = 14.
  // The text found points into the resource and has no terminator.
  size_t at = 0;
  for (unsigned i = 0;; ++i) {
    if (at + 2 > size) return false;
    const size_t n = static_cast<size_t>(data[at] | (data[at + 1] << 8));
    if (at + 2 + 2 * n > size) return false;
    if (i == index) {
      text = reinterpret_cast<const WCHAR*>(data + at + 2);
      length = static_cast<int>(n);
      return true;
    }
    at += 2 + 2 * n;
  }
}

// A header with a variable tail: `sub` is declared with one element but holds `count` of them, so
// memory for it is sized with SidSize and not with sizeof.
struct Sid {
  BYTE revision;
  BYTE count;
  SID_IDENTIFIER_AUTHORITY authority;
  DWORD sub[1];
};

// The sub-authorities start at byte 8, so two of them make 16 bytes. A count of 0 still reserves
// room for one.
size_t SidSize(BYTE count) { return offsetof(Sid, sub) + sizeof(DWORD) * (count ? count : 1); }

}  // namespace

namespace Platform::System {

SystemFacts Default() {
  SystemFacts f;
  // The DirectDraw and DirectInput this layer gives are those of DirectX 8.
  f.systemFiles[u"ddraw.dll"] = (5ull << 48) | (3ull << 32) | (2600ull << 16) | 5512ull;
  // Four 16-bit parts, highest first: 5.3.2600.5512.
  f.systemFiles[u"dinput.dll"] = (5ull << 48) | (3ull << 32) | (2600ull << 16) | 5512ull;
  f.systemFiles[u"dsound.dll"] = (5ull << 48) | (3ull << 32) | (2600ull << 16) | 5512ull;
  // This is S-1-1-0, the group that everyone belongs to.
  Group everyone;
  everyone.authority = SID_IDENTIFIER_AUTHORITY{{0, 0, 0, 0, 0, 1}};
  everyone.subAuthorities = {0};
  everyone.attributes = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
  f.groups.push_back(everyone);
  Group users;
  users.authority = SECURITY_NT_AUTHORITY;
  // Together with the authority this gives S-1-5-32-545, the built-in users group.
  users.subAuthorities = {SECURITY_BUILTIN_DOMAIN_RID, 545};
  users.attributes = everyone.attributes;
  f.groups.push_back(users);
  // The host's administrator is its super-user.
  if (geteuid() == 0) f.groups.push_back(Administrators(everyone.attributes));
  return f;
}

// Built on the first call, which is also when the user id is checked for the administrators group.
// The object is never destroyed, so it can still be used while the program shuts down.
SystemFacts& Facts() {
  static auto* facts = new SystemFacts(Default());
  return *facts;
}

}  // namespace Platform::System

namespace Platform::System {

Group Administrators(DWORD attributes) {
  Group g;
  g.authority = SECURITY_NT_AUTHORITY;
  g.subAuthorities = {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS};
  g.attributes = attributes;
  return g;
}

// Nodes are built from the inside out, because a parent copies the finished bytes of its children.
std::vector<BYTE> BuildVersionInfo(const VersionBlock& block) {
  std::vector<BYTE> fixed(sizeof(VS_FIXEDFILEINFO), 0);
  VS_FIXEDFILEINFO info{};
  info.dwSignature = 0xFEEF04BD;
  info.dwStrucVersion = 0x00010000;
  // The upper half holds the first two parts of the version: 5.3.2600.5512 splits into 0x00050003
  // and 0x0A281588.
  info.dwFileVersionMS = static_cast<DWORD>(block.fileVersion >> 32);
  info.dwFileVersionLS = static_cast<DWORD>(block.fileVersion & 0xFFFFFFFFu);
  info.dwProductVersionMS = info.dwFileVersionMS;
  info.dwProductVersionLS = info.dwFileVersionLS;
  info.dwFileOS = 0x40004;
  info.dwFileType = 1;
  std::memcpy(fixed.data(), &info, sizeof info);

  std::vector<std::vector<BYTE>> tables;
  for (const auto& [translation, texts] : block.strings) {
    std::vector<std::vector<BYTE>> strings;
    for (const auto& [name, text] : texts)
      strings.push_back(Node(name, 1, TextValue(text), static_cast<WORD>(text.size() + 1), {}));
    // The table's key is the translation as eight hex digits, 0x040904B0 giving "040904b0".
    // FindNode ignores case, so a query in capitals matches too.
    char key[9];
    std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(translation));
    tables.push_back(Node(std::u16string(key, key + 8), 1, {}, 0, strings));
  }
  std::vector<BYTE> pairs;
  for (DWORD t : block.translations) {
    // High word first, so 0x040904B0 is stored as the bytes 09 04 B0 04.
    PutWord(pairs, static_cast<WORD>(t >> 16));
    PutWord(pairs, static_cast<WORD>(t & 0xFFFF));
  }
  std::vector<std::vector<BYTE>> children;
  if (!tables.empty()) children.push_back(Node(u"StringFileInfo", 1, {}, 0, tables));
  children.push_back(
      Node(u"VarFileInfo", 1, {}, 0, {Node(u"Translation", 0, pairs, static_cast<WORD>(pairs.size()), {})}));
  return Node(u"VS_VERSION_INFO", 0, fixed, static_cast<WORD>(fixed.size()), children);
}

}  // namespace Platform::System

// Builds the whole block just to measure it. A result of 0 means failure, with the reason in the
// last error.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  if (auto err = Platform::Faults::Check("GetFileVersionInfoSizeW")) return Fail(err, DWORD{0});
  std::vector<BYTE> bytes;
  if (DWORD err = VersionBytes(fileName, bytes)) return Fail(err, DWORD{0});
  return static_cast<DWORD>(bytes.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
  if (auto err = Platform::Faults::Check("GetFileVersionInfoW")) return Fail(err, FALSE);
  if (!data) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::vector<BYTE> bytes;
  if (DWORD err = VersionBytes(fileName, bytes)) return Fail(err, FALSE);
  // A shorter buffer gets only the start of the block, and the call still succeeds.
  std::memcpy(data, bytes.data(), std::min<size_t>(length, bytes.size()));
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!block || !subBlock || !buffer) return FALSE;
  const auto* base = static_cast<const BYTE*>(block);
  // The block carries its own size in its first word, so the caller must pass the start of a
  // complete block.
  const size_t size = static_cast<size_t>(base[0] | (base[1] << 8));
  std::vector<std::u16string> path;
  std::u16string part;
  for (const WCHAR* p = subBlock;; ++p) {
    // Empty parts are dropped, so a lone backslash gives an empty path and with it the root's
    // fixed information.
    if (*p == u'\\' || *p == 0) {
      if (!part.empty()) path.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  Found found;
  if (!FindNode(base, size, 0, path, 0, found)) return FALSE;
  *buffer = const_cast<BYTE*>(found.value);
  if (length) *length = found.length;
  return TRUE;
}

WORD GetUserDefaultLangID() { return Platform::System::Facts().userLanguage; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (!buffer) return Fail(ERROR_INVALID_PARAMETER, 0);
  // Strings are stored in blocks of 16, numbered from 1: id 35 is entry 3 of block 3.
  const auto block = MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1));
  // The user's language is preferred, then the neutral one, then whatever FindResourceW picks.
  // Note that FindResourceExW takes the type before the name and FindResourceW the name before the
  // type.
  HRSRC resource = FindResourceExW(instance, RT_STRING, block, GetUserDefaultLangID());
  if (!resource) resource = FindResourceExW(instance, RT_STRING, block, LANG_NEUTRAL);
  if (!resource) resource = FindResourceW(instance, block, RT_STRING);
  const WCHAR* text = nullptr;
  int length = 0;
  if (!resource || !StringOf(static_cast<const BYTE*>(LockResource(LoadResource(instance, resource))),
                             SizeofResource(instance, resource), id % 16, text, length)) {
    if (size > 0) buffer[0] = 0;
    return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
  }
  // With size 0 the buffer is taken as room for a pointer, which is set to the text inside the
  // resource. That text is not terminated, so the caller needs the returned length.
  if (size == 0) {
    std::memcpy(buffer, &text, sizeof text);
    return length;
  }
  const int n = std::min(length, size - 1);
  std::memcpy(buffer, text, static_cast<size_t>(n) * sizeof(WCHAR));
  buffer[n] = 0;
  return n;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  constexpr UINT kLength = sizeof kSystemFolder / sizeof(WCHAR) - 1;
  // Success returns 19, the length without the terminator; a buffer that is too small returns 20,
  // the size needed with it.
  if (!buffer || size <= kLength) return kLength + 1;
  std::memcpy(buffer, kSystemFolder, sizeof kSystemFolder);
  return kLength;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // The caller has to fill in the structure's size before the call.
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  const auto& f = Platform::System::Facts();
  info->dwMajorVersion = f.major;
  info->dwMinorVersion = f.minor;
  info->dwBuildNumber = f.build;
  info->dwPlatformId = f.platformId;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

DWORD GetVersion() {
  const auto& f = Platform::System::Facts();
  // Major version in the lowest byte, minor in the next, build in the upper word: 5.1.2600 gives
  // 0x0A280105. The build is cut to 15 bits because the top bit marks a system that is not NT.
  DWORD v = (f.major & 0xFF) | ((f.minor & 0xFF) << 8) | ((f.build & 0x7FFF) << 16);
  if (f.platformId != VER_PLATFORM_WIN32_NT) v |= 0x80000000u;
  return v;
}

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
  if (!sid) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  *sid = nullptr;
  if (auto err = Platform::Faults::Check("AllocateAndInitializeSid")) return Fail(err, FALSE);
  if (!authority || count == 0 || count > 8) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // The caller owns this memory and gives it back through FreeSid.
  auto* s = static_cast<Sid*>(std::calloc(1, SidSize(count)));
  if (!s) return Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  s->revision = 1;
  s->count = count;
  s->authority = *authority;
  const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  std::memcpy(s->sub, subs, sizeof(DWORD) * count);
  *sid = s;
  return TRUE;
}

// Only for SIDs from AllocateAndInitializeSid; those from GetTokenInformation lie inside the
// caller's buffer.
PVOID FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

BOOL EqualSid(PSID a, PSID b) {
  if (!a || !b) return FALSE;
  const auto* x = static_cast<const Sid*>(a);
  const auto* y = static_cast<const Sid*>(b);
  // The counts must agree before the sub-authorities are compared, so that the comparison stays
  // within both SIDs.
  if (x->count != y->count || std::memcmp(&x->authority, &y->authority, sizeof x->authority) != 0) return FALSE;
  return std::memcmp(x->sub, y->sub, sizeof(DWORD) * x->count) == 0 ? TRUE : FALSE;
}

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
  if (!token) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  *token = nullptr;
  if (auto err = Platform::Faults::Check("OpenProcessToken")) return Fail(err, FALSE);
  // Only the current process's own pseudo handle is accepted.
  if (process != GetCurrentProcess()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  *token = Platform::NewTokenHandle();
  return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD length, LPDWORD returned) {
  if (auto err = Platform::Faults::Check("GetTokenInformation")) return Fail(err, FALSE);
  if (!Platform::IsTokenHandle(token)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (kind != TokenGroups || !returned) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto& groups = Platform::System::Facts().groups;
  // The SIDs follow the array of groups, which has room for at least one entry even when there are
  // none.
  const size_t head = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * std::max<size_t>(groups.size(), 1);
  size_t needed = head;
  // Each SID is rounded up to 8 bytes to keep the next one aligned: sizes 12 and 16 both take 16.
  // The filling loop must step by the same amounts.
  for (const auto& g : groups) needed += (SidSize(static_cast<BYTE>(g.subAuthorities.size())) + 7) & ~size_t{7};
  *returned = static_cast<DWORD>(needed);
  // The needed size is already stored, so a first call with no buffer fails but tells the caller
  // how much to allocate.
  if (!buffer || length < needed) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  auto* out = static_cast<TOKEN_GROUPS*>(buffer);
  out->GroupCount = static_cast<DWORD>(groups.size());
  BYTE* next = static_cast<BYTE*>(buffer) + head;
  for (size_t i = 0; i < groups.size(); ++i) {
    auto* s = reinterpret_cast<Sid*>(next);
    const auto count = static_cast<BYTE>(groups[i].subAuthorities.size());
    std::memset(s, 0, SidSize(count));
    s->revision = 1;
    s->count = count;
    s->authority = groups[i].authority;
    std::memcpy(s->sub, groups[i].subAuthorities.data(), sizeof(DWORD) * count);
    // Points into the same buffer, so the result is no longer valid once the buffer is moved or
    // freed.
    out->Groups[i].Sid = s;
    out->Groups[i].Attributes = groups[i].attributes;
    next += (SidSize(count) + 7) & ~size_t{7};
  }
  return TRUE;
}

// ---- The host environment ------------------------------------------------

namespace {
// The host's value of an environment name, exact case first, then any case.
const char* Environment(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return v;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Comparing lengths first keeps a name from matching a longer one that begins with it.
    if (!eq || static_cast<size_t>(eq - *e) != name.size()) continue;
    if (Platform::EqualAsciiNoCase(std::string_view(*e, name.size()), name)) return eq + 1;
  }
  return nullptr;
}
}  // namespace

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (!source) return Fail(ERROR_INVALID_PARAMETER, 0);
  const std::u16string in(source);
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    const size_t close = in[i] == u'%' ? in.find(u'%', i + 1) : std::u16string::npos;
    // A percent sign with no partner, or directly followed by another, is copied as plain text,
    // and the scan goes on with the next character.
    if (close == std::u16string::npos || close == i + 1) {
      out += in[i++];
      continue;
    }
    const std::u16string name = in.substr(i + 1, close - i - 1);
    if (const char* value = Environment(Platform::Utf16ToUtf8(name))) {
      // The inserted value is not scanned again, so percent signs inside it stay as they are.
      out += Platform::Utf8ToUtf16(value);
      i = close + 1;
    } else {
      // An unknown name is kept, but its closing percent sign is left to open the next one: with
      // only HOME set, "%NO%HOME%" becomes "%NO" followed by HOME's value.
      out += in.substr(i, close - i);
      i = close;
    }
  }
  // Counts the terminator. A buffer that is too small is left untouched, and the caller learns the
  // size from the result.
  const auto needed = static_cast<DWORD>(out.size() + 1);
  if (destination && size >= needed) std::memcpy(destination, out.c_str(), needed * sizeof(WCHAR));
  return needed;
}
