// The text and number conversions on arbitrary bytes: character sets must
// round-trip where the forms allow it, numbers must read back as written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/ByteBuffer.h"
#include "core/Conversion.h"

namespace C = Vek::Conversion;

namespace {

// Traps instead of using assert, so a failed check still stops the run in a build that defines
// NDEBUG.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CharacterSets(const Vek::string& bytes, const std::u16string& units) {
  // What UTF-8 decoding keeps is valid: encoding it and decoding again changes
  // nothing.
  const std::u16string decoded = C::UTF8ToUTF16(bytes);
  const Vek::string encoded = C::UTF16ToUTF8(decoded);
  // Bad bytes may only be dropped: a decoder that put U+FFFD, three bytes in UTF-8, for a single
  // bad byte would trap here.
  Check(encoded.Length() <= bytes.Length());
  Check(C::UTF8ToUTF16(encoded) == decoded);
  // The units may hold unpaired surrogates, so the round trip is compared with their first
  // encoding, not with the units themselves.
  Check(C::UTF16ToUTF8(C::UTF8ToUTF16(C::UTF16ToUTF8(units))) == C::UTF16ToUTF8(units));
  // Latin-1 holds every byte.
  Check(C::UTF8ToLatin1(C::Latin1ToUTF8(bytes)) == bytes);
  Check(C::UTF16ToUTF8(C::Latin1ToUTF16(bytes)) == C::Latin1ToUTF8(bytes));
  Check(C::ToWide(bytes).size() == bytes.Length());
  C::ToNarrow(units);
  C::UTF8ToLatin1(bytes);
}

void Numbers(const Vek::string& text, const std::u16string& wide, const std::uint8_t* data, std::size_t size) {
  // The results are ignored, since arbitrary text has no expected value; 0 and -5 try bases that
  // are no ordinary radix.
  for (int base : {10, 16, 0, 2, 36, -5}) {
    C::ToSigned(text, base);
    C::ToUnsigned(text, base);
    C::ToInt32(wide, base);
    C::ToUInt8(text, base);
    C::ToInt16(wide, base);
  }
  C::ToFloat(text);
  C::ToDouble(wide);
  C::ToBool(text);
  C::ToBool(wide);
  C::FromDouble(static_cast<double>(C::ToFloat(text)));
  C::FromDouble<std::u16string>(C::ToDouble(wide));

  std::int64_t n = 0;
  // Inputs under 8 bytes leave the other bytes of n zero.
  std::memcpy(&n, data, size < 8 ? size : 8);
  Check(C::ToSigned(C::ToDecimal(n)) == n);
  const auto u = static_cast<std::uint64_t>(n);
  // The prefix must win over the base passed: for u = 16 the text "0x10" has to read as 16 despite
  // base 10.
  Check(C::ToUnsigned(Vek::string("0x") + C::ToHex(u), 10) == u);
  Check(C::ToSigned(C::ToDecimal<std::u16string>(n)) == n);
  // Widths run from -4 to 19, past the 16 digits of a 64-bit value; size 30 gives 30 % 24 - 4 = 2.
  const int width = static_cast<int>(size % 24) - 4;
  C::ToHex<std::u16string>(u, width);

  // Bytes to hexadecimal text and back.
  const auto count = static_cast<unsigned>(size);
  const Vek::string hex = C::BytesToHex(data, count);
  Check(hex.Length() == 2 * count);
  bool error = false;
  const ByteBuffer back = C::HexToBytes(hex, hex.Length(), false, &error);
  Check(!error && back.Size() == count && (count == 0 || std::memcmp(back.Data(), data, count) == 0));
  C::HexToBytes(text, count % 40, (size & 1) != 0, &error);
  C::HexToBytes(n, count % 40, (size & 2) != 0, &error);
  C::BCDToText(data, count);
  C::BCDToInt64(data, count, (size & 1) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const Vek::string text(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  std::u16string units(size / 2, u'\0');
  // Low byte first: 41 00 becomes 'A'. An odd last byte is left out.
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  CharacterSets(text, units);
  Numbers(text, units, data, size);
  return 0;
}
