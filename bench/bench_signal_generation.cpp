// Signal generation with All Indices over a full-size system (128 shares x 520 periods), measured
// three ways:
//   1. the passes and the signal files alone (GenerateSignals on a program state in memory),
//   2. a whole headless session from the key script to the last signal record (in-process),
//   3. the whole tlx process started with --keys (the binary named on the command line, or the one
//      built beside this benchmark).
// The first is also measured with fewer threads than the machine's (1, 2, 4, ...), as on a smaller
// machine, and paired run by run, in alternating order, with the I/O floor (IoFloor: the same reads
// and the same files written, nothing computed) from no signal files, from the week before's files
// and from the files the run leaves, printing both medians and the median of the ratios. It
// measures and prints; it does not pass or fail. The signal files of every run are compared, so
// that a figure never comes from a run that filed something else.
//
//   bench_signal_generation [path/to/tlx] [repetitions] [passes | profile [threads] [new]]
// With "passes" only the in-process measurements are made; with "profile [threads] [new]" only runs on the
// files the run before left, or on none (for a profiler). TLX_BENCH_PAIRS=1 prints every pair.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "bench_support.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "core/tlx.h"
#include "signals/signal_generation.h"

using namespace tlx::bench;

namespace {

constexpr int kShares = 128;
constexpr int kPeriods = 520;
const char* const kScript = "x<F4><F9>Y1<Enter>Y";

// The full-size system: PARAM.T of an installed weekly system, 128 named shares, 520 weekly dates
// and prices that follow a deterministic random walk.
void MakeSystem(const fs::path& dir) {
  fs::create_directories(dir);
  Program p(dir);
  p.t.SysParam = tlx::shell::NewSystemParams({});
  p.t.SysParam[1] = kShares;
  p.t.SysParam[2] = kPeriods;
  p.t.SysParam[17] = 1;
  p.t.SysParam[18] = 9;
  tlx::shell::SaveParams(p.t);

  std::string nam(kShares * tlx::database::kShareRecordLength, '\0');
  for (int s = 1; s <= kShares; ++s) {
    tlx::database::ShareRecord r;
    r.name = "SHARE " + std::to_string(s);
    r.sectorNo = static_cast<int16_t>(1 + s % 30);
    r.indexCode = static_cast<int16_t>(1000 + s);
    tlx::database::EncodeShareRecord(r, {}, reinterpret_cast<uint8_t*>(nam.data()) + (s - 1) * tlx::database::kShareRecordLength);
  }
  std::ofstream(dir / "NAM.T", std::ios::binary).write(nam.data(), static_cast<std::streamsize>(nam.size()));

  tlx::database::PeriodCalendar calendar(p.t.Dir());
  for (int q = 1; q <= kPeriods; ++q) {
    calendar.Write(q, std::to_string(1 + q % 28) + "/" + std::to_string(1 + q % 12) + "/" + std::to_string(16 + q / 52));
  }
  tlx::database::PriceFile prices(p.t.Dir());
  std::mt19937 random(20261222);
  for (int s = 1; s <= kShares; ++s) {
    float price = 20.0f + static_cast<float>(random() % 3000);
    for (int q = 1; q <= kPeriods; ++q) {
      const float move = (static_cast<float>(random() % 2001) / 1000.0f - 1.0f) * 0.04f;
      price = std::clamp(std::round(price * (1.0f + move) * 10.0f) / 10.0f, 0.5f, 3276.0f);
      prices.WritePrice(s, q, price);
    }
  }
}

void RemoveSignalFiles(const fs::path& dir) {
  for (int b = 1; b <= 8; ++b) fs::remove(dir / ("SIG" + std::to_string(b) + ".T"));
}

// The bytes of each signal file, block 1 first.
std::vector<std::string> SignalFiles(const fs::path& dir) {
  std::vector<std::string> files;
  for (int b = 1; b <= 8; ++b) files.push_back(FileBytes(dir / ("SIG" + std::to_string(b) + ".T")));
  return files;
}

// Runs `run` `repetitions` times, each time on a data directory without signal files (or with
// those of the previous run, when `fresh` is false).
Figures MeasureRuns(const fs::path& dir, int repetitions, bool fresh, const std::function<void()>& run) {
  return Measure(
      repetitions,
      [&] {
        if (fresh) RemoveSignalFiles(dir);
      },
      run);
}

// The I/O floor of the run: the opens, reads and writes the signal generation makes, nothing
// computed. NAM.T and UNITS.T are read, DB.T read share by share, each signal file read whole, and a
// signal file whose bytes are to change (`want`, those of a run) written whole through a temporary
// file, synced (unless `sync` is false, for comparison) and renamed, all at once from the start
// (the run can write a block's file only once the block is computed).
void IoFloor(const fs::path& dir, const std::vector<std::string>& want, bool sync = true) {
  auto readAll = [](const fs::path& p, std::string& out) {
    out.clear();
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return true;
  };
  std::string bytes;
  readAll(dir / "NAM.T", bytes);
  readAll(dir / "UNITS.T", bytes);
  const int db = ::open((dir / "DB.T").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  std::array<char, 1040> share;
  for (int s = 0; s < kShares; ++s) {
    if (::pread(db, share.data(), share.size(), static_cast<off_t>(s) * 1040) < 0) break;
  }
  ::close(db);
  std::vector<std::thread> writers;
  for (int b = 1; b <= 8; ++b) {
    const fs::path file = dir / ("SIG" + std::to_string(b) + ".T");
    if (readAll(file, bytes) && bytes == want[static_cast<size_t>(b - 1)]) continue;
    auto write = [file, &want, b, sync] {
      const fs::path tmp = file.string() + ".tmp";
      const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      const std::string& w = want[static_cast<size_t>(b - 1)];
      if (::write(fd, w.data(), w.size()) < 0 || (sync && ::fsync(fd) != 0)) std::perror("floor");
      ::close(fd);
      ::rename(tmp.c_str(), file.c_str());
    };
    if (b == 8) write();
    else writers.emplace_back(write);
  }
  for (auto& w : writers) w.join();
}

// The signal files a run starts from: none, those a run left a period earlier (the weekly run after
// the week's prices: every file changes), or those this run leaves (a run repeated: nothing changes).
enum class Start { kNew, kWeekBefore, kUnchanged };

void PutStart(const fs::path& dir, Start start, const std::vector<std::string>& weekBefore) {
  if (start == Start::kNew) RemoveSignalFiles(dir);
  if (start == Start::kWeekBefore) {
    for (int b = 1; b <= 8; ++b) WriteFile(dir / ("SIG" + std::to_string(b) + ".T"), weekBefore[static_cast<size_t>(b - 1)]);
  }
}

// Paired runs of the signal generation and its I/O floor, the order alternating, each on the same
// starting files; prints both medians and the median of the ratios, and whether every run filed
// the files wanted.
void PairedWithFloor(const fs::path& dir, int repetitions, Start start, int threads, const std::vector<std::string>& want,
                     const std::vector<std::string>& weekBefore) {
  Program p(dir);
  tlx::shell::LoadParams(p.t);
  Figures run;
  Figures floor;
  std::vector<double> ratios;
  bool same = true;
  for (int i = 0; i < repetitions; ++i) {
    double a = 0;
    double f = 0;
    for (int k = 0; k < 2; ++k) {
      PutStart(dir, start, weekBefore);
      const auto begin = Clock::now();
      if ((k == 0) == (i % 2 == 0)) {
        tlx::signals::GenerateSignals(p.t, 6, 27, 1, kShares, threads);
        a = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        same = same && SignalFiles(dir) == want;
      } else {
        IoFloor(dir, want);
        f = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
      }
    }
    run.ms.push_back(a);
    floor.ms.push_back(f);
    ratios.push_back(a / f);
    if (std::getenv("TLX_BENCH_PAIRS")) std::printf("  pair %d: run %.3f floor %.3f\n", i, a, f);
  }
  std::sort(ratios.begin(), ratios.end());
  const char* what = start == Start::kNew ? "files new" : (start == Start::kWeekBefore ? "files of the week before" : "files unchanged");
  const std::string threadText = threads > 0 ? std::to_string(threads) + " thread(s)"
                                             : std::to_string(tlx::signals::SignalThreads(kShares, kPeriods)) + " threads by the work";
  std::printf("F4 All Indices (%s, %s): median %6.2f ms, I/O floor %6.2f ms, ratio median %.2f (%d pairs)%s\n", what,
              threadText.c_str(), run.Median(), floor.Median(), ratios[ratios.size() / 2], repetitions,
              same ? "" : "  FILES DIFFER");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : TLX_BINARY;
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  const fs::path dir = fs::temp_directory_path() / ("tlx-bench-signals-" + std::to_string(getpid()));
  MakeSystem(dir);
  std::printf("Signal generation, All Indices, %d shares x %d periods, parameters of a new system; %u cores\n", kShares,
              kPeriods, std::thread::hardware_concurrency());

  // For a profiler: only runs on the files of the last run, with the threads given.
  if (argc > 3 && std::string(argv[3]) == "profile") {
    const int threads = argc > 4 ? std::atoi(argv[4]) : 0;
    const bool fresh = argc > 5 && std::string(argv[5]) == "new";
    Program p(dir);
    tlx::shell::LoadParams(p.t);
    Figures f = MeasureRuns(dir, repetitions, fresh, [&] { tlx::signals::GenerateSignals(p.t, 6, 27, 1, kShares, threads); });
    f.Print(fresh ? "passes and signal files (files new)" : "passes and signal files (files as the last run left them)");
    fs::remove_all(dir);
    return 0;
  }
  // 1. The passes and the files.
  std::vector<std::string> computed;
  for (bool fresh : {true, false}) {
    Program p(dir);
    tlx::shell::LoadParams(p.t);
    Figures f = MeasureRuns(dir, repetitions, fresh, [&] { tlx::signals::GenerateSignals(p.t, 6, 27, 1, kShares); });
    f.Print(fresh ? "passes and signal files (files new)" : "passes and signal files (files rewritten)");
    computed = SignalFiles(dir);
  }
  // The same with fewer threads than the machine's, as on a smaller machine.
  bool threadsSame = true;
  for (int threads = 1; threads < tlx::signals::SignalThreads(); threads *= 2) {
    Program p(dir);
    tlx::shell::LoadParams(p.t);
    Figures f = MeasureRuns(dir, repetitions, true, [&] { tlx::signals::GenerateSignals(p.t, 6, 27, 1, kShares, threads); });
    f.Print(("passes and signal files (files new), " + std::to_string(threads) + " thread(s)").c_str());
    threadsSame = threadsSame && SignalFiles(dir) == computed;
  }
  std::printf("threads: %d of %u cores; signal files alike at every thread count: %s\n", tlx::signals::SignalThreads(),
              std::thread::hardware_concurrency(), threadsSame ? "yes" : "NO");
  // Against the floor, paired.
  // The files of a run a period earlier.
  std::vector<std::string> weekBefore;
  {
    Program p(dir);
    tlx::shell::LoadParams(p.t);
    p.t.SysParam[tlx::shell::kSlotPeriod] = kPeriods - 1;
    RemoveSignalFiles(dir);
    tlx::signals::GenerateSignals(p.t, 6, 27, 1, kShares);
    weekBefore = SignalFiles(dir);
  }
  for (Start start : {Start::kNew, Start::kWeekBefore, Start::kUnchanged}) {
    PairedWithFloor(dir, repetitions, start, 0, computed, weekBefore);
  }
  for (Start start : {Start::kNew, Start::kWeekBefore}) PairedWithFloor(dir, repetitions, start, 1, computed, weekBefore);
  // What the floor of new files would be if the files were renamed into place without their syncs.
  MeasureRuns(dir, repetitions, true, [&] { IoFloor(dir, computed, false); })
      .Print("I/O floor (files new) without the syncs, for comparison");

  if (argc > 3 && std::string(argv[3]) == "passes") {
    fs::remove_all(dir);
    return 0;
  }

  // 2. A headless session in-process.
  tlx::program::HeadlessOptions options;
  options.clock = tlx::platform::DateTime{2026, 12, 22, 9, 30, 0};
  options.printerSpool = dir / "PRINTER.PRN";
  Figures session = MeasureRuns(dir, repetitions, true, [&] { tlx::program::RunHeadlessSession(dir, kScript, options); });
  session.Print("headless session, key script to last record");
  const bool sessionSame = SignalFiles(dir) == computed;

  // 3. The whole process.
  bool processSame = false;
  if (access(binary.c_str(), X_OK) == 0) {
    int status = 0;
    Figures process = MeasureRuns(dir, repetitions, true, [&] { status = RunProcess(binary, SessionArgs(dir, kScript)); });
    process.Print("whole tlx process with --keys");
    processSame = status == 0 && SignalFiles(dir) == computed;
  } else {
    std::printf("no tlx binary at %s\n", binary.c_str());
  }
  std::printf("signal files alike: session %s, process %s\n", sessionSame ? "yes" : "NO", processSame ? "yes" : "NO");
  fs::remove_all(dir);
  return 0;
}
