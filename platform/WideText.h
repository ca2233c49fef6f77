// UTF-8 <-> UTF-16 for the layer's own use at the host boundary (host paths,
// titles). The core library has its own conversions for the program's text.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Well-formed input converts exactly; a broken sequence or a lone surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace Platform
