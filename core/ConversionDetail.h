// Pieces shared by the number conversions and the positional formatter.
#pragma once

#include <charconv>
#include <cstdint>

#include "core/String.h"

namespace Vek::Conversion::detail {

// The decimal digits of x truncated toward zero, without a sign ("0" for
// magnitudes below 1); empty for NaN, infinities and values whose integer
// part lies outside the signed 64-bit range.
Vek::string IntegerPartDigits(double x);

// The value of a hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1.
inline int HexDigitValue(std::uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The unsigned real number at the start of [begin, end) read by
// std::from_chars in the given format, as strtod reads it: a value beyond a
// double's range is infinity, one below its smallest step is 0. Answers 0
// when no number starts there.
double UnsignedReal(const char* begin, const char* end, std::chars_format format);

}  // namespace Vek::Conversion::detail
