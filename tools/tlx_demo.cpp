// tlx_demo: makes an installed demonstration system (catalogues, dates, prices, sector values) in a
// data directory, for trying the program out, for tests and for benchmarks.
#include <cctype>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "demo/demo_system.h"
#include "program/command_line.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  tlx::database::DemoOptions options;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  options.lastDate = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
  bool force = false, full = false;
  tlx::program::DataDirArgs dirArgs;

  CLI::App app(
      "Makes an installed demonstration system in DIR: about forty shares (share 1 the FTSE 100 index) in\n"
      "some thirty sectors, three years of weekly prices and sector index values ending near today, and\n"
      "no holdings. The same seed gives the same files. Without DIR (or --dir DIR) the system is made in\n"
      "$TLX_DIR, else in ~/.local/share/tlx (${XDG_DATA_HOME:-~/.local/share}/tlx), where tlx finds it.",
      "tlx_demo");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  tlx::program::AddDataDirArguments(app, dirArgs);
  app.add_option("--seed", options.seed, "the random seed (default 1)")->check(CLI::Range(0u, 4294967295u));
  CLI::Option* shares =
      app.add_option("--shares", options.shares, "number of shares, 1..128 (default 40)")->check(CLI::Range(1, 128));
  CLI::Option* periods = app.add_option("--periods", options.periods, "number of periods, 1..520 (default 156)")
                             ->check(CLI::Range(1, 520));
  app.add_flag("--daily", options.daily, "trading-day periods instead of weeks");
  app.add_flag("--full", full, "128 shares and 520 periods");
  app.add_option_function<std::string>(
         "--end",
         [&](const std::string& text) {
           auto d = tlx::program::ParseDateText(text, 1900);
           if (!d) throw CLI::ValidationError("--end needs a date YYYY-MM-DD");
           options.lastDate = {d->year, d->month, d->day, 0, 0, 0};
         },
         "the date of the last period (default today)")
      ->type_name("YYYY-MM-DD");
  app.add_flag("--force", force,
               "replace a system already in DIR: its PARAM.T, price, date and catalogue files, signal files "
               "(SIG1.T .. SIG8.T), BETA.T, namfUN.T, tpnam.T, TPORT.T and ttemp.t are deleted first (other "
               "files are left alone)");
  if (std::optional<int> status = tlx::program::ParseCommandLine(app, argc, argv)) return *status;
  const auto chosen = tlx::program::ChooseDataDir(app, dirArgs, tlx::program::DataDirUse::kNewSystem);
  if (!chosen) return 2;
  const bool sharesGiven = shares->count() > 0;
  const bool periodsGiven = periods->count() > 0;

  if (full) {
    if (!sharesGiven) options.shares = 128;
    if (!periodsGiven) options.periods = 520;
  }

  const fs::path dir = *chosen;
  try {
    auto existing = tlx::database::SystemFilesIn(dir);
    bool hasParams = false;
    for (const auto& p : existing) {
      std::string name = p.filename().string();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name == "PARAM.T") hasParams = true;
    }
    if (hasParams && !force) {
      return tlx::program::CommandLineFailure(app, dir.string() + " already holds a system (PARAM.T); use --force to replace it");
    }
    // Files of an earlier system would not match the new catalogue: they go.
    for (const auto& p : existing) fs::remove(p);
    tlx::database::WriteDemoSystem(dir, options);
  } catch (const std::exception& e) {
    return tlx::program::CommandLineFailure(app, e.what());
  }
  auto dates = tlx::database::DemoPeriodDates(options);
  std::cout << "A demonstration system of " << options.shares << " shares and " << options.periods << " "
            << (options.daily ? "daily" : "weekly") << " periods (" << dates.front().substr(0, 8) << " to "
            << dates.back().substr(0, 8) << ") is ready in " << dir.string() << ".\n";
  return 0;
}
