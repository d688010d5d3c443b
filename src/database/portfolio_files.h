// The sub-portfolio files: the holders' names in tpnam.T (24-byte records, record p names
// sub-portfolio p) and the holdings in TPORT.T (4-byte records, a block of 128 per sub-portfolio:
// the holding of share n in sub-portfolio p is record (p - 1) x 128 + n).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/units.h"
#include "platform/data_dir.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::portfolio {

inline constexpr const char* kPortfolioNameFile = "\\T\\tpnam.T";
inline constexpr const char* kPortfolioHoldingFile = "\\T\\TPORT.T";
inline constexpr size_t kPortfolioNameLength = 24;
inline constexpr size_t kHoldingRecordLength = 4;
inline constexpr int kHoldingsPerPortfolio = 128;

// One holding record: shares held and cost in pounds, stored as signed 16-bit steps of the share's
// holding and cost units.
struct Holding {
  float shares = 0;
  float cost = 0;
};

int64_t HoldingRecordNo(int portfolio, int share);

// The number of sub-portfolios (slot 19) as a whole number; 0 in single-portfolio working.
int SubPortfolioCount(const shell::Tlx& t);

// Both files opened for random access (created when missing), with the shares' units as they are
// on file when opened; closed on destruction.
class PortfolioFiles {
 public:
  explicit PortfolioFiles(const platform::DataDir& dir);

  // The 24-character name record of sub-portfolio p (a record never written reads as blanks).
  std::string ReadName(int portfolio);
  // Stores the name cut or blank-padded to 24 characters.
  void WriteName(int portfolio, std::string_view name);

  Holding ReadHolding(int portfolio, int share);
  // Rounds to whole steps (halves to even); overflow (RunError 6) when a value does not fit.
  void WriteHolding(int portfolio, int share, Holding h);
  // After a share's units have changed on file.
  void ReloadUnits() { units_ = database::UnitTable::Load(dir_); }

 private:
  platform::DataDir dir_;
  database::UnitTable units_;
  platform::RecordFile names_;
  platform::RecordFile holdings_;
};

}  // namespace tlx::portfolio
