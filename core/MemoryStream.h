// MemoryStream: an IIOStream over bytes in memory.
//
// Modes 1 and 5 read a block of memory or the contents of a ByteBuffer
// without copying them (the caller keeps them alive and unchanged while the
// stream reads). Mode 2 appends every write to a ByteBuffer: the caller's
// target when one is attached, else the stream's own buffer. A stream that
// reads or is closed takes no write, and answers that none was written.
#pragma once

#include <cstdint>

#include "core/ByteBuffer.h"
#include "core/IOStream.h"

class MemoryStream : public IIOStream {
 public:
  MemoryStream() = default;
  MemoryStream(ByteBuffer& buffer, int mode);
  MemoryStream(const ByteBuffer& buffer, int mode);
  // A temporary buffer would be gone before the first read.
  MemoryStream(const ByteBuffer&& buffer, int mode) = delete;
  MemoryStream(const void* data, std::uint32_t size, int mode);
  MemoryStream(const MemoryStream&) = default;
  MemoryStream& operator=(const MemoryStream&) = default;
  ~MemoryStream() override;

  using IIOStream::Open;
  void Close() override;
  bool Flush() override;
  bool IsOpen() const override;
  std::uint64_t GetSize() const override;
  std::uint32_t ReadBlock(void* dest, std::uint32_t count) override;
  int WriteBlock(const void* src, std::uint32_t count) override;
  int SetPosition(std::int64_t offset, int origin) override;
  std::int64_t GetPosition() const override;

  virtual bool Open(ByteBuffer& buffer, int mode);
  virtual bool Open(const ByteBuffer& buffer, int mode);
  bool Open(const ByteBuffer&& buffer, int mode) = delete;
  virtual bool Open(const void* data, std::uint32_t size, int mode);

  ByteBuffer ToByteBuffer() const;
  const std::uint8_t* Data() const;
  const std::uint8_t* CurrentData() const;
  bool OpenWrite(int mode);

 private:
  void StartReading(const ByteBuffer& buffer);
  void StartReading(const void* data, std::uint32_t size);
  bool Writing() const { return mode_ == 2 && open_; }
  const ByteBuffer& WriteBuffer() const { return target_ != nullptr ? *target_ : own_; }

  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t position_ = 0;
  ByteBuffer own_;
  ByteBuffer* target_ = nullptr;
};
