// Runs a piece of a test as a user without special rights, so that file permissions apply even when
// the tests run as root (root reads and writes any file whatever its mode bits say).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tlx::testing {

// Runs `body` in a child process that, when started as root, first becomes user and group 65534
// (nobody); returns what `body` returned, or "child failed" when the child could not run it. Paths
// the body uses must be reachable by that user (temporary directories are).
inline std::string RunUnprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "child failed";
  pid_t pid = ::fork();
  if (pid < 0) return "child failed";
  if (pid == 0) {
    ::close(fds[0]);
    int status = 0;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) status = 2;
    if (status == 0) {
      std::string out = body();
      size_t done = 0;
      while (done < out.size()) {
        ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    }
    ::close(fds[1]);
    ::_exit(status);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return out;
}

}  // namespace tlx::testing
