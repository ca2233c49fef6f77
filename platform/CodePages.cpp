/*
 * Converts text between UTF-16 and either UTF-8 or code page 1252 behind the two Win32 conversion
 * calls. Both take the same path: fault check, argument check, a length that counts the terminator
 * when -1 is passed, conversion into a temporary string, then one shared helper that measures or
 * copies the result. CP_ACP is handled as 1252, and the flags argument is ignored.
 */
#include "platform/CodePages.h"

#include <cstring>
#include <string>

#include "platform/Errors.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/WideText.h"

using Platform::Internal::Fail;

namespace {

bool Known(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP || codePage == 1252; }

// A size of 0 asks only for the needed count, so target may be null then. Otherwise the text is
// copied whole or not at all. Counts are in units, not bytes: three UTF-16 units copy 6 bytes. No
// terminator is added here, so the result has one only if the input length included it.
template <typename Unit>
int Store(const std::basic_string<Unit>& out, Unit* target, int size) {
  const int n = static_cast<int>(out.size());
  if (size == 0) return n;
  if (!target || size < n) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  std::memcpy(target, out.data(), out.size() * sizeof(Unit));
  return n;
}

char ToCp1252(char16_t c, bool& missing) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // Only 0x80 to 0x9F differ from Latin-1, so those 32 bytes are searched through the forward
  // mapping.
  for (unsigned b = 0x80; b < 0xA0; ++b)
    if (Platform::FromCp1252(static_cast<unsigned char>(b)) == c && c != 0) return static_cast<char>(b);
  // The flag is set but never cleared here, so one miss marks the whole text; the caller starts it
  // at false.
  missing = true;
  return '?';
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR wide, int wideLength) {
  if (auto err = Platform::Faults::Check("MultiByteToWideChar")) return Fail(err, 0);
  if (!Known(codePage) || !text || length == 0 || length < -1 || wideLength < 0)
    return Fail(ERROR_INVALID_PARAMETER, 0);
  const size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  const std::string_view in(text, n);
  std::u16string out;
  if (codePage == CP_UTF8) {
    // Converted piecewise at each 0 so that the 0 bytes stay units of their own.
    size_t start = 0;
    while (start <= in.size()) {
      const size_t zero = in.find('\0', start);
      const size_t end = zero == std::string_view::npos ? in.size() : zero;
      out += Platform::Utf8ToUtf16(in.substr(start, end - start));
      if (zero == std::string_view::npos) break;
      out += u'\0';
      start = zero + 1;
    }
  } else {
    for (unsigned char c : in) out += c ? static_cast<char16_t>(Platform::FromCp1252(c)) : u'\0';
  }
  return Store(out, wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideLength, LPSTR text, int length, LPCSTR,
                        BOOL* usedDefault) {
  if (auto err = Platform::Faults::Check("WideCharToMultiByte")) return Fail(err, 0);
  if (usedDefault) *usedDefault = FALSE;
  if (!Known(codePage) || !wide || wideLength == 0 || wideLength < -1 || length < 0)
    return Fail(ERROR_INVALID_PARAMETER, 0);
  size_t n = 0;
  if (wideLength < 0) {
    while (wide[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(wideLength);
  }
  const std::u16string_view in(wide, n);
  std::string out;
  if (codePage == CP_UTF8) {
    size_t start = 0;
    while (start <= in.size()) {
      // For the units a, 0 the first pass appends both and moves start to 2, the size; the second
      // finds no zero, appends an empty piece and ends.
      const size_t zero = in.find(u'\0', start);
      const size_t end = zero == std::u16string_view::npos ? in.size() : zero;
      out += Platform::Utf16ToUtf8(in.substr(start, end - start));
      if (zero == std::u16string_view::npos) break;
      out += '\0';
      start = zero + 1;
    }
  } else {
    bool missing = false;
    for (char16_t c : in) out += ToCp1252(c, missing);
    if (usedDefault) *usedDefault = missing ? TRUE : FALSE;
  }
  return Store(out, text, length);
}
