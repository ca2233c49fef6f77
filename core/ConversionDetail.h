// Pieces shared by the number conversions and the positional formatter.
#pragma once

#include "core/String.h"

namespace Vek::Conversion::detail {

// The decimal digits of x truncated toward zero, without a sign ("0" for
// magnitudes below 1); empty for NaN, infinities and values whose integer
// part lies outside the signed 64-bit range.
Vek::string IntegerPartDigits(double x);

}  // namespace Vek::Conversion::detail
