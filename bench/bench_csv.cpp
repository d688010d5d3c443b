// tlx_csv on a full-size system (128 shares x 520 weekly periods): the price export, the import of
// the same file (a round trip, which changes nothing), the import of a file that changes a price of
// every share in every period (all of DB.T rewritten, some shares into a coarser unit), the same with
// the signals recomputed, and the whole tlx_csv process for the export and the changing import; and
// the weekly job, a week of quote files for 40 shares brought in by one import shares. The whole
// processes are paired with a floor run between each of their runs: /bin/cp copying the same files
// the process reads and writes (its input and the data files it changes), nothing computed, so a
// busy machine still gives a true ratio.
//
//   build/bench_csv [REPETITIONS]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "demo/demo_system.h"
#include "core/params.h"

using namespace tlx::bench;

namespace {

// Every price cell of the export with its last digit moved on by one (a tenth of a penny).
std::string EveryPriceChanged(const std::string& text) {
  std::string out;
  size_t start = text.find("\r\n") + 2;
  out.append(text, 0, start);
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end - start);
    int comma = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ',') ++comma;
      const bool cellEnd = i + 1 == line.size() || line[i + 1] == ',';
      if (comma >= 3 && cellEnd && line[i] >= '0' && line[i] <= '9') line[i] = static_cast<char>('0' + (line[i] - '0' + 1) % 10);
    }
    out += line + "\r\n";
    start = end + 2;
  }
  return out;
}

void CopyDir(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to);
}

// A whole process timed against its floor, a run of each in turn after the same preparation.
void Paired(int reps, const std::function<void()>& prepare, const std::function<void()>& run,
            const std::function<void()>& floor, const std::string& what, double targetMs) {
  Figures a, b;
  for (int i = 0; i < reps; ++i) {
    prepare();
    auto start = Clock::now();
    floor();
    b.Add(Clock::now() - start);
    prepare();
    start = Clock::now();
    run();
    a.Add(Clock::now() - start);
  }
  a.Print(what);
  b.Print("  its floor (/bin/cp of the same files)");
  const double ma = a.Median(), mb = b.Median();
  std::printf("  median %.2f ms against a floor of %.2f ms (%.1f times), target %.0f ms: %s\n", ma, mb, ma / mb,
              targetMs, ma <= targetMs ? "met" : "NOT met");
}

// /bin/cp of `files` into `into`.
void Copy(const std::vector<std::string>& files, const fs::path& into) {
  std::vector<std::string> args = files;
  args.push_back(into.string());
  if (RunQuietly("/bin/cp", args) != 0) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 20;
  const fs::path root = fs::temp_directory_path() / ("bench_csv-" + std::to_string(getpid()));
  const fs::path pristine = root / "pristine", work = root / "work";
  tlx::database::DemoOptions o{1, 128, 520, false, {2026, 12, 18, 0, 0, 0}};
  tlx::database::WriteDemoSystem(pristine, o);

  std::string exported, changed;
  {
    Program p(pristine);
    tlx::shell::LoadParams(p.t);
    exported = tlx::csv::ExportPrices(p.t, {});
    changed = EveryPriceChanged(exported);
  }
  WriteFile(root / "same.csv", exported);
  WriteFile(root / "changed.csv", changed);
  std::printf("full-size system: 128 shares x 520 periods; the price file is %zu bytes\n", exported.size());

  Measure(reps, nullptr, [&] {
    Program p(pristine);
    tlx::shell::LoadParams(p.t);
    if (tlx::csv::ExportPrices(p.t, {}) != exported) std::abort();
  }).Print("export prices, in-process");

  auto import = [&](const std::string& text, bool signals, const std::string& what) {
    Measure(reps, [&] { CopyDir(pristine, work); },
            [&] {
              Program p(work);
              tlx::shell::LoadParams(p.t);
              auto r = tlx::csv::ImportPrices(p.t, text, {false, signals});
              if (!r.problems.empty()) std::abort();
            })
        .Print(what);
  };
  import(exported, false, "import prices, round trip (nothing changes), in-process");
  import(changed, false, "import prices, every price changed, in-process");
  import(changed, true, "import prices, every price changed, --signals, in-process");
  // The changed import leaves the same files every time.
  CopyDir(pristine, work);
  {
    Program p(work);
    tlx::shell::LoadParams(p.t);
    tlx::csv::ImportPrices(p.t, changed, {});
  }
  const std::string db = FileBytes(work / "DB.T");

  const std::string tool = std::string(TLX_TOOLS_DIR) + "/tlx_csv";
  const fs::path floorDir = root / "floor";
  fs::create_directories(floorDir);
  Paired(
      reps, [] {},
      [&] {
        if (RunQuietly(tool, {"export", "prices", pristine.string(), "-o", (root / "out.csv").string()}) != 0) std::abort();
      },
      [&] { Copy({(pristine / "DB.T").string(), (root / "same.csv").string()}, floorDir); },
      "export prices, whole tlx_csv process", 10);
  if (FileBytes(root / "out.csv") != exported) std::abort();
  Paired(
      reps, [&] { CopyDir(pristine, work); },
      [&] {
        if (RunQuietly(tool, {"import", "prices", work.string(), (root / "changed.csv").string()}) != 0) std::abort();
      },
      [&] { Copy({(root / "changed.csv").string(), (work / "DB.T").string()}, floorDir); },
      "import prices, every price changed, whole tlx_csv process", 40);
  if (FileBytes(work / "DB.T") != db) std::abort();

  // The weekly job: a 40-share system of three years, a quote file per share for the next week.
  const fs::path week40 = root / "week40", weekWork = root / "week40-work", files = root / "week-files";
  tlx::database::WriteDemoSystem(week40, {1, 40, 156, false, {2026, 12, 18, 0, 0, 0}});
  fs::create_directories(files);
  std::vector<std::string> args = {"import", "shares", weekWork.string()}, floorFiles;
  {
    Program p(week40);
    tlx::shell::LoadParams(p.t);
    const std::string last = tlx::csv::ExportPrices(p.t, {156, 156, 1, 40});
    const std::string headRow = last.substr(0, last.find("\r\n"));
    std::string row = last.substr(last.find("\r\n") + 2);
    row = row.substr(0, row.find("\r\n"));
    size_t h = headRow.find(',', headRow.find(',', headRow.find(',') + 1) + 1) + 1;
    size_t r = row.find(',', row.find(',', row.find(',') + 1) + 1) + 1;
    for (int s = 1; s <= 40; ++s) {
      const size_t hEnd = headRow.find(',', h), rEnd = row.find(',', r);
      const std::string code = headRow.substr(h, headRow.find(' ', h) - h), price = row.substr(r, rEnd - r);
      std::string text = "Date,Open,High,Low,Close,Adj Close,Volume\n";
      for (const char* day : {"2026-12-21", "2026-12-22", "2026-12-23", "2026-12-24"}) {
        text += std::string(day) + "," + price + "," + price + "," + price + "," + price + "," + price + ",1000\n";
      }
      const fs::path f = files / (code + "-quotes.csv");
      WriteFile(f, text);
      args.push_back(f.string());
      floorFiles.push_back(f.string());
      h = hEnd + 1;
      r = rEnd + 1;
    }
  }
  for (const char* name : {"DB.T", "date.T", "PARAM.T"}) floorFiles.push_back((week40 / name).string());
  Paired(
      reps, [&] { CopyDir(week40, weekWork); },
      [&] {
        if (RunQuietly(tool, args) != 0) std::abort();
      },
      [&] { Copy(floorFiles, floorDir); }, "import shares, a week of 40 quote files, whole tlx_csv process", 50);
  fs::remove_all(root);
  return 0;
}
