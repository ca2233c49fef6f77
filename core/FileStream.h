// Vek::IO::FileStream: the IIOStream over a file.
//
// Files are opened by UTF-8 path in the long-path form; relative paths are
// joined to the current folder. Reads go through a read-ahead cache of one
// block (256 bytes unless changed) because the typed readers read strings
// and lines a byte at a time; larger requests go straight to the caller.
// Copies of a stream share one implementation object: one handle, one cache
// and one position.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ByteBuffer.h"
#include "core/IOStream.h"
#include "core/RefCount.h"
#include "core/String.h"
#include "platform/Types.h"

namespace Vek::IO {

class FileStream : public IIOStream {
 public:
  // What copies of a stream share. Closes its handle when destroyed.
  class FileStreamImpl : public Vek::CRefCountObject {
   public:
    explicit FileStreamImpl(HANDLE file);
    ~FileStreamImpl() override;
    FileStreamImpl(const FileStreamImpl&) = delete;
    FileStreamImpl& operator=(const FileStreamImpl&) = delete;

    ByteBuffer cache;                // bytes read ahead and not yet handed out
    std::uint64_t cacheIndex = 0;    // bytes of the cache already handed out
    std::uint64_t filePosition = 0;  // where the platform's file pointer stands
    std::uint64_t position = 0;      // the stream's logical position
    HANDLE handle;
  };

  FileStream();
  FileStream(const Vek::string& name, int mode);
  FileStream(const char* name, int mode);
  FileStream(const FileStream& other);
  FileStream& operator=(const FileStream& other);
  ~FileStream() override;

  // Modes: 1 read, 2 write (create or truncate), 3 read and write an
  // existing file, 4 append (create when missing), 5 read while others may
  // write. False when already open or when the file cannot be opened
  // (LastError tells why).
  bool Open(const char* name, int mode) override;
  void Close() override;
  bool Flush() override;
  bool IsOpen() const override;
  // The whole size, also past 4 GiB; 4294967295 without an open file.
  std::uint64_t GetSize() const override;
  int LastError() const override;
  std::uint32_t ReadBlock(void* dest, std::uint32_t count) override;
  int WriteBlock(const void* src, std::uint32_t count) override;
  int SetPosition(std::int64_t offset, int origin) override;
  std::int64_t GetPosition() const override;
  virtual bool Open(const Vek::string& name, int mode);
  virtual HANDLE GetHandle() const;

  // 0 turns the read-ahead off. No read-ahead byte is lost.
  void SetCacheSize(std::uint32_t n);

  // "\\?\" and the absolute path with backslashes, in UTF-16.
  static std::u16string ToLongPath(const Vek::string& path);

 private:
  friend bool ReplaceFileWhole(const Vek::string& name, const std::function<bool(IIOStream&)>& write);

  bool HasHandle() const;
  // The stream takes an open handle (a new implementation object).
  void Attach(HANDLE file);

  std::uint32_t cacheSize_ = 256;
  std::uint32_t lastError_ = 0;
  FileStreamImpl* impl_;
};

// Writes a file whole or not at all: `write` fills a new file of a name of its
// own beside `name` (platform/WholeFile.h), which replaces `name` only when
// `write` answered true and every write to it went through; else it is
// removed, and GetLastError tells why (a failed write's error). A crash at
// any moment leaves the old file or the new one, and programs that replace
// one file at once each leave it whole. The file keeps its mode, owner and
// links; a read-only one is refused; one that only a folder refusing new
// files holds is written in place once `write` is done (platform/WholeFile.h).
bool ReplaceFileWhole(const Vek::string& name, const std::function<bool(IIOStream&)>& write);

}  // namespace Vek::IO
