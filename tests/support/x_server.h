// An X server of the test's own (Xvfb), on a display number it chooses itself, gone with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace tlx::testing {

class XServer {
 public:
  // `screen`: the screen's width x height x depth.
  explicit XServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {
    // X servers of tests running at once choose their display numbers one after another: two
    // choosing at the same moment can end up sharing a number's sockets.
    const int lock = ::open("/tmp/tlx-tests-x-server.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    Start();
    if (lock >= 0) ::close(lock);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Ok() const { return !display_.empty(); }
  // A shell command run on this display.
  std::string On(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

 private:
  void Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number when it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    // A client started at once can still find the display closed now and then ("Can't open
    // display"): wait until one gets in (xdotool, which the tests on an X server use anyway).
    for (int i = 0; i < 100; ++i) {
      const int status = std::system(On("xdotool getdisplaygeometry >/dev/null 2>&1").c_str());
      if (status == 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) break;
      usleep(50000);
    }
  }

  std::string screen_;
  std::string display_;
  pid_t pid_ = -1;
};

}  // namespace tlx::testing
