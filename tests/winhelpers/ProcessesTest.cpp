/*
 * Checks the helpers that start programs, wait while handling window messages, list windows and
 * ask for a folder. Real shell scripts in the test's folder leave their results in files, which
 * the tests poll or read back, while window procedures record the messages they get in globals.
 * Waits without a program run on a virtual clock that is reset first; waits for real processes
 * poll /proc or a file with an upper limit. The fixture destroys the windows and empties the
 * message queue after each test, because a leftover message or quit would change the next one.
 */
#include "winhelpers/Processes.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "platform/WindowManager.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Script.h"
#include "platform/testing/Shell.h"
#include "tests/winhelpers/Fixture.h"

namespace {

using WinHelpersTest::HelpersTest;

// The messages RecordingProc has seen, in order. A window procedure is a plain function with no
// test object at hand, so the record is global and SetUp clears it.
std::vector<UINT> g_seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only messages from WM_USER up are kept; those the system sends while a window is created or
  // destroyed would spoil the exact comparisons.
  if (message >= WM_USER) g_seen.push_back(message);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ProcessesTest : public HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "HelpersTestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_seen.clear();
  }
  void TearDown() override {
    // Windows go before their class, since a class with open windows cannot be unregistered.
    for (HWND w : windows_) DestroyWindow(w);
    UnregisterClassA("HelpersTestClass", nullptr);
    // Nothing is left in the queue for the next test.
    MSG msg;
    // PeekMessage answers true for a WM_QUIT as well, so this loop also removes a quit that a test
    // left behind.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Platform::Test::ClearFolderScript();
    HelpersTest::TearDown();
  }
  HWND Window(const char* title, HWND parent = nullptr) {
    HWND w = CreateWindowExA(0, "HelpersTestClass", title, parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 10, 10, parent,
                             nullptr, nullptr, nullptr);
    // A child is destroyed together with its parent, so only top-level windows are listed for
    // TearDown.
    if (!parent) windows_.push_back(w);
    return w;
  }
  // A shell script in the test's folder.
  std::string Script(const std::string& name, const std::string& body) {
    EXPECT_TRUE(temp_.WriteFile(name, "#!/bin/sh\n" + body + "\n"));
    // The script is started as a program through its #! line, which needs the execute permission.
    chmod(Host(name).c_str(), 0755);
    return temp_.Windows(name);
  }
  std::string ReadHostFile(const std::string& name) { return WinHelpersTest::ReadHostFile(Host(name)); }

  std::vector<HWND> windows_;
};

// A quoted program ends at the next quote, or at the end of the line when there is none, and keeps
// its blanks; an unquoted one ends at the first blank. The folder is what stands before the last
// backslash, empty when there is none.
TEST(ProgramOf, NameAndFolder) {
  const struct {
    const char* line;
    const char* program;
    const char* folder;
  } cases[] = {
      {"\"C:\\My Games\\run.exe\" -x", "C:\\My Games\\run.exe", "C:\\My Games"},
      {"\"C:\\open", "C:\\open", "C:\\"},  // a drive gets its backslash
      {"\"", "", ""},
      {"C:\\tools\\a.exe b c", "C:\\tools\\a.exe", "C:\\tools"},
      {"C:\\prog.exe", "C:\\prog.exe", "C:\\"},
      {"prog arg", "prog", ""},
  };
  for (const auto& c : cases) {
    Vek::string program, folder;
    Win::Helpers::ProgramOf(c.line, program, folder);
    EXPECT_EQ(program, Vek::string(c.program)) << c.line;
    EXPECT_EQ(folder, Vek::string(c.folder)) << c.line;
  }
}

TEST_F(ProcessesTest, RunAndWaitAnswersTheExitCode) {
  std::uint32_t code = 0;
  ASSERT_TRUE(Win::Helpers::RunAndWait("/bin/sh -c \"exit 3\"", &code, 1));
  EXPECT_EQ(code, 3u);
  // The exit code may be left out by passing null. A program that cannot be started and a null
  // command line both answer false.
  EXPECT_TRUE(Win::Helpers::RunAndWait("/bin/sh -c \"exit 0\"", nullptr, 1));
  EXPECT_FALSE(Win::Helpers::RunAndWait("/no/such/program", &code, 1));
  EXPECT_FALSE(Win::Helpers::RunAndWait(nullptr, &code, 1));
}

TEST_F(ProcessesTest, AQuotedProgramRunsInItsFolderWithTheWholeLine) {
  ASSERT_TRUE(temp_.MakeFolder("my prog"));
  // The script writes to ../out.txt relative to where it runs, so the file lands in the test's
  // folder only if the program was started in its own folder. Each argument gets a line in
  // brackets, which shows that "two three" arrived as one.
  const std::string script = Script("my prog/run.sh",
                                    "pwd > ../out.txt; for a in \"$@\"; do echo \"[$a]\" >> ../out.txt; done");
  const std::string line = "\"" + script + "\" one \"two three\"";
  // Starts at 99 so that the 0 expected below must have been written by the call.
  std::uint32_t code = 99;
  ASSERT_TRUE(Win::Helpers::RunAndWait(line.c_str(), &code, 1));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadHostFile("out.txt"), Host("my prog") + "\n[one]\n[two three]\n");
}

TEST_F(ProcessesTest, RunProgramDoesNotWait) {
  // The script gets the flag file's host path as $1, because a shell does not understand the
  // Windows drive form.
  const std::string script = Script("later.sh", "echo done > \"$1\"");
  const std::string line = script + " " + Host("flag");
  ASSERT_TRUE(Win::Helpers::RunProgram(line.c_str(), 1));
  // The shell makes the file before it writes into it: wait for the line.
  for (int i = 0; i < 500 && ReadHostFile("flag") != "done\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadHostFile("flag"), "done\n");
  EXPECT_FALSE(Win::Helpers::RunProgram("/no/such/program", 1));
}

// The state letter of a process in /proc ('\0' once it is gone).
char ProcessState(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  // A process that is gone has no stat file, so the read fails and gives '\0'.
  if (!std::getline(in, stat)) return '\0';
  const size_t name = stat.rfind(')');  // the name in brackets may hold blanks
  // The state letter follows the closing bracket and one blank: in "42 (a b) S 1" the bracket is
  // at 7 and the letter at 9. Searching from the end copes with brackets inside the name.
  return name == std::string::npos || name + 2 >= stat.size() ? '\0' : stat[name + 2];
}

// Waits until `ready` holds of the state letter of the process (at most
// 10 s) and answers the letter then.
template <typename Ready>
char AwaitProcessState(const std::string& pid, Ready ready) {
  char state = ProcessState(pid);
  // The state is read once before the first sleep, so a condition that already holds costs no
  // time. After 1000 rounds of 10 ms the last letter is answered even if `ready` does not hold, so
  // callers must check it.
  for (int i = 0; i < 1000 && !ready(state); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = ProcessState(pid);
  }
  return state;
}

class RunProgramTest : public ProcessesTest {
 protected:
  // Starts a program that writes its process id and runs on for a while
  // after its handles are closed; answers that id ("" when none came).
  std::string StartLingeringProgram() {
    // The id is written to a side file and then renamed, so a reader sees either no file or the
    // whole id, not part of it. The sleep keeps the process alive past the return of RunProgram.
    const std::string script = Script("pid.sh", "echo $$ > \"$1.part\"; mv \"$1.part\" \"$1\"; sleep 0.3");
    const std::string line = script + " " + Host("pid");
    EXPECT_TRUE(Win::Helpers::RunProgram(line.c_str(), 1));
    std::string pid;
    for (int i = 0; i < 500 && pid.empty(); ++i) {
      // Reading a word from empty text leaves `pid` empty, and the loop tries again for up to 5 s.
      std::istringstream(ReadHostFile("pid")) >> pid;
      if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
  }
};

TEST_F(RunProgramTest, LeavesNoZombieBehind) {
  // The program is still running when its handles are closed.
  const std::string pid = StartLingeringProgram();
  ASSERT_FALSE(pid.empty());
  // A zombie keeps its /proc entry with the letter Z, so only '\0' proves that it was reaped. No
  // other helper is called in between that could have done it.
  const char state = AwaitProcessState(pid, [](char s) { return s == '\0'; });
  EXPECT_EQ(state, '\0') << "process " << pid << " is still there in state " << state;
}

// With no thread to wait for it (a process or address-space limit), nothing
// is thrown out of the call, and the ended program is reaped by a later one.
TEST_F(RunProgramTest, WithoutAThreadToWaitTheEndedProgramIsReapedLater) {
  // The fault has to be set before the program starts, as it makes the start of the waiting thread
  // fail.
  Platform::Faults::Fail("ReaperThread", ERROR_NOT_ENOUGH_MEMORY);
  const std::string pid = StartLingeringProgram();
  ASSERT_FALSE(pid.empty());
  const char ended = AwaitProcessState(pid, [](char s) { return s == 'Z' || s == '\0'; });
  ASSERT_TRUE(ended == 'Z' || ended == '\0') << "process " << pid << " still runs";
  EXPECT_TRUE(Win::Helpers::RunAndWait("/bin/sh -c \"exit 0\"", nullptr, 1));
  // The state is read once, without polling: the reaping must be done by the time the second run
  // returns.
  EXPECT_EQ(ProcessState(pid), '\0') << "process " << pid << " was not reaped";
}

TEST_F(ProcessesTest, RunAndWaitHandlesMessagesAndPostsAQuitAgain) {
  HWND w = Window("Waiting");
  // The message is queued before the call and nothing else pumps the queue, so seeing it in g_seen
  // means the wait itself dispatched it.
  ASSERT_TRUE(PostMessageA(w, WM_USER + 1, 0, 0));
  ASSERT_TRUE(Win::Helpers::RunAndWait("/bin/sh -c \"sleep 0.2\"", nullptr, 1));
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_USER + 1});

  // A quit already in the queue does not cut the wait short: the exit code 4 still arrives. The
  // quit is then posted again with its own code 5, so that the caller's message loop can end.
  PostQuitMessage(5);
  std::uint32_t code = 99;
  ASSERT_TRUE(Win::Helpers::RunAndWait("/bin/sh -c \"exit 4\"", &code, 1));
  EXPECT_EQ(code, 4u);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(ProcessesTest, WaitPumpingMessages) {
  Platform::VirtualClock::Reset();
  const DWORD start = GetTickCount();
  EXPECT_TRUE(Win::Helpers::WaitPumpingMessages(0));
  // A wait of 0 leaves the virtual clock where it was, so `start` also serves the 250 ms wait
  // below.
  EXPECT_EQ(GetTickCount(), start);
  HWND w = Window("Pump");
  PostMessageA(w, WM_USER + 2, 0, 0);
  EXPECT_TRUE(Win::Helpers::WaitPumpingMessages(250));
  EXPECT_GE(GetTickCount() - start, 250u);
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_USER + 2});

  PostQuitMessage(7);
  // Here a quit does end the wait early, with false, and it is put back for the caller with its
  // code 7.
  EXPECT_FALSE(Win::Helpers::WaitPumpingMessages(1000));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

std::vector<DWORD> g_closedAt;  // the tick count of each WM_CLOSE

LRESULT ClosingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) g_closedAt.push_back(GetTickCount());
  // DefWindowProc answers WM_CLOSE by destroying the window, so a window with this procedure
  // records at most one close.
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The machine's close request comes some passes of the message pump into the
// wait: it is handled then, not once the time is up.
TEST_F(ProcessesTest, WaitPumpingMessagesHandlesWhatArrivesDuringTheWait) {
  Platform::VirtualClock::Reset();
  HWND w = Window("Pump");
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClosingProc));
  g_closedAt.clear();
  // Two closes are scripted, at passes 3 and 12. The first destroys the window, so only one time
  // is recorded, yet no scripted event may be left over at the end.
  for (unsigned pass : {3u, 12u}) Platform::Test::ScriptWindowChange(w, Platform::Test::WindowChange::Close, pass);
  const DWORD start = GetTickCount();
  EXPECT_TRUE(Win::Helpers::WaitPumpingMessages(3000));
  ASSERT_EQ(g_closedAt.size(), 1u);
  // The close must be stamped before the 3000 ms are over, while the wait as a whole still lasts
  // its full time.
  EXPECT_LT(g_closedAt[0] - start, 3000u);
  EXPECT_GE(GetTickCount() - start, 3000u);
  EXPECT_EQ(Platform::Test::ScriptedEvents(), 0u);
}

TEST_F(ProcessesTest, WindowListsAndTitles) {
  HWND alpha = Window("Alpha Window");
  HWND beta = Window("Beta Caf\xE9");  // the program's narrow text is Windows-1252
  HWND untitled = Window("");
  HWND child = Window("Alpha child", alpha);
  const std::vector<HWND> all = Win::Helpers::TopLevelWindows();
  for (HWND w : {alpha, beta, untitled}) EXPECT_NE(std::find(all.begin(), all.end(), w), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), child), all.end());

  // The search finds a part of the title and respects case: "ha Wi" is inside "Alpha Window", but
  // "alpha" is not. An empty text would fit any title, yet the newer untitled window is passed
  // over.
  EXPECT_EQ(Win::Helpers::FindWindowByTitle("ha Wi"), alpha);
  EXPECT_EQ(Win::Helpers::FindWindowByTitle("alpha"), nullptr);
  EXPECT_EQ(Win::Helpers::FindWindowByTitle("Caf\xC3\xA9"), beta);  // read as UTF-16, compared as UTF-8
  EXPECT_EQ(Win::Helpers::FindWindowByTitle(""), beta);             // the newest window with a title
  EXPECT_EQ(Win::Helpers::FindWindowByTitle("nothing like it"), nullptr);
}

TEST_F(ProcessesTest, BrowseForFolder) {
  HWND owner = Window("Owner");
  // Scripted answers are used up in order, one for each request. A folder gets a closing backslash
  // if it lacks one: "C:\" stays as it is, while "Z:\data\games" gains one.
  Platform::Test::ScriptFolderChoice(u"C:\\");
  Platform::Test::ScriptFolderChoice(u"Z:\\data\\games");
  Platform::Test::ScriptFolderCancel();
  EXPECT_EQ(Win::Helpers::BrowseForFolder(owner, "Pick \xE2\x82\xAC"), Vek::string("C:\\"));
  EXPECT_EQ(Win::Helpers::BrowseForFolder(owner, "Again"), Vek::string("Z:\\data\\games\\"));
  EXPECT_EQ(Win::Helpers::BrowseForFolder(owner, "Cancelled"), Vek::string(""));
  EXPECT_EQ(Win::Helpers::BrowseForFolder(owner, "Unscripted"), Vek::string(""));
  const auto& asked = Platform::Test::FolderRequests();
  // The cancelled and the unscripted request both answer an empty text, but they are recorded like
  // the others, which makes four.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].owner, owner);
  EXPECT_EQ(asked[0].title, u"Pick \u20AC");
  EXPECT_EQ(asked[0].flags, BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN);
  EXPECT_FALSE(asked[0].hadRoot);
  EXPECT_FALSE(asked[0].hadCallback);
}

}  // namespace
