// tlx_csv run as a user runs it, on demonstration systems: the runs, the data files of a directory
// (to compare byte for byte), and an in-process program state for setting up holdings.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "demo/demo_system.h"
#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/machine.h"
#include "program/headless_session.h"
#include "core/params.h"
#include "core/tlx.h"
#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::csvtest {

namespace fs = std::filesystem;

using testing::Q;
using testing::ToolRun;

inline const fs::path kCsvTool = fs::path(TLX_TOOLS_DIR) / "tlx_csv";

inline ToolRun Csv(const std::string& args) { return testing::RunTool(kCsvTool, args); }

// The data files of a directory with their bytes: every regular file but the tools' lock file (the
// undo folder is not a data file).
inline std::map<std::string, std::string> DataFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().filename() != "tlx.lock") {
      files[e.path().filename().string()] = testing::FileBytes(e.path());
    }
  }
  return files;
}

// The names of the files that differ between two snapshots (or are in only one).
inline std::string Differing(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end() || it->second != bytes) names += name + " ";
  }
  for (const auto& [name, bytes] : b) {
    if (!a.count(name)) names += name + " ";
  }
  return names;
}

inline void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline fs::path Demo(const testing::TempDir& tmp, const std::string& name, database::DemoOptions o) {
  const fs::path dir = tmp.Path() / name;
  database::WriteDemoSystem(dir, o);
  return dir;
}

inline int64_t Tenths(const fs::path& dir, int share, int period) {
  database::PriceFile prices{platform::DataDir(dir)};
  return static_cast<int64_t>(prices.ReadTenths(share, period));
}

// A holding of `shares` at `cost` pounds in NAM.T (the single portfolio's).
inline void SetHolding(const fs::path& dir, int share, float shares, float cost) {
  const platform::DataDir d(dir);
  auto r = database::ReadShareRecordAt(d, share);
  r.holding = shares;
  r.cost = cost;
  database::WriteShareRecordAt(d, share, r);
}

// F4 All Indices from period 1 for every share, in a headless session.
inline void RunF4(const fs::path& dir) { testing::RunSignalGeneration(dir); }

// The program state of a directory (PARAM.T loaded), for setting a system up in-process; PARAM.T is
// saved afterwards.
inline void WithProgram(const fs::path& dir, const std::function<void(shell::Tlx&)>& work) {
  frontend::HeadlessFrontEnd frontEnd;
  platform::FixedClock clock(platform::DateTime{2026, 12, 22, 9, 30, 0});
  platform::Machine machine(frontEnd, clock, dir, std::nullopt);
  shell::Tlx t(machine);
  shell::LoadParams(t);
  work(t);
  shell::SaveParams(t);
}

// A quote site's history of one share: its stored prices (in pence, with their tenth) by ISO date,
// each through `f`.
inline std::string QuoteFile(const fs::path& dir, int share, const std::function<std::string(int period, int64_t tenths)>& f) {
  std::string text = "Date,Close\r\n";
  const std::string csv = Csv("export prices " + Q(dir) + " --shares " + std::to_string(share)).output;
  // Rows "period,date,iso_date,price".
  size_t at = csv.find("\r\n") + 2;
  while (at < csv.size()) {
    const size_t end = csv.find("\r\n", at);
    const std::string row = csv.substr(at, end - at);
    at = end + 2;
    const size_t c1 = row.find(','), c2 = row.find(',', c1 + 1), c3 = row.find(',', c2 + 1);
    const int period = std::stoi(row.substr(0, c1));
    text += row.substr(c2 + 1, c3 - c2 - 1) + "," + f(period, Tenths(dir, share, period)) + "\r\n";
  }
  return text;
}

// Tenths of a penny as a price text: 10163 -> "1016.3".
inline std::string PriceText(int64_t tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

}  // namespace tlx::csvtest
