/*
 * Starts programs, waits while the thread's messages go on being handled, finds top-level windows
 * and lets the user choose a folder. RunProgram and RunAndWait both go through Start, which splits
 * the command line with ProgramOf and hands back two open handles for them to close. Both waiting
 * functions take messages from the calling thread's queue, and a quit message found there is
 * posted again so that the caller's own message loop still ends. Text is UTF-8 outside and UTF-16
 * towards the system.
 */
#include "winhelpers/Processes.h"

#include <vector>

#include "core/Conversion.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "platform/WindowManager.h"
#include "winhelpers/Registry.h"

namespace Win::Helpers {
namespace {

constexpr DWORD kInputWakeMask = 0x1CFF;

// On success the process and thread handles in info belong to the caller. A null command line
// starts nothing.
bool Start(const char* commandLine, std::uint16_t showCommand, DWORD flags, PROCESS_INFORMATION& info) {
  if (!commandLine) return false;
  Vek::string program, folder;
  ProgramOf(commandLine, program, folder);
  // Given as the application name, the program is taken as written: CreateProcessW then neither
  // searches the PATH nor adds ".exe".
  const std::u16string application = UTF8ToWide(program);
  std::u16string line = UTF8ToWide(commandLine);
  line.push_back(0);  // a writable copy for the system
  const std::u16string directory = UTF8ToWide(folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the system ignores wShowWindow.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = showCommand;
  info = PROCESS_INFORMATION{};
  // A program named without a folder starts in the caller's folder.
  return CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info) != FALSE;
}

}  // namespace

Vek::string BrowseForFolder(HWND owner, const Vek::string& title) {
  const std::u16string wideTitle = UTF8ToWide(title);
  WCHAR display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = display;
  info.lpszTitle = wideTitle.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
  info.lpfn = nullptr;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (!item) return Vek::string();
  // The Ex form takes the buffer's size, so a path longer than MAX_PATH fits.
  std::vector<WCHAR> path(65536, 0);
  const bool got = SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), 0) != FALSE;
  // The item list was allocated by the shell and is freed before either return below.
  CoTaskMemFree(item);
  if (!got) return Vek::string();
  std::u16string folder(path.data());
  // A drive root such as "C:\" already ends in a backslash and gets no second one.
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return Vek::Conversion::UTF16ToUTF8(folder);
}

BOOL CollectWindowProc(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  // EnumWindows returns only after the last callback, so the address of a local list is good for
  // the whole enumeration.
  EnumWindows(CollectWindowProc, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// A null or empty text matches the first window that has a title.
HWND FindWindowByTitle(const char* text) {
  const Vek::string wanted(text ? text : "");
  for (HWND window : TopLevelWindows()) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) continue;
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 3, 0);
    // The count includes the closing zero, hence length + 1.
    GetWindowTextW(window, buffer.data(), length + 1);
    const Vek::string title = Vek::Conversion::UTF16ToUTF8(std::u16string(buffer.data()));
    if (title.Length() > 0 && (wanted.Length() == 0 || title.Find(wanted, 0) != Vek::string::npos)) return window;
  }
  return nullptr;
}

bool WaitPumpingMessages(std::uint32_t milliseconds) {
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms. With 0 milliseconds no message is handled.
  for (DWORD elapsed = 0; elapsed < milliseconds; elapsed = GetTickCount() - start) {
    // Just the remaining time is waited for, so messages that wake the wait early don't lengthen
    // the whole.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, kInputWakeMask);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      // A nonzero answer means a message hook has dealt with the message, so it is not dispatched.
      if (!CallMsgFilterW(&msg, -1)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  return true;
}

// For "C:\Tools\a.exe" in quotes with arguments behind it, the program is C:\Tools\a.exe and the
// folder C:\Tools. A path that contains blanks must be quoted, or it is cut at the first one.
void ProgramOf(const char* commandLine, Vek::string& program, Vek::string& folder) {
  const Vek::string line(commandLine ? commandLine : "");
  if (line.Length() > 0 && line[0] == '"') {
    const unsigned close = line.Find('"', 1);
    // With the closing quote at 6, five characters from 1 are taken. If it is missing, the rest of
    // the line is the program.
    program = close == Vek::string::npos ? line.SubStringFrom(1) : line.SubString(1, close - 1);
  } else {
    const unsigned blank = line.Find(' ');
    program = blank == Vek::string::npos ? line : line.SubString(0, blank);
  }
  unsigned cut = Vek::string::npos;
  for (unsigned i = 0; i < program.Length(); ++i)
    if (program[i] == '\\') cut = i;
  folder = cut == Vek::string::npos ? Vek::string() : program.SubString(0, cut);
  // "C:" alone would mean the current folder of that drive, not its root.
  if (folder.Length() == 2) folder += "\\";
}

bool RunProgram(const char* commandLine, std::uint16_t showCommand) {
  PROCESS_INFORMATION info;
  if (!Start(commandLine, showCommand, 0, info)) return false;
  // Closing the handles does not end the program; it runs on by itself.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

bool RunAndWait(const char* commandLine, std::uint32_t* exitCode, std::uint16_t showCommand) {
  PROCESS_INFORMATION info;
  if (!Start(commandLine, showCommand, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, info)) return false;
  DWORD code = STILL_ACTIVE;
  bool quit = false;
  WPARAM quitCode = 0;
  bool waiting = true;
  while (waiting) {
    // The process itself is awaited; messages wake the wait so the windows stay alive.
    const DWORD woke = quit ? WaitForSingleObject(info.hProcess, INFINITE)
                            : MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, INFINITE, QS_ALLINPUT);
    // WAIT_OBJECT_0 + 1 stands for new messages; any other result ends the wait. After a quit
    // message only the process is awaited and no more messages are handled.
    if (woke != WAIT_OBJECT_0 + 1 || quit) {
      GetExitCodeProcess(info.hProcess, &code);
      break;
    }
    MSG msg;
    // The queue is drained before waiting again, because the wait does not wake for messages that
    // were already seen and left there.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Taken from the queue: it is posted again once the program has ended.
        quit = true;
        quitCode = msg.wParam;
        break;
      }
      // A wParam of 0 would mean that the session goes on after all. Otherwise waiting stops and
      // code keeps STILL_ACTIVE, while the program may still be running.
      if (msg.message == WM_ENDSESSION && msg.wParam != 0) {
        waiting = false;
        break;
      }
      HWND parent = msg.hwnd ? GetParent(msg.hwnd) : nullptr;
      // Lets Tab, Enter and similar keys work in dialogs; a message used that way must not be
      // dispatched again.
      if (parent && IsDialogMessageA(parent, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  if (exitCode) *exitCode = code;
  return true;
}

}  // namespace Win::Helpers
