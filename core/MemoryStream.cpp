/*
 * Reads from memory it does not own, or appends to a byte buffer, depending on the mode. A
 * non-null data_ marks a stream that reads, and the Open overloads refuse such a stream until
 * Close. Writes go to the attached target_ or else to own_. ReadBlock and WriteBlock are what the
 * typed readers and writers of IIOStream rest on.
 */
#include "core/MemoryStream.h"

#include <cstring>

MemoryStream::MemoryStream(ByteBuffer& buffer, int mode) { Open(buffer, mode); }

MemoryStream::MemoryStream(const ByteBuffer& buffer, int mode) { Open(buffer, mode); }

MemoryStream::MemoryStream(const void* data, std::uint32_t size, int mode) { Open(data, size, mode); }

MemoryStream::~MemoryStream() = default;

// Null data leaves the stream closed with size 0, and Open then answers false. The pointer is
// kept, not the bytes.
void MemoryStream::StartReading(const void* data, std::uint32_t size) {
  data_ = static_cast<const std::uint8_t*>(data);
  size_ = data_ != nullptr ? size : 0;
  position_ = 0;
  target_ = nullptr;
  open_ = data_ != nullptr;
}

void MemoryStream::StartReading(const ByteBuffer& buffer) { StartReading(buffer.Data(), buffer.Size()); }

// A buffer opened for reading reads the same in mode 1 and in mode 5.
bool MemoryStream::Open(ByteBuffer& buffer, int mode) {
  if (data_ != nullptr) return false;
  mode_ = mode;
  if (mode == 1 || mode == 5) {
    StartReading(buffer);
    return open_;
  }
  if (mode == 2) {
    // The caller's buffer is not emptied, so writes land after what it already holds.
    target_ = &buffer;
    size_ = 0;
    position_ = 0;
    open_ = true;
    return true;
  }
  return false;
}

bool MemoryStream::Open(const ByteBuffer& buffer, int mode) {
  if (data_ != nullptr || (mode != 1 && mode != 5)) return false;
  mode_ = mode;
  StartReading(buffer);
  return open_;
}

bool MemoryStream::Open(const void* data, std::uint32_t size, int mode) {
  if (data_ != nullptr) return false;
  mode_ = mode;
  if (mode == 1) {
    StartReading(data, size);
    return open_;
  }
  if (mode == 2) {
    // Emptied so that bytes from an earlier writing session do not precede the new ones.
    own_.Clear();
    target_ = nullptr;
    size_ = 0;
    position_ = 0;
    open_ = true;
    return true;
  }
  return false;
}

bool MemoryStream::OpenWrite(int mode) {
  if (mode != 2) return false;
  return Open(nullptr, 0, 2);
}

// Take the result with ToByteBuffer before this call; a closed stream answers an empty buffer. A
// caller's target keeps its bytes.
void MemoryStream::Close() {
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
  target_ = nullptr;
  open_ = false;
  mode_ = 0;
}

bool MemoryStream::Flush() { return true; }

bool MemoryStream::IsOpen() const {
  if (mode_ == 1 || mode_ == 5) return true;
  if (mode_ == 2) return open_;
  return data_ != nullptr || target_ != nullptr;
}

std::uint64_t MemoryStream::GetSize() const { return size_; }

// While writing, the position is the full length of the buffer, including bytes it held before the
// stream was opened.
std::int64_t MemoryStream::GetPosition() const {
  if (Writing()) return WriteBuffer().Size();
  return data_ != nullptr ? static_cast<std::int64_t>(position_) : -1;
}

std::uint32_t MemoryStream::ReadBlock(void* dest, std::uint32_t count) {
  if (data_ == nullptr || !open_) {
    eof_ = true;
    return 0;
  }
  if (mode_ != 1 && mode_ != 5) return 0;
  // position_ stays at or below size_, so this cannot wrap.
  const std::uint32_t left = size_ - position_;
  if (left >= count) {
    if (count > 0) std::memcpy(dest, data_ + position_, count);
    position_ += count;
    // Reading exactly up to the end does not set the flag; the next read that asks for more does.
    eof_ = false;
    return count;
  }
  // With 3 bytes left and 8 asked, 3 are copied, the position moves to the end and 3 is answered.
  if (left > 0) std::memcpy(dest, data_ + position_, left);
  position_ = size_;
  eof_ = true;
  return left;
}

// A write the buffer cannot hold writes nothing and answers 0, and so does a
// write to a stream that reads or is closed: the writer learns that its
// bytes went nowhere.
int MemoryStream::WriteBlock(const void* src, std::uint32_t count) {
  if (!Writing()) return 0;
  ByteBuffer& buffer = target_ != nullptr ? *target_ : own_;
  const bool appended = AppendWithRoomAhead(buffer, src, count);
  size_ = buffer.Size();
  return appended ? static_cast<int>(count) : 0;
}

// Origin 2 counts backwards: with size 10, offset 4 leads to position 6. The position just past
// the last byte is accepted. A refused move answers -1 and leaves the position alone, as does a
// call while writing.
int MemoryStream::SetPosition(std::int64_t offset, int origin) {
  if (data_ == nullptr) return -1;
  std::int64_t target = offset;
  bool overflow = false;
  if (origin == 2)
    overflow = __builtin_sub_overflow(static_cast<std::int64_t>(size_), offset, &target);
  else if (origin == 1)
    overflow = __builtin_add_overflow(static_cast<std::int64_t>(position_), offset, &target);
  if (overflow || target < 0 || target > static_cast<std::int64_t>(size_)) return -1;
  position_ = static_cast<std::uint32_t>(target);
  return static_cast<int>(target);
}

// In reading modes the copy covers the whole block, whatever the current position.
ByteBuffer MemoryStream::ToByteBuffer() const {
  if (!IsOpen()) return ByteBuffer();
  if (mode_ == 2) return WriteBuffer();
  return ByteBuffer(data_, size_);
}

const std::uint8_t* MemoryStream::Data() const {
  if (Writing()) return WriteBuffer().Data();
  return data_;
}

// At the end of the data this points just past the last byte and must not be read through.
const std::uint8_t* MemoryStream::CurrentData() const {
  if (Writing() || data_ == nullptr) return nullptr;
  return data_ + position_;
}
