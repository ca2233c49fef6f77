#include "platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Resource.h"
#include "platform/WholeFile.h"
#include "platform/internal/Event.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/FileTable.h"
#include "platform/internal/Handles.h"
#include "platform/internal/Log.h"
#include "platform/internal/Observers.h"
#include "platform/internal/WholeFile.h"
#include "platform/internal/WideText.h"

Platform::Internal::FileTable& Platform::Internal::Files() {
  static auto* table = new FileTable();
  return *table;
}

void Platform::Internal::CloseHostFile(const OpenFile& f) {
  if (!f.temporary.empty()) unlink(f.temporary.c_str());
  close(f.fd);
}

namespace {

using Platform::Internal::CloseHostFile;
using Platform::Internal::FileTable;
using Platform::Internal::OpenFile;
using Platform::Internal::WholeMode;

FileTable& OpenFiles() { return Platform::Internal::Files(); }

OpenFile* FindOpenFile(HANDLE handle) {
  auto& files = OpenFiles().files;
  auto it = files.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == files.end() ? nullptr : &it->second;
}

using Platform::Internal::Fail;

// Whether a new handle with this access and share mode may join the handles
// already open on the same file.
bool SharingAllows(const struct stat& st, bool read, bool write, DWORD share) {
  for (const auto& [handle, f] : OpenFiles().files) {
    if (f.device != st.st_dev || f.inode != st.st_ino) continue;
    if (read && !(f.share & FILE_SHARE_READ)) return false;
    if (write && !(f.share & FILE_SHARE_WRITE)) return false;
    if (f.canRead && !(share & FILE_SHARE_READ)) return false;
    if (f.canWrite && !(share & FILE_SHARE_WRITE)) return false;
  }
  return true;
}

void RecordRead(DWORD asked, DWORD delivered) {
  if (auto observer = Platform::Internal::TheObservers().fileRead) observer(asked, delivered);
}

std::u16string ExecutablePath() {
  const std::string& forced = OpenFiles().executablePath;
  if (!forced.empty()) {
    if (forced[0] == '/') return Platform::ToWindowsPath(forced);
    return Platform::Utf8ToUtf16(forced);
  }
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return Platform::ToWindowsPath(std::string_view(buffer, static_cast<std::size_t>(n)));
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
  if (auto err = Platform::Faults::Check("CreateFileW")) return Fail(err, INVALID_HANDLE_VALUE);
  const Platform::HostPath host = Platform::ToHostPath(fileName);
  if (!host) return Fail(host.error, INVALID_HANDLE_VALUE);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

  const bool read = desiredAccess & (GENERIC_READ | FILE_READ_DATA);
  const bool writeData = desiredAccess & (GENERIC_WRITE | FILE_WRITE_DATA);
  const bool append = desiredAccess & FILE_APPEND_DATA;
  const bool write = writeData || append;
  if (disposition == TRUNCATE_EXISTING && !writeData) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

  struct stat st;
  const bool exists = stat(host.path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail(Platform::FileErrorFromErrno(errno, host.path), INVALID_HANDLE_VALUE);
  if (exists && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  if (exists && disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING))
    return Fail(Platform::FileErrorFromErrno(ENOENT, host.path), INVALID_HANDLE_VALUE);
  if (exists && !SharingAllows(st, read, write, shareMode)) return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);

  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  // Append access alone: the host puts every write at the end.
  if (append && !writeData) flags |= O_APPEND;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
  }
  const int fd = open(host.path.c_str(), flags, 0666);
  if (fd < 0) return Fail(Platform::FileErrorFromErrno(errno, host.path), INVALID_HANDLE_VALUE);
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    const int err = errno;
    close(fd);
    return Fail(Platform::FileErrorFromErrno(err, host.path), INVALID_HANDLE_VALUE);
  }

  FileTable& table = OpenFiles();
  const std::uintptr_t value = Platform::Internal::NewHandleValue();
  table.files[value] = OpenFile{fd, read, write, shareMode, opened.st_dev, opened.st_ino, {}, {}, 0};
  const bool found = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(found ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(value);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  if (auto err = Platform::Faults::Check("ReadFile")) {
    RecordRead(bytesToRead, 0);
    return Fail(err, FALSE);
  }
  OpenFile* f = FindOpenFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (overlapped || (!buffer && bytesToRead > 0)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!f->canRead) {
    RecordRead(bytesToRead, 0);
    return Fail(ERROR_ACCESS_DENIED, FALSE);
  }
  DWORD done = 0;
  while (done < bytesToRead) {
    const ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, bytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      RecordRead(bytesToRead, done);
      if (bytesRead) *bytesRead = done;
      return Fail(PlatformErrorFromErrno(err), FALSE);
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  RecordRead(bytesToRead, done);
  if (bytesRead) *bytesRead = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  OpenFile* f = FindOpenFile(file);
  // The first failure stays with the handle: a whole file with a failed
  // write is never kept, whatever the writes after it do.
  auto failed = [f](DWORD error) {
    if (f && f->writeError == 0) f->writeError = error;
    return Fail(error, FALSE);
  };
  if (auto err = Platform::Faults::Check("WriteFile")) return failed(err);
  if (!f) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (overlapped || (!buffer && bytesToWrite > 0)) return failed(ERROR_INVALID_PARAMETER);
  if (!f->canWrite) return failed(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  while (done < bytesToWrite) {
    const ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, bytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const DWORD err = n < 0 ? PlatformErrorFromErrno(errno) : ERROR_DISK_FULL;
      if (bytesWritten) *bytesWritten = done;
      return failed(err);
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  if (auto err = Platform::Faults::Check("FlushFileBuffers")) return Fail(err, FALSE);
  OpenFile* f = FindOpenFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (fdatasync(f->fd) != 0) return Fail(PlatformErrorFromErrno(errno), FALSE);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD high) {
  if (auto err = Platform::Faults::Check("GetFileSize")) return Fail(err, INVALID_FILE_SIZE);
  OpenFile* f = FindOpenFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  struct stat st;
  if (fstat(f->fd, &st) != 0) return Fail(PlatformErrorFromErrno(errno), INVALID_FILE_SIZE);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
  if (auto err = Platform::Faults::Check("SetFilePointerEx")) return Fail(err, FALSE);
  OpenFile* f = FindOpenFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE, FALSE);
  std::int64_t base = 0;
  if (moveMethod == FILE_CURRENT) {
    const off_t here = lseek(f->fd, 0, SEEK_CUR);
    if (here < 0) return Fail(PlatformErrorFromErrno(errno), FALSE);
    base = here;
  } else if (moveMethod == FILE_END) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return Fail(PlatformErrorFromErrno(errno), FALSE);
    base = st.st_size;
  } else if (moveMethod != FILE_BEGIN) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, distance.QuadPart, &target)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK, FALSE);
  if (lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) return Fail(PlatformErrorFromErrno(errno), FALSE);
  if (newPosition) newPosition->QuadPart = target;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  if (auto err = Platform::Faults::Check("CloseHandle")) return Fail(err, FALSE);
  auto& files = OpenFiles().files;
  auto it = files.find(reinterpret_cast<std::uintptr_t>(object));
  if (it == files.end()) {
    if (Platform::CloseProcessHandle(object) || Platform::CloseEventHandle(object)) return TRUE;
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  CloseHostFile(it->second);
  files.erase(it);
  return TRUE;
}

namespace Platform {
int HostFileDescriptor(HANDLE file) {
  const OpenFile* f = FindOpenFile(file);
  return f ? f->fd : -1;
}
}  // namespace Platform

// ---- Whole files -------------------------------------------------------

namespace {

// A whole file of "save.dat" is ".save.dat.<six letters or digits>.tmp":
// hidden, and of a length every file system takes (a long name is cut).
constexpr std::size_t kTagLength = 6;
constexpr const char* kWholeSuffix = ".tmp";
constexpr std::size_t kLongestName = 255;

std::string WholeStem(const std::string& targetName) {
  const std::size_t room = kLongestName - 2 - kTagLength - std::strlen(kWholeSuffix);
  std::string stem(1, '.');
  stem.append(targetName, 0, std::min(targetName.size(), room));
  stem.push_back('.');
  return stem;
}

bool IsTagCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `name`, in the folder of a file named `targetName`, is the name of
// a whole file of that target's.
bool IsWholeFileOf(const std::string& name, const std::string& targetName) {
  const std::string stem = WholeStem(targetName);
  const std::size_t suffix = std::strlen(kWholeSuffix);
  if (name.size() != stem.size() + kTagLength + suffix || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - suffix, suffix, kWholeSuffix) != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()),
                     name.end() - static_cast<std::ptrdiff_t>(suffix), IsTagCharacter);
}

// Letters and digits no other program is likely to draw at the same moment.
std::string RandomTag() {
  static constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[kTagLength];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static std::uint64_t counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(getpid()) ^
                      (++counter * 0x9E3779B97F4A7C15ull);
    for (unsigned char& b : bytes) {
      x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9ull;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string tag;
  for (unsigned char b : bytes) tag += kCharacters[b % (sizeof kCharacters - 1)];
  return tag;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder a host path names a file or folder in.
std::string FolderOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void ObserveSync(const std::string& hostPath, bool folder) {
  if (auto observer = Platform::Internal::TheObservers().diskSync) observer(hostPath, folder);
}

// Syncs the names of a folder to the disk, so that a name just made,
// renamed or removed in it outlasts a power cut. The change itself is done
// already: a folder that cannot be synced is logged, not undone.
void SyncFolder(const std::string& folder) {
  if (const DWORD injected = Platform::Faults::Check("FolderSync")) {
    Platform::Internal::Log("The folder " + folder + " could not be synced: error " + std::to_string(injected));
    return;
  }
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err = fd < 0 ? errno : fsync(fd) == 0 ? 0 : errno;
  if (fd >= 0) close(fd);
  // EINVAL: a file system that has no folder to sync.
  if (err == 0 || err == EINVAL) {
    ObserveSync(folder, true);
    return;
  }
  Platform::Internal::Log("The folder " + folder + " could not be synced: " + std::strerror(err));
}

// A writer holds an advisory lock on its whole file from just after it made
// it until the file has its target's name or is gone, so a whole file that
// no one holds is one a killed writer left. The lock belongs to the open
// file, not to the program: no process number is trusted.
enum class Hold { kHeld, kHeldByAnother, kNoLocks };

Hold HoldWholeFile(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Hold::kHeld;
  // A file system that keeps no locks tells no live writer from a dead one.
  return errno == EWOULDBLOCK ? Hold::kHeldByAnother : Hold::kNoLocks;
}

// Removes the whole files of the target `name` in `folder` that no writer
// holds. Only regular files are looked at, never through a link; what else
// has such a name is left, and so is a file whose lock cannot be had.
void RemoveLeftWholeFiles(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int at = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (!IsWholeFileOf(entry->d_name, name)) continue;
    struct stat named, opened, still;
    if (fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(at, entry->d_name, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = openat(at, entry->d_name, O_WRONLY | kFlags);
    if (fd < 0) continue;
    // Removed while the lock is this program's, and only if the name still
    // is the file that was locked.
    if (fstat(fd, &opened) == 0 && SameFile(opened, named) && HoldWholeFile(fd) == Hold::kHeld &&
        fstatat(at, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(still, opened))
      unlinkat(at, entry->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

// The file a host path names once the links on the way to it are followed
// as the host's open follows them: the path itself when it is no link, and
// where a link leads to no file, the file it names. 0 or the errno: ELOOP
// for a loop or a chain too long, EACCES for a link that another user left in
// a folder every user may write to (only the folder's owner vouches for the
// links in it): a host that guards such folders does not follow it, and the
// writer never does, whatever the host's setting.
int FollowLinks(std::string& path) {
  constexpr int kMostLinks = 40;  // as many as the host follows
  for (int links = 0;; ++links) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(link.st_mode)) return 0;
    if (links == kMostLinks) return ELOOP;
    const std::string folder = FolderOf(path);
    struct stat in;
    if (stat(folder.c_str(), &in) != 0) return errno;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    if ((in.st_mode & kShared) == kShared && link.st_uid != geteuid() && link.st_uid != in.st_uid) return EACCES;
    std::string text(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 0) + 1, '\0');
    ssize_t n;
    while ((n = readlink(path.c_str(), text.data(), text.size())) >= static_cast<ssize_t>(text.size()))
      text.resize(text.size() * 2);
    if (n < 0) return errno;
    if (n == 0) return ENOENT;
    text.resize(static_cast<std::size_t>(n));
    path = text[0] == '/' ? text : (folder == "/" ? folder : folder + "/") + text;
  }
}

// Gives a whole file the owner (where the host lets the writer give it: root
// may give it to anyone, a user to a group of its own) and the mode of the
// file it replaces. `st` is the whole file's own.
DWORD TakeOwnerAndMode(int fd, const struct stat& st, uid_t owner, gid_t group, mode_t mode) {
  if (auto err = Platform::Faults::Check("WholeFileMode")) return err;
  if ((st.st_uid != owner || st.st_gid != group) && fchown(fd, owner, group) != 0) {
    if (errno != EPERM) return PlatformErrorFromErrno(errno);
    if (st.st_gid != group && fchown(fd, static_cast<uid_t>(-1), group) != 0 && errno != EPERM)
      return PlatformErrorFromErrno(errno);
  }
  return fchmod(fd, mode) == 0 ? 0 : PlatformErrorFromErrno(errno);
}

// A whole file of a target in a folder that takes no new file, where the
// target itself may be written: its bytes gather in memory and are written
// over the target once they are kept (KeepInPlace).
HANDLE CreateInPlace(const std::string& hostTarget) {
  const int fd = memfd_create("whole file", MFD_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    const DWORD error = PlatformErrorFromErrno(errno);
    if (fd >= 0) close(fd);
    return Fail(error, INVALID_HANDLE_VALUE);
  }
  const std::uintptr_t value = Platform::Internal::NewHandleValue();
  OpenFiles().files[value] = OpenFile{fd, false, true, FILE_SHARE_READ, st.st_dev, st.st_ino, {}, hostTarget, 0, true};
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(value);
}

// Writes `size` bytes of `from` over the start of `to`, or in order to a
// target that has no positions (a device, a pipe); 0 or the errno.
int CopyBytes(int from, int to, off_t size, bool inOrder = false) {
  char buffer[65536];
  for (off_t at = 0; at < size;) {
    const ssize_t n = pread(from, buffer, static_cast<std::size_t>(std::min<off_t>(size - at, sizeof buffer)), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    for (ssize_t done = 0; done < n;) {
      const std::size_t part = static_cast<std::size_t>(n - done);
      const ssize_t w = inOrder ? write(to, buffer + done, part) : pwrite(to, buffer + done, part, at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += w;
    }
    at += n;
  }
  return 0;
}

// Writes the gathered bytes over the target, cuts it to their length and
// syncs it, closing the gathered file; 0 or the first failure's Windows
// error. Room for the bytes is taken first, so that a disk too full refuses
// them before an old byte changes; writers of the layer take turns.
DWORD KeepInPlace(const OpenFile& f, bool replace) {
  DWORD error = f.writeError;
  if (!error && !replace) error = ERROR_FILE_EXISTS;
  if (!error) error = Platform::Faults::Check("WholeFileInPlace");
  const int out = error ? -1 : open(f.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (!error && out < 0) error = Platform::FileErrorFromErrno(errno, f.target);
  struct stat gathered {
  }, target{};
  if (!error && fstat(out, &target) != 0) error = PlatformErrorFromErrno(errno);
  if (!error && fstat(f.fd, &gathered) != 0) error = PlatformErrorFromErrno(errno);
  const off_t size = gathered.st_size;
  if (!error && !S_ISREG(target.st_mode)) {
    // A device or a pipe takes the bytes in order; it has no length to cut
    // and nothing to sync.
    error = PlatformErrorFromErrno(CopyBytes(f.fd, out, size, true));
    if (close(out) != 0 && !error) error = PlatformErrorFromErrno(errno);
    close(f.fd);
    return error;
  }
  if (!error) {
    while (flock(out, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  if (!error && size > 0 && fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
    error = PlatformErrorFromErrno(errno);
  if (!error) error = PlatformErrorFromErrno(CopyBytes(f.fd, out, size));
  if (!error && ftruncate(out, size) != 0) error = PlatformErrorFromErrno(errno);
  if (!error) error = Platform::Faults::Check("WholeFileSync");
  if (!error && fsync(out) != 0) error = PlatformErrorFromErrno(errno);
  if (!error) ObserveSync(f.target, false);
  if (out >= 0 && close(out) != 0 && !error) error = PlatformErrorFromErrno(errno);
  close(f.fd);
  return error;
}

}  // namespace

namespace Platform::Internal {

HANDLE CreateWholeFile(const std::string& hostPath, mode_t mode, WholeMode how) {
  if (auto err = Platform::Faults::Check("CreateFileW")) return Fail(err, INVALID_HANDLE_VALUE);
  std::string hostTarget = hostPath;
  if (const int err = FollowLinks(hostTarget))
    return Fail(Platform::FileErrorFromErrno(err, hostTarget), INVALID_HANDLE_VALUE);
  const std::size_t slash = hostTarget.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : hostTarget.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? hostTarget : hostTarget.substr(slash + 1);
  if (name.empty()) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
  struct stat old;
  const bool there = stat(hostTarget.c_str(), &old) == 0;
  if (!there && errno != ENOENT) return Fail(Platform::FileErrorFromErrno(errno, hostTarget), INVALID_HANDLE_VALUE);
  if (there && S_ISDIR(old.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  // A file the host would not open for writing (its mode, a file system
  // mounted read-only, ...) is refused as that open refuses it.
  if (there && access(hostTarget.c_str(), W_OK) != 0)
    return Fail(Platform::FileErrorFromErrno(errno, hostTarget), INVALID_HANDLE_VALUE);
  // A device, a pipe or a socket is no file that a new one could replace:
  // its bytes go to it as they would through an open of it, and it stays.
  if (there && !S_ISREG(old.st_mode)) return CreateInPlace(hostTarget);
  RemoveLeftWholeFiles(folder.empty() ? "." : folder, name);
  const bool ofTarget = there && how != WholeMode::kGiven;
  // The file is open to its owner alone until it has the target's owner and
  // mode: never to anyone the old file was not open to.
  const mode_t made = ofTarget ? (old.st_mode & 0700) : mode;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = folder + WholeStem(name) + RandomTag() + kWholeSuffix;
    // Made here and now, or not at all: never through a link, never over
    // anything of that name.
    const DWORD refused = Platform::Faults::Check("WholeFileTemporary");
    const int fd = refused ? -1 : open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made);
    const int err = refused ? 0 : errno;
    if (fd < 0 && err == EEXIST) continue;
    if (fd < 0) {
      // A folder that takes no new file, over a file that may be written.
      const bool folderRefuses = refused ? refused == ERROR_ACCESS_DENIED
                                         : err == EACCES || err == EPERM || err == EROFS;
      if (folderRefuses && there && S_ISREG(old.st_mode)) return CreateInPlace(hostTarget);
      return Fail(refused ? refused : Platform::FileErrorFromErrno(err, temporary), INVALID_HANDLE_VALUE);
    }
    struct stat st, named;
    if (fstat(fd, &st) != 0) {
      const int statErr = errno;
      unlink(temporary.c_str());
      close(fd);
      return Fail(PlatformErrorFromErrno(statErr), INVALID_HANDLE_VALUE);
    }
    // Another writer may have found the new file in the moment before it was
    // held and taken it for a killed writer's: it removes it, and a name is
    // drawn again.
    if (HoldWholeFile(fd) == Hold::kHeldByAnother || lstat(temporary.c_str(), &named) != 0 || !SameFile(named, st)) {
      close(fd);
      continue;
    }
    DWORD error = 0;
    if (ofTarget)
      error = TakeOwnerAndMode(fd, st, old.st_uid, old.st_gid, old.st_mode & 0777);
    else if (!there && how == WholeMode::kOfTargetExact)
      error = TakeOwnerAndMode(fd, st, st.st_uid, st.st_gid, mode);
    if (error) {
      unlink(temporary.c_str());
      close(fd);
      return Fail(error, INVALID_HANDLE_VALUE);
    }
    const std::uintptr_t value = NewHandleValue();
    OpenFiles().files[value] = OpenFile{fd,         false, true, FILE_SHARE_READ, st.st_dev, st.st_ino, temporary,
                                        hostTarget, 0,     false};
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(value);
  }
  return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
}

DWORD WriteAllBytes(HANDLE file, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, at, part, &written, nullptr)) return GetLastError();
    at += written;
    size -= written;
  }
  return 0;
}

DWORD KeepWholeFile(HANDLE file, bool replace) {
  auto& files = OpenFiles().files;
  auto it = files.find(reinterpret_cast<std::uintptr_t>(file));
  if (it == files.end() || !it->second.Whole()) return ERROR_INVALID_HANDLE;
  const OpenFile f = std::move(it->second);
  files.erase(it);
  if (f.inPlace) return KeepInPlace(f, replace);
  DWORD error = f.writeError;
  if (!error) error = Platform::Faults::Check("WholeFileSync");
  if (!error && fsync(f.fd) != 0) error = PlatformErrorFromErrno(errno);
  if (!error) ObserveSync(f.temporary, false);
  // A second descriptor keeps the file held until it has its name, so that
  // closing the first can still report a failure before the rename.
  const int holder = error ? -1 : fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
  if (!error && holder < 0) error = PlatformErrorFromErrno(errno);
  if (close(f.fd) != 0 && !error) error = PlatformErrorFromErrno(errno);
  if (!error) error = Platform::Faults::Check("WholeFileRename");
  if (!error) {
    // A second name is made only where no file has it; the rename takes the
    // old file's place in one step.
    if (replace ? rename(f.temporary.c_str(), f.target.c_str()) != 0 : link(f.temporary.c_str(), f.target.c_str()) != 0)
      error = errno == EEXIST ? ERROR_FILE_EXISTS : Platform::FileErrorFromErrno(errno, f.target);
  }
  if (error || !replace) unlink(f.temporary.c_str());
  if (!error) SyncFolder(FolderOf(f.target));
  if (holder >= 0) {
    // Let go also for a copy of the descriptor the caller keeps.
    flock(holder, LOCK_UN);
    close(holder);
  }
  return error;
}

DWORD WriteWholeFile(const std::string& hostTarget, const void* bytes, std::size_t size, mode_t mode, WholeMode how,
                     bool replace) {
  const HANDLE file = CreateWholeFile(hostTarget, mode, how);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  if (const DWORD error = WriteAllBytes(file, bytes, size)) {
    Platform::CloseWholeFile(file, FALSE);
    return error;
  }
  return KeepWholeFile(file, replace);
}

int MakeFolder(const std::string& hostPath, mode_t mode) {
  if (mkdir(hostPath.c_str(), mode) != 0) return errno;
  SyncFolder(FolderOf(hostPath));
  return 0;
}

}  // namespace Platform::Internal

HANDLE Platform::CreateWholeFileW(LPCWSTR target) {
  const HostPath host = ToHostPath(target);
  if (!host) return Fail(host.error, INVALID_HANDLE_VALUE);
  return Internal::CreateWholeFile(host.path, 0666, Internal::WholeMode::kOfTarget);
}

BOOL Platform::CloseWholeFile(HANDLE file, BOOL keep) {
  OpenFile* f = FindOpenFile(file);
  if (!f || !f->Whole()) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (keep) {
    const DWORD error = Internal::KeepWholeFile(file);
    return error ? Fail(error, FALSE) : TRUE;
  }
  const DWORD error = f->writeError;
  CloseHostFile(*f);
  OpenFiles().files.erase(reinterpret_cast<std::uintptr_t>(file));
  if (error) SetLastError(error);
  return FALSE;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  if (auto err = Platform::Faults::Check("GetCurrentDirectoryW")) return Fail(err, DWORD{0});
  char host[PATH_MAX];
  if (!getcwd(host, sizeof host)) return Fail(PlatformErrorFromErrno(errno), DWORD{0});
  const std::u16string path = Platform::ToWindowsPath(host);
  const auto length = static_cast<DWORD>(path.size());
  if (!buffer || bufferLength < length + 1) return length + 1;
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return length;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (auto err = Platform::Faults::Check("GetModuleFileNameW")) return Fail(err, DWORD{0});
  if (module != nullptr && module != Platform::ExecutableModule()) return Fail(ERROR_MOD_NOT_FOUND, DWORD{0});
  if (!fileName || size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD{0});
  const std::u16string path = ExecutablePath();
  if (path.empty()) return Fail(ERROR_FILE_NOT_FOUND, DWORD{0});
  if (path.size() + 1 > size) {
    std::memcpy(fileName, path.data(), (size - 1) * sizeof(WCHAR));
    fileName[size - 1] = 0;
    return Fail(ERROR_INSUFFICIENT_BUFFER, size);
  }
  std::memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
