// Case mapping of the ASCII letters alone, for the names the system compares
// without regard to case in the ASCII way (class, module, resource and
// environment names, paths, entities): every other unit, the bytes of UTF-8
// and the letters of Windows-1252 among them, stays as it is. It does not
// depend on the C library's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

template <typename Char>
constexpr Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr Char AsciiUpper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

// The text with its ASCII capitals made small.
inline std::string AsciiLowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Whether the texts are the same but for the case of ASCII letters.
template <typename Char>
constexpr bool EqualAsciiNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}
constexpr bool EqualAsciiNoCase(std::string_view a, std::string_view b) { return EqualAsciiNoCase<char>(a, b); }
constexpr bool EqualAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  return EqualAsciiNoCase<char16_t>(a, b);
}

}  // namespace Platform
