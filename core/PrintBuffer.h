// Texts composed into process-wide buffers. Each function has a buffer of its
// own, which its next call overwrites: copy the result before calling again.
#pragma once

namespace Misc {

// printf-style text in a 3000-byte buffer (at most 2999 characters; a longer
// text is cut to fit).
const char* FormatToBuffer(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The current local date and time as "<DD.MM.YYYY-hh:mm:ss:mmm>".
const char* TimeStampText();

}  // namespace Misc
