// ByteBuffer: a growable array of bytes.
//
// Every growth allocates exactly what the operation needs (no spare room), so
// callers that know the final size reserve it first. Accessors at byte
// offsets test their bounds, log a line when out of range and then do nothing
// (reads answer 0). Copies are deep. No growth takes the size past 32 bits:
// an operation that would is refused with a log line and changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/String.h"

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer(ByteBuffer&& other) noexcept;
  // n zero bytes.
  explicit ByteBuffer(std::uint32_t n);
  // A copy of the bytes; a null pointer or a size of 0 gives an empty buffer.
  ByteBuffer(const void* data, std::uint32_t size);
  // The bytes of a hex text (see ParseText).
  explicit ByteBuffer(const Vek::string& hexText);
  ~ByteBuffer();

  ByteBuffer& operator=(const ByteBuffer& other);
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;

  void Assign(const void* data, std::uint32_t size);
  void Clear();

  std::uint32_t Size() const { return size_; }
  std::uint32_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return size_ == 0; }
  std::uint8_t* Data() { return data_; }
  const std::uint8_t* Data() const { return data_; }
  // The byte at index, or null when index is not below the size.
  std::uint8_t* Data(std::uint32_t index);
  const std::uint8_t* Data(std::uint32_t index) const;

  void AppendU8(std::uint8_t value);
  void AppendU16(std::uint16_t value);
  void AppendU16NetworkOrder(std::uint16_t value);
  void AppendU32(std::uint32_t value);
  void AppendU32NetworkOrder(std::uint32_t value);
  void AppendU64(std::uint32_t low, std::uint32_t high);
  void AppendData(const void* data, std::uint32_t count);
  void AppendData(const ByteBuffer& other);
  // False when the bytes would not fit.
  bool AppendData(const Vek::string& text);
  void AppendString(const Vek::string& text);
  void AppendString(const std::u16string& text);
  // One byte per character: '0'..'9' give 0..9, anything else 0.
  void AppendDigits(const Vek::string& text);

  ByteBuffer& operator+=(const ByteBuffer& other);
  ByteBuffer operator+(const ByteBuffer& other) const;

  std::uint8_t ByteAt(std::uint32_t index) const;
  void SetByteAt(std::uint32_t index, std::uint8_t value);
  void SetDataAt(std::uint32_t offset, const void* data, std::uint32_t count);
  std::uint16_t U16At(std::uint32_t offset) const;
  std::uint16_t U16NetworkOrderAt(std::uint32_t offset) const;
  std::uint32_t U32At(std::uint32_t offset) const;
  std::uint32_t U32NetworkOrderAt(std::uint32_t offset) const;
  std::uint64_t U64At(std::uint32_t offset) const;
  std::uint64_t U64NetworkOrderAt(std::uint32_t offset) const;
  void SetU16At(std::uint32_t offset, std::uint16_t value);
  void SetU16NetworkOrderAt(std::uint32_t offset, std::uint16_t value);
  void SetU32At(std::uint32_t offset, std::uint32_t value);

  // Makes the block exactly n bytes when n exceeds the capacity; the new
  // bytes are zero. The size does not change.
  void Reserve(std::uint32_t n);
  void Resize(std::uint32_t n);
  // Enlarges the block by n zero bytes; take makes them part of the size.
  void Grow(std::uint32_t n, bool take);
  // Truncation never shrinks the block.
  bool Truncate(std::uint32_t n);
  bool TruncateAt(std::uint32_t n);
  bool TruncateFront(std::uint32_t n);

  int Find(const ByteBuffer& pattern) const;
  int Find(std::uint8_t value, std::uint32_t from) const;
  // -1, 0 or 1. An empty left side is always smaller (two empty buffers are
  // unequal); otherwise the shorter buffer is smaller, then the first
  // differing byte decides.
  int Compare(const ByteBuffer& other) const;
  int Compare(const void* data, std::uint32_t count) const;
  bool operator==(const ByteBuffer& other) const { return Compare(other) == 0; }
  bool operator!=(const ByteBuffer& other) const { return Compare(other) != 0; }

  ByteBuffer SubBuffer(std::uint32_t from) const;
  ByteBuffer SubBuffer(std::uint32_t from, std::uint32_t count) const;

  // Two upper-case hex digits per byte.
  Vek::string ToText() const;
  // count < 0 means up to the end.
  Vek::string ToHexString(std::uint32_t index, int count = -1) const;
  // Appends one byte per two hex digits. Odd length: false, nothing appended;
  // a non-hex character: false, the earlier pairs stay appended.
  bool ParseText(const Vek::string& text);
  Vek::string ToString() const;

 protected:
  static constexpr std::uint64_t kLargestSize = 0xFFFFFFFFu;
  // Whether count bytes added to base stay within 32 bits; logs
  // "<operation> base + count bytes are more than a buffer holds" when not.
  static bool Holds(std::uint64_t base, std::uint64_t count, const char* operation);

 private:
  // True when n bytes starting at offset lie inside the size (no bytes at
  // the end do too).
  bool Fits(std::uint32_t offset, std::uint32_t n) const { return offset <= size_ && size_ - offset >= n; }
  // Fits, or logs "<operation> Index zu hoch (offset > size)".
  bool InRange(std::uint32_t offset, std::uint32_t n, const char* operation) const;
  // The value of T's width at offset, in network order (big-endian) or not;
  // 0 past the size, logged under the operation.
  template <typename T>
  T ValueAt(std::uint32_t offset, bool networkOrder, const char* operation) const;
  // Stores the value's bytes at offset; nothing past the size, logged.
  template <typename T>
  void SetValueAt(std::uint32_t offset, T value, bool networkOrder, const char* operation);
  // Replaces the block by one of exactly n bytes holding the bytes in use,
  // the rest zero.
  // Bytes past the kept ones are zeroed unless the caller overwrites them.
  void Reallocate(std::uint32_t n, bool zeroed = true);
  // Makes room for count more bytes behind the size; false, logged under the
  // operation and with nothing changed, when they would not fit.
  bool MakeRoom(std::uint64_t count, const char* operation);
  // Appends the bytes; false, logged and with nothing changed, when they
  // would not fit.
  bool Append(const void* data, std::uint32_t count, const char* operation);
  friend bool AppendWithRoomAhead(ByteBuffer& buffer, const void* data, std::uint32_t count);

  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// AppendData for code that appends to a buffer in a loop, such as a stream
// writing into one: a block that must grow becomes at least twice as large,
// so that n appends cost O(n) in all. The buffer's own operations keep their
// exact growth. False when the bytes would take the size past 32 bits (then
// nothing is appended).
bool AppendWithRoomAhead(ByteBuffer& buffer, const void* data, std::uint32_t count);
