/*
 * Starts programs as child processes, waits for them and looks after their handles; it also lists
 * top-level windows and reads their titles. CreateProcessW puts one shared ChildProcess under two
 * handles, and Poll reaps it and stores its exit code for the waits and GetExitCodeProcess. When
 * the last handle closes on a running child, the reaping passes to a detached thread or to the
 * Unreaped list. The message wait watches children, the message queue and the count of host events
 * that ran window procedures.
 */
#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Time.h"
#include "platform/host/Host.h"
#include "platform/internal/AudioOutput.h"
#include "platform/internal/Event.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/HostEvents.h"
#include "platform/internal/ProcessTable.h"
#include "platform/internal/WideText.h"
#include "platform/internal/WindowTable.h"

extern char** environ;

namespace {

using Platform::Internal::Fail;

using Platform::Internal::ChildProcess;
using Platform::Internal::Processes;
using Platform::Internal::ProcessHandle;
using Platform::Internal::ProcessTable;

// Null for an unknown handle and for a token, which is in the table without a child, so callers
// refuse both in the same way.
ChildProcess* FindChild(HANDLE handle) {
  auto& handles = Processes().handles;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == handles.end() ? nullptr : it->second.child.get();
}

// Reaps the child when it has ended; true once it has.
bool Poll(ChildProcess& c, bool block) {
  // After reaping, the system may give the pid to another process, so it must not be waited for
  // again; the stored exit code answers from here on.
  if (c.ended) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(c.pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // Happens only without block: the child still runs.
  if (r == 0) return false;
  // Set even when waitpid failed, since a wait would otherwise go round forever for a child that
  // is gone. An exit code is kept as it is, and a death by signal 9 gives 128 + 9 = 137.
  c.ended = true;
  if (r < 0)
    c.exitCode = 0;  // reaped elsewhere: nothing to tell
  else if (WIFEXITED(status))
    c.exitCode = static_cast<DWORD>(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    c.exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
  return true;
}

// Children whose last handle went while they still ran and for which no
// thread could be made to wait: each later process call reaps those that
// have ended.
std::vector<pid_t>& Unreaped() {
  static auto* pids = new std::vector<pid_t>();  // never destroyed: handles may close during exit
  return *pids;
}

void ReapEnded() {
  std::erase_if(Unreaped(), [](pid_t pid) {
    pid_t r;
    do {
      r = waitpid(pid, nullptr, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // 0 means the child still runs and stays listed. Its pid means it was reaped just now, and -1
    // that there is nothing to wait for; both leave the list.
    return r != 0;
  });
}

// The last handle of a child that still runs is gone: nothing will wait for
// it any more, so a thread of its own does, and the ended child leaves no
// zombie behind. When no thread can be made (a process or address-space
// limit), the next process call reaps it once it has ended.
void ReapWhenEnded(ChildProcess& c) {
  if (Poll(c, false)) return;
  // Copied for the thread, because the ChildProcess is released as soon as the caller returns.
  const pid_t pid = c.pid;
  if (!Platform::Faults::Check("ReaperThread")) {
    try {
      std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      return;
    } catch (const std::system_error&) {
      // No thread: a later call reaps the child.
    }
  }
  Unreaped().push_back(pid);
}

// Forgets a handle; the child goes to ReapWhenEnded with its last one.
void ForgetHandle(std::map<std::uintptr_t, ProcessHandle>::iterator it) {
  ReapEnded();
  // Taken out before the erase, so that this reference keeps the child alive and the count can be
  // read. Closing the first of two handles sees 2 and does nothing more; closing the second sees 1
  // and hands the child on. A token has no child and is merely erased.
  std::shared_ptr<ChildProcess> child = std::move(it->second.child);
  Processes().handles.erase(it);
  if (child && child.use_count() == 1) ReapWhenEnded(*child);
}

std::uintptr_t AddHandle(const std::shared_ptr<ChildProcess>& child, bool thread) {
  ProcessTable& t = Processes();
  const std::uintptr_t value = Platform::Internal::NewHandleValue();
  t.handles.emplace(value, ProcessHandle{child, thread});
  return value;
}

bool MessageWaiting() {
  MSG msg;
  // The message stays queued for the caller's own loop to fetch.
  return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

}  // namespace

Platform::Internal::ProcessTable& Platform::Internal::Processes() {
  static auto* table = new ProcessTable();
  return *table;
}

namespace Platform {

bool CloseProcessHandle(HANDLE handle) {
  auto& handles = Processes().handles;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == handles.end()) return false;
  ForgetHandle(it);
  return true;
}

HANDLE NewTokenHandle() { return reinterpret_cast<HANDLE>(AddHandle(nullptr, false)); }

bool IsTokenHandle(HANDLE handle) {
  auto& handles = Processes().handles;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
  return it != handles.end() && !it->second.child;
}

// Blanks separate arguments outside quotes. A quote switches quoting on or off and is not kept, so
// "a b" in quotes is one argument and a bare pair of quotes makes an empty one.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
      if (line[i] == u'\\') {
        // Backslashes are special only right before a quote. Each pair then gives one, and an odd
        // one left over makes the quote literal: three and a quote give a backslash and a quote.
        // After two and a quote, one backslash is kept and the next round lets the quote switch
        // quoting. Elsewhere, as in C:\dir, they stay as written.
        size_t slashes = 0;
        while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
        if (i < line.size() && line[i] == u'"') {
          arg.append(slashes / 2, u'\\');
          if (slashes % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(slashes, u'\\');
        }
        continue;
      }
      if (line[i] == u'"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace Platform

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION info) {
  ReapEnded();
  if (auto err = Platform::Faults::Check("CreateProcessW")) return Fail(err, FALSE);
  if (!info || !startupInfo || (!applicationName && !commandLine)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::vector<std::u16string> args = Platform::SplitCommandLine(commandLine ? commandLine : u"");
  // The application name decides which file runs; without one, the first argument of the command
  // line does.
  const std::u16string program = applicationName && *applicationName ? std::u16string(applicationName)
                                 : args.empty()                      ? std::u16string()
                                                                     : args[0];
  const Platform::HostPath host = Platform::ToHostPath(program);
  // An empty name is among the paths refused with ERROR_PATH_NOT_FOUND, and it is reported here as
  // a missing file.
  if (!host) return Fail(host.error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : host.error, FALSE);
  struct stat st;
  if (stat(host.path.c_str(), &st) != 0) return Fail(Platform::FileErrorFromErrno(errno, host.path), FALSE);
  // Tested before the spawn, so that a folder or a file without execute permission gets a definite
  // error and no child is started.
  if (S_ISDIR(st.st_mode) || access(host.path.c_str(), X_OK) != 0) return Fail(ERROR_ACCESS_DENIED, FALSE);
  std::string folder;
  if (currentDirectory && *currentDirectory) {
    const Platform::HostPath dir = Platform::ToHostPath(currentDirectory);
    struct stat ds;
    if (!dir || stat(dir.path.empty() ? "/" : dir.path.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode))
      return Fail(ERROR_DIRECTORY, FALSE);
    folder = dir.path.empty() ? "/" : dir.path;
  }

  std::vector<std::string> narrow;
  narrow.push_back(host.path);
  // The first argument is the program's own name, and the host path takes its place. The command
  // line "app.exe -x" thus gives the host path and "-x", also when applicationName is set.
  for (size_t i = 1; i < args.size(); ++i) narrow.push_back(Platform::Utf16ToUtf8(args[i]));
  std::vector<char*> argv;
  // These pointers lead into the strings of narrow, so it must be complete before the first is
  // taken and must stay unchanged until the spawn.
  for (std::string& a : narrow) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder changes in the child only; this process keeps its own.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (creationFlags & CREATE_NEW_PROCESS_GROUP) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group numbered by its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, host.path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not read here.
  if (rc != 0) return Fail(rc == ENOENT ? ERROR_FILE_NOT_FOUND : PlatformErrorFromErrno(rc), FALSE);

  auto child = std::make_shared<ChildProcess>();
  child->pid = pid;
  // Both handles share the child, so it stays in the table until each has been closed.
  info->hProcess = reinterpret_cast<HANDLE>(AddHandle(child, false));
  info->hThread = reinterpret_cast<HANDLE>(AddHandle(child, true));
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

namespace {
// An event is signalled by the sound device as it plays: the wait keeps the
// sound going while it lasts.
DWORD WaitForEvent(HANDLE handle, bool signalled, DWORD milliseconds) {
  // The caller has asked for the event once already, so a set event returns at once even with a
  // timeout of 0. For INFINITE the end is computed but never tested.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!signalled) {
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= end) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Platform::Audio::Pump();
    Platform::TakeEvent(handle, signalled);
  }
  return WAIT_OBJECT_0;
}
}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  bool signalled = false;
  // A true answer means the handle is an event, with its state in signalled; other handles are
  // looked up as children.
  if (Platform::TakeEvent(handle, signalled)) return WaitForEvent(handle, signalled, milliseconds);
  ChildProcess* c = FindChild(handle);
  if (!c) return Fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  if (milliseconds == INFINITE) {
    // Blocks in waitpid, with no need to look again and again.
    Poll(*c, true);
    return WAIT_OBJECT_0;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The child is looked at before the clock, so a timeout of 0 simply asks whether it has ended.
  while (!Poll(*c, false)) {
    if (std::chrono::steady_clock::now() >= end) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  ChildProcess* c = FindChild(process);
  if (!c) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!exitCode) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // Without this look, a child that has ended but was never waited for would not have its code
  // stored yet.
  Poll(*c, false);
  *exitCode = c->exitCode;
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
  std::vector<ChildProcess*> children;
  for (DWORD i = 0; i < count; ++i) {
    ChildProcess* c = handles ? FindChild(handles[i]) : nullptr;
    // One handle that stands for no child fails the whole call before any waiting begins.
    if (!c) return Fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
    children.push_back(c);
  }
  // A message sent by the machine's events during the wait wakes it as a
  // posted one does.
  const unsigned long sending = Platform::Host::SendingEvents();
  // WAIT_TIMEOUT means "not yet" here. When any child will do, the lowest index that has ended
  // wins. When all are needed, they are counted afresh on each look, which works because Poll
  // keeps answering true for an ended child.
  auto signalled = [&]() -> DWORD {
    DWORD ended = 0;
    for (DWORD i = 0; i < count; ++i) {
      if (!Poll(*children[i], false)) continue;
      if (!waitAll) return WAIT_OBJECT_0 + i;
      ++ended;
    }
    return waitAll && count > 0 && ended == count ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  };
  if (count == 0) {
    // Waits on the host's events, on the layer's clock: each look at the
    // queue takes in what the machine has reported meanwhile.
    Platform::Host::IHost& host = Platform::Host::Current();
    const DWORD start = GetTickCount();
    for (;;) {
      // The queue is looked at first, since that look can itself carry out host events, and the
      // counter then shows whether they ran a procedure. A wake mask of 0 ignores both.
      if ((MessageWaiting() || Platform::Host::SendingEvents() != sending) && wakeMask) return WAIT_OBJECT_0;
      // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
      // 32.
      const DWORD elapsed = GetTickCount() - start;
      if (milliseconds != INFINITE && elapsed >= milliseconds) return WAIT_TIMEOUT;
      if (host.WaitForEvents()) continue;
      // Nothing can arrive any more: the rest of the time passes at once.
      if (milliseconds == INFINITE) return Fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
      // The timeout test above has shown that elapsed is below milliseconds, so the difference
      // cannot wrap.
      Sleep(milliseconds - elapsed);
      return WAIT_TIMEOUT;
    }
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const DWORD r = signalled();
    if (r != WAIT_TIMEOUT) return r;
    // An ended child goes before a message. A message is reported as the index after the last
    // handle, so with two handles it is WAIT_OBJECT_0 + 2.
    if (wakeMask && (MessageWaiting() || Platform::Host::SendingEvents() != sending)) return WAIT_OBJECT_0 + count;
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= end) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam) {
  if (!enumProc) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  auto& table = Platform::Windows::Table::Instance();
  // The callback may create or destroy windows, so the walk uses a copy of the handles and looks
  // each one up again. It runs from the end of the list to its start, passing over destroyed
  // windows and those with a parent.
  const std::vector<HWND> handles = table.Handles();
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    Platform::Windows::Window* w = table.Find(*it);
    if (!w || w->parent) continue;
    if (!enumProc(*it, lParam)) break;
  }
  return TRUE;
}

namespace {
std::u16string WideTitle(const std::string& title) {
  std::u16string wide;
  // Each byte of the title gives one UTF-16 unit, so the wide length equals the byte count. The
  // unsigned type keeps bytes from 0x80 up from turning negative.
  for (unsigned char c : title) wide += static_cast<char16_t>(Platform::FromCp1252(c));
  return wide;
}
}  // namespace

int GetWindowTextLengthW(HWND hwnd) {
  Platform::Windows::Window* w = Platform::Windows::Table::Instance().Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  return static_cast<int>(WideTitle(w->title).size());
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  Platform::Windows::Window* w = Platform::Windows::Table::Instance().Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (!buffer || size <= 0) return 0;
  const std::u16string title = WideTitle(w->title);
  // One place is kept for the terminator: with size 5, "Notes" is cut to "Note" and the answer is
  // 4.
  const size_t n = std::min(title.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, title.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}

// No filter takes the message, and FALSE tells the caller to go on handling it.
BOOL CallMsgFilterW(LPMSG, int) { return FALSE; }
