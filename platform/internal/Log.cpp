#include "platform/Log.h"
#include "platform/internal/Log.h"

#include <deque>

namespace Platform {
namespace {

constexpr size_t kKeptLines = 256;

struct LogState {
  LogSink sink = nullptr;
  std::deque<std::string> lines;
};

LogState& TheLog() {
  static LogState* log = new LogState();  // never destroyed: the layer may log during exit
  return *log;
}

}  // namespace

void SetLogSink(LogSink sink) { TheLog().sink = sink; }

std::vector<std::string> LoggedLines() { return {TheLog().lines.begin(), TheLog().lines.end()}; }

namespace Internal {

void Log(std::string_view line) {
  LogState& log = TheLog();
  log.lines.emplace_back(line);
  if (log.lines.size() > kKeptLines) log.lines.pop_front();
  if (log.sink) log.sink(log.lines.back().c_str());
}

void ClearLog() { TheLog().lines.clear(); }

}  // namespace Internal
}  // namespace Platform
