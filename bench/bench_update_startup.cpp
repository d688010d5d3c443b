// Start-up to the main menu and a full Quick price update of 128 shares, on a full-size demo system
// (128 shares x 520 periods, its signals generated, its last period taken off so that the update
// has one to add), measured as whole tlx processes started with --keys and as headless sessions
// in-process:
//   - start-up: the title key, then the main menu (the script ends there);
//   - start and quit: the title key and F1, paired run by run with the cost of closing an inotify
//     watch of the folder (which the folder-name cache once held open to every exit), quiet and with
//     every core busy;
//   - update: F2, Y to the date, N to the sector question (no sector data), Q, then for every share
//     Enter (the last price again) and a key for its pause (and for the FTSE 100 and each share held
//     its graph and the graph menu), the keys of the summary's pages, Y to file, N to the hard copy
//     and a key for the portfolio summary.
// Before each update PARAM.T is put back, so each run adds the same period; every run must file
// the same bytes as the first. The update's own cost is its median less the start-up's.
//
//   bench_update_startup [path/to/tlx] [repetitions] [prepare DIR]
// With "prepare DIR" it only makes the system in DIR and writes the update's key script to
// DIR/update.keys (for measuring one run under a profiler), and measures nothing.
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>
#include <string>

#include "bench_support.h"
#include "database/catalogue.h"
#include "platform/data_dir.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "signals/signal_generation.h"

using namespace tlx::bench;

namespace {

constexpr int kShares = 128;

// The FTSE 100 and the shares with a holding have their graph shown in the Quick procedure: a key
// for the graph, and one that leaves the graph menu.
std::string UpdateScript(const fs::path& dir) {
  const std::vector<tlx::database::ShareRecord> records = tlx::database::ReadShareRecordsAt(tlx::platform::DataDir(dir), 1, kShares);
  std::string keys = "x<F2>YNQ";
  for (int s = 1; s <= kShares; ++s) {
    keys += "<Enter>x";
    if (s == 1 || records[static_cast<size_t>(s - 1)].holding != 0) keys += "<Enter>x";
  }
  for (int page = 0; page < kShares / 16; ++page) keys += "x";
  return keys + "YNx";
}

// The files an update writes.
std::string Filed(const fs::path& dir) {
  std::string all = FileBytes(dir / "PARAM.T") + "|" + FileBytes(dir / "DB.T") + "|" + FileBytes(dir / "DBSEC.T") + "|" +
                    FileBytes(dir / "date.T");
  for (int b = 1; b <= 8; ++b) all += "|" + FileBytes(dir / ("SIG" + std::to_string(b) + ".T"));
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : TLX_BINARY;
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  const std::string demo = std::string(TLX_TOOLS_DIR) + "/tlx_demo";
  const bool prepareOnly = argc > 4 && std::string(argv[3]) == "prepare";
  const fs::path dir =
      prepareOnly ? fs::path(argv[4]) : fs::temp_directory_path() / ("tlx-bench-update-" + std::to_string(getpid()));
  if (RunProcess(demo, {dir.string(), "--full", "--end", "2026-12-22", "--force"}) != 0) {
    std::printf("cannot make the demo system with %s\n", demo.c_str());
    return 1;
  }
  {
    Program p(dir);
    tlx::shell::LoadParams(p.t);
    tlx::signals::GenerateSignals(p.t, 6, 27, 1, kShares);
    p.t.SysParam[2] = static_cast<float>(p.t.Period() - 1);
    tlx::shell::SaveParams(p.t);
  }
  const std::string params = FileBytes(dir / "PARAM.T");
  if (prepareOnly) {
    WriteFile(dir / "update.keys", UpdateScript(dir));
    return 0;
  }
  std::printf("Start-up and a Quick update of %d shares, full-size demo system; %u cores, %d signal threads\n",
              kShares, std::thread::hardware_concurrency(), tlx::signals::SignalThreads());

  tlx::program::HeadlessOptions options;
  options.clock = tlx::platform::DateTime{2026, 12, 22, 9, 30, 0};
  options.printerSpool = dir / "PRINTER.PRN";
  const auto restore = [&] { WriteFile(dir / "PARAM.T", params); };

  Figures startSession = Measure(repetitions, {}, [&] { tlx::program::RunHeadlessSession(dir, "x", options); });
  startSession.Print("start-up to the main menu, headless session");
  bool started = true;
  Figures startProcess = Measure(repetitions, {}, [&] { started = RunProcess(binary, SessionArgs(dir, "x")) == 0 && started; });
  startProcess.Print("start-up to the main menu, whole tlx process");

  // Start and quit (F1 at the main menu), whole process, paired run by run with what closing the
  // folder watch of the name cache used to add at every exit (an inotify descriptor watching the data
  // folder, made and closed): once on a quiet machine, once with every core kept busy.
  for (const bool busy : {false, true}) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    if (busy) {
      for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
        load.emplace_back([&] {
          volatile unsigned long n = 0;
          while (!stop.load(std::memory_order_relaxed)) n = n + 1;
        });
      }
    }
    Figures quit, watch;
    for (int i = 0; i < repetitions; ++i) {
      auto start = Clock::now();
      started = RunProcess(binary, SessionArgs(dir, "x<F1>")) == 0 && started;
      quit.Add(Clock::now() - start);
      const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      ::inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
      start = Clock::now();
      ::close(fd);
      watch.Add(Clock::now() - start);
    }
    stop = true;
    for (auto& t : load) t.join();
    const std::string when = busy ? ", every core busy" : "";
    quit.Print("start-up and quit, whole tlx process" + when);
    watch.Print("  beside it: closing a folder watch, as each exit once did" + when);
  }

  const std::string script = UpdateScript(dir);
  std::string first;
  bool alike = true;
  const auto check = [&] {
    const std::string now = Filed(dir);
    if (first.empty()) first = now;
    alike = alike && now == first && FileBytes(dir / "PARAM.T") != params;
  };
  Figures updateSession = Measure(repetitions, restore, [&] { tlx::program::RunHeadlessSession(dir, script, options); });
  check();
  updateSession.Print("Quick update of 128 shares, headless session");
  Figures updateProcess = Measure(repetitions, [&] {
    check();
    restore();
  }, [&] { alike = RunProcess(binary, SessionArgs(dir, script)) == 0 && alike; });
  check();
  updateProcess.Print("Quick update of 128 shares, whole tlx process");
  std::printf("%-62s median %7.2f ms\n", "the update's own cost (process less start-up)",
              updateProcess.Median() - startProcess.Median());
  std::printf("start-up exits cleanly: %s; every update filed period 520 and the same bytes: %s\n", started ? "yes" : "NO",
              alike ? "yes" : "NO");
  fs::remove_all(dir);
  return 0;
}
