// tlx_demo: makes an installed demonstration system (catalogues, dates, prices, sector values) in a
// data directory, for trying the program out, for tests and for benchmarks.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "demo/demo_system.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage = R"(Usage: tlx_demo DIR [options]

Makes an installed demonstration system in DIR: about forty shares (share 1 the FTSE 100 index) in
some thirty sectors, three years of weekly prices and sector index values ending near today, and
no holdings. The same seed gives the same files.

Options:
  --seed N        the random seed (default 1)
  --shares N      number of shares, 1..128 (default 40)
  --periods N     number of periods, 1..520 (default 156)
  --daily         trading-day periods instead of weeks
  --full          128 shares and 520 periods
  --end YYYY-MM-DD  the date of the last period (default today)
  --force         replace a system already in DIR: its PARAM.T, price, date and catalogue files,
                  signal files (SIG1.T .. SIG8.T), BETA.T, namfUN.T, tpnam.T, TPORT.T and ttemp.t
                  are deleted first (other files are left alone)
  -h, --help      show this help
)";

int Fail(const std::string& message) {
  std::cerr << "tlx_demo: " << message << "\n";
  return 2;
}

bool ParseInt(const std::string& s, long lo, long hi, long& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tlx::database::DemoOptions options;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  options.lastDate = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
  bool force = false, full = false, sharesGiven = false, periodsGiven = false;
  std::string dirArg;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "tlx_demo: " << a << " needs " << what << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    long v = 0;
    if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--seed") {
      if (!ParseInt(value("a number"), 0, 4294967295L, v)) return Fail("--seed needs a number 0..4294967295");
      options.seed = static_cast<uint32_t>(v);
    } else if (a == "--shares") {
      if (!ParseInt(value("a number"), 1, 128, v)) return Fail("--shares needs a number 1..128");
      options.shares = static_cast<int>(v);
      sharesGiven = true;
    } else if (a == "--periods") {
      if (!ParseInt(value("a number"), 1, 520, v)) return Fail("--periods needs a number 1..520");
      options.periods = static_cast<int>(v);
      periodsGiven = true;
    } else if (a == "--daily") {
      options.daily = true;
    } else if (a == "--full") {
      full = true;
    } else if (a == "--force") {
      force = true;
    } else if (a == "--end") {
      std::string s = value("a date");
      tlx::platform::DateTime d{};
      if (std::sscanf(s.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) != 3 || d.month < 1 || d.month > 12 ||
          d.day < 1 || d.day > 31 || d.year < 1900) {
        return Fail("--end needs a date YYYY-MM-DD");
      }
      options.lastDate = d;
    } else if (!a.empty() && a[0] == '-') {
      return Fail("unknown option " + a + " (see --help)");
    } else if (dirArg.empty()) {
      dirArg = a;
    } else {
      return Fail("only one directory may be given");
    }
  }
  if (dirArg.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (full) {
    if (!sharesGiven) options.shares = 128;
    if (!periodsGiven) options.periods = 520;
  }

  fs::path dir(dirArg);
  try {
    auto existing = tlx::database::SystemFilesIn(dir);
    bool hasParams = false;
    for (const auto& p : existing) {
      std::string name = p.filename().string();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name == "PARAM.T") hasParams = true;
    }
    if (hasParams && !force) {
      return Fail(dir.string() + " already holds a system (PARAM.T); use --force to replace it");
    }
    // Files of an earlier system would not match the new catalogue: they go.
    for (const auto& p : existing) fs::remove(p);
    tlx::database::WriteDemoSystem(dir, options);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  auto dates = tlx::database::DemoPeriodDates(options);
  std::cout << "A demonstration system of " << options.shares << " shares and " << options.periods << " "
            << (options.daily ? "daily" : "weekly") << " periods (" << dates.front().substr(0, 8) << " to "
            << dates.back().substr(0, 8) << ") is ready in " << dir.string() << ".\n";
  return 0;
}
