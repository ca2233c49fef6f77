#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/LittleEndian.h"
#include "platform/internal/RegistryState.h"
#include "platform/internal/UpperCase.h"
#include "platform/internal/WholeFile.h"

using Platform::Internal::Fail;

namespace Platform::Registry {

// The folder the roots are kept in (host path).
std::string Folder();

// Never destroyed: keys may still be closed during process exit.
State& TheRegistry() {
  static auto* state = new State();
  return *state;
}

namespace {

constexpr BYTE kMagic[8] = {'P', 'V', 'R', 'E', 'G', 0x1A, 1, 0};
constexpr std::array<const char*, 3> kRootNames = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr const char16_t* kShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// ---- Names and paths ------------------------------------------------------

// Names compare by their capitals, unit by unit.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = Internal::UpperUnit(c);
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

DWORD LastErrno() { return PlatformErrorFromErrno(errno); }

// ---- File form ---------------------------------------------------------

// The file form of a tree. Its bytes are counted first, so that the file is
// made in one piece, and then written key by key; each piece is made room
// for just before it is written, so that it is cleared in the cache. The
// count of a key's values is remembered while they are not changed, so a
// tree written again is read once, not twice: the count only says how much
// room to ask for, and each piece makes its own room.
class FileForm {
 public:
  static size_t Bytes(const Key& key) {
    size_t bytes = 4 + 2 * key.name.size() + 4 + key.values.FileBytes() + 4;
    for (const auto& [folded, k] : key.keys) bytes += Bytes(*k);
    return bytes;
  }

  static void Append(std::vector<BYTE>& out, const Key& key) {
    U32(Text(Room(out, 4 + 2 * key.name.size() + 4), key.name), static_cast<std::uint32_t>(key.values.size()));
    for (const auto& [folded, v] : key.values) {
      BYTE* at = U32(U32(Text(Room(out, ValueBytes(v)), v.name), v.type), static_cast<std::uint32_t>(v.data.size()));
      if (!v.data.empty()) std::memcpy(at, v.data.data(), v.data.size());
    }
    U32(Room(out, 4), static_cast<std::uint32_t>(key.keys.size()));
    for (const auto& [folded, k] : key.keys) Append(out, *k);
  }

  static size_t ValueBytes(const Value& v) { return 4 + 2 * v.name.size() + 4 + 4 + v.data.size(); }

 private:
  static BYTE* Room(std::vector<BYTE>& out, size_t bytes) {
    const size_t at = out.size();
    out.resize(at + bytes);
    return out.data() + at;
  }
  static BYTE* U32(BYTE* at, std::uint32_t v) {
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
    at[2] = static_cast<BYTE>(v >> 16);
    at[3] = static_cast<BYTE>(v >> 24);
    return at + 4;
  }
  static BYTE* Text(BYTE* at, const std::u16string& s) {
    at = U32(at, static_cast<std::uint32_t>(s.size()));
    if constexpr (std::endian::native == std::endian::little) {
      if (!s.empty()) std::memcpy(at, s.data(), 2 * s.size());
      return at + 2 * s.size();
    } else {
      for (char16_t c : s) {
        *at++ = static_cast<BYTE>(c & 0xFF);
        *at++ = static_cast<BYTE>(c >> 8);
      }
      return at;
    }
  }
};

}  // namespace

size_t ValueMap::FileBytes() const {
  size_t bytes = bytes_.load(std::memory_order_relaxed);
  if (bytes == kUnknown) {
    bytes = 0;
    for (const auto& [folded, v] : items_) bytes += FileForm::ValueBytes(v);
    bytes_.store(bytes, std::memory_order_relaxed);
  }
  return bytes;
}

namespace {

// ---- Reading the file form ------------------------------------------------

// Adds what `from` has and `into` has not, sub-keys merged alike. The values
// of both are in name order: they are merged in one walk.
void Merge(Key& into, Key&& from) {
  ValueMap values;
  values.reserve(into.values.size() + from.values.size());
  auto a = into.values.begin();
  auto b = from.values.begin();
  while (a != into.values.end() || b != from.values.end()) {
    auto& [folded, v] = b == from.values.end() || (a != into.values.end() && !(b->first < a->first)) ? *a++ : *b++;
    values.try_emplace(std::move(folded), std::move(v));  // a name in both: the first one, `into`'s, stays
  }
  into.values = std::move(values);
  for (auto& [folded, k] : from.keys) {
    auto [it, added] = into.keys.try_emplace(folded, std::move(k));
    if (!added) Merge(*it->second, std::move(*k));
  }
}

struct KeyReader : LittleEndian::Reader {
  // Names that are the same but for case were two keys (or values) for an
  // older program that folded fewer letters: they become one, the first
  // one's value kept. The same name twice is damage.
  bool ReadKey(Key& key, int depth) {
    if (depth > kMaxDepth) return false;
    std::uint32_t count;
    if (!Text(key.name) || !U32(count)) return false;
    // A value takes 12 bytes at least: a count beyond the file reserves no
    // more than the file could hold.
    std::vector<ValueMap::value_type> read;
    read.reserve(std::min<size_t>(count, left / 12));
    for (std::uint32_t i = 0; i < count; ++i) {
      Value v;
      std::uint32_t size;
      if (!Text(v.name) || !U32(v.type) || !U32(size) || !Bytes(size, v.data)) return false;
      read.emplace_back(Fold(v.name), std::move(v));
    }
    // In name order as written, but for an older program's names, which
    // it folded otherwise.
    const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(read.begin(), read.end(), byName)) std::stable_sort(read.begin(), read.end(), byName);
    key.values.reserve(read.size());
    for (auto& [folded, v] : read) {
      auto [it, added] = key.values.try_emplace(std::move(folded), std::move(v));
      if (!added && it->second.name == v.name) return false;
    }
    if (!U32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      auto sub = std::make_unique<Key>();
      if (!ReadKey(*sub, depth + 1) || sub->name.empty()) return false;
      auto [it, added] = key.keys.try_emplace(Fold(sub->name), std::move(sub));
      if (added) continue;
      if (it->second->name == sub->name) return false;
      Merge(*it->second, std::move(*sub));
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
    if (const int err = Internal::MakeFolder(part, 0700); err != 0 && err != EEXIST) return false;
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

// ---- Shell folders of a new root ------------------------------------------

Key& Child(Key& parent, const std::u16string& name) {
  auto& slot = parent.keys[Fold(name)];
  if (!slot) {
    slot = std::make_unique<Key>();
    slot->name = name;
  }
  return *slot;
}

void SeedValue(Key& key, const std::u16string& name, const std::string& hostPath) {
  const std::u16string folded = Fold(name);
  if (key.values.count(folded)) return;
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
  key.values.emplace(folded, std::move(v));
}

void SeedShellFolders(int root, Key& tree) {
  if (root == 0) return;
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

// ---- Locks, loads and saves of a root -------------------------------------

// The same file, unchanged since it was read: a file is replaced whole by a
// rename, which gives it another inode; one changed in place by another
// program has another size or time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Takes the exclusive lock on a root's file, or one more hold of it when this
// program has it already; 0 or the Windows error. A change reads the file's
// current state, changes it and renames the new file into place under it. It
// is an advisory lock (flock) on "<root>.reg.lock", which the system lets go
// of when the program ends in any way; that file is never opened through a
// link.
DWORD TakeLock(int root) {
  HeldLock& held = TheRegistry().locks[static_cast<size_t>(root)];
  if (held.depth > 0) {
    ++held.depth;
    return 0;
  }
  if (!MakeFolders(Folder())) return LastErrno();
  const int fd = open((RootFile(root) + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return LastErrno();
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const DWORD error = LastErrno();
    close(fd);
    return error;
  }
  held.fd = fd;
  held.depth = 1;
  return 0;
}

void LetGoOfLock(int root) {
  HeldLock& held = TheRegistry().locks[static_cast<size_t>(root)];
  if (--held.depth > 0) return;
  close(held.fd);
  held.fd = -1;
}

// The root's lock for the life of the object.
class RootLock {
 public:
  explicit RootLock(int root) : root_(root), error_(TakeLock(root)) {}
  ~RootLock() {
    if (error_ == 0) LetGoOfLock(root_);
  }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;

  DWORD Error() const { return error_; }

 private:
  int root_;
  DWORD error_;
};

// Reads an open file whole; 0 or the Windows error.
DWORD ReadWhole(int fd, std::vector<BYTE>& bytes) {
  bytes.clear();
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  BYTE chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastErrno();
    if (n == 0) return 0;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

// The root's tree as its file now is: read again when the file changed since
// this program last read or wrote it. Null, with the error, when a file that
// exists cannot be read; nothing is remembered of such a read. A damaged file
// is set aside (as "<root>.reg.damaged") under the root's lock, once it is
// sure that no program is about to replace it, and the root starts empty.
Key* Load(int root, bool locked, DWORD& error) {
  LoadedRoot& loaded = TheRegistry().roots[static_cast<size_t>(root)];
  const std::string path = RootFile(root);
  struct stat now;
  int fd = -1;
  for (;;) {
    if (stat(path.c_str(), &now) != 0) {
      if (errno != ENOENT) {
        error = LastErrno();
        return nullptr;
      }
      if (loaded.tree && !loaded.fromFile) return loaded.tree.get();
      loaded.Forget();
      loaded.tree = std::make_unique<Key>();
      SeedShellFolders(root, *loaded.tree);
      return loaded.tree.get();
    }
    if (loaded.tree && loaded.fromFile && SameFile(now, loaded.file)) return loaded.tree.get();
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) break;
    if (errno != ENOENT) {  // else it went in the meantime
      error = LastErrno();
      return nullptr;
    }
  }
  std::vector<BYTE> bytes;
  error = ReadWhole(fd, bytes);
  if (!error && fstat(fd, &now) != 0) error = LastErrno();
  if (error) {
    close(fd);
    return nullptr;
  }
  auto tree = std::make_unique<Key>();
  if (!Parse(bytes.data(), bytes.size(), *tree)) {
    close(fd);
    if (!locked) {
      RootLock lock(root);
      if ((error = lock.Error())) return nullptr;
      return Load(root, true, error);
    }
    // Under the lock no program of ours is writing this root: the file is
    // damaged, not half-written.
    if (std::rename(path.c_str(), (path + ".damaged").c_str()) != 0) {
      error = LastErrno();
      return nullptr;
    }
    loaded.Forget();
    loaded.tree = std::make_unique<Key>();
    SeedShellFolders(root, *loaded.tree);
    return loaded.tree.get();
  }
  SeedShellFolders(root, *tree);
  loaded.Forget();
  loaded.tree = std::move(tree);
  loaded.fromFile = true;
  loaded.file = now;
  loaded.fd = fd;
  return loaded.tree.get();
}

// Writes a root as a whole file (platform/WholeFile.h); 0 or the Windows
// error. Call with the root's lock held.
DWORD Save(int root, const Key& tree) {
  const std::vector<BYTE> bytes = Serialize(tree);
  const HANDLE file = Internal::CreateWholeFile(RootFile(root), 0600);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  // An armed "RegistrySave" stops the write half-way, as a crash would: the
  // root file stays as it was.
  const DWORD crash = Faults::Check("RegistrySave");
  const DWORD error = Internal::WriteAllBytes(file, bytes.data(), crash ? bytes.size() / 2 : bytes.size());
  if (crash || error) {
    CloseWholeFile(file, FALSE);
    return crash ? crash : error;
  }
  // Held open, the written file keeps its identity once it is the root's.
  const int kept = fcntl(HostFileDescriptor(file), F_DUPFD_CLOEXEC, 0);
  if (const DWORD failed = Internal::KeepWholeFile(file)) {
    if (kept >= 0) close(kept);
    return failed;
  }
  // The tree is now the new file (read again next time when its identity
  // cannot be had).
  LoadedRoot& loaded = TheRegistry().roots[static_cast<size_t>(root)];
  struct stat written;
  if (kept < 0 || fstat(kept, &written) != 0) {
    if (kept >= 0) close(kept);
    loaded.Forget();
    return 0;
  }
  if (loaded.fd >= 0) close(loaded.fd);
  loaded.fd = kept;
  loaded.fromFile = true;
  loaded.file = written;
  return 0;
}

// Runs a change on the root's current state and writes it, all under the
// root's lock. `change` answers a status and changes nothing unless it
// answers ERROR_SUCCESS. When the write fails the tree is forgotten, so the
// next call reads the file as it is.
template <typename F>
LSTATUS Change(int root, F&& change) {
  RootLock lock(root);
  if (lock.Error()) return static_cast<LSTATUS>(lock.Error());
  DWORD error = 0;
  Key* tree = Load(root, true, error);
  if (!tree) return static_cast<LSTATUS>(error);
  const LSTATUS status = change(*tree);
  if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) return status;
  if ((error = Save(root, *tree))) {
    TheRegistry().roots[static_cast<size_t>(root)].Forget();
    return static_cast<LSTATUS>(error);
  }
  return status;
}

// ---- Open keys and their handles ------------------------------------------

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
  auto& open = TheRegistry().open;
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

// A change of the key an open handle stands for; ERROR_KEY_DELETED when
// another program deleted it.
template <typename F>
LSTATUS ChangeKey(const OpenKey& open, F&& change) {
  return Change(open.root, [&](Key& root) -> LSTATUS {
    Key* k = Walk(root, open.path);
    return k ? change(*k) : ERROR_KEY_DELETED;
  });
}

// The key an open handle stands for in the root's current state, or null
// (with the status to answer).
Key* KeyOf(HKEY handle, REGSAM need, OpenKey& open, LSTATUS& status) {
  if (!Resolve(handle, open)) {
    status = static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((open.access & need) != need) {
    status = static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  DWORD error = 0;
  Key* root = Load(open.root, false, error);
  if (!root) {
    status = static_cast<LSTATUS>(error);
    return nullptr;
  }
  Key* k = Walk(*root, open.path);
  status = k ? static_cast<LSTATUS>(ERROR_SUCCESS) : ERROR_KEY_DELETED;
  return k;
}

HKEY AddHandle(OpenKey key) {
  State& s = TheRegistry();
  const std::uintptr_t value = Internal::NewHandleValue();
  s.open.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

std::vector<std::u16string> FoldPath(const std::vector<std::u16string>& parts) {
  std::vector<std::u16string> folded;
  for (const auto& p : parts) folded.push_back(Fold(p));
  return folded;
}

// What RegOpenKeyExW and RegCreateKeyExW do first: the result is cleared and
// the key the subkey lies under found, or null with the status to answer.
Key* OpenParent(HKEY key, PHKEY result, Faults::FaultPoint call, OpenKey& open, LSTATUS& status) {
  status = static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  if (!result) return nullptr;
  *result = nullptr;
  if (auto err = Platform::Faults::Check(call)) {
    status = static_cast<LSTATUS>(err);
    return nullptr;
  }
  return KeyOf(key, 0, open, status);
}

// And what they do last: the handle of the subkey at `path` under the key.
LSTATUS AddSubkeyHandle(OpenKey& open, const std::vector<std::u16string>& path, REGSAM access, PHKEY result) {
  open.path.insert(open.path.end(), path.begin(), path.end());
  open.access = access;
  *result = AddHandle(std::move(open));
  return ERROR_SUCCESS;
}

}  // namespace

// ---- The layer's own registry interface ------------------------------------

std::vector<BYTE> Serialize(const Key& root) {
  std::vector<BYTE> out;
  out.reserve(sizeof kMagic + FileForm::Bytes(root));
  out.assign(std::begin(kMagic), std::end(kMagic));
  FileForm::Append(out, root);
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

std::string Folder() {
  const std::string& forced = TheRegistry().folder;
  if (!forced.empty()) return forced;
  return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/pelvora/registry";
}

ChangeTogether::ChangeTogether(HKEY key) {
  OpenKey open;
  if (!Resolve(key, open)) {
    error_ = ERROR_INVALID_HANDLE;
    return;
  }
  if ((error_ = TakeLock(open.root)) == 0) root_ = open.root;
}

ChangeTogether::~ChangeTogether() {
  if (root_ >= 0) LetGoOfLock(root_);
}

}  // namespace Platform::Registry

using namespace Platform::Registry;

// ---- The registry calls ---------------------------------------------------

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  OpenKey open;
  LSTATUS status;
  Key* parent = OpenParent(key, result, "RegOpenKeyExW", open, status);
  if (!parent) return status;
  const auto path = FoldPath(SplitPath(Text(subKey)));
  if (!Walk(*parent, path)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  return AddSubkeyHandle(open, path, access, result);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, const void*, PHKEY result,
                        LPDWORD disposition) {
  OpenKey open;
  LSTATUS status;
  Key* parent = OpenParent(key, result, "RegCreateKeyExW", open, status);
  if (!parent) return status;
  const auto parts = SplitPath(Text(subKey));
  const auto path = FoldPath(parts);
  bool created = false;
  // Opening an existing key changes nothing: no lock, no write.
  if (!Walk(*parent, path)) {
    status = ChangeKey(open, [&](Key& k) -> LSTATUS {
      if (Walk(k, path)) return static_cast<LSTATUS>(ERROR_ALREADY_EXISTS);  // another program made it
      if (!(open.access & KEY_CREATE_SUB_KEY)) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
      Key* at = &k;
      for (const auto& part : parts) {
        auto& slot = at->keys[Fold(part)];
        if (!slot) {
          slot = std::make_unique<Key>();
          slot->name = part;
          created = true;
        }
        at = slot.get();
      }
      return ERROR_SUCCESS;
    });
    if (status == static_cast<LSTATUS>(ERROR_ALREADY_EXISTS)) status = ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return AddSubkeyHandle(open, path, access, result);
}

LSTATUS RegCloseKey(HKEY key) {
  if (RootIndex(key) >= 0) return ERROR_SUCCESS;
  return TheRegistry().open.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                         : static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (auto err = Platform::Faults::Check("RegQueryValueExW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  Key* k = KeyOf(key, KEY_QUERY_VALUE, open, status);
  if (!k) return status;
  if (data && !size) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  auto it = k->values.find(Fold(Text(valueName)));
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
  return ChangeKey(open, [&](Key& k) -> LSTATUS {
    Value v;
    v.name = Text(valueName);
    v.type = type;
    if (size) v.data.assign(data, data + size);
    k.values[Fold(v.name)] = std::move(v);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (auto err = Platform::Faults::Check("RegDeleteKeyW")) return static_cast<LSTATUS>(err);
  OpenKey open;
  LSTATUS status;
  Key* k = KeyOf(key, 0, open, status);
  if (!k) return status;
  auto path = open.path;
  const auto sub = FoldPath(SplitPath(Text(subKey)));
  path.insert(path.end(), sub.begin(), sub.end());
  if (path.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
  if (!Walk(*k, sub)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  // Looked at again under the lock: another program may have changed it.
  return Change(open.root, [&](Key& root) -> LSTATUS {
    Key* target = Walk(root, path);
    if (!target) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    if (!target->keys.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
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
  const std::u16string name = Fold(Text(valueName));
  if (!k->values.count(name)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  return ChangeKey(open, [&](Key& k) -> LSTATUS {
    return k.values.erase(name) ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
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
