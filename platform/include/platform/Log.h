// The platform layer's log: lines about the machine (a host that cannot
// start, what SDL reports going wrong). A program sends them on to its own
// log by setting a sink; the last lines are also kept.
#pragma once

#include <string>
#include <vector>

namespace Platform {

using LogSink = void (*)(const char* line);
// Sets where log lines go (null: only kept).
void SetLogSink(LogSink sink);
// The lines logged so far, oldest first (the last 256).
std::vector<std::string> LoggedLines();

}  // namespace Platform
