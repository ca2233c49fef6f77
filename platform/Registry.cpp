#include "platform/Registry.h"

#include "platform/Errors.h"
#include "platform/LittleEndian.h"
#include "platform/Paths.h"
#include "platform/WideText.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/Reset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace Platform::Registry {
namespace {

using LittleEndian::PutText;
using LittleEndian::PutU32;

constexpr BYTE kMagic[8] = {'P', 'V', 'R', 'E', 'G', 0x1A, 1, 0};
constexpr std::array<const char*, 3> kRootNames = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr const char16_t* kShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct OpenKey {
  int root = 0;
  std::vector<std::u16string> path;  // lower-case names from the root
  REGSAM access = 0;
};

struct State {
  std::string folder;  // override; empty: the user's data folder
  std::array<std::unique_ptr<Key>, 3> roots;
  std::map<std::uintptr_t, OpenKey> open;
};

// Never destroyed: keys may still be closed during process exit.
State& S() {
  static auto* state = new State();
  return *state;
}

char16_t LowerUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = LowerUnit(c);
  return out;
}

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// ---- File form ---------------------------------------------------------

void PutKey(std::vector<BYTE>& out, const Key& key) {
  PutText(out, key.name);
  PutU32(out, static_cast<std::uint32_t>(key.values.size()));
  for (const auto& [lower, v] : key.values) {
    PutText(out, v.name);
    PutU32(out, v.type);
    PutU32(out, static_cast<std::uint32_t>(v.data.size()));
    out.insert(out.end(), v.data.begin(), v.data.end());
  }
  PutU32(out, static_cast<std::uint32_t>(key.keys.size()));
  for (const auto& [lower, k] : key.keys) PutKey(out, *k);
}

struct KeyReader : LittleEndian::Reader {
  bool ReadKey(Key& key, int depth) {
    if (depth > kMaxDepth) return false;
    std::uint32_t count;
    if (!Text(key.name) || !U32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      Value v;
      std::uint32_t size;
      if (!Text(v.name) || !U32(v.type) || !U32(size) || !Bytes(size, v.data)) return false;
      if (!key.values.emplace(Lower(v.name), std::move(v)).second) return false;
    }
    if (!U32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      auto sub = std::make_unique<Key>();
      if (!ReadKey(*sub, depth + 1) || sub->name.empty()) return false;
      std::u16string lower = Lower(sub->name);
      if (!key.keys.emplace(std::move(lower), std::move(sub)).second) return false;
    }
    return true;
  }
};

// ---- Roots on disk -------------------------------------------------------

std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  return Home() + fallback;
}

std::string RootFile(int root) { return Folder() + "/" + kRootNames[static_cast<size_t>(root)] + ".reg"; }

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A user folder from the XDG user-dirs file ("$HOME/Desktop" style lines).
std::string UserDir(const char* name, const char* fallback) {
  std::ifstream in(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(name) + "=\"";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return Home() + fallback;
}

Key& Child(Key& parent, const std::u16string& name) {
  auto& slot = parent.keys[Lower(name)];
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = name;
  }
  return *slot;
}

void SeedValue(Key& key, const std::u16string& name, const std::string& hostPath) {
  const std::u16string lower = Lower(name);
  if (key.values.count(lower)) return;
  Value v;
  v.name = name;
  v.type = REG_SZ;
  std::u16string text = ToWindowsPath(hostPath);
  text.push_back(0);
  v.data.resize(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    v.data[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    v.data[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  key.values.emplace(lower, std::move(v));
}

void SeedShellFolders(int root, Key& tree) {
  Key* key = &tree;
  for (const std::u16string& part : SplitPath(kShellFolders)) key = &Child(*key, part);
  const std::string data = XdgFolder("XDG_DATA_HOME", "/.local/share");
  const std::string desktop = UserDir("XDG_DESKTOP_DIR", "/Desktop");
  const std::string documents = UserDir("XDG_DOCUMENTS_DIR", "/Documents");
  const std::string menu = data + "/applications";
  if (root == 1) {
    SeedValue(*key, u"Desktop", desktop);
    SeedValue(*key, u"Personal", documents);
    SeedValue(*key, u"AppData", data);
    SeedValue(*key, u"Local AppData", data);
    SeedValue(*key, u"Programs", menu);
    SeedValue(*key, u"Start Menu", menu);
    SeedValue(*key, u"Startup", XdgFolder("XDG_CONFIG_HOME", "/.config") + "/autostart");
  } else {
    SeedValue(*key, u"Common Desktop", desktop);
    SeedValue(*key, u"Common Documents", documents);
    SeedValue(*key, u"Common AppData", data);
    SeedValue(*key, u"Common Programs", menu);
    SeedValue(*key, u"Common Start Menu", menu);
  }
}

Key& Root(int root) {
  State& s = S();
  auto& slot = s.roots[static_cast<size_t>(root)];
  if (slot) return *slot;
  slot = std::make_unique<Key>();
  std::ifstream in(RootFile(root), std::ios::binary);
  if (in) {
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    if (!Parse(reinterpret_cast<const BYTE*>(text.data()), text.size(), *slot)) {
      // A damaged file is kept aside rather than overwritten by the next change.
      slot = std::make_unique<Key>();
      std::rename(RootFile(root).c_str(), (RootFile(root) + ".damaged").c_str());
    }
  }
  if (root != 0) SeedShellFolders(root, *slot);
  return *slot;
}

// Writes a root through a temporary file; 0 or the Windows error.
DWORD Save(int root) {
  const std::string folder = Folder();
  if (!MakeFolders(folder)) return PlatformErrorFromErrno(errno);
  const std::vector<BYTE> bytes = Serialize(Root(root));
  const std::string target = RootFile(root);
  const std::string temporary = target + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return PlatformErrorFromErrno(errno);
  // An armed "RegistrySave" stops the write half-way, as a crash would.
  const DWORD crash = Faults::Check("RegistrySave");
  const size_t wanted = crash ? bytes.size() / 2 : bytes.size();
  size_t done = 0;
  DWORD error = 0;
  while (done < wanted) {
    const ssize_t n = write(fd, bytes.data() + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? PlatformErrorFromErrno(errno) : ERROR_DISK_FULL;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (crash) {
    close(fd);
    return crash;
  }
  if (!error && fsync(fd) != 0) error = PlatformErrorFromErrno(errno);
  if (close(fd) != 0 && !error) error = PlatformErrorFromErrno(errno);
  if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = PlatformErrorFromErrno(errno);
  if (error) unlink(temporary.c_str());
  return error;
}

// Runs a change on a root and writes it; when the write fails the change is
// undone, so memory and disk agree.
template <typename F>
LSTATUS Change(int root, F&& change) {
  const std::vector<BYTE> before = Serialize(Root(root));
  const LSTATUS status = change(Root(root));
  if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) return status;
  const DWORD error = Save(root);
  if (error) {
    auto restored = std::make_unique<Key>();
    Parse(before.data(), before.size(), *restored);
    S().roots[static_cast<size_t>(root)] = std::move(restored);
    return static_cast<LSTATUS>(error);
  }
  return status;
}

int RootIndex(HKEY key) {
  const auto v = reinterpret_cast<std::uintptr_t>(key);
  return v >= 0x80000000u && v <= 0x80000002u ? static_cast<int>(v - 0x80000000u) : -1;
}

// The open key behind a handle (predefined roots included).
bool Resolve(HKEY key, OpenKey& out) {
  const int root = RootIndex(key);
  if (root >= 0) {
    out = OpenKey{root, {}, KEY_ALL_ACCESS};
    return true;
  }
  auto& open = S().open;
  auto it = open.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == open.end()) return false;
  out = it->second;
  return true;
}

Key* Walk(Key& from, const std::vector<std::u16string>& path) {
  Key* k = &from;
  for (const std::u16string& part : path) {
    auto it = k->keys.find(part);
    if (it == k->keys.end()) return nullptr;
    k = it->second.get();
  }
  return k;
}

// The key an open handle stands for, or null (with the status to answer).
Key* KeyOf(HKEY handle, REGSAM need, OpenKey& open, LSTATUS& status) {
  if (!Resolve(handle, open)) {
    status = static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((open.access & need) != need) {
    status = static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  Key* k = Walk(Root(open.root), open.path);
  status = k ? static_cast<LSTATUS>(ERROR_SUCCESS) : ERROR_KEY_DELETED;
  return k;
}

HKEY AddHandle(OpenKey key) {
  State& s = S();
  const std::uintptr_t value = Internal::NewHandleValue();
  s.open.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

std::vector<std::u16string> LowerPath(const std::vector<std::u16string>& parts) {
  std::vector<std::u16string> lower;
  for (const auto& p : parts) lower.push_back(Lower(p));
  return lower;
}

}  // namespace

std::vector<BYTE> Serialize(const Key& root) {
  std::vector<BYTE> out(std::begin(kMagic), std::end(kMagic));
  PutKey(out, root);
  return out;
}

bool Parse(const BYTE* data, size_t size, Key& root) {
  if (!data || size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  KeyReader r{{data + sizeof kMagic, size - sizeof kMagic}};
  Key parsed;
  if (!r.ReadKey(parsed, 0) || r.left != 0) return false;
  root = std::move(parsed);
  return true;
}

void SetFolder(const std::string& hostFolder) {
  S().folder = hostFolder;
  Reload();
}

std::string Folder() {
  const std::string& forced = S().folder;
  if (!forced.empty()) return forced;
  return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/pelvora/registry";
}

}  // namespace Platform::Registry

void Platform::Internal::ResetRegistry() { Registry::SetFolder(""); }

namespace Platform::Registry {

void Reload() {
  State& s = S();
  for (auto& r : s.roots) r.reset();
  s.open.clear();
}

}  // namespace Platform::Registry

using namespace Platform::Registry;

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  if (auto err = Platform::Faults::Check("RegOpenKeyExW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  Key* parent = KeyOf(key, 0, open, status);
  if (!parent) return status;
  const auto path = LowerPath(SplitPath(Text(subKey)));
  if (!Walk(*parent, path)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  open.path.insert(open.path.end(), path.begin(), path.end());
  open.access = access;
  *result = AddHandle(std::move(open));
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, const void*, PHKEY result,
                        LPDWORD disposition) {
  if (!result) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  if (auto err = Platform::Faults::Check("RegCreateKeyExW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  if (!KeyOf(key, 0, open, status)) return status;
  const auto parts = SplitPath(Text(subKey));
  const auto path = LowerPath(parts);
  bool created = false;
  if (!parts.empty() && !(open.access & KEY_CREATE_SUB_KEY) && !Walk(*Walk(Root(open.root), open.path), path))
    return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
  status = Change(open.root, [&](Key& root) -> LSTATUS {
    Key* k = Walk(root, open.path);
    for (const auto& part : parts) {
      auto& slot = k->keys[Lower(part)];
      if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = part;
        created = true;
      }
      k = slot.get();
    }
    // Opening an existing key changes nothing; skip the write.
    return created ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_ALREADY_EXISTS);
  });
  if (status == static_cast<LSTATUS>(ERROR_ALREADY_EXISTS)) status = ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  open.path.insert(open.path.end(), path.begin(), path.end());
  open.access = access;
  *result = AddHandle(std::move(open));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (RootIndex(key) >= 0) return ERROR_SUCCESS;
  return S().open.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                : static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (auto err = Platform::Faults::Check("RegQueryValueExW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  Key* k = KeyOf(key, KEY_QUERY_VALUE, open, status);
  if (!k) return status;
  if (data && !size) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  auto it = k->values.find(Lower(Text(valueName)));
  if (it == k->values.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  const Value& v = it->second;
  if (type) *type = v.type;
  const auto needed = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return static_cast<LSTATUS>(ERROR_MORE_DATA);
    }
    if (needed) std::memcpy(data, v.data.data(), needed);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (auto err = Platform::Faults::Check("RegSetValueExW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  if (!KeyOf(key, KEY_SET_VALUE, open, status)) return status;
  if (!data && size) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  return Change(open.root, [&](Key& root) -> LSTATUS {
    Key* k = Walk(root, open.path);
    Value v;
    v.name = Text(valueName);
    v.type = type;
    if (size) v.data.assign(data, data + size);
    k->values[Lower(v.name)] = std::move(v);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (auto err = Platform::Faults::Check("RegDeleteKeyW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  if (!KeyOf(key, 0, open, status)) return status;
  auto path = open.path;
  const auto sub = LowerPath(SplitPath(Text(subKey)));
  path.insert(path.end(), sub.begin(), sub.end());
  if (path.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
  Key* target = Walk(Root(open.root), path);
  if (!target) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  if (!target->keys.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
  return Change(open.root, [&](Key& root) -> LSTATUS {
    const std::u16string last = path.back();
    path.pop_back();
    Walk(root, path)->keys.erase(last);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  if (auto err = Platform::Faults::Check("RegDeleteValueW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  Key* k = KeyOf(key, KEY_SET_VALUE, open, status);
  if (!k) return status;
  const std::u16string name = Lower(Text(valueName));
  if (!k->values.count(name)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  return Change(open.root, [&](Key& root) -> LSTATUS {
    Walk(root, open.path)->values.erase(name);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptor, FILETIME* lastWriteTime) {
  if (auto err = Platform::Faults::Check("RegQueryInfoKeyW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  Key* k = KeyOf(key, KEY_QUERY_VALUE, open, status);
  if (!k) return status;
  DWORD longestKey = 0, longestName = 0, longestData = 0;
  for (const auto& [lower, sub] : k->keys) longestKey = std::max(longestKey, static_cast<DWORD>(sub->name.size()));
  for (const auto& [lower, v] : k->values) {
    longestName = std::max(longestName, static_cast<DWORD>(v.name.size()));
    longestData = std::max(longestData, static_cast<DWORD>(v.data.size()));
  }
  if (keyClass && classLength && *classLength) keyClass[0] = 0;
  if (classLength) *classLength = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(k->keys.size());
  if (maxSubKeyLength) *maxSubKeyLength = longestKey;
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(k->values.size());
  if (maxValueNameLength) *maxValueNameLength = longestName;
  if (maxValueLength) *maxValueLength = longestData;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

namespace {
// The host's value of an environment name, exact case first, then any case.
const char* Environment(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return v;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq || static_cast<size_t>(eq - *e) != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>((*e)[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return eq + 1;
  }
  return nullptr;
}
}  // namespace

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string in(source);
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    const size_t close = in[i] == u'%' ? in.find(u'%', i + 1) : std::u16string::npos;
    if (close == std::u16string::npos || close == i + 1) {
      out += in[i++];
      continue;
    }
    const std::u16string name = in.substr(i + 1, close - i - 1);
    if (const char* value = Environment(Platform::Utf16ToUtf8(name))) {
      out += Platform::Utf8ToUtf16(value);
      i = close + 1;
    } else {
      out += in.substr(i, close - i);
      i = close;
    }
  }
  const auto needed = static_cast<DWORD>(out.size() + 1);
  if (destination && size >= needed) std::memcpy(destination, out.c_str(), needed * sizeof(WCHAR));
  return needed;
}
