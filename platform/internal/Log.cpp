/*
 * Keeps the most recent log lines in memory and passes each new one to the sink, if set.
 */
#include "platform/internal/Log.h"

namespace Platform {

void SetLogSink(LogSink sink) { Internal::TheLog().sink = sink; }

LogSink CurrentLogSink() { return Internal::TheLog().sink; }

std::vector<std::string> LoggedLines() { return {Internal::TheLog().lines.begin(), Internal::TheLog().lines.end()}; }

namespace Internal {

LogState& TheLog() {
  static LogState* log = new LogState();
  return *log;
}

void Log(std::string_view line) {
  LogState& log = TheLog();
  log.lines.emplace_back(line);
  if (log.lines.size() > LogState::kKeptLines) log.lines.pop_front();
  // The pointer refers to the stored line, so it lasts only until that line is dropped.
  if (log.sink) log.sink(log.lines.back().c_str());
}

}  // namespace Internal
}  // namespace Platform
