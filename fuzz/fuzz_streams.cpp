// Feeds arbitrary bytes to every typed reader of IIOStream over a
// MemoryStream (each reader alone to the end of the data, and all of them
// mixed, chosen by the data itself), and to the hex-text parsing of
// ByteBuffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"

namespace {

constexpr int kReaders = 19;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Runs reader number op once; the buffer size for the two caller-buffer
// readers comes from the data too.
void RunReader(MemoryStream& s, int op, std::uint32_t bufferSize) {
  const std::int64_t before = s.GetPosition();
  switch (op) {
    case 0: s.ReadU8(); break;
    case 1: s.ReadU16(); break;
    case 2: s.ReadU32(); break;
    case 3: s.ReadU64(); break;
    case 4: s.ReadI32(); break;
    case 5: s.ReadDWord(); break;
    case 6: s.ReadF32(); break;
    case 7: {
      std::u16string line;
      if (!s.ReadLine(line)) Check(line.empty());
      for (char16_t c : line) Check(c != 0x0A && c != 0x0D);
      break;
    }
    case 8: {
      Vek::string line;
      if (!s.ReadLine(line)) Check(line.Length() == 0);
      for (unsigned i = 0; i < line.Length(); ++i) Check(line[i] != '\n');
      break;
    }
    case 9: {
      // An exact-size heap buffer: a write past it is caught.
      std::vector<char> buffer(bufferSize);
      const bool ok = s.ReadLine(buffer.data(), bufferSize);
      if (bufferSize > 0) Check(ok && std::string(buffer.data(), bufferSize).find('\0') != std::string::npos);
      break;
    }
    case 10: {
      Vek::string text;
      const int n = s.ReadString(text);
      Check(n >= 0 && static_cast<unsigned>(n) == text.Length());
      break;
    }
    case 11: s.ReadString(); break;
    case 12: {
      std::vector<char> buffer(bufferSize);
      const int n = s.ReadZeroString(buffer.data(), bufferSize);
      Check(bufferSize == 0 ? n == 0 : (n >= 1 && static_cast<std::uint32_t>(n) <= bufferSize && buffer[n - 1] == 0));
      break;
    }
    case 13: {
      std::u16string text;
      const int n = s.ReadWString(text);
      Check(n >= 0 && static_cast<std::size_t>(n) == text.size());
      break;
    }
    case 14: s.ReadWString(); break;
    case 15: {
      std::vector<std::uint8_t> block(bufferSize);
      Check(s.ReadBlock(block.data(), bufferSize) <= bufferSize);
      break;
    }
    case 16: s.SetPosition(static_cast<std::int32_t>(s.ReadU32()), s.ReadU8() % 4); break;
    case 17: s.SetPosition(static_cast<std::int64_t>(s.ReadU64()), s.ReadU8() % 4); break;
    default: Check(s.WriteU32(0) == 0); break;  // a reading stream takes no writes and says so
  }
  if (op < 16) Check(s.GetPosition() >= before);
  Check(s.GetPosition() >= 0 && static_cast<std::uint64_t>(s.GetPosition()) <= s.GetSize());
}

void EachReaderAlone(const std::uint8_t* data, std::uint32_t size) {
  for (int op = 0; op < kReaders; ++op) {
    if (op == 16 || op == 17) continue;  // seeks could loop forever
    MemoryStream s(data, size, 1);
    for (unsigned steps = 0; !s.IsEOF() && steps <= size + 1; ++steps) RunReader(s, op, 1 + steps % 7);
  }
}

void MixedReaders(const std::uint8_t* data, std::uint32_t size) {
  MemoryStream s(data, size, 5);
  for (unsigned steps = 0; steps < 4 * size + 8; ++steps) {
    const std::uint8_t op = s.ReadU8();
    if (s.IsEOF()) break;
    RunReader(s, op % kReaders, s.ReadU8() % 40);
  }
}

void HexText(const std::uint8_t* data, std::uint32_t size) {
  const Vek::string text(reinterpret_cast<const char*>(data), size);
  ByteBuffer parsed;
  const bool ok = parsed.ParseText(text);
  Check(parsed.Size() <= size / 2);
  if (ok) Check(parsed.IsEmpty() || parsed.ToText() == ToUpper(text));
  ByteBuffer fromText(text);
  Check(fromText.Size() == parsed.Size());

  // Every byte string survives the round trip through its text form.
  const ByteBuffer bytes(data, size);
  ByteBuffer back;
  Check(back.ParseText(bytes.ToText()));
  Check(bytes.IsEmpty() ? back.IsEmpty() : back == bytes);
  if (size >= 4) {
    const std::uint32_t offset = bytes.U32At(0);
    bytes.U64At(offset);
    bytes.U16NetworkOrderAt(offset);
    Check(bytes.SubBuffer(offset, bytes.U32At(size - 4)).Size() <= size);
    Check(bytes.ToHexString(offset % (size + 1), static_cast<int>(data[0]) - 128).Length() <= 2 * size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const auto n = static_cast<std::uint32_t>(size);
  EachReaderAlone(data, n);
  MixedReaders(data, n);
  HexText(data, n);
  return 0;
}
