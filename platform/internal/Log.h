// The layer's log (platform/Log.h): where its lines go, and the last ones.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace Platform::Internal {

// Writes a line to the log.
void Log(std::string_view line);

struct LogState {
  static constexpr std::size_t kKeptLines = 256;
  LogSink sink = nullptr;
  std::deque<std::string> lines;  // the last kKeptLines
};
// Never destroyed: the layer may log during exit.
LogState& TheLog();

}  // namespace Platform::Internal
