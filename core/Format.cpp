#include "core/Format.h"

#include <cmath>
#include <cstring>

#include "core/Conversion.h"
#include "core/ConversionDetail.h"

namespace Misc {

namespace {

// What a placeholder asks for: its index, width, padding and form.
struct Spec {
  std::int64_t fields[3] = {0, 0, 0};  // parameter number, width, fraction digits
  char pad = 0;                        // 0: no pad character
  bool hex = false;
};

Spec ReadSpec(const char* text, unsigned length) {
  Spec spec;
  std::int64_t number = 0;
  bool minus = false;
  unsigned field = 0;
  auto complete = [&] {
    if (field < 3) spec.fields[field] = minus ? -number : number;
    ++field;
    number = 0;
    minus = false;
  };
  for (unsigned i = 0; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (i == 0 && c == '0') {
        spec.pad = '0';
      } else if (number < 0x7FFFFFFF) {  // larger numbers name nothing anyway
        number = number * 10 + (c - '0');
      }
    } else if (c == '-') {
      minus = true;
    } else if (c == ':') {
      complete();
    } else if (c == 'x') {
      spec.hex = true;
    } else if (i == 0) {
      spec.pad = c;
    }
  }
  complete();
  return spec;
}

// Brings text to the width: the pad character goes in front (zeros after a
// leading '-'), blanks go behind when there is no pad character; a cut
// keeps only the last width characters of a longer text.
void FitToWidth(Vek::string& out, const Vek::string& text, std::int64_t width, char pad) {
  const bool cut = width < 0;
  const std::uint64_t w = cut ? 0 - static_cast<std::uint64_t>(width) : static_cast<std::uint64_t>(width);
  const unsigned len = text.Length();
  if (len >= w) {
    if (cut && len > w) {
      out.AppendBytes(text.CStr() + (len - w), static_cast<unsigned>(w));
    } else {
      out += text;
    }
    return;
  }
  const auto missing = static_cast<unsigned>(w - len);
  if (!pad) {
    out += text;
    out.Append(missing, ' ');
  } else if (pad == '0' && len > 0 && text[0] == '-') {
    out += '-';
    out.Append(missing, '0');
    out.AppendBytes(text.CStr() + 1, len - 1);
  } else {
    out.Append(missing, pad);
    out += text;
  }
}

}  // namespace

CFormat::tParam CFormat::Param(const Vek::string& value) { return {value, 0.0, 0}; }
CFormat::tParam CFormat::Param(const char* value) { return {Vek::string(value), 0.0, 0}; }
CFormat::tParam CFormat::Param(int value) { return {Vek::Conversion::ToDecimal(value), 0.0, 0}; }
CFormat::tParam CFormat::Param(long value) { return {Vek::Conversion::ToDecimal(value), 0.0, 0}; }
CFormat::tParam CFormat::Param(long long value) { return {Vek::Conversion::ToDecimal(value), 0.0, 0}; }
CFormat::tParam CFormat::Param(double value) { return {Vek::string(), value, 1}; }
CFormat::tParam CFormat::Param(bool value) { return {Vek::string(value ? "1" : "0"), 0.0, 0}; }

CFormat::tParam CFormat::Param(unsigned long long value) {
  // The decimal digits of the full unsigned range.
  char digits[20];
  unsigned count = 0;
  do {
    digits[sizeof(digits) - ++count] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return {Vek::string(digits + sizeof(digits) - count, count), 0.0, 0};
}
CFormat::tParam CFormat::Param(unsigned int value) { return Param(static_cast<unsigned long long>(value)); }
CFormat::tParam CFormat::Param(unsigned long value) { return Param(static_cast<unsigned long long>(value)); }

void CFormat::AppendPlaceholder(Vek::string& out, const char* specText, unsigned specLength) const {
  const Spec spec = ReadSpec(specText, specLength);
  const std::int64_t n = spec.fields[0];
  if (n <= 0 || static_cast<std::uint64_t>(n) > params_.size()) return;
  const tParam& param = params_[static_cast<std::size_t>(n - 1)];
  const std::int64_t width = spec.fields[1];

  if (param.kind != 1) {
    if (spec.hex) {
      const std::int64_t digits = width < 0 ? -width : width;
      const Vek::string hex = Vek::Conversion::ToHex(Vek::Conversion::ToUnsigned(param.text, 10),
                                                     static_cast<int>(digits));
      FitToWidth(out, hex, width, spec.pad);
    } else {
      FitToWidth(out, param.text, width, spec.pad);
    }
    return;
  }

  // A real number: its truncated integer part, fitted like text, then the
  // requested fraction digits, each truncated rather than rounded.
  const double value = param.value;
  Vek::string whole;
  if (value < 0) whole += '-';
  whole += Vek::Conversion::detail::IntegerPartDigits(value);
  FitToWidth(out, whole, width, spec.pad);
  const std::int64_t fraction = spec.fields[2];
  if (fraction <= 0) return;
  out += '.';
  double x = std::fabs(value);
  for (std::int64_t k = 0; k < fraction; ++k) {
    x *= 10.0;
    const double digit = std::fmod(x, 10.0);
    out += static_cast<char>('0' + (std::isfinite(digit) ? static_cast<int>(digit) : 0));
  }
}

Vek::string CFormat::str() const {
  Vek::string out;
  const char* p = pattern_.CStr();
  const unsigned len = pattern_.Length();
  unsigned i = 0;
  while (i < len) {
    // Plain text up to the next '%' goes over in one piece.
    const void* hit = std::memchr(p + i, '%', len - i);
    const unsigned stop = hit ? static_cast<unsigned>(static_cast<const char*>(hit) - p) : len;
    out.AppendBytes(p + i, stop - i);
    if (stop == len) break;
    // A placeholder runs to the next '%'; one left open at the end is dropped.
    const void* close = std::memchr(p + stop + 1, '%', len - stop - 1);
    if (!close) break;
    const unsigned end = static_cast<unsigned>(static_cast<const char*>(close) - p);
    if (end == stop + 1) {
      out += '%';
    } else {
      AppendPlaceholder(out, p + stop + 1, end - stop - 1);
    }
    i = end + 1;
  }
  return out;
}

}  // namespace Misc
