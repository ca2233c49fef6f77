/*
 * Manages one heap block with a size in use and a capacity that may be larger, and reads and
 * writes bytes, integers in either byte order, text and hex digits in it. Appends test the 32-bit
 * limit through Holds, get a larger block from Reallocate when the room is short, and only then
 * write and advance size_. Accessors at offsets go through InRange instead and never grow the
 * block. The size never exceeds the capacity, and a pointer obtained from Data() is dead once an
 * operation replaces or frees the block.
 */
#include "core/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/Debug.h"

namespace {

int AsInt(std::uint32_t v) { return static_cast<int>(v); }

// Answers -1 for a character that is no hex digit; ParseText tests for it before combining two
// values.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char kHexDigits[] = "0123456789ABCDEF";

// High half first: 0xA7 looks up index 10, then 7, and adds "A7".
void AppendHex(Vek::string& text, std::uint8_t b) {
  text += kHexDigits[b >> 4];
  text += kHexDigits[b & 0x0F];
}

}  // namespace

// The members start as null and 0, so the delete in Assign has nothing to free. The copy's
// capacity equals the size; spare room is not copied.
ByteBuffer::ByteBuffer(const ByteBuffer& other) { Assign(other.data_, other.size_); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Reallocate runs while size_ is still 0, so it keeps nothing and zeroes the whole block. It also
// writes size_, which is why the size is set after it.
ByteBuffer::ByteBuffer(std::uint32_t n) {
  Reallocate(n);
  size_ = n;
}

ByteBuffer::ByteBuffer(const void* data, std::uint32_t size) {
  if (data != nullptr && size > 0) Assign(data, size);
}

// The answer of ParseText is dropped: "0A1G" leaves the single byte 10, and a text of odd length
// leaves the buffer empty.
ByteBuffer::ByteBuffer(const Vek::string& hexText) { ParseText(hexText); }

ByteBuffer::~ByteBuffer() { delete[] data_; }

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
  if (this != &other) Assign(other.data_, other.size_);
  return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  // Moving onto itself would free the block and then keep the dangling pointer.
  if (this != &other) {
    delete[] data_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void ByteBuffer::Assign(const void* data, std::uint32_t size) {
  if (size == 0) {
    Clear();
    return;
  }
  // The source may lie in this buffer's own block: copy before freeing it.
  auto* block = new std::uint8_t[size];
  // A null source gives size zero bytes here, while the pointer constructor stays empty for one.
  if (data != nullptr)
    std::memcpy(block, data, size);
  else
    std::memset(block, 0, size);
  delete[] data_;
  data_ = block;
  size_ = capacity_ = size;
}

void ByteBuffer::Clear() {
  delete[] data_;
  data_ = nullptr;
  size_ = capacity_ = 0;
}

std::uint8_t* ByteBuffer::Data(std::uint32_t index) {
  return (data_ != nullptr && index < size_) ? data_ + index : nullptr;
}

const std::uint8_t* ByteBuffer::Data(std::uint32_t index) const {
  return (data_ != nullptr && index < size_) ? data_ + index : nullptr;
}

// With n below size_, the bytes past n are dropped and the size falls to n. The new block is
// filled before the old one is deleted, so a new that throws leaves the buffer as it was.
void ByteBuffer::Reallocate(std::uint32_t n, bool zeroed) {
  auto* block = new std::uint8_t[n];
  const std::uint32_t kept = size_ < n ? size_ : n;
  if (kept > 0) std::memcpy(block, data_, kept);
  if (zeroed) std::memset(block + kept, 0, n - kept);
  delete[] data_;
  data_ = block;
  capacity_ = n;
  size_ = kept;
}

bool ByteBuffer::Holds(std::uint64_t base, std::uint64_t count, const char* operation) {
  // Subtracting from the limit avoids a sum that could wrap, but needs a base no larger than
  // kLargestSize. With base 4294967290, a count of 5 passes and 6 is refused.
  if (count <= kLargestSize - base) return true;
  LogToViewer("%s %llu + %llu bytes are more than a buffer holds", operation, static_cast<unsigned long long>(base),
              static_cast<unsigned long long>(count));
  return false;
}

// The appends write the count bytes at once: the new room needs no zeros.
bool ByteBuffer::MakeRoom(std::uint64_t count, const char* operation) {
  if (!Holds(size_, count, operation)) return false;
  // Growth is to the exact total: size 10, capacity 12 and count 5 give a block of 15. The cast
  // loses nothing because Holds has passed.
  if (capacity_ - size_ < count) Reallocate(static_cast<std::uint32_t>(size_ + count), false);
  return true;
}

void ByteBuffer::AppendU8(std::uint8_t value) {
  if (!MakeRoom(1, "ByteBuffer::AppendU8")) return;
  data_[size_++] = value;
}

// Both bytes or neither.
void ByteBuffer::AppendU16(std::uint16_t value) {
  // Each AppendU8 tests only its own byte, so with one byte left below the limit the first would
  // succeed and the second fail. Testing for 2 here prevents that.
  if (!Holds(size_, 2, "ByteBuffer::AppendU16")) return;
  AppendU8(static_cast<std::uint8_t>(value));
  AppendU8(static_cast<std::uint8_t>(value >> 8));
}

void ByteBuffer::AppendU16NetworkOrder(std::uint16_t value) {
  if (!MakeRoom(2, "ByteBuffer::AppendU16NetworkOrder")) return;
  data_[size_++] = static_cast<std::uint8_t>(value >> 8);
  data_[size_++] = static_cast<std::uint8_t>(value);
}

void ByteBuffer::AppendU32(std::uint32_t value) {
  if (!MakeRoom(4, "ByteBuffer::AppendU32")) return;
  for (int i = 0; i < 4; ++i) data_[size_++] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ByteBuffer::AppendU32NetworkOrder(std::uint32_t value) {
  if (!MakeRoom(4, "ByteBuffer::AppendU32NetworkOrder")) return;
  // Top byte first: 0x11223344 is stored as 11 22 33 44, where AppendU32 stores 44 33 22 11.
  for (int i = 3; i >= 0; --i) data_[size_++] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ByteBuffer::AppendU64(std::uint32_t low, std::uint32_t high) {
  if (!MakeRoom(8, "ByteBuffer::AppendU64")) return;
  // The low half goes first, so the eight bytes read back through U64At as (high << 32) | low.
  for (int i = 0; i < 4; ++i) data_[size_++] = static_cast<std::uint8_t>(low >> (8 * i));
  for (int i = 0; i < 4; ++i) data_[size_++] = static_cast<std::uint8_t>(high >> (8 * i));
}

void ByteBuffer::AppendData(const void* data, std::uint32_t count) { Append(data, count, "ByteBuffer::AppendData"); }

bool ByteBuffer::Append(const void* data, std::uint32_t count, const char* operation) {
  if (data == nullptr || count == 0) return true;
  if (!Holds(size_, count, operation)) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const auto block = reinterpret_cast<std::uintptr_t>(data_);
  // Measured against the capacity, not the size, because spare bytes move with the block too. The
  // copy has a block of its own, so the second call does not come back here.
  if (data_ != nullptr && at >= block && at < block + capacity_) {
    // Appending the buffer to itself: the block may move while growing.
    const ByteBuffer copy(data, count);
    return Append(copy.data_, count, operation);
  }
  // Holds has passed for this count, so MakeRoom cannot refuse and its answer is not needed.
  MakeRoom(count, operation);
  std::memcpy(data_ + size_, data, count);
  size_ += count;
  return true;
}

void ByteBuffer::AppendData(const ByteBuffer& other) { AppendData(other.data_, other.size_); }

bool ByteBuffer::AppendData(const Vek::string& text) {
  return Append(text.CStr(), text.Length(), "ByteBuffer::AppendData");
}

// The length and the bytes, or nothing.
void ByteBuffer::AppendString(const Vek::string& text) {
  // Room for both parts is made at once, so neither append below can be refused or reallocate.
  // "abc" becomes 03 00 00 00 61 62 63.
  if (!MakeRoom(4 + std::uint64_t{text.Length()}, "ByteBuffer::AppendString")) return;
  AppendU32(text.Length());
  AppendData(text.CStr(), text.Length());
}

void ByteBuffer::AppendString(const std::u16string& text) {
  // The length counts 16-bit units, not bytes: u"Hi" becomes 02 00 00 00 48 00 69 00. Once this
  // test passes, the unit count also fits the 32-bit cast.
  if (!MakeRoom(4 + 2 * std::uint64_t{text.size()}, "ByteBuffer::AppendString")) return;
  AppendU32(static_cast<std::uint32_t>(text.size()));
  for (char16_t unit : text) {
    data_[size_++] = static_cast<std::uint8_t>(unit);
    data_[size_++] = static_cast<std::uint8_t>(unit >> 8);
  }
}

void ByteBuffer::AppendDigits(const Vek::string& text) {
  // Tested for the whole text first, so that no AppendU8 in the loop is refused half way.
  if (!Holds(size_, text.Length(), "ByteBuffer::AppendDigits")) return;
  Reserve(text.Length());
  for (unsigned i = 0; i < text.Length(); ++i) {
    const char c = text[i];
    AppendU8(c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0);
  }
}

ByteBuffer& ByteBuffer::operator+=(const ByteBuffer& other) {
  AppendData(other);
  return *this;
}

ByteBuffer ByteBuffer::operator+(const ByteBuffer& other) const {
  ByteBuffer sum(*this);
  // When the sum would pass the 32-bit limit this append is refused, and the result is a plain
  // copy of the left side.
  sum.AppendData(other);
  return sum;
}

bool ByteBuffer::InRange(std::uint32_t offset, std::uint32_t n, const char* operation) const {
  if (Fits(offset, n)) return true;
  LogToViewer("%s Index zu hoch (%d > %d)", operation, AsInt(offset), AsInt(size_));
  return false;
}

std::uint8_t ByteBuffer::ByteAt(std::uint32_t index) const {
  if (!InRange(index, 1, "ByteBuffer::ByteAt")) return 0;
  return data_[index];
}

void ByteBuffer::SetByteAt(std::uint32_t index, std::uint8_t value) {
  if (!InRange(index, 1, "ByteBuffer::SetByteAt")) return;
  data_[index] = value;
}

void ByteBuffer::SetDataAt(std::uint32_t offset, const void* data, std::uint32_t count) {
  if (!InRange(offset, count, "ByteBuffer::SetDataAt")) return;
  // The source may overlap the target inside this buffer, which memcpy does not allow.
  if (data != nullptr && count > 0) std::memmove(data_ + offset, data, count);
}

namespace {

// Starts at the last byte, the most significant: 34 12 gives 0x12, then 0x1234. Working byte by
// byte makes the result independent of the host's byte order and of alignment.
std::uint64_t ReadLittle(const std::uint8_t* p, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::uint64_t ReadBig(const std::uint8_t* p, int width) {
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

void WriteLittle(std::uint8_t* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fills from the back: for 0x1234 and width 2, p[1] gets 34 and then p[0] gets 12.
void WriteBig(std::uint8_t* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[width - 1 - i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Defined here and not in the header, so only code in this file can instantiate it. A new public
// accessor for another width belongs here too.
template <typename T>
T ByteBuffer::ValueAt(std::uint32_t offset, bool networkOrder, const char* operation) const {
  if (!InRange(offset, sizeof(T), operation)) return 0;
  const std::uint8_t* p = data_ + offset;
  return static_cast<T>(networkOrder ? ReadBig(p, sizeof(T)) : ReadLittle(p, sizeof(T)));
}

// T is deduced from the value, so the setter's parameter type decides the width: 2 bytes for
// std::uint16_t, 4 for std::uint32_t.
template <typename T>
void ByteBuffer::SetValueAt(std::uint32_t offset, T value, bool networkOrder, const char* operation) {
  if (!InRange(offset, sizeof(T), operation)) return;
  if (networkOrder)
    WriteBig(data_ + offset, value, sizeof(T));
  else
    WriteLittle(data_ + offset, value, sizeof(T));
}

std::uint16_t ByteBuffer::U16At(std::uint32_t offset) const {
  return ValueAt<std::uint16_t>(offset, false, "ByteBuffer::U16At");
}

std::uint16_t ByteBuffer::U16NetworkOrderAt(std::uint32_t offset) const {
  return ValueAt<std::uint16_t>(offset, true, "ByteBuffer::U16NetworkOrderAt");
}

std::uint32_t ByteBuffer::U32At(std::uint32_t offset) const {
  return ValueAt<std::uint32_t>(offset, false, "ByteBuffer::U32At");
}

std::uint32_t ByteBuffer::U32NetworkOrderAt(std::uint32_t offset) const {
  return ValueAt<std::uint32_t>(offset, true, "ByteBuffer::U32At");
}

std::uint64_t ByteBuffer::U64At(std::uint32_t offset) const {
  return ValueAt<std::uint64_t>(offset, false, "ByteBuffer::U64At");
}

std::uint64_t ByteBuffer::U64NetworkOrderAt(std::uint32_t offset) const {
  return ValueAt<std::uint64_t>(offset, true, "ByteBuffer::U64At");
}

void ByteBuffer::SetU16At(std::uint32_t offset, std::uint16_t value) {
  SetValueAt(offset, value, false, "ByteBuffer::SetU16At");
}

void ByteBuffer::SetU16NetworkOrderAt(std::uint32_t offset, std::uint16_t value) {
  SetValueAt(offset, value, true, "ByteBuffer::SetU16At");
}

void ByteBuffer::SetU32At(std::uint32_t offset, std::uint32_t value) {
  SetValueAt(offset, value, false, "ByteBuffer::SetU32At");
}

void ByteBuffer::Reserve(std::uint32_t n) {
  // A request within the capacity changes nothing, so pointers into the block stay valid.
  if (n > capacity_) Reallocate(n);
}

bool AppendWithRoomAhead(ByteBuffer& buffer, const void* data, std::uint32_t count) {
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  const auto block = reinterpret_cast<std::uintptr_t>(buffer.Data());
  const bool own = block != 0 && at >= block && at < block + buffer.Capacity();
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  const std::uint64_t need = std::uint64_t{buffer.Size()} + count;
  // Bytes of the buffer's own block would move with it: the append copies
  // them first. Beyond any block, the append itself decides.
  if (data != nullptr && !own && need > buffer.Capacity() && need <= kLargest) {
    // With size and capacity 100, a count of 10 reserves 200 and a count of 150 reserves 250.
    // Doubling is done in 64 bits and capped, since twice a capacity above 2 GiB no longer fits 32
    // bits.
    const std::uint64_t doubled = 2 * std::uint64_t{buffer.Capacity()};
    buffer.Reserve(static_cast<std::uint32_t>(std::min(std::max(need, doubled), kLargest)));
  }
  return buffer.Append(data, count, "ByteBuffer::AppendData");
}

// Within the capacity only size_ changes: after a cut from 10 to 4, Resize(10) shows the former
// bytes again. Only a newly allocated block brings zeros.
void ByteBuffer::Resize(std::uint32_t n) {
  if (n <= size_) {
    size_ = n;
    return;
  }
  Reserve(n);
  size_ = n;
}

void ByteBuffer::Grow(std::uint32_t n, bool take) {
  // Growth counts from the capacity, not the size, so the limit is tested against the capacity.
  if (!Holds(capacity_, n, "ByteBuffer::Grow")) return;
  Reallocate(capacity_ + n);
  // Spare room from before is taken in as well: size 10, capacity 16 and n 4 give size 20, with
  // the last 10 bytes zero.
  if (take) size_ = capacity_;
}

bool ByteBuffer::Truncate(std::uint32_t n) {
  if (n > size_) {
    LogToViewer("ByteBuffer::Truncate Trying to trunc %d bytes of %d", AsInt(n), AsInt(size_));
    return false;
  }
  size_ -= n;
  return true;
}

// n is the size to keep, where Truncate takes the number to drop: of 10 bytes, TruncateAt(3)
// leaves 3 and Truncate(3) leaves 7.
bool ByteBuffer::TruncateAt(std::uint32_t n) {
  if (n > size_) {
    LogToViewer("ByteBuffer::TruncateAt Trying to trunc %d to %d bytes", AsInt(size_), AsInt(n));
    return false;
  }
  size_ = n;
  return true;
}

bool ByteBuffer::TruncateFront(std::uint32_t n) {
  if (n > size_) {
    LogToViewer("ByteBuffer::TruncateFront Trying to trunc %d bytes of %d", AsInt(n), AsInt(size_));
    return false;
  }
  // The ranges can overlap, hence memmove: with 10 bytes and n 3, bytes 3 to 9 move to 0 to 6.
  // When everything is dropped there is nothing to move.
  if (n > 0 && n < size_) std::memmove(data_, data_ + n, size_ - n);
  size_ -= n;
  return true;
}

// Candidates are the places of the pattern's first byte; the last place a
// match can start is counted from the end, which cannot wrap.
int ByteBuffer::Find(const ByteBuffer& pattern) const {
  if (pattern.size_ > size_) return -1;
  if (pattern.size_ == 0) return 0;
  const std::uint8_t* const last = data_ + (size_ - pattern.size_);
  for (const std::uint8_t* at = data_; at <= last; ++at) {
    // The + 1 includes the last place itself: 10 bytes and a pattern of 3 give 8 starting places,
    // 0 to 7. A candidate that fails memcmp resumes the search one byte further on.
    at = static_cast<const std::uint8_t*>(std::memchr(at, pattern.data_[0], static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) break;
    if (std::memcmp(at, pattern.data_, pattern.size_) == 0) return AsInt(static_cast<std::uint32_t>(at - data_));
  }
  return -1;
}

int ByteBuffer::Find(std::uint8_t value, std::uint32_t from) const {
  if (data_ == nullptr) return -1;
  // A start at or past the size skips the loop and answers -1.
  for (std::uint32_t i = from; i < size_; ++i)
    if (data_[i] == value) return AsInt(i);
  return -1;
}

int ByteBuffer::Compare(const ByteBuffer& other) const { return Compare(other.data_, other.size_); }

int ByteBuffer::Compare(const void* data, std::uint32_t count) const {
  if (size_ == 0) return -1;
  if (data == nullptr || count == 0) return 1;
  // Length decides before content: 01 02 03 is larger than FF. This is not dictionary order.
  if (size_ != count) return size_ < count ? -1 : 1;
  const int c = std::memcmp(data_, data, count);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ByteBuffer ByteBuffer::SubBuffer(std::uint32_t from) const {
  // Also keeps size_ - from below from wrapping.
  if (from >= size_) return ByteBuffer();
  return ByteBuffer(data_ + from, size_ - from);
}

ByteBuffer ByteBuffer::SubBuffer(std::uint32_t from, std::uint32_t count) const {
  // A range reaching past the end gives an empty buffer, not a shortened one: of 10 bytes, from 8
  // with count 3 yields nothing.
  if (!Fits(from, count)) return ByteBuffer();
  return ByteBuffer(data_ + from, count);
}

Vek::string ByteBuffer::ToText() const { return ToHexString(0); }

Vek::string ByteBuffer::ToHexString(std::uint32_t index, int count) const {
  Vek::string text;
  if (index >= size_) return text;
  std::uint32_t n = size_ - index;
  // A count past the end is cut to what is there. The sign is tested first, because a negative
  // count would turn into a huge unsigned number.
  if (count >= 0 && static_cast<std::uint32_t>(count) < n) n = static_cast<std::uint32_t>(count);
  text.Reserve(2 * n);
  for (std::uint32_t i = 0; i < n; ++i) AppendHex(text, data_[index + i]);
  return text;
}

bool ByteBuffer::ParseText(const Vek::string& text) {
  const unsigned length = text.Length();
  if (length % 2 != 0) return false;
  if (!Holds(size_, length / 2, "ByteBuffer::ParseText")) return false;
  Reserve(length / 2);
  for (unsigned i = 0; i < length; i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    // "7F" gives 7 * 16 + 15 = 127.
    AppendU8(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

Vek::string ByteBuffer::ToString() const {
  if (size_ == 0) return Vek::string();
  // The size is passed along because the block has no terminating zero.
  return Vek::string(reinterpret_cast<const char*>(data_), size_);
}
