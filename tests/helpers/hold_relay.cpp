// tlx_hold_relay: runs a command in a pseudo-terminal of its own between the terminal it was started
// in and the command, passing keys in and output out unchanged, except that it holds the output
// back once it has passed on the first occurrence of a marker, until a release file appears. A test
// can so look at the terminal while it shows a screen that the program would otherwise replace at
// once (the graphics screens of the first-run mode probe).
//
//   tlx_hold_relay MARKER HELD_FILE RELEASE_FILE COMMAND [ARG ...]
//
// MARKER may hold \e for Esc and \\ for a backslash. HELD_FILE is created when the output is held,
// HELD_FILE.started when the command's first output has been passed on.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Unescape(const char* s) {
  std::string out;
  for (; *s != '\0'; ++s) {
    if (s[0] == '\\' && s[1] == 'e') {
      out += '\x1b';
      ++s;
    } else if (s[0] == '\\' && s[1] == '\\') {
      out += '\\';
      ++s;
    } else {
      out += *s;
    }
  }
  return out;
}

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    }
  }
}

bool Exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: tlx_hold_relay MARKER HELD_FILE RELEASE_FILE COMMAND [ARG ...]\n");
    return 2;
  }
  const std::string marker = Unescape(argv[1]);
  const char* heldFile = argv[2];
  const char* releaseFile = argv[3];

  winsize ws{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
  termios saved{};
  const bool haveTty = tcgetattr(STDIN_FILENO, &saved) == 0;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, haveTty ? &saved : nullptr, &ws);
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  if (haveTty) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  std::string window;   // the last bytes passed on, to find a marker split over reads
  std::string pending;  // output held back
  bool holding = false, held = false, started = false;
  bool childOpen = true;
  while (childOpen) {
    if (holding && Exists(releaseFile)) {
      holding = false;
      WriteAll(STDOUT_FILENO, pending.data(), pending.size());
      pending.clear();
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}};
    if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
    char buffer[8192];
    if ((fds[0].revents & POLLIN) != 0) {
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) WriteAll(master, buffer, static_cast<size_t>(n));
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        childOpen = false;
        break;
      }
      std::string chunk(buffer, static_cast<size_t>(n));
      if (!started) {
        started = true;
        if (FILE* f = std::fopen((std::string(heldFile) + ".started").c_str(), "w")) std::fclose(f);
      }
      if (holding) {
        pending += chunk;
        continue;
      }
      if (!held) {
        const std::string look = window + chunk;
        const size_t at = look.find(marker);
        if (at != std::string::npos) {
          const size_t cut = at + marker.size() - window.size();
          WriteAll(STDOUT_FILENO, chunk.data(), cut);
          pending = chunk.substr(cut);
          holding = held = true;
          if (FILE* f = std::fopen(heldFile, "w")) std::fclose(f);
          continue;
        }
        window = look.substr(look.size() > marker.size() ? look.size() - marker.size() : 0);
      }
      WriteAll(STDOUT_FILENO, chunk.data(), chunk.size());
    }
  }
  // The program has ended: what was held goes out once the release comes.
  while (holding && !Exists(releaseFile)) usleep(50000);
  WriteAll(STDOUT_FILENO, pending.data(), pending.size());
  int status = 0;
  waitpid(child, &status, 0);
  if (haveTty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
