// A demonstration system: an installed data directory with a plausible share and sector catalogue
// and a price history that moves like a real market (trends, reversals, the odd missing price).
// Used by the tlx_demo tool, by tests and by benchmarks. The same seed gives the same files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace tlx::database {

struct DemoOptions {
  uint32_t seed = 1;
  int shares = 40;     // 1..128; share 1 is the FTSE 100 index
  int periods = 156;   // 1..520
  bool daily = false;  // periods are trading days (Monday to Friday) instead of weeks
  // The date of the last period: in weekly mode the Friday on or before it, in daily mode the
  // weekday on or before it.
  platform::DateTime lastDate{};
};

struct DemoShare {
  std::string name;
  int sector = 0;
  int indexCode = 0;
};

struct DemoSector {
  int number = 0;
  std::string name;
  int majorSector = 0;
};

// The catalogue the demonstration system uses: 40 named shares, then generated names up to 128.
std::vector<DemoShare> DemoShares(int count, uint32_t seed);
// The sectors in use (about thirty, numbered 1..99).
const std::vector<DemoSector>& DemoSectors();

// The dd/mm/yy texts of periods 1..periods ending at (on or before) `lastDate`.
std::vector<std::string> DemoPeriodDates(const DemoOptions& options);

// Writes PARAM.T (installed: slot 17 = 1, slot 18 = 9; slot 1 = shares, slot 2 = periods, slot 20
// = 1 in daily mode), date.T, DB.T, DBSEC.T, NAM.T and SNAM.T into `dir` (created when missing),
// replacing those files. Holdings and costs are 0; no signal files are written. Throws
// std::invalid_argument for counts out of range.
void WriteDemoSystem(const std::filesystem::path& dir, const DemoOptions& options);

// The data files of a system (PARAM.T, the price and catalogue files, the signal files and the other
// files the program keeps) that exist in `dir`.
std::vector<std::filesystem::path> SystemFilesIn(const std::filesystem::path& dir);

}  // namespace tlx::database
