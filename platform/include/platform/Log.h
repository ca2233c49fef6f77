// The platform layer's log: lines about the machine (a host that cannot
// start, what SDL reports going wrong). A program sends them on to its own
// log by setting a sink; the last lines are also kept. The libraries above
// the layer hand the sink the lines they write for the log viewer window
// (core/Debug.h) as well, so a program that has no viewer learns why a
// load failed; those lines are not kept here.
#pragma once

#include <string>
#include <vector>

namespace Platform {

using LogSink = void (*)(const char* line);
// Sets where log lines go (null: only kept).
void SetLogSink(LogSink sink);
// The sink set last (null: none).
LogSink CurrentLogSink();
// The lines logged so far, oldest first (the last 256).
std::vector<std::string> LoggedLines();

}  // namespace Platform
