// Other programs beside a test: each runs a piece of the test in a process of
// its own (a fork of the test program), as another copy of the program would
// run beside it. What is still running when the object goes is killed.
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

namespace TestPrograms {

class Programs {
 public:
  Programs() = default;
  ~Programs() {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;

  // Runs `body` in a new process, which ends with its answer as exit code;
  // -1 when no process could be made.
  pid_t Start(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    if (pid > 0) running_.push_back(pid);
    return pid;
  }

  // The program's exit code; -1 when it did not end by itself.
  int Wait(pid_t pid) {
    int status = 0;
    const bool ended = waitpid(pid, &status, 0) == pid;
    running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Ends the program at once, wherever it is (kill -9).
  void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    Wait(pid);
  }

 private:
  std::vector<pid_t> running_;
};

// A gate that programs wait at until the test opens it, so that they start
// their work together. Made before the programs start.
class StartGate {
 public:
  StartGate() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~StartGate() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;

  bool Made() const { return fds_[0] >= 0; }
  // In a program: waits until the gate opens.
  void Wait() {
    char byte;
    while (read(fds_[0], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  // In the test, once the programs that wait have started: lets them all go.
  void Open(int programs) {
    const std::vector<char> go(static_cast<size_t>(programs), 1);
    if (write(fds_[1], go.data(), go.size()) != static_cast<ssize_t>(go.size())) {
      close(fds_[1]);  // a waiting program sees the end instead
      fds_[1] = -1;
    }
  }

 private:
  int fds_[2];
};

// In a program: the host refuses to let any file grow past `bytes`, as a
// file-size limit does; a write past it fails (EFBIG) rather than ending the
// program. False when the limit cannot be set.
inline bool LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The user whom the host's file permissions bind: the test's own, or for a
// test that root runs (root writes every file whatever its mode) the
// unprivileged "nobody".
inline uid_t OrdinaryUser() { return geteuid() == 0 ? 65534 : geteuid(); }
inline gid_t OrdinaryGroup() { return geteuid() == 0 ? 65534 : getegid(); }

// In a program: takes on the ordinary user's identity for good; false when
// it cannot.
inline bool BecomeOrdinaryUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setresgid(OrdinaryGroup(), OrdinaryGroup(), OrdinaryGroup()) == 0 &&
         setresuid(OrdinaryUser(), OrdinaryUser(), OrdinaryUser()) == 0 && geteuid() == OrdinaryUser();
}

// Reads `size` bytes another program writes to the pipe, waiting at most
// `milliseconds` for each part: false when they do not come (the program
// ended or hangs), so a test fails rather than wait for ever.
inline bool ReadWithin(int fd, void* data, size_t size, int milliseconds = 10000) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) != 1) return false;
    const ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace TestPrograms
