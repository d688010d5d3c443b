// What the benchmarks share: a machine and program state on a data directory, timing figures with
// their median, and running the tlx process.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "core/tlx.h"
#include "platform/console.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

extern char** environ;

namespace tlx::bench {

namespace fs = std::filesystem;

// A text screen and a graphics screen with the console over them, as a machine has them, and the frame
// a front end is shown.
struct Screens {
  tlx::platform::TextScreen text;
  tlx::platform::GraphicsScreen graphics{[](int) { return true; }};
  tlx::platform::ScreenConsole out{text, &graphics};
  Screens() { graphics.AttachText(&text); }
  tlx::platform::Frame Frame() const { return tlx::platform::Frame(text, graphics); }
};
using Clock = std::chrono::steady_clock;

// A machine and program state on a data directory, with no keys to read.
struct Program {
  explicit Program(const fs::path& dir)
      : clock(platform::DateTime{2026, 12, 22, 9, 30, 0}), machine(frontEnd, clock, dir, std::nullopt), t(machine) {}
  frontend::HeadlessFrontEnd frontEnd;
  platform::FixedClock clock;
  platform::Machine machine;
  shell::Tlx t;
};

struct Figures {
  std::vector<double> ms;
  void Add(Clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
  void Print(const std::string& what) {
    const double median = Median();
    std::printf("%-62s min %7.2f ms   median %7.2f ms   max %7.2f ms   (%zu runs)\n", what.c_str(), ms.front(), median,
                ms.back(), ms.size());
  }
};

// Runs `run` `repetitions` times after `prepare` (not timed) each time.
inline Figures Measure(int repetitions, const std::function<void()>& prepare, const std::function<void()>& run) {
  Figures f;
  for (int i = 0; i < repetitions; ++i) {
    if (prepare) prepare();
    const auto start = Clock::now();
    run();
    f.Add(Clock::now() - start);
  }
  return f;
}

// The exit status of `binary args...`, -1 when it could not run or did not exit.
inline int RunProcess(const std::string& binary, std::vector<std::string> args) {
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `binary args...` with its standard output thrown away; the exit status, -1 as above.
inline int RunQuietly(const std::string& binary, std::vector<std::string> args) {
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The arguments of a headless tlx session on `dir` with a fixed clock.
inline std::vector<std::string> SessionArgs(const fs::path& dir, const std::string& keys) {
  return {"--dir", dir.string(), "--keys", keys, "--date", "2026-12-22", "--time", "09:30:00", "--screen-out", "/dev/null"};
}

inline std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tlx::bench
