/*
 * Provides shell links, the COM calls needed to create them, and the shell folder lookup and
 * folder dialog, on top of host files. A thread calls CoInitialize, gets a link object from
 * CoCreateInstance, fills it in and saves it through its IPersistFile side. Saving writes a small
 * binary link file and, in folders the desktop shows, a desktop entry beside it, both under a lock
 * on the folder. Where those folders are comes from "Shell Folders" registry values, which are
 * read again at each use.
 */
#include "platform/Shell.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/WholeFile.h"
#include "platform/host/Host.h"
#include "platform/internal/ComObject.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/LittleEndian.h"
#include "platform/internal/Observers.h"
#include "platform/internal/WholeFile.h"
#include "platform/internal/WideText.h"

using Platform::Internal::Fail;

namespace Platform::ShellLinks {
namespace {

using LittleEndian::PutText;
using LittleEndian::PutU32;

// Serialize writes these bytes and Parse demands them, so changing one makes link files already on
// disk unreadable.
constexpr BYTE kMagic[8] = {'P', 'V', 'L', 'I', 'N', 'K', 0x1A, 1};

}  // namespace

std::vector<BYTE> Serialize(const Link& link) {
  std::vector<BYTE> out(std::begin(kMagic), std::end(kMagic));
  // Five texts and then the icon index: Parse reads them in this same order, so both lists must
  // change together.
  for (const auto* s : {&link.target, &link.arguments, &link.workingFolder, &link.description, &link.iconFile})
    PutText(out, *s);
  // The sign survives the trip: -1 is stored as 0xFFFFFFFF and Parse casts it back to -1.
  PutU32(out, static_cast<std::uint32_t>(link.iconIndex));
  return out;
}

bool Parse(const BYTE* data, size_t size, Link& link) {
  if (!data || size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  LittleEndian::Reader r{data + sizeof kMagic, size - sizeof kMagic};
  // Everything is read into a local link first, so a damaged file leaves the caller's link as it
  // was.
  Link read;
  for (auto* s : {&read.target, &read.arguments, &read.workingFolder, &read.description, &read.iconFile})
    if (!r.Text(*s)) return false;
  std::uint32_t index;
  // Bytes left over after the index also make the file invalid.
  if (!r.U32(index) || r.left != 0) return false;
  read.iconIndex = static_cast<int>(index);
  link = std::move(read);
  return true;
}

}  // namespace Platform::ShellLinks

namespace {

// Writes bytes to a host file as a whole file (platform/WholeFile.h), so a
// crash leaves the old file or the new one. With `replace` false a file that
// is there already (or comes meanwhile) is never replaced: ERROR_FILE_EXISTS.
// A new file gets exactly `mode`, whatever the umask; one replaced keeps its own.
DWORD WriteAtomically(const std::string& hostPath, const void* bytes, size_t size, mode_t mode, bool replace) {
  return Platform::Internal::WriteWholeFile(hostPath, bytes, size, mode, Platform::Internal::WholeMode::kOfTargetExact,
                                            replace);
}

// Holds an advisory lock on a folder while links and entries in it change, so
// programs of this layer writing there at once take turns.
class FolderLock {
 public:
  // Close-on-exec matters here: a child process inheriting the descriptor would keep the lock
  // alive after this object is gone. If the folder cannot be opened, the object holds no lock and
  // the caller goes on without one.
  explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    // A signal can interrupt the wait, so only EINTR is tried again; another error ends the wait
    // without the lock.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    // Closing the descriptor also gives up the lock.
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// A "Shell Folders" value as a host path; empty when it cannot be read.
std::string ShellFolderHost(HKEY root, const char16_t* name) {
  HKEY key;
  if (RegOpenKeyExW(root, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return {};
  // The value is queried twice, first for its type and size and then for its bytes.
  DWORD type = 0, size = 0;
  std::u16string text;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The two extra zero bytes end the text even if the value was stored without a terminator. The
    // loop joins byte pairs low byte first and stops at the first zero unit.
    std::vector<BYTE> data(size + 2, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
      for (size_t i = 0; i + 1 < data.size() && (data[i] | data[i + 1]); i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  RegCloseKey(key);
  const Platform::HostPath host = Platform::ToHostPath(text);
  if (!host) return {};
  // Trailing slashes go, since callers compare these paths as plain strings; a lone "/" stays.
  std::string path = host.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The shell folders the layer names for a fresh account; a program writing a
// link into one that does not exist yet makes it.
const struct {
  HKEY root;
  const char16_t* name;
} kNamedShellFolders[] = {
    {HKEY_CURRENT_USER, u"Desktop"},           {HKEY_CURRENT_USER, u"Personal"},
    {HKEY_CURRENT_USER, u"AppData"},           {HKEY_CURRENT_USER, u"Local AppData"},
    {HKEY_CURRENT_USER, u"Programs"},          {HKEY_CURRENT_USER, u"Start Menu"},
    {HKEY_CURRENT_USER, u"Startup"},           {HKEY_LOCAL_MACHINE, u"Common Desktop"},
    {HKEY_LOCAL_MACHINE, u"Common Documents"}, {HKEY_LOCAL_MACHINE, u"Common AppData"},
    {HKEY_LOCAL_MACHINE, u"Common Programs"},  {HKEY_LOCAL_MACHINE, u"Common Start Menu"},
};

// A value that cannot be read comes back empty and so matches no folder, because Save never passes
// an empty one.
bool IsNamedShellFolder(const std::string& folder) {
  for (const auto& named : kNamedShellFolders)
    if (folder == ShellFolderHost(named.root, named.name)) return true;
  return false;
}

// Makes a missing folder with every missing level (private to the user, as
// the desktop's own folders are made).
void MakeShellFolder(const std::string& folder) {
  // Starts behind the leading slash and makes one level at a time: for /home/a/Desktop that is
  // /home, /home/a and then the whole path. A level that exists is fine, and another error ends
  // the walk quietly.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string level = folder.substr(0, at);
    if (const int err = Platform::Internal::MakeFolder(level, 0700); err != 0 && err != EEXIST) return;
    if (at == std::string::npos) return;
  }
}

bool InFolder(const std::string& folder, const std::string& base, bool below) {
  if (base.empty()) return false;
  if (folder == base) return true;
  // The slash test keeps neighbours apart: with the base /home/a/Menu, /home/a/Menu/Games is below
  // it but /home/a/Menus is not.
  return below && folder.size() > base.size() && folder.compare(0, base.size(), base) == 0 &&
         folder[base.size()] == '/';
}

// Whether the desktop shows links in this folder: the desktop or the menu.
bool DesktopShown(const std::string& folder) {
  // Desktop folders count only themselves, menu folders also what lies below them. A link in a
  // subfolder of the desktop therefore gets no desktop entry.
  return InFolder(folder, ShellFolderHost(HKEY_CURRENT_USER, u"Desktop"), false) ||
         InFolder(folder, ShellFolderHost(HKEY_LOCAL_MACHINE, u"Common Desktop"), false) ||
         InFolder(folder, ShellFolderHost(HKEY_CURRENT_USER, u"Programs"), true) ||
         InFolder(folder, ShellFolderHost(HKEY_CURRENT_USER, u"Start Menu"), true) ||
         InFolder(folder, ShellFolderHost(HKEY_LOCAL_MACHINE, u"Common Programs"), true);
}

// One argument of an Exec line, quoted as the desktop entry format wants.
std::string ExecArgument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A percent sign starts a field code in an Exec line, so a literal one is doubled: 50% becomes
    // "50%%" with its quotes.
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// Values of a desktop entry are one line; the format's escapes keep them so.
std::string EntryValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

std::string HostOf(const std::u16string& windowsPath) {
  const Platform::HostPath host = Platform::ToHostPath(windowsPath);
  return host ? host.path : std::string();
}

// The line that tells the desktop entries written for links from the user's own.
constexpr const char* kEntryMark = "X-Pelvora-Link=true";

// Whether a desktop entry is one that a link wrote (entries are small: only
// their start is read).
bool OurEntry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // DesktopEntry puts the mark on the fourth line, well inside this limit; a file without it in
  // the first 64 lines is taken as the user's own.
  for (int lines = 0; lines < 64 && std::getline(in, line); ++lines)
    if (line == kEntryMark) return true;
  return false;
}

// Writes the desktop entry of a link: over one a link wrote before, never over
// a file of the user's own.
void WriteEntry(const std::string& path, const std::string& entry) {
  struct stat st;
  // lstat looks at a symbolic link itself, so a link placed under this name is not a regular file
  // and is left alone.
  const bool there = lstat(path.c_str(), &st) == 0;
  if (there && (!S_ISREG(st.st_mode) || !OurEntry(path))) return;
  // Passing `there` as the replace flag covers the gap since the check: a file that appears in
  // between is kept. The result is dropped, so a link still counts as saved when only its desktop
  // entry fails.
  WriteAtomically(path, entry.data(), entry.size(), 0755, there);
}

std::string DesktopEntry(const Platform::ShellLinks::Link& link, const std::string& name) {
  std::string exec = ExecArgument(HostOf(link.target));
  // Arguments are split first and quoted one by one, so one that contains spaces stays a single
  // argument.
  for (const auto& arg : Platform::SplitCommandLine(link.arguments)) {
    exec.push_back(' ');
    exec.append(ExecArgument(Platform::Utf16ToUtf8(arg)));
  }
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += kEntryMark;
  entry += "\n";
  auto line = [&entry](const char* key, const std::string& value) {
    entry.append(key).append("=").append(EntryValue(value)).append("\n");
  };
  line("Name", name);
  if (!link.description.empty()) line("Comment", Platform::Utf16ToUtf8(link.description));
  // This value is escaped twice, by ExecArgument for the quoting and by EntryValue for the line,
  // because a reader undoes both. The argument a"b is quoted as "a\"b" and stands in the file as
  // "a\\"b".
  line("Exec", exec);
  if (!link.workingFolder.empty()) line("Path", HostOf(link.workingFolder));
  if (!link.iconFile.empty()) line("Icon", HostOf(link.iconFile));
  entry += "Terminal=false\n";
  return entry;
}

// The size counts units including the final 0, and longer text is cut without an error: "Notepad"
// with size 4 gives "Not" and S_OK.
HRESULT CopyOut(const std::u16string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return E_INVALIDARG;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return S_OK;
}

// One link object with two faces: IShellLinkW edits the fields, and IPersistFile, served by the
// persist_ member, loads and saves them.
class ShellLink final : public Platform::Internal::ComObject<IShellLinkW, IID_IShellLinkW> {
 public:
  HRESULT GetPath(LPWSTR file, int size, void*, DWORD) override { return CopyOut(link_.target, file, size); }
  HRESULT SetPath(LPCWSTR file) override { return Set(link_.target, file); }
  HRESULT GetArguments(LPWSTR args, int size) override { return CopyOut(link_.arguments, args, size); }
  HRESULT SetArguments(LPCWSTR args) override { return Set(link_.arguments, args); }
  HRESULT GetWorkingDirectory(LPWSTR dir, int size) override { return CopyOut(link_.workingFolder, dir, size); }
  HRESULT SetWorkingDirectory(LPCWSTR dir) override { return Set(link_.workingFolder, dir); }
  HRESULT GetDescription(LPWSTR name, int size) override { return CopyOut(link_.description, name, size); }
  HRESULT SetDescription(LPCWSTR name) override { return Set(link_.description, name); }
  HRESULT GetIconLocation(LPWSTR path, int size, int* icon) override {
    // The index is handed out before the path buffer is checked, so a caller passing no buffer
    // still gets it, along with E_INVALIDARG.
    if (icon) *icon = link_.iconIndex;
    return CopyOut(link_.iconFile, path, size);
  }
  HRESULT SetIconLocation(LPCWSTR path, int icon) override {
    link_.iconIndex = icon;
    return Set(link_.iconFile, path);
  }

 private:
  // Private, so a link cannot live on the stack or be deleted from outside; it goes through
  // Release.
  ~ShellLink() override = default;

  void* OtherInterface(REFIID iid) override {
    return iid == IID_IPersistFile ? static_cast<IPersistFile*>(&persist_) : nullptr;
  }

  // A null value is refused and changes nothing. Otherwise the text is copied and the link counts
  // as changed until it is loaded or saved with `remember`.
  HRESULT Set(std::u16string& field, LPCWSTR value) {
    if (!value) return E_INVALIDARG;
    field = value;
    dirty_ = true;
    return S_OK;
  }

  class Persist final : public Platform::Internal::ComFacet<IPersistFile, ShellLink> {
   public:
    using ComFacet::ComFacet;
    HRESULT GetClassID(CLSID* clsid) override {
      if (!clsid) return E_POINTER;
      *clsid = CLSID_ShellLink;
      return S_OK;
    }
    // S_FALSE is also a success code, so callers must compare with S_OK rather than test for
    // success.
    HRESULT IsDirty() override { return owner_.dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPCWSTR fileName, DWORD) override {
      const Platform::HostPath host = Platform::ToHostPath(fileName);
      if (!host) return E_INVALIDARG;
      std::ifstream in(host.path, std::ios::binary);
      if (!in) return STG_E_FILENOTFOUND;
      std::stringstream bytes;
      bytes << in.rdbuf();
      const std::string data = bytes.str();
      // Parsed apart from the owner, whose fields, file name and changed mark are touched only
      // after the whole file was accepted.
      Platform::ShellLinks::Link link;
      if (!Platform::ShellLinks::Parse(reinterpret_cast<const BYTE*>(data.data()), data.size(), link)) return E_FAIL;
      owner_.link_ = std::move(link);
      owner_.dirty_ = false;
      owner_.file_ = fileName;
      return S_OK;
    }
    HRESULT Save(LPCWSTR fileName, BOOL remember) override {
      if (auto err = Platform::Faults::Check("IPersistFile::Save")) return Fail(err, E_FAIL);
      // A null name means the file last loaded or remembered; with none of these the name is empty
      // and the save is refused.
      const std::u16string name = fileName ? std::u16string(fileName) : owner_.file_;
      const Platform::HostPath host = Platform::ToHostPath(name);
      if (!host || name.empty()) return E_INVALIDARG;
      const size_t slash = host.path.find_last_of('/');
      // For /home/a/Desktop/Game.lnk the folder is /home/a/Desktop and the stem becomes Game. For
      // /Game.lnk the slash is at 0, and taking one character keeps the root folder instead of an
      // empty string.
      std::string folder = slash == std::string::npos ? "." : host.path.substr(0, slash ? slash : 1);
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      std::string stem = slash == std::string::npos ? host.path : host.path.substr(slash + 1);
      const size_t dot = stem.find_last_of('.');
      // Only the last extension goes, so Game.v2.lnk gives Game.v2. A name such as .lnk is kept
      // whole, as its stem would be empty.
      if (dot != std::string::npos && dot > 0) stem.resize(dot);
      struct stat st;
      // Has to come before the lock, which opens the folder. Only the named shell folders are
      // made; a missing folder elsewhere is not.
      if (stat(folder.c_str(), &st) != 0 && errno == ENOENT && IsNamedShellFolder(folder)) MakeShellFolder(folder);
      // Held until Save returns, so the link file and its desktop entry change under the same
      // turn.
      FolderLock lock(folder);
      const std::vector<BYTE> bytes = Platform::ShellLinks::Serialize(owner_.link_);
      if (DWORD err = WriteAtomically(host.path, bytes.data(), bytes.size(), 0644, true))
        return Fail(err, err == ERROR_ACCESS_DENIED ? STG_E_ACCESSDENIED : E_FAIL);
      if (DesktopShown(folder))
        WriteEntry(folder + (folder == "/" ? "" : "/") + stem + ".desktop", DesktopEntry(owner_.link_, stem));
      // Without `remember` this saves a copy: the current file name and the changed mark stay as
      // they were.
      if (remember) {
        owner_.file_ = name;
        owner_.dirty_ = false;
      }
      return S_OK;
    }
    HRESULT SaveCompleted(LPCWSTR) override { return S_OK; }
    HRESULT GetCurFile(LPWSTR* fileName) override {
      // The caller owns the returned text and frees it with CoTaskMemFree. That also holds for
      // S_FALSE, where the link has no file and the text is empty.
      if (!fileName) return E_POINTER;
      *fileName = static_cast<LPWSTR>(CoTaskMemAlloc((owner_.file_.size() + 1) * sizeof(WCHAR)));
      if (!*fileName) return E_OUTOFMEMORY;
      std::memcpy(*fileName, owner_.file_.c_str(), (owner_.file_.size() + 1) * sizeof(WCHAR));
      return owner_.file_.empty() ? S_FALSE : S_OK;
    }
  };

  Platform::ShellLinks::Link link_;
  std::u16string file_;
  bool dirty_ = false;
  Persist persist_{*this};
};

}  // namespace

HRESULT CoInitialize(LPVOID) {
  if (auto err = Platform::Faults::Check("CoInitialize")) return static_cast<HRESULT>(0x80070000u | (err & 0xFFFF));
  // The first call on a thread gives S_OK and later ones S_FALSE. Both raise the count, so each
  // needs its own CoUninitialize.
  return Platform::Internal::ComInitialisations()++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // Calls beyond the matching number are ignored, which keeps the count from going below 0.
  if (Platform::Internal::ComInitialisations() > 0) --Platform::Internal::ComInitialisations();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (Platform::Internal::ComInitialisations() == 0) return CO_E_NOTINITIALIZED;
  // Packs a Win32 error into the low 16 bits of a failing HRESULT: error 5 becomes 0x80070005.
  if (auto err = Platform::Faults::Check("CoCreateInstance")) return static_cast<HRESULT>(0x80070000u | (err & 0xFFFF));
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(clsid == CLSID_ShellLink) || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  auto* link = new ShellLink();
  const HRESULT hr = link->QueryInterface(iid, object);
  // Drops the creator's reference. After a successful query the caller holds the remaining one;
  // after a failed query this destroys the link.
  link->Release();
  return hr;
}

// A request for 0 bytes asks for 1, so a null result means only that memory ran out.
LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(LPVOID block) { std::free(block); }

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  HKEY root = HKEY_CURRENT_USER;
  const char16_t* name = nullptr;
  // The value must equal one of these four exactly; extra flag bits combined with it lead to
  // E_INVALIDARG.
  switch (folder) {
    case CSIDL_APPDATA: name = u"AppData"; break;
    case CSIDL_DESKTOPDIRECTORY: name = u"Desktop"; break;
    case CSIDL_PROGRAMS: name = u"Programs"; break;
    case CSIDL_COMMON_APPDATA:
      root = HKEY_LOCAL_MACHINE;
      name = u"Common AppData";
      break;
    default: return E_INVALIDARG;
  }
  const std::string host = ShellFolderHost(root, name);
  if (host.empty()) return E_FAIL;
  const std::u16string windows = Platform::ToWindowsPath(host);
  // MAX_PATH includes the final 0, so a path of exactly that many units no longer fits.
  if (windows.size() >= static_cast<size_t>(MAX_PATH)) return E_FAIL;
  std::memcpy(path, windows.c_str(), (windows.size() + 1) * sizeof(WCHAR));
  return S_OK;
}

// The header of a single memory block, with the path's UTF-16 units and a final 0 right behind it.
// "C:\Games" has 8 units and takes 2 + 9 * 2 = 20 bytes.
struct ITEMIDLIST {
  WORD size;  // units of the path that follows, without its 0
};

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
  if (!info) return nullptr;
  const std::u16string title = info->lpszTitle ? info->lpszTitle : u"";
  // Told before the dialog runs, so the observer also hears of requests that are then cancelled.
  if (auto observer = Platform::Internal::TheObservers().folderDialog)
    observer(info->hwndOwner, title, info->ulFlags, info->pidlRoot != nullptr, info->lpfn != nullptr);
  std::u16string folder;
  if (!Platform::Host::Current().BrowseForFolder(info->hwndOwner, title, info->ulFlags, folder)) return nullptr;
  // The length has to fit the WORD in the header.
  if (folder.size() >= 0xFFFF) return nullptr;
  auto* item = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(sizeof(ITEMIDLIST) + (folder.size() + 1) * sizeof(WCHAR)));
  if (!item) return nullptr;
  item->size = static_cast<WORD>(folder.size());
  std::memcpy(reinterpret_cast<BYTE*>(item) + sizeof(ITEMIDLIST), folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
  if (info->pszDisplayName) {
    // The search starts one unit before the last. "C:\Games" starts at index 6, finds the
    // backslash at 2 and shows "Games"; "C:\" starts at 1, finds none and is shown whole.
    const size_t cut = folder.find_last_of(u"\\/", folder.size() > 1 ? folder.size() - 2 : 0);
    std::u16string display = cut == std::u16string::npos ? folder : folder.substr(cut + 1);
    CopyOut(display, info->pszDisplayName, MAX_PATH);
  }
  return item;
}

BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE item, LPWSTR path, DWORD size, int) {
  if (!item || !path || size == 0) return FALSE;
  // The size counts the final 0 too, so the 8 units of "C:\Games" need 9. A smaller buffer gets an
  // empty text, not a cut path.
  if (static_cast<DWORD>(item->size) + 1 > size) {
    path[0] = 0;
    return FALSE;
  }
  std::memcpy(path, reinterpret_cast<const BYTE*>(item) + sizeof(ITEMIDLIST), (item->size + 1u) * sizeof(WCHAR));
  return TRUE;
}

int& Platform::Internal::ComInitialisations() {
  // Counted per thread: CoInitialize on one thread does not let another create objects.
  static thread_local int count = 0;
  return count;
}
