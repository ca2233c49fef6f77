// Code-page conversions: MultiByteToWideChar and WideCharToMultiByte for
// UTF-8 (CP_UTF8) and the narrow code page of this system, Windows-1252
// (CP_ACP and 1252).
#pragma once

#include "platform/Types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// A length of -1 converts up to and including the terminating 0. With an
// output size of 0 answers the units needed; else the units written, or 0
// with ERROR_INSUFFICIENT_BUFFER when they do not fit. A broken UTF-8
// sequence becomes U+FFFD. Other code pages fail with ERROR_INVALID_PARAMETER.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int wideLength);
// Characters the code page lacks become '?' (Windows-1252); lone surrogates
// become U+FFFD (UTF-8).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text, int length,
                        LPCSTR defaultChar, BOOL* usedDefault);
