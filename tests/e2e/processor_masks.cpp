// The processor masks of the real machine, for a program that may run on
// fewer processors than the machine has (started under `taskset`, say). The
// program narrows itself to the highest processor it may use and runs itself
// again, so that it starts on that one alone; then the process's mask is
// that processor, and pinning the thread to the machine's lowest processor
// (which the timer asks for) is refused as on the target, leaving the thread
// where it may run. Exit code 0 when all holds, 77 on a machine that lets the
// program use no processor but the lowest; the reason on stderr otherwise.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Windows.h"

namespace {

DWORD_PTR ThreadMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  return mask;
}

int Narrowed(int cpu) {
  int failures = 0;
  auto fail = [&failures](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    ++failures;
  };
  const DWORD_PTR own = DWORD_PTR{1} << cpu;
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    fail("GetProcessAffinityMask failed");
    return 1;
  }
  if (process != own) fail("the process mask is " + std::to_string(process) + ", not " + std::to_string(own));
  if ((process & ~system) != 0) fail("the process mask is not within the system mask");
  const DWORD_PTR lowest = system & (~system + 1);
  SetLastError(0);
  const DWORD_PTR refused = SetThreadAffinityMask(GetCurrentThread(), lowest);
  if (refused != 0) fail("a pin to the machine's lowest processor, outside the process's, was taken");
  if (GetLastError() != ERROR_INVALID_PARAMETER) fail("the refused pin set error " + std::to_string(GetLastError()));
  if (ThreadMask() != own) fail("the thread's processors are now " + std::to_string(ThreadMask()));
  // Within the process's processors a pin holds, and answers the mask before.
  if (SetThreadAffinityMask(GetCurrentThread(), own) != own) fail("a pin within the process's processors failed");
  if (ThreadMask() != own) fail("after a pin to its own processor the thread has " + std::to_string(ThreadMask()));
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return Narrowed(std::atoi(argv[1]));
  const DWORD_PTR allowed = ThreadMask();
  int highest = -1;
  for (int cpu = 63; cpu >= 0 && highest < 0; --cpu)
    if ((allowed >> cpu) & 1u) highest = cpu;
  // The lowest processor of the machine is processor 0 wherever it has one.
  if (highest <= 0) {
    std::fprintf(stderr, "only processor 0 is there to run on: nothing to narrow\n");
    return 77;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(highest, &one);
  if (sched_setaffinity(0, sizeof(one), &one) != 0) {
    std::perror("sched_setaffinity");
    return 1;
  }
  const std::string cpu = std::to_string(highest);
  char* const again[] = {argv[0], const_cast<char*>(cpu.c_str()), nullptr};
  execv("/proc/self/exe", again);
  std::perror("execv");
  return 1;
}
