/*
 * Builds typed values, lines and strings on ReadBlock and WriteBlock, which a concrete stream
 * supplies. Readers return zero for a value that does not arrive whole, so their loops test IsEOF
 * after each read and before using the result. A ReadBlock that comes up short must therefore set
 * eof_, or a line loop could run forever. Writers report byte counts, while the counted string
 * readers report characters or UTF-16 units.
 */
#include "core/IOStream.h"

#include <bit>
#include <cstring>

// ReadValue and WriteValue copy a value's memory as it lies, so another byte order would change
// the file format.
static_assert(std::endian::native == std::endian::little,
              "the stream encoding is the little-endian image of each value");

bool IIOStream::Open(const char*, int) { return false; }
void IIOStream::Close() { open_ = false; }
bool IIOStream::IsEOF() const { return eof_; }
bool IIOStream::Flush() { return false; }
bool IIOStream::IsOpen() const { return false; }
std::uint64_t IIOStream::GetSize() const { return 0; }
int IIOStream::LastError() const { return -1; }
int IIOStream::WriteBlock(const void*, std::uint32_t) { return 0; }
int IIOStream::SetPosition(std::int64_t, int) { return 0; }
std::int64_t IIOStream::GetPosition() const { return 0; }

template <typename T>
T IIOStream::ReadValue() {
  T value{};
  // A partial value is dropped, not returned half filled: with 3 bytes left in a file, ReadU32
  // uses them up and answers 0. As 0 is also valid data, only IsEOF tells the two apart.
  if (ReadBlock(&value, sizeof(T)) != sizeof(T)) return T{};
  return value;
}

template <typename T>
int IIOStream::WriteValue(T value) {
  return WriteBlock(&value, sizeof(T));
}

std::uint8_t IIOStream::ReadU8() { return ReadValue<std::uint8_t>(); }
std::uint16_t IIOStream::ReadU16() { return ReadValue<std::uint16_t>(); }
std::uint32_t IIOStream::ReadU32() { return ReadValue<std::uint32_t>(); }
std::uint64_t IIOStream::ReadU64() { return ReadValue<std::uint64_t>(); }
std::int32_t IIOStream::ReadI32() { return ReadValue<std::int32_t>(); }
std::uint32_t IIOStream::ReadDWord() { return ReadValue<std::uint32_t>(); }
float IIOStream::ReadF32() { return ReadValue<float>(); }

int IIOStream::WriteU8(std::uint8_t value) { return WriteValue(value); }
int IIOStream::WriteU16(std::uint16_t value) { return WriteValue(value); }
int IIOStream::WriteU32(std::uint32_t value) { return WriteValue(value); }
int IIOStream::WriteU64(std::uint64_t value) { return WriteValue(value); }
int IIOStream::WriteI32(std::int32_t value) { return WriteValue(value); }
int IIOStream::WriteDWord(std::uint32_t value) { return WriteValue(value); }
int IIOStream::WriteF32(float value) { return WriteValue(value); }

// A CR is held until the next byte shows whether it belongs to a line end: "a\r\n" gives "a", but
// "a\rb" keeps its CR.
bool IIOStream::ReadLine(Vek::string& out) {
  out.Clear();
  bool heldCR = false;
  std::uint8_t c = ReadU8();
  while (!IsEOF()) {
    if (c == 0x0A) return true;
    if (heldCR) {
      out += '\r';
      heldCR = false;
    }
    if (c == 0x0D)
      heldCR = true;
    else
      out += static_cast<char>(c);
    c = ReadU8();
  }
  // A last line without LF still counts. An empty line has already answered true above, so false
  // means that the stream ended with no text collected.
  return out.Length() > 0;
}

// Unlike the byte version, this drops each CR wherever it stands, so "a\rb" gives "ab".
bool IIOStream::ReadLine(std::u16string& out) {
  out.clear();
  char16_t c = ReadU16();
  while (!IsEOF()) {
    if (c == 0x000A) return true;
    if (c != 0x000D) out.push_back(c);
    c = ReadU16();
  }
  return !out.empty();
}

// One place is kept for the closing zero, so a size of 4 stores at most 3 characters; skipped CRs
// take no room. False means an unusable buffer, not the end of the stream.
bool IIOStream::ReadLine(char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  std::uint32_t stored = 0;
  std::uint8_t c = ReadU8();
  if (!IsEOF()) {
    while (stored < size - 1 && c != 0x0A) {
      if (c != 0x0D) buffer[stored++] = static_cast<char>(c);
      c = ReadU8();
      if (IsEOF()) break;
    }
  }
  buffer[stored] = 0;
  return true;
}

int IIOStream::ReadZeroString(char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  std::uint32_t stored = 0;
  std::uint8_t c = ReadU8();
  while (!IsEOF() && c != 0 && stored < size - 1) {
    buffer[stored++] = static_cast<char>(c);
    c = ReadU8();
  }
  buffer[stored] = 0;
  // Counts the closing zero: "abc" answers 4 and an empty string 1, which leaves 0 for an unusable
  // buffer.
  return static_cast<int>(stored + 1);
}

namespace {

// A count, then up to that many units from read, each handed to append,
// stopping where the stream ends; answers the units read. The announced
// count comes from the data, so no room is reserved for it: the text grows
// only by what actually arrives.
template <typename Read, typename Append>
int ReadCounted(IIOStream& stream, Read read, Append append) {
  const std::uint32_t count = stream.ReadU32();
  std::uint32_t units = 0;
  while (units < count) {
    const auto c = read();
    // Tested before append, since the zero read at the end is not data. A count of 10 with 4
    // single-byte units left appends 4 and answers 4.
    if (stream.IsEOF()) break;
    append(c);
    ++units;
  }
  return static_cast<int>(units);
}

}  // namespace

int IIOStream::ReadString(Vek::string& out) {
  out.Clear();
  return ReadCounted(
      *this, [this] { return ReadU8(); }, [&out](std::uint8_t c) { out += static_cast<char>(c); });
}

// The unit count is dropped here, so a text cut short shows only through IsEOF.
Vek::string IIOStream::ReadString() {
  Vek::string text;
  ReadString(text);
  return text;
}

int IIOStream::ReadWString(std::u16string& out) {
  out.clear();
  return ReadCounted(
      *this, [this] { return ReadU16(); }, [&out](char16_t c) { out.push_back(c); });
}

std::u16string IIOStream::ReadWString() {
  std::u16string text;
  ReadWString(text);
  return text;
}

// The low byte of 0x0A0D is stored first, which makes the line end CR LF. It is included in the
// answer: "abc" gives 5.
int IIOStream::WriteLine(const Vek::string& text) { return WriteBlock(text.CStr(), text.Length()) + WriteU16(0x0A0D); }

int IIOStream::WriteLine(const char* text) {
  // A null text counts as empty and yields just the line end.
  const std::uint32_t length = text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
  return WriteBlock(text, length) + WriteU16(0x0A0D);
}

// The prefix counts bytes and no closing zero is written. "abc" answers 7 here, while ReadString
// answers 3 for it.
int IIOStream::WriteString(const Vek::string& text) {
  return WriteU32(text.Length()) + WriteBlock(text.CStr(), text.Length());
}

int IIOStream::WriteZeroString(const char* text) {
  std::uint32_t length = 0;
  if (text != nullptr && text[0] != 0) {
    length = static_cast<std::uint32_t>(std::strlen(text));
    WriteBlock(text, length);
  }
  return static_cast<int>(length) + WriteU8(0);
}

int IIOStream::WriteWString(const std::u16string& text) {
  const auto count = static_cast<std::uint32_t>(text.size());
  // The prefix counts UTF-16 units but WriteBlock takes bytes, hence the doubling: two units
  // answer 4 + 4 = 8.
  return WriteU32(count) + WriteBlock(text.data(), count * 2u);
}
