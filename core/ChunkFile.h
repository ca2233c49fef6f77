// Vek::IO::FileChunk: a tagged block of bytes written to and read from any
// stream as a 16-bit id, a 32-bit length and the data. Chunks nest: the data
// can hold further chunks. The chunk is itself a byte buffer (its data) and a
// stream, so values can be written into it and read back out of it.
#pragma once

#include <cstdint>

#include "core/ByteBuffer.h"
#include "core/IOStream.h"
#include "core/MemoryStream.h"

namespace Vek::IO {

class FileChunk : public ByteBuffer, public IIOStream {
 public:
  // A chunk announcing more data than its source holds is refused when more
  // than this many bytes are missing; a smaller shortfall reads as zeros.
  static constexpr std::uint32_t MaxShortfall = 4096;

  FileChunk() : FileChunk(0) {}
  explicit FileChunk(std::uint16_t id) : id_(id) {}
  ~FileChunk() override;

  std::uint16_t Id() const { return id_; }

  // Id, length and data; false when the target did not take every byte.
  bool Write(IIOStream& target);
  // False when the source ends inside the six header bytes or holds far less
  // data than announced.
  bool Read(IIOStream& source);
  void AppendChunk(const FileChunk& child);

  ByteBuffer ToBuffer() const;
  bool ToBuffer(ByteBuffer& out) const;
  // Reads the data in place: the chunk must outlive the stream, unchanged.
  MemoryStream ToMemoryStream() const;

  std::uint32_t ReadBlock(void* dest, std::uint32_t count) override;
  int WriteBlock(const void* src, std::uint32_t count) override;

 private:
  std::uint32_t readPosition_ = 0;
  std::uint16_t id_;
};

}  // namespace Vek::IO
