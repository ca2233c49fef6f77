// Numbers to text and back, by fixed rules that never consult the locale.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/Conversion.h"
#include "core/ConversionDetail.h"

namespace Vek::Conversion {

namespace {

// Read access to narrow and wide text alike: unit i as an unsigned value.
struct Units {
  // The view borrows the text's storage, so the text must outlive it unchanged. One constructor
  // leaves wide null, the other narrow, and operator[] tells the two kinds apart by testing
  // narrow.
  const unsigned char* narrow = nullptr;
  const char16_t* wide = nullptr;
  std::size_t size = 0;

  explicit Units(const Vek::string& s) : narrow(reinterpret_cast<const unsigned char*>(s.CStr())), size(s.Length()) {}
  explicit Units(const std::u16string& s) : wide(s.data()), size(s.size()) {}

  // There is no bounds check: callers compare i with size first. Narrow bytes are read as unsigned
  // char, so 0xE9 arrives as 233 and not as a negative number.
  std::uint32_t operator[](std::size_t i) const { return narrow ? narrow[i] : wide[i]; }
};

bool IsDecimal(std::uint32_t c) { return c >= '0' && c <= '9'; }

// The prefixes and blanks in front of an integer: where its digits begin and
// which base they are read in.
struct IntegerStart {
  // May equal the text's size, when nothing follows the prefix and blanks.
  std::size_t pos;
  bool hex;
};

IntegerStart ReadPrefix(const Units& t, int base) {
  // A prefix overrides base, and a base other than 16 means decimal. For "# 1F" the '#' sets pos
  // to 1, the blank moves it to 2, and 1F is read as 31.
  IntegerStart start{0, base == 16};
  if (t.size >= 2 && t[0] == '0' && t[1] == 'x') {
    start = {2, true};
  } else if (t.size >= 1 && t[0] == '#') {
    start = {1, true};
  }
  while (start.pos < t.size && t[start.pos] == ' ') ++start.pos;
  return start;
}

std::uint64_t ReadHexDigits(const Units& t, std::size_t pos) {
  std::uint64_t value = 0;
  for (; pos < t.size; ++pos) {
    const int digit = detail::HexDigitValue(t[pos]);
    if (digit < 0) break;
    // Unsigned arithmetic lets high digits fall off the top, so of 17 digits the last 16 remain.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

std::int64_t SignedOf(const Units& t, int base) {
  const IntegerStart start = ReadPrefix(t, base);
  if (start.hex) return static_cast<std::int64_t>(ReadHexDigits(t, start.pos));
  std::size_t pos = start.pos;
  // The sign counts only if no blank was skipped: " -5" has pos 1, so the digit loop stops at the
  // '-' at once and the result is 0.
  const bool negative = pos == 0 && t.size > 0 && t[0] == '-';
  if (negative) ++pos;
  // Summing up unsigned avoids signed overflow, which is undefined. It also lets
  // "-9223372036854775808" through, whose magnitude does not fit the signed type.
  std::uint64_t value = 0;
  for (; pos < t.size && IsDecimal(t[pos]); ++pos) value = value * 10 + (t[pos] - '0');
  return static_cast<std::int64_t>(negative ? 0 - value : value);
}

std::uint64_t UnsignedOf(const Units& t, int base) {
  const IntegerStart start = ReadPrefix(t, base);
  // Guards the read of t[start.pos]; for "0x" that position is already past the end.
  if (start.pos >= t.size) return 0;
  const std::uint32_t first = t[start.pos];
  // A '-' after a hexadecimal prefix passes this test, but ReadHexDigits then stops at it and
  // gives 0.
  if (!IsDecimal(first) && first != '-' && !(start.hex && detail::HexDigitValue(first) >= 0)) return 0;
  if (start.hex) return ReadHexDigits(t, start.pos);
  const bool negative = start.pos == 0 && first == '-';
  std::uint64_t value = 0;
  for (std::size_t pos = start.pos; pos < t.size; ++pos) {
    const std::uint32_t c = t[pos];
    if (IsDecimal(c)) {
      value = value * 10 + (c - '0');
    } else if (c != '-') {
      break;  // a '-' inside the number is passed over
    }
  }
  return negative ? 0 - value : value;
}

// One pass over the text collects mantissa, exponent and both signs, and the power of ten is
// applied once at the end. "12.5e-1" gives mantissa 12 + 5 * 0.1 = 12.5 and exponent 1 with its
// sign set, so the result is 12.5 / 10 = 1.25.
double RealOf(const Units& t) {
  double mantissa = 0.0;
  // The weight of the next fraction digit: 0.1, then 0.01 and so on.
  double place = 0.1;
  std::int64_t exponent = 0;
  bool beforePoint = true;
  bool inExponent = false;
  bool negative = false;
  bool negativeExponent = false;
  for (std::size_t i = 0; i < t.size; ++i) {
    const std::uint32_t c = t[i];
    if (c == ' ') continue;
    if (c == '-') {
      (inExponent ? negativeExponent : negative) = !(inExponent ? negativeExponent : negative);
    } else if (c == '.') {
      // A second point changes nothing, so "1.2.3" reads as 1.23. Exponent digits are tested for
      // first and ignore this flag.
      beforePoint = false;
    } else if (c == 'e' || c == 'E') {
      inExponent = true;
    } else if (IsDecimal(c)) {
      const unsigned digit = c - '0';
      // The limit below is checked before a digit is added, so exponent stays at or below 999999
      // and cannot overflow.
      if (inExponent) {
        // Far beyond any double's range already; stop growing.
        if (exponent < 100000) exponent = exponent * 10 + digit;
      } else if (beforePoint) {
        mantissa = mantissa * 10.0 + digit;
      } else {
        mantissa += digit * place;
        place *= 0.1;
      }
    } else {
      break;
    }
  }
  // The early return also keeps the sign of a zero, so "-0" gives negative zero.
  if (mantissa == 0.0) return negative ? -0.0 : 0.0;  // 0e999 is no NaN
  // Dividing for negative exponents keeps values such as 1.5e-3 exact to
  // the last bit; the result is the same power of ten applied.
  const double scale = std::pow(10.0, static_cast<double>(exponent));
  // When scale overflows to infinity, "1e400" becomes infinity and "1e-400" becomes 0.
  double value = negativeExponent ? mantissa / scale : mantissa * scale;
  return negative ? -value : value;
}

template <class Text>
void Put(Text& out, char c) {
  out += c;
}
// Must stand before the first use with wide text. The step through unsigned char stops a negative
// char from being sign-extended into a unit such as 0xFFE9.
template <>
void Put(std::u16string& out, char c) {
  out.push_back(static_cast<unsigned char>(c));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// ---- integers from text --------------------------------------------------

std::int64_t ToSigned(const Vek::string& text, int base) { return SignedOf(Units(text), base); }
std::int64_t ToSigned(const std::u16string& text, int base) { return SignedOf(Units(text), base); }
std::uint64_t ToUnsigned(const Vek::string& text, int base) { return UnsignedOf(Units(text), base); }
std::uint64_t ToUnsigned(const std::u16string& text, int base) { return UnsignedOf(Units(text), base); }

// The narrower types keep the low bits and do not clamp: "4294967297" gives 1 here.
std::int32_t ToInt32(const Vek::string& text, int base) { return static_cast<std::int32_t>(ToSigned(text, base)); }
std::int32_t ToInt32(const std::u16string& text, int base) { return static_cast<std::int32_t>(ToSigned(text, base)); }
std::uint32_t ToUInt32(const Vek::string& text, int base) { return static_cast<std::uint32_t>(ToUnsigned(text, base)); }
std::uint32_t ToUInt32(const std::u16string& text, int base) {
  return static_cast<std::uint32_t>(ToUnsigned(text, base));
}
std::int16_t ToInt16(const Vek::string& text, int base) { return static_cast<std::int16_t>(ToSigned(text, base)); }
std::int16_t ToInt16(const std::u16string& text, int base) { return static_cast<std::int16_t>(ToSigned(text, base)); }
std::uint16_t ToUInt16(const Vek::string& text, int base) { return static_cast<std::uint16_t>(ToUnsigned(text, base)); }
std::uint16_t ToUInt16(const std::u16string& text, int base) {
  return static_cast<std::uint16_t>(ToUnsigned(text, base));
}
// "200" gives -56, which is 200 - 256.
std::int8_t ToInt8(const Vek::string& text, int base) { return static_cast<std::int8_t>(ToSigned(text, base)); }
std::int8_t ToInt8(const std::u16string& text, int base) { return static_cast<std::int8_t>(ToSigned(text, base)); }
// "-1" gives 255, the low byte of a value with all bits set.
std::uint8_t ToUInt8(const Vek::string& text, int base) { return static_cast<std::uint8_t>(ToUnsigned(text, base)); }
std::uint8_t ToUInt8(const std::u16string& text, int base) { return static_cast<std::uint8_t>(ToUnsigned(text, base)); }

// ---- text from numbers ---------------------------------------------------

template <class Text>
Text ToDecimal(std::int64_t n) {
  // Digits are produced lowest first and written out in reverse. The largest magnitude,
  // 9223372036854775808, takes 19 places; the sign goes straight to out.
  char digits[20];
  int count = 0;
  // Negated as unsigned because the lowest int64 has no positive counterpart in the signed type.
  std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // The body runs once even for 0, which yields "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  Text out;
  if (n < 0) Put(out, '-');
  while (count) Put(out, digits[--count]);
  return out;
}

template <class Text>
Text ToHex(std::uint64_t n, int width) {
  char digits[16];
  int count = 0;
  // Each byte adds its low nibble first, because the buffer is written out backwards. For 0xABC
  // the buffer holds C, B, A, 0: width 0 gives "ABC", width 1 gives "0ABC" and width 6 gives
  // "000ABC".
  do {
    const unsigned byte = static_cast<unsigned>(n & 0xFF);
    digits[count++] = kHexDigits[byte & 15];
    digits[count++] = kHexDigits[byte >> 4];
    n >>= 8;
  } while (n);
  // Stopping at one digit keeps the "0" of a zero value.
  if (width <= 0) {
    while (count > 1 && digits[count - 1] == '0') --count;
  }
  Text out;
  for (int pad = count; pad < width; ++pad) Put(out, '0');
  while (count) Put(out, digits[--count]);
  return out;
}

template <class Text>
Text BytesToHex(const void* bytes, unsigned count) {
  Text out;
  const auto* p = static_cast<const unsigned char*>(bytes);
  // A null pointer gives an empty text, whatever the count.
  for (unsigned i = 0; p && i < count; ++i) {
    Put(out, kHexDigits[p[i] >> 4]);
    Put(out, kHexDigits[p[i] & 15]);
  }
  return out;
}

template <class Text>
Text FromDouble(double x) {
  Text out;
  // The sign is written here because IntegerPartDigits drops it, and -0.5 truncates to a 0 that
  // could not carry it.
  if (x < 0) Put(out, '-');
  const Vek::string whole = detail::IntegerPartDigits(x);
  for (unsigned i = 0; i < whole.Length(); ++i) Put(out, whole[i]);
  Put(out, '.');
  double scaled = std::fabs(x);
  // From magnitude 1 upwards the text ends with the point: 12.75 gives "12.". Below 1, 0.05
  // becomes 0.5 and writes '0', then 5 and writes '5', for "0.05"; 0.75 gives "0.7". Zero writes
  // one '0' and leaves the loop, for "0.0".
  if (scaled < 1.0) {
    do {
      scaled *= 10.0;
      Put(out, static_cast<char>('0' + static_cast<int>(std::fmod(scaled, 10.0))));
    } while (scaled < 1.0 && scaled > 0.0);
  }
  return out;
}

// The template bodies are visible in this source file alone, and the header declares these
// instantiations extern. Another text type needs a line in both places.
template Vek::string ToDecimal<Vek::string>(std::int64_t);
template std::u16string ToDecimal<std::u16string>(std::int64_t);
template Vek::string ToHex<Vek::string>(std::uint64_t, int);
template std::u16string ToHex<std::u16string>(std::uint64_t, int);
template Vek::string BytesToHex<Vek::string>(const void*, unsigned);
template std::u16string BytesToHex<std::u16string>(const void*, unsigned);
template Vek::string FromDouble<Vek::string>(double);
template std::u16string FromDouble<std::u16string>(double);

namespace detail {

Vek::string IntegerPartDigits(double x) {
  // Only values whose truncation fits a signed 64-bit integer have digits;
  // NaN, infinities and larger magnitudes give none.
  if (!(std::fabs(x) < 9223372036854775808.0)) return Vek::string();
  // The range test must come before this cast, since converting an out-of-range double is
  // undefined. It also shuts out -2^63, so negating whole below cannot overflow.
  const auto whole = static_cast<std::int64_t>(x);
  return ToDecimal(whole < 0 ? -whole : whole);
}

}  // namespace detail

// ---- packed BCD ------------------------------------------------------------

Vek::string BCDToText(const void* bytes, unsigned count) {
  Vek::string out;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (unsigned i = 0; p && i < count; ++i) {
    // Nibbles above 9 are not rejected: 0x1A gives "1:", as ':' follows '9'.
    out += static_cast<char>(0x30 + (p[i] >> 4));
    out += static_cast<char>(0x30 + (p[i] & 15));
  }
  return out;
}

std::int64_t BCDToInt64(const void* bytes, unsigned count, bool isSigned) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (!p || count == 0) return 0;
  // The sign nibble is looked for in the first byte only; a 0xD further on counts as the value 13.
  const bool signNibble = (p[0] >> 4) == 0xD;
  std::uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Bytes 0xD1 0x23 skip the 0xD and give 123, or -123 when isSigned is set. Without a sign
    // nibble isSigned has no effect.
    if (i > 0 || !signNibble) value = value * 10 + (p[i] >> 4);
    value = value * 10 + (p[i] & 15);
  }
  return static_cast<std::int64_t>(isSigned && signNibble ? 0 - value : value);
}

// ---- booleans and real numbers ------------------------------------------

bool ToBool(const Vek::string& text) {
  // Upper-casing first lets one spelling per word cover the other letter cases. The comparison
  // takes the whole text, so "YES " with a blank is false.
  const Vek::string upper = ToUpper(text);
  for (const char* yes : {"Y", "YES", "TRUE", "1", "J"}) {
    if (upper == Vek::string(yes)) return true;
  }
  return false;
}

bool ToBool(const std::u16string& text) { return ToBool(UTF16ToUTF8(text)); }

// The text is read as a double, and just the finished value is narrowed.
float ToFloat(const Vek::string& text) { return static_cast<float>(RealOf(Units(text))); }
float ToFloat(const std::u16string& text) { return static_cast<float>(RealOf(Units(text))); }
double ToDouble(const std::u16string& text) { return RealOf(Units(text)); }

namespace detail {

namespace {

// Whether an out-of-range number text [begin, stop) is too large rather
// than too small: its leading digit's place (in powers of the base) plus its
// exponent. Out-of-range values lie hundreds of places away from 1, so the
// sign of that sum cannot be mistaken.
bool ExceedsRange(const char* begin, const char* stop, bool hex) {
  // Works on the range from_chars matched, so the text is known to be a number. "12e400" has place
  // 2 and exponent 400, and the sum 402 means too large; "0.001e-400" has place -2, and -402 means
  // too small.
  auto isDigit = [hex](char c) { return hex ? HexDigitValue(static_cast<unsigned char>(c)) >= 0 : IsDecimal(c); };
  const char* p = begin;
  std::int64_t place = 0;
  bool seenNonZero = false;
  for (; p < stop && isDigit(*p); ++p) {
    // Leading zeros must not count, or "000" in front of a tiny number would raise its place.
    if (*p != '0') seenNonZero = true;
    if (seenNonZero) ++place;
  }
  if (p < stop && *p == '.') {
    for (++p; p < stop && isDigit(*p); ++p) {
      // Digits after the first non-zero one no longer matter, but the loop runs on so that p
      // reaches the exponent.
      if (seenNonZero) continue;
      if (*p != '0')
        seenNonZero = true;
      else
        --place;
    }
  }
  std::int64_t exponent = 0;
  // In hexadecimal text an 'e' is a digit and the loops above have consumed it, so here it is a
  // 'p' that starts the exponent.
  if (p < stop && (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P')) {
    ++p;
    bool negative = false;
    if (p < stop && (*p == '+' || *p == '-')) negative = *p++ == '-';
    for (; p < stop && IsDecimal(*p); ++p)
      if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  // A hex mantissa's places count four binary places each.
  return (hex ? place * 4 : place) + exponent > 0;
}

}  // namespace

// begin must point past a sign, because ExceedsRange counts from the first digit. Hexadecimal text
// comes without "0x": from_chars would read the 0 and stop at the 'x'.
double UnsignedReal(const char* begin, const char* end, std::chars_format format) {
  double value = 0.0;
  const auto [stop, ec] = std::from_chars(begin, end, value, format);
  // from_chars reports too large and too small with the same code and leaves value untouched, so
  // the text itself has to decide.
  if (ec == std::errc::result_out_of_range)
    return ExceedsRange(begin, stop, format == std::chars_format::hex) ? HUGE_VAL : 0.0;
  return ec == std::errc() ? value : 0.0;
}

}  // namespace detail

}  // namespace Vek::Conversion
