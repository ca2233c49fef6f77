// Other programs and waits: CreateProcessW, WaitForSingleObject,
// GetExitCodeProcess, MsgWaitForMultipleObjects; the top-level windows:
// EnumWindows, GetWindowTextW, GetWindowTextLengthW; the message filter hook
// CallMsgFilterW.
//
// A process is a real host program started with posix_spawn; its
// application name is mapped like every file name (platform/Paths.h) and its
// command line is split into arguments by the Windows rules (blanks separate,
// double quotes group, backslashes before a quote escape it).
#pragma once

#include "platform/File.h"
#include "platform/Types.h"
#include "platform/Window.h"

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// CreateProcessW creation flags.
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

// Wake masks of MsgWaitForMultipleObjects.
inline constexpr DWORD QS_KEY = 0x0001;
inline constexpr DWORD QS_MOUSEMOVE = 0x0002;
inline constexpr DWORD QS_MOUSEBUTTON = 0x0004;
inline constexpr DWORD QS_POSTMESSAGE = 0x0008;
inline constexpr DWORD QS_TIMER = 0x0010;
inline constexpr DWORD QS_PAINT = 0x0020;
inline constexpr DWORD QS_SENDMESSAGE = 0x0040;
inline constexpr DWORD QS_HOTKEY = 0x0080;
inline constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr DWORD QS_RAWINPUT = 0x0400;
inline constexpr DWORD QS_TOUCH = 0x0800;
inline constexpr DWORD QS_POINTER = 0x1000;
inline constexpr DWORD QS_ALLINPUT = 0x04FF;

inline constexpr int MSGF_DIALOGBOX = 0;

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program. The application name may be null (the first argument of
// the command line names the program then). The current folder, when given,
// must exist (ERROR_DIRECTORY otherwise); an empty one keeps the caller's.
// A program that is missing fails with ERROR_FILE_NOT_FOUND, one that cannot
// be run with ERROR_ACCESS_DENIED. The handles are closed with CloseHandle;
// a program whose handles are all closed while it runs is reaped once it ends.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// Waits for a process (or its thread) to end: WAIT_OBJECT_0, WAIT_TIMEOUT,
// or WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// STILL_ACTIVE while the process runs, then its exit code (128 + the signal
// for a program a signal ended).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Waits until one of the handles is signalled (WAIT_OBJECT_0 + its index;
// with waitAll, all of them), a message for the thread is waiting or the host
// reported an event that a window procedure was sent, while the wake mask is
// not 0 (WAIT_OBJECT_0 + count), or the time is up (WAIT_TIMEOUT). Without
// handles the wait lasts on the layer's clock (virtual for tests, as Sleep)
// and wakes as soon as the host reports something that makes a message; once
// nothing more can come (the headless host with its script used up) the rest
// of the time passes at once, and a wait without end fails with
// ERROR_INVALID_PARAMETER. While a process is awaited it runs on the real
// clock.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Calls the procedure for every top-level window, the most recently created
// first, until it answers FALSE.
BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam);
// Window titles are kept as the program's narrow (Windows-1252) text; the
// wide calls answer them in UTF-16. The length leaves out the terminating 0.
int GetWindowTextLengthW(HWND hwnd);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
// No message hooks are installed here: the message is never taken (FALSE).
BOOL CallMsgFilterW(LPMSG msg, int code);

namespace Platform {
// For CloseHandle: closes a process or thread handle; false for any other.
bool CloseProcessHandle(HANDLE handle);
// A handle of the process's token (closed with CloseHandle), and whether a
// handle is one.
HANDLE NewTokenHandle();
bool IsTokenHandle(HANDLE handle);
// Splits a command line into arguments by the Windows rules.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);
}  // namespace Platform
