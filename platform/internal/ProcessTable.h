// The layer's process, thread and token handles (Process.cpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/Process.h"

namespace Platform::Internal {

// A child process, shared by its process and thread handles.
struct ChildProcess {
  pid_t pid = -1;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
};

struct ProcessHandle {
  std::shared_ptr<ChildProcess> child;  // null for the process token
  bool thread = false;
};

struct ProcessTable {
  std::map<std::uintptr_t, ProcessHandle> handles;  // by handle value
};

// Never destroyed: handles may still be closed during process exit.
ProcessTable& Processes();

}  // namespace Platform::Internal
