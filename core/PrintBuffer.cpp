/*
 * Composes text in static arrays and returns pointers to them, so callers free nothing, but calls
 * from several threads would write the same bytes.
 */
#include "core/PrintBuffer.h"

#include <cstdarg>
#include <cstdio>

#include "core/DateTime.h"

namespace Misc {

const char* FormatToBuffer(const char* format, ...) {
  static char buffer[3000];
  // Emptied first, so a null format yields "" instead of the previous text.
  buffer[0] = 0;
  if (format == nullptr) return buffer;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

const char* TimeStampText() {
  static char buffer[1000];
  const DateTime now = DateTime::Now();
  // The division cuts to whole milliseconds: 45678 microseconds print as 045.
  std::snprintf(buffer, sizeof buffer, "<%02d.%02d.%04d-%02d:%02d:%02d:%03d>", now.Day(), now.Month(), now.Year(),
                now.Hour(), now.Minute(), now.Second(), static_cast<int>(now.Microseconds() / 1000));
  return buffer;
}

}  // namespace Misc
