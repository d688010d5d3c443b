// tlx_csv on a full-size system (128 shares x 520 weekly periods): the price export, the import of
// the same file (a round trip, which changes nothing), the import of a file that changes a price of
// every share in every period (all of DB.T rewritten, some shares into a coarser unit), the same with
// the signals recomputed, and the whole tlx_csv process for the export and the changing import.
//
//   build/bench_csv [REPETITIONS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "demo/demo_system.h"
#include "shell/params.h"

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
  Measure(reps, nullptr, [&] {
    if (RunQuietly(tool, {"export", "prices", pristine.string(), "-o", (root / "out.csv").string()}) != 0) std::abort();
  }).Print("export prices, whole tlx_csv process");
  if (FileBytes(root / "out.csv") != exported) std::abort();
  Measure(reps, [&] { CopyDir(pristine, work); },
          [&] {
            if (RunQuietly(tool, {"import", "prices", work.string(), (root / "changed.csv").string()}) != 0) std::abort();
          })
      .Print("import prices, every price changed, whole tlx_csv process");
  if (FileBytes(work / "DB.T") != db) std::abort();
  fs::remove_all(root);
  return 0;
}
