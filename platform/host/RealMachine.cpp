/*
 * Answers the host's clock, sleep and processor questions from Linux calls. Uptime, the counter
 * and the sleeps all use steady_clock, so an uptime plus a delay can go straight to SleepUntil;
 * wall time alone comes from CLOCK_REALTIME and can jump. The process mask is read once during
 * static initialisation and kept, and SetThreadAffinity checks requests against it, while a
 * thread's own mask is read from the kernel at each call.
 */
#include "platform/host/RealMachine.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/Errors.h"

namespace Platform::Host {
namespace {

DWORD_PTR SystemMask() {
  // Counts configured processors, including any that are offline; a failed query counts as one.
  long n = sysconf(_SC_NPROCESSORS_CONF);
  if (n <= 0) n = 1;
  // Shifting a 64-bit one by 64 is undefined, so a full mask is returned apart. With 4 processors
  // the line below gives (1 << 4) - 1 = 0xF.
  if (n >= 64) return ~DWORD_PTR{0};
  return (DWORD_PTR{1} << n) - 1;
}

DWORD_PTR MaskFromSet(const cpu_set_t& set) {
  DWORD_PTR mask = 0;
  // Processors numbered 64 and up have no bit in the mask and are left out.
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  return mask;
}

// The processors the process may run on: those its first thread had as the
// program started (`taskset` sets them), read before any thread is pinned.
// Pinning a thread narrows that thread alone, and only within them.
struct ProcessMask {
  DWORD_PTR mask = 0;
  int error = 0;
};
const ProcessMask& TheProcessMask() {
  // A function-local static, so an initialiser elsewhere that asks earlier still gets the filled
  // value, and the kernel is asked once.
  static const ProcessMask process = [] {
    ProcessMask m;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
      m.error = errno;
    else
      m.mask = MaskFromSet(set);
    return m;
  }();
  return process;
}
// Read as the program starts, while its one thread is unpinned.
[[maybe_unused]] const ProcessMask& processMaskAtStart = TheProcessMask();

}  // namespace

std::vector<DisplayMode> StandardModes() {
  std::vector<DisplayMode> modes;
  const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& size : sizes)
    for (int depth : {8, 15, 16, 24, 32}) modes.push_back(DisplayMode{size[0], size[1], depth});
  return modes;
}

std::uint64_t RealMachine::UptimeNanoseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::int64_t RealMachine::WallClockNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

std::int64_t RealMachine::CounterFrequency() { return kNsPerSecond; }

std::int64_t RealMachine::Counter() { return static_cast<std::int64_t>(UptimeNanoseconds()); }

void RealMachine::Sleep(DWORD milliseconds) {
  // Zero gives up the processor without a timed wait.
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void RealMachine::SleepUntil(std::uint64_t uptimeNs) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(uptimeNs)));
}

bool RealMachine::ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) {
  const ProcessMask& process = TheProcessMask();
  if (process.error != 0) {
    error = PlatformErrorFromErrno(process.error);
    return false;
  }
  processMask = process.mask;
  systemMask = SystemMask();
  return true;
}

DWORD_PTR RealMachine::SetThreadAffinity(DWORD_PTR mask, DWORD& error) {
  // As on the target: a mask outside the process's processors is refused.
  const ProcessMask& process = TheProcessMask();
  // When the start-up read failed, the configured processors are the limit instead.
  const DWORD_PTR allowed = process.error == 0 ? process.mask : SystemMask();
  if (mask == 0 || (mask & ~allowed) != 0) {
    error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // Read before the change, because success is answered with the thread's previous mask and 0
  // means failure.
  cpu_set_t previous;
  CPU_ZERO(&previous);
  if (sched_getaffinity(0, sizeof(previous), &previous) != 0) {
    error = PlatformErrorFromErrno(errno);
    return 0;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if ((mask >> cpu) & 1u) CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof(set), &set) != 0) {  // 0: the calling thread
    error = PlatformErrorFromErrno(errno);
    return 0;
  }
  return MaskFromSet(previous);
}

}  // namespace Platform::Host
