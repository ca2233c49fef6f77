/*
 * Routes a line to the log viewer, the file or both by its category's switches, kept in one map.
 * LogFormat builds the text and hands it to Log, which checks both switches.
 */
#include "core/DebugService.h"

#include <cstdarg>
#include <cstdio>

#include "core/AppPath.h"
#include "core/Debug.h"
#include "core/FileStream.h"

void DebugService::SetViewerOutput(const Vek::string& category, bool on) { categories_[category].ToViewer = on; }

void DebugService::SetFileOutput(const Vek::string& category, bool on) { categories_[category].ToFile = on; }

// Looks up with find, because [] would create an entry with the viewer switched on.
bool DebugService::IsViewerOutput(const Vek::string& category) {
  auto it = categories_.find(category);
  return it != categories_.end() && it->second.ToViewer;
}

bool DebugService::IsFileOutput(const Vek::string& category) {
  auto it = categories_.find(category);
  return it != categories_.end() && it->second.ToFile;
}

void DebugService::Log(const Vek::string& category, const Vek::string& text) {
  // Passed through "%s", so percent signs in the text are not read as formats.
  if (IsViewerOutput(category)) LogToViewer("%s", text.CStr());
  if (!IsFileOutput(category)) return;
  const Vek::string path = Misc::AppFilePath("log.txt");
  if (path.Length() == 0) return;
  Vek::IO::FileStream file;
  if (!file.Open(path.CStr(), 4)) return;  // append; created when missing
  file.WriteBlock(text.CStr(), text.Length());
  file.WriteU16(0x0A0D);  // CR LF
  file.Close();
}

void DebugService::LogFormat(const Vek::string& category, const char* format, ...) {
  // Checked before formatting, so a muted category costs only the lookup.
  if (!IsViewerOutput(category) || format == nullptr) return;
  static char buffer[5000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const Vek::string text(buffer);  // copied out before anything else can format
  Log(category, text);
}
