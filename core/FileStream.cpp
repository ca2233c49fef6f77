/*
 * Carries the stream calls to a Windows file handle held in a reference-counted FileStreamImpl.
 * Open turns a mode into CreateFileW arguments and passes the handle to Attach, after which
 * ReadBlock, WriteBlock and SetPosition move the shared position. While reading, the platform's
 * pointer runs ahead of that position by the unread cache bytes, so a write or seek must first
 * drop the cache. Mode, end flag, last error and cache size belong to each stream object, not to
 * the shared part.
 */
#include "core/FileStream.h"

#include <algorithm>
#include <cstring>

#include "core/Conversion.h"
#include "core/PathUtil.h"
#include "core/WinUtil.h"
#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"

namespace Vek::IO {

namespace {

// The CreateFileW arguments that differ between modes. The share value limits other openers while
// this handle is open: modes 1 to 4 keep out writers, mode 5 admits them.
struct ModeParameters {
  DWORD access;
  DWORD share;
  DWORD disposition;
};

// The platform parameters of open modes 1 to 5.
const ModeParameters kModes[] = {
    {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING},
    {GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS},
    {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING},
    {FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS},
    {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
};

}  // namespace

FileStream::FileStreamImpl::FileStreamImpl(HANDLE file) : handle(file) {}

FileStream::FileStreamImpl::~FileStreamImpl() {
  // Close and ReplaceFileWhole leave INVALID_HANDLE_VALUE here once the handle is no longer this
  // object's to close. Closing the old value again could hit an unrelated handle that reuses it.
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// impl_ is never null: a closed stream holds an object without a file, so methods test the handle
// and not the pointer.
FileStream::FileStream() : impl_(new FileStreamImpl(INVALID_HANDLE_VALUE)) { impl_->AddRef(); }

FileStream::FileStream(const Vek::string& name, int mode) : FileStream() { Open(name, mode); }

FileStream::FileStream(const char* name, int mode) : FileStream() { Open(name, mode); }

FileStream::FileStream(const FileStream& other)
    : IIOStream(other), cacheSize_(other.cacheSize_), lastError_(other.lastError_), impl_(other.impl_) {
  impl_->AddRef();
}

FileStream& FileStream::operator=(const FileStream& other) {
  // Taking the new reference first keeps self-assignment safe.
  other.impl_->AddRef();
  impl_->Release();
  impl_ = other.impl_;
  IIOStream::operator=(other);
  cacheSize_ = other.cacheSize_;
  lastError_ = other.lastError_;
  return *this;
}

FileStream::~FileStream() { impl_->Release(); }

bool FileStream::HasHandle() const { return impl_->handle != INVALID_HANDLE_VALUE; }

bool FileStream::Open(const char* name, int mode) { return Open(Vek::string(name ? name : ""), mode); }

bool FileStream::Open(const Vek::string& name, int mode) {
  // An open stream must be closed first. Refusing before mode_ is set leaves the current file
  // usable in its own mode.
  if (HasHandle()) return false;
  mode_ = mode;
  if (mode < 1 || mode > 5) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return false;
  }
  const ModeParameters& p = kModes[mode - 1];
  const std::u16string path = ToLongPath(name);
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), p.access, p.share, nullptr, p.disposition,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    lastError_ = GetLastError();
    return false;
  }
  Attach(file);
  return true;
}

// A fresh object, rather than a new handle in the old one, keeps earlier copies apart: they go on
// sharing the old object and do not see this file.
void FileStream::Attach(HANDLE file) {
  auto* fresh = new FileStreamImpl(file);
  fresh->AddRef();
  impl_->Release();
  impl_ = fresh;
  open_ = true;
  eof_ = false;
}

std::u16string FileStream::ToLongPath(const Vek::string& path) {
  Vek::string full = path;
  if (Vek::PathUtil::IsRelative(path, Vek::PathUtil::kPathSeparators))
    full = Vek::PathUtil::Append(Win::Util::CurrentDirectory(), path, Vek::PathUtil::kPathSeparators);
  full = ReplaceAll(full, "\\.\\", "\\");
  std::u16string wide = Vek::Conversion::UTF8ToUTF16(full);
  std::replace(wide.begin(), wide.end(), u'/', u'\\');
  return u"\\\\?\\" + wide;
}

// Closes the file for copies as well, since the handle is shared. Their own open_ and mode_ stay
// as they were.
void FileStream::Close() {
  if (HasHandle()) {
    CloseHandle(impl_->handle);
    impl_->handle = INVALID_HANDLE_VALUE;
    impl_->cache.Clear();
    impl_->cacheIndex = 0;
    impl_->filePosition = 0;
    impl_->position = 0;
  }
  open_ = false;
  mode_ = 0;
}

// Asks the shared handle, because open_ goes stale when a copy closes the file.
bool FileStream::IsOpen() const { return HasHandle(); }

bool FileStream::Flush() { return HasHandle() && FlushFileBuffers(impl_->handle) == TRUE; }

HANDLE FileStream::GetHandle() const { return impl_->handle; }

int FileStream::LastError() const { return static_cast<int>(lastError_); }

std::uint64_t FileStream::GetSize() const {
  LARGE_INTEGER size{};
  if (!HasHandle() || !GetFileSizeEx(impl_->handle, &size)) return INVALID_FILE_SIZE;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::int64_t FileStream::GetPosition() const { return HasHandle() ? static_cast<std::int64_t>(impl_->position) : -1; }

// Origins 0, 1 and 2 count from the start, the logical position and the end. The move itself is
// absolute, as the platform's pointer may be further on: after 10 bytes read from a long file
// through a 256-byte cache, it stands at 256, yet an offset of 5 from origin 1 must lead to 15.
int FileStream::SetPosition(std::int64_t offset, int origin) {
  if (!HasHandle()) return -1;
  FileStreamImpl& f = *impl_;
  // A plain query for the position, answered without throwing away the cache.
  if (origin == 1 && offset == 0) return static_cast<int>(static_cast<std::uint32_t>(f.position));
  std::int64_t base;
  if (origin == 0)
    base = 0;
  else if (origin == 1)
    base = static_cast<std::int64_t>(f.position);
  else if (origin == 2)
    base = static_cast<std::int64_t>(GetSize());
  else
    return -1;
  std::int64_t target;
  // A sum beyond 64 bits fails before the file is touched; a negative target is refused by
  // SetFilePointerEx.
  if (__builtin_add_overflow(base, offset, &target)) return -1;
  LARGE_INTEGER to{};
  to.QuadPart = target;
  // A refused move leaves the platform's pointer, the cache and the
  // position as they were.
  if (!SetFilePointerEx(f.handle, to, nullptr, FILE_BEGIN)) return -1;
  f.position = f.filePosition = static_cast<std::uint64_t>(target);
  f.cache.Resize(0);
  f.cacheIndex = 0;
  // Holds just the low 32 bits; past 4 GiB, GetPosition gives the full value.
  return static_cast<int>(static_cast<std::uint32_t>(target));
}

void FileStream::SetCacheSize(std::uint32_t n) {
  cacheSize_ = n;
  // Seeking to the logical position empties the cache and pulls the platform's pointer back, so
  // unread bytes are fetched again. Origin 1 with offset 0 would return early and do neither.
  if (HasHandle()) SetPosition(static_cast<std::int64_t>(impl_->position), 0);
}

// Serves the request from the cache first, then from the file. With a 256-byte cache of which 6
// bytes are unread, a request for 20 copies those 6, refills the cache, copies 14 more and leaves
// cacheIndex at 14.
std::uint32_t FileStream::ReadBlock(void* dest, std::uint32_t count) {
  if (!HasHandle() || mode_ == 2 || mode_ == 4) {
    // Modes 2 and 4 have no read access. Setting the end flag stops the string and line readers,
    // whose loops watch IsEOF.
    eof_ = true;
    return 0;
  }
  eof_ = false;
  FileStreamImpl& f = *impl_;
  auto* out = static_cast<std::uint8_t*>(dest);
  const auto unread = static_cast<std::uint32_t>(f.cache.Size() - f.cacheIndex);
  if (unread >= count) {
    if (count > 0) std::memcpy(out, f.cache.Data() + f.cacheIndex, count);
    f.cacheIndex += count;
    f.position += count;
    return count;
  }
  const std::uint32_t k = unread;
  if (k > 0) std::memcpy(out, f.cache.Data() + f.cacheIndex, k);
  f.cache.Resize(0);
  f.cacheIndex = 0;
  f.position += k;
  const std::uint32_t r = count - k;

  DWORD got = 0;
  // At least one byte is still wanted here, so a cache size of 0 always takes this branch.
  if (r > cacheSize_) {
    if (!ReadFile(f.handle, out + k, r, &got, nullptr)) lastError_ = GetLastError();
    f.position += got;
    f.filePosition += got;
    if (got < r) eof_ = true;
    return k + got;
  }

  f.cache.Resize(cacheSize_);
  if (!ReadFile(f.handle, f.cache.Data(), cacheSize_, &got, nullptr)) lastError_ = GetLastError();
  f.filePosition += got;
  f.cache.Resize(got);
  // The flag means that this request came up short. Reading exactly up to the last byte leaves it
  // false, and the next read sets it. A failed read sets it too, with the cause in lastError_.
  if (got < r) eof_ = true;
  if (r > got) {
    if (got > 0) std::memcpy(out + k, f.cache.Data(), got);
    f.cache.Resize(0);
    f.position += got;
    return k + got;
  }
  std::memcpy(out + k, f.cache.Data(), r);
  f.cacheIndex = r;
  f.position += r;
  return k + r;
}

int FileStream::WriteBlock(const void* src, std::uint32_t count) {
  if (!HasHandle() || mode_ == 1) return 0;
  FileStreamImpl& f = *impl_;
  // Writing goes on where reading stopped, not behind the read-ahead block.
  if (f.cache.Size() > 0) SetPosition(static_cast<std::int64_t>(f.position), 0);
  DWORD written = 0;
  WriteFile(f.handle, src, count, &written, nullptr);
  lastError_ = GetLastError();
  f.filePosition += written;
  f.position += written;
  return static_cast<int>(written);
}

bool ReplaceFileWhole(const Vek::string& name, const std::function<bool(IIOStream&)>& write) {
  const std::u16string target = FileStream::ToLongPath(name);
  const HANDLE file = Platform::CreateWholeFileW(reinterpret_cast<LPCWSTR>(target.c_str()));
  if (file == INVALID_HANDLE_VALUE) return false;
  FileStream out;
  // Attach does not set a mode, and Open is bypassed because the platform layer made the handle.
  // Mode 2 makes ReadBlock refuse.
  out.mode_ = 2;
  out.Attach(file);
  const bool written = write(out);
  // The layer closes the handle; the stream and any copy of it let go.
  out.impl_->handle = INVALID_HANDLE_VALUE;
  // With the handle value already cleared, Close skips CloseHandle. In the reverse order
  // CloseWholeFile would receive a closed handle.
  out.Close();
  return Platform::CloseWholeFile(file, written ? TRUE : FALSE) != FALSE;
}

}  // namespace Vek::IO
