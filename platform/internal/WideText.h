// UTF-8 <-> UTF-16 and Windows-1252 -> UTF-8 for the layer's own use at the
// host boundary (host paths, titles, message boxes). The core library has its own conversions for the program's text.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Well-formed input converts exactly; a broken sequence or a lone surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// The program's narrow texts (titles, messages) are Windows-1252: the code
// point of one byte (0 for the five bytes the code page leaves empty), and a
// whole text in UTF-8 (those five bytes become U+FFFD).
char32_t FromCp1252(unsigned char c);
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace Platform
