#include "database/portfolio_files.h"

#include <algorithm>
#include <array>

#include "platform/locations.h"
#include "platform/rounding.h"
#include "core/tlx.h"

namespace tlx::portfolio {

namespace {
constexpr int kLocHolding = platform::Location::kHolding;
}  // namespace

int64_t HoldingRecordNo(int portfolio, int share) {
  return static_cast<int64_t>(portfolio - 1) * kHoldingsPerPortfolio + share;
}

int SubPortfolioCount(const shell::Tlx& t) {
  const double count = platform::RoundHalfEven(t.Param(shell::kSlotSubPortfolios));
  return count > 0 ? static_cast<int>(std::min(count, 1e6)) : 0;
}

PortfolioFiles::PortfolioFiles(const platform::DataDir& dir)
    : dir_(dir),
      units_(database::UnitTable::Load(dir)),
      names_(dir.Resolve(kPortfolioNameFile), kPortfolioNameLength),
      holdings_(dir.Resolve(kPortfolioHoldingFile), kHoldingRecordLength) {}

std::string PortfolioFiles::ReadName(int portfolio) {
  std::array<uint8_t, kPortfolioNameLength> buf{};
  names_.Read(portfolio, buf);
  std::string name(buf.begin(), buf.end());
  std::replace(name.begin(), name.end(), '\0', ' ');
  return name;
}

void PortfolioFiles::WriteName(int portfolio, std::string_view name) {
  std::array<uint8_t, kPortfolioNameLength> buf;
  buf.fill(' ');
  std::copy_n(name.begin(), std::min(name.size(), kPortfolioNameLength), buf.begin());
  names_.Write(portfolio, buf);
}

Holding PortfolioFiles::ReadHolding(int portfolio, int share) {
  std::array<uint8_t, kHoldingRecordLength> buf{};
  holdings_.Read(HoldingRecordNo(portfolio, share), buf);
  const database::ShareUnits& u = units_.Of(share);
  return Holding{database::CountOfSteps(platform::GetInt16(buf.data()), u.holding),
                 database::CountOfSteps(platform::GetInt16(buf.data() + 2), u.cost)};
}

void PortfolioFiles::WriteHolding(int portfolio, int share, Holding h) {
  std::array<uint8_t, kHoldingRecordLength> buf{};
  const database::ShareUnits& u = units_.Of(share);
  platform::PutInt16(buf.data(), database::StoredCountAt(h.shares, u.holding, kLocHolding));
  platform::PutInt16(buf.data() + 2, database::StoredCountAt(h.cost, u.cost, kLocHolding));
  holdings_.Write(HoldingRecordNo(portfolio, share), buf);
}

}  // namespace tlx::portfolio
