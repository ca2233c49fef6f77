// Misc::CFormat: text with numbered placeholders, filled by position.
//
//   Misc::CFormat("%02:2%.%01:4%") % 2024 % 3  ->  "03.2024"
//
// A placeholder is %n% with parameter n counted from 1, optionally with a
// width and a fraction-digit count: %n:width% or %n:width:digits%. A first
// character other than a digit, '-', ':' or 'x' (or a '0') is the pad
// character, which fills on the left; without one, blanks fill on the right.
// A negative width keeps only the last characters of a longer text, 'x'
// writes the value in upper-case hexadecimal, and %% is a literal '%'.
// Bad parameter numbers produce no text; nothing is ever reported.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/String.h"

namespace Misc {

class CFormat {
 public:
  struct tParam {
    Vek::string text;       // the value's text, for every kind but real numbers
    double value = 0.0;     // the real number, for kind 1
    std::int32_t kind = 0;  // 1 for a real number, 0 otherwise
  };

 private:
  // The kinds of value a parameter can be made of. Narrower integers, char
  // and enumerations promote to int, float to double.
  static tParam Param(const Vek::string& value);
  static tParam Param(const char* value);  // must not be null
  static tParam Param(int value);
  static tParam Param(unsigned int value);
  static tParam Param(long value);
  static tParam Param(unsigned long value);
  static tParam Param(long long value);
  static tParam Param(unsigned long long value);
  static tParam Param(double value);
  static tParam Param(bool value);
  // Any other pointer would silently become a bool; format its address as
  // a number (std::uintptr_t) instead.
  static tParam Param(const void* value) = delete;

 public:
  explicit CFormat(const Vek::string& pattern) : pattern_(pattern) {}
  ~CFormat() = default;
  CFormat(const CFormat&) = default;
  CFormat(CFormat&&) noexcept = default;
  CFormat& operator=(const CFormat&) = default;
  CFormat& operator=(CFormat&&) noexcept = default;

  // A formatter with the same pattern and parameters plus the value as the
  // next parameter. On a temporary (a chain) the parameters are moved along.
  template <class T>
  requires requires(const T& v) { Param(v); }
  CFormat operator%(const T& value) const& {
    CFormat next(*this);
    next.params_.push_back(Param(value));
    return next;
  }
  template <class T>
  requires requires(const T& v) { Param(v); }
  CFormat operator%(const T& value) && {
    params_.push_back(Param(value));
    return std::move(*this);
  }

  // The formatted text; the formatter is unchanged and may be asked again.
  Vek::string str() const;

 private:
  void AppendPlaceholder(Vek::string& out, const char* spec, unsigned specLength) const;

  Vek::string pattern_;
  std::vector<tParam> params_;
};

}  // namespace Misc
