/*
 * Converts text between UTF-8 and UTF-16 and from Windows-1252 to UTF-8, working one code point at
 * a time. Both routes to UTF-8 end in AppendUtf8, which does no checking, so the callers replace
 * bad input with U+FFFD before they reach it. The way back decodes and checks each sequence
 * itself. No conversion reports an error: damaged input shows only as replacement characters.
 */
#include "platform/internal/WideText.h"

namespace Platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point must be at most 0x10FFFF and no surrogate. U+20AC takes the three-byte branch and
// gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    // The bound on i + 1 lets a high surrogate at the very end fall through to the replacement
    // branch.
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      char32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t cp;
    if (b < 0x80) {
      extra = 0, cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07;
    } else {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    // Stops at the first byte that is no continuation, leaving j on it.
    for (; j < text.size() && j <= i + static_cast<size_t>(extra); ++j) {
      unsigned char c = static_cast<unsigned char>(text[j]);
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    bool complete = j == i + 1 + static_cast<size_t>(extra);
    static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // kMinimum catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes
    // need.
    if (!complete || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += static_cast<char16_t>(kReplacement);
    } else if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    // Resumes at the byte that broke the sequence, so E2 82 41 gives U+FFFD and then 'A'.
    i = j;
  }
  return out;
}

namespace {
// Code points of the bytes 0x80..0x9F (0 where the code page has no
// character); the other bytes are their Latin-1 code points.
constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char32_t FromCp1252(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const char32_t cp = FromCp1252(c);
    // FromCp1252 gives 0 for a real zero byte too; testing c keeps that one as U+0000.
    AppendUtf8(out, cp || !c ? cp : kReplacement);
  }
  return out;
}

}  // namespace Platform
