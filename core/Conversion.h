// Vek::Conversion: the library's own, locale-independent conversions between
// character sets (UTF-8, UTF-16, Latin-1) and between numbers and text.
//
// Narrow text is UTF-8 in a Vek::string; wide text is UTF-16 in a
// std::u16string. Nothing here looks at the C locale or the system's code
// pages, and nothing reports an error except HexToBytes, through its flag.
#pragma once

#include <cstdint>
#include <string>

#include "core/String.h"

class ByteBuffer;  // core/ByteBuffer.h

namespace Vek::Conversion {

// ---- Character sets ------------------------------------------------------

// Strict UTF-8 decoding: overlong forms, encoded surrogates, values above
// 0x10FFFF, stray continuation bytes and sequences cut short are dropped.
std::u16string UTF8ToUTF16(const Vek::string& text);
// Unpaired surrogates are dropped; a unit 0 becomes a 0 byte in the string.
Vek::string UTF16ToUTF8(const std::u16string& text);

Vek::string Latin1ToUTF8(const Vek::string& text);
std::u16string Latin1ToUTF16(const Vek::string& text);
// Decodes like UTF8ToUTF16; characters above 0xFF are dropped.
Vek::string UTF8ToLatin1(const Vek::string& text);

// Either kind of string as narrow text: wide text is encoded as UTF-8.
Vek::string ToNarrow(const Vek::string& text);
Vek::string ToNarrow(const char* text);
Vek::string ToNarrow(const std::u16string& text);

// Either kind of string as wide text: narrow bytes are widened one by one
// (each byte becomes the unit of the same value); UTF-8 is not decoded.
std::u16string ToWide(const std::u16string& text);
std::u16string ToWide(const Vek::string& text);
std::u16string ToWide(const char* text);

// ---- Numbers and text ----------------------------------------------------
//
// Integer text: a leading "0x" (lower-case x) or '#' selects base 16, then
// blanks are skipped. Reading stops at the first character that is not a
// digit; a text without digits gives 0. Values wrap around modulo 2^64.

// Decimal text takes a '-' only at position 0 of the text; hexadecimal text
// has no sign.
std::int64_t ToSigned(const Vek::string& text, int base = 10);
std::int64_t ToSigned(const std::u16string& text, int base = 10);
// Like ToSigned, but a text whose number does not begin with a digit or '-'
// gives 0, and a leading '-' gives the two's complement ("-1" is all bits set).
std::uint64_t ToUnsigned(const Vek::string& text, int base = 10);
std::uint64_t ToUnsigned(const std::u16string& text, int base = 10);

// The same, cut to a narrower type.
std::int32_t ToInt32(const Vek::string& text, int base = 10);
std::int32_t ToInt32(const std::u16string& text, int base = 10);
std::uint32_t ToUInt32(const Vek::string& text, int base = 10);
std::uint32_t ToUInt32(const std::u16string& text, int base = 10);
std::int16_t ToInt16(const Vek::string& text, int base = 10);
std::int16_t ToInt16(const std::u16string& text, int base = 10);
std::uint16_t ToUInt16(const Vek::string& text, int base = 10);
std::uint16_t ToUInt16(const std::u16string& text, int base = 10);
std::int8_t ToInt8(const Vek::string& text, int base = 10);
std::int8_t ToInt8(const std::u16string& text, int base = 10);
std::uint8_t ToUInt8(const Vek::string& text, int base = 10);
std::uint8_t ToUInt8(const std::u16string& text, int base = 10);

// The functions below that only produce text give narrow text by default;
// ask for wide text with ToDecimal<std::u16string>(n) and the like.

// "0" for zero, otherwise the digits with '-' in front of negative numbers.
template <class Text = Vek::string>
Text ToDecimal(std::int64_t n);
// Upper-case digits, a whole byte (two digits) at a time. A width above 0 is
// the minimum digit count; width 0 removes leading zeros ("0" stays).
template <class Text = Vek::string>
Text ToHex(std::uint64_t n, int width = 0);
// Two upper-case digits per byte, high nibble first, no separators.
template <class Text = Vek::string>
Text BytesToHex(const void* bytes, unsigned count);

// Hexadecimal text to bytes, two digits a byte, high nibble first. Uses
// count digits when pad is set (zeros in front of a shorter text) or when
// count is below the text's length, else the whole text; an odd number of
// digits is rounded up and a missing last digit gives a low nibble 0xF. A
// character that is no hex digit stops the conversion and sets *error (it is
// never cleared); the bytes converted before it are the result.
ByteBuffer HexToBytes(const Vek::string& text, unsigned count, bool pad, bool* error = nullptr);
// The number's decimal digits read as hexadecimal: packed BCD, so 1234 gives
// 0x12 0x34. A negative number gives no bytes (its '-' sets *error).
ByteBuffer HexToBytes(std::int64_t number, unsigned count, bool pad, bool* error = nullptr);

// Packed BCD: each nibble, high first, as the character '0' + nibble.
Vek::string BCDToText(const void* bytes, unsigned count);
// Packed BCD as a number; a high nibble 0xD in the first byte is a sign
// nibble: skipped, and when isSigned is set the result is negated.
std::int64_t BCDToInt64(const void* bytes, unsigned count, bool isSigned);
Vek::string BCDToText(const ByteBuffer& bytes);
std::int64_t BCDToInt64(const ByteBuffer& bytes, bool isSigned);

// True for "Y", "YES", "TRUE", "1" and "J" in any letter case, as the whole
// text; false for anything else.
bool ToBool(const Vek::string& text);
bool ToBool(const std::u16string& text);

// Real numbers: blanks are skipped, a '-' anywhere flips the sign of the
// number (or, after 'e', of the exponent), the first other character ends
// the text. An empty text gives 0.
float ToFloat(const Vek::string& text);
float ToFloat(const std::u16string& text);
double ToDouble(const std::u16string& text);
// The integer part, a '.', and for magnitudes below 1 the leading fraction
// digits up to the first non-zero one.
template <class Text = Vek::string>
Text FromDouble(double x);

extern template Vek::string ToDecimal<Vek::string>(std::int64_t);
extern template std::u16string ToDecimal<std::u16string>(std::int64_t);
extern template Vek::string ToHex<Vek::string>(std::uint64_t, int);
extern template std::u16string ToHex<std::u16string>(std::uint64_t, int);
extern template Vek::string BytesToHex<Vek::string>(const void*, unsigned);
extern template std::u16string BytesToHex<std::u16string>(const void*, unsigned);
extern template Vek::string FromDouble<Vek::string>(double);
extern template std::u16string FromDouble<std::u16string>(double);

}  // namespace Vek::Conversion
