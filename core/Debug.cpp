// Debug output: one formatted line per call, sent as WM_COPYDATA to the log
// viewer window when one is open.
#include "core/Debug.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Window.h"

namespace {

constexpr int kMaskLog = 8;
constexpr int kMaskWarning = 1;
constexpr int kMaskError = 2;

constexpr const char* kViewerTitle = "Logwell V2";

// A line logged after a call failed leaves the call's reason as it was.
class KeepLastError {
 public:
  KeepLastError() : error_(GetLastError()) {}
  ~KeepLastError() { SetLastError(error_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  DWORD error_;
};

// Formats into `buffer` (cutting what does not fit), then sends prefix, tag,
// text and a line feed to the viewer. The text is copied out of the buffer
// before the viewer is looked up, so a viewer that logs while it receives
// cannot disturb the message being sent. The layer's log sink, where a
// program set one, gets the same line (without the line feed), viewer or
// not.
bool Emit(int maskBit, const char* tag, char* buffer, size_t size, const char* format, va_list args) {
  const KeepLastError kept;
  LogSettings& settings = LogSettings::Instance();
  if (!(settings.OutputMask & maskBit)) return false;
  if (std::vsnprintf(buffer, size, format, args) < 0) buffer[0] = '\0';
  Vek::string text(tag);
  text += buffer;
  if (Platform::LogSink sink = Platform::CurrentLogSink()) sink((settings.Prefix + text).CStr());
  text += '\n';
  HWND viewer = FindWindowA(nullptr, kViewerTitle);
  if (!viewer) return false;
  Vek::string message = settings.Prefix + text;
  COPYDATASTRUCT data{0, message.Length() + 1, message.Data()};
  SendMessageA(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return true;
}

}  // namespace

LogSettings& LogSettings::Instance() {
  static LogSettings* settings = new LogSettings();  // never destroyed: used during exit
  return *settings;
}

bool LogToViewer(const char* format, ...) {
  static char buffer[25000];
  va_list args;
  va_start(args, format);
  bool sent = Emit(kMaskLog, "", buffer, sizeof(buffer), format, args);
  va_end(args);
  return sent;
}

bool LogWarningToViewer(const char* format, ...) {
  static char buffer[4999];
  va_list args;
  va_start(args, format);
  bool sent = Emit(kMaskWarning, "[Warning]", buffer, sizeof(buffer), format, args);
  va_end(args);
  return sent;
}

bool LogErrorToViewer(const char* format, ...) {
  static char buffer[4999];
  va_list args;
  va_start(args, format);
  bool sent = Emit(kMaskError, "[Error]", buffer, sizeof(buffer), format, args);
  va_end(args);
  return sent;
}
