// Vek::Conversion: the library's own, locale-independent conversions between
// character sets (UTF-8, UTF-16, Latin-1) and between numbers and text.
//
// Narrow text is UTF-8 in a Vek::string; wide text is UTF-16 in a
// std::u16string. Nothing here looks at the C locale or the system's code
// pages, and nothing reports an error except HexToBytes, through its flag.
#pragma once

#include <string>

#include "core/String.h"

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

}  // namespace Vek::Conversion
