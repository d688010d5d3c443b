#include "services/holding_values.h"

#include <algorithm>
#include <cmath>

#include "database/catalogue.h"
#include "database/portfolio_files.h"
#include "database/price_db.h"
#include "core/tlx.h"

namespace tlx::portfolio {

namespace {

// The sort key of a share that is not (or no longer) to be listed.
constexpr float kNotListed = -999999.0f;

// The holding of share n: the per-share arrays (refreshed from NAM.T), or the sub-portfolio's
// holding record.
struct ShareHolding {
  float shares = 0;
  float cost = 0;
};

// `withRecord`: the share-name record is read too (always for the single and master reports).
ShareHolding LoadHolding(shell::Tlx& t, const ValuationBasis& r, PortfolioFiles* files, int n, bool withRecord) {
  if (withRecord || r.variant != Holdings::kSub) {
    t.ShareNo = n;
    database::ReadShareRecord(t);
  }
  if (r.variant == Holdings::kSub) {
    Holding h = files->ReadHolding(r.portfolio, n);
    return ShareHolding{static_cast<float>(h.shares), static_cast<float>(h.cost)};
  }
  auto i = static_cast<size_t>(n);
  return ShareHolding{t.SharesHeld[i], t.HoldingCost[i]};
}

// S(n, j), with j brought up to period 1 when the comparison reaches before the first period.
float Stored(database::PriceFile& prices, int k, int n, int j) {
  if (k < 1) return 0;
  return prices.ReadTenths(n, j < 1 ? 1 : j);
}

// The value in pounds of a holding at the price of period j: every period's value is worked out
// alike, so that an unchanged price gives the same value and no profit.
float ValueAt(database::PriceFile& prices, int k, int n, int j, float shares) {
  const float price = Stored(prices, k, n, j) / 10.0f;
  return std::floor(price * shares / 100.0f);
}

float ValueNow(database::PriceFile& prices, int k, int n, float shares) { return ValueAt(prices, k, n, k, shares); }

float Percentage(const ValuationBasis& r, float gain, float cost) {
  return r.variant == Holdings::kSub ? 100.0f * gain / cost : 100.0f / cost * gain;
}

}  // namespace

// The figures of a report: the held shares in falling order of overall profit (equal profits in
// share-number order), each share's name record read as it is listed, and the totals.
Figures ValueHoldings(shell::Tlx& t, const ValuationBasis& r, PortfolioFiles* files) {
  Figures f;
  f.threeMonths = r.threeMonths;
  f.distance = r.distance;

  // Sort keys: the overall profit of every held share.
  database::PriceFile prices(t.Dir());
  const int shares = std::min(t.Shares(), shell::kMaxShares);
  const int k = t.Period();
  auto& key = t.PriceSeries;
  for (int n = 1; n <= shares; ++n) {
    auto i = static_cast<size_t>(n);
    key[i] = kNotListed;
    ShareHolding h = LoadHolding(t, r, files, n, false);
    if (h.shares != 0) key[i] = ValueNow(prices, k, n, h.shares) - h.cost;
  }

  for (;;) {
    int n = 0;
    float best = kNotListed;
    for (int j = 1; j <= shares; ++j) {
      if (key[static_cast<size_t>(j)] > best) {
        best = key[static_cast<size_t>(j)];
        n = j;
      }
    }
    if (n == 0) break;
    key[static_cast<size_t>(n)] = kNotListed;
    ShareHolding h = LoadHolding(t, r, files, n, true);

    ValuedShare s;
    s.share = n;
    s.name = t.ShareName;
    s.shares = h.shares;
    s.cost = h.cost;
    s.price = Stored(prices, k, n, k) / 10.0f;
    s.value = std::floor(s.price * h.shares / 100.0f);
    s.lastPeriod = ValueAt(prices, k, n, k - 1, h.shares);
    s.yearAgo = ValueAt(prices, k, n, k - r.distance, h.shares);
    s.profit = s.value - h.cost;
    if (h.cost > 0) s.percent = Percentage(r, s.profit, h.cost);
    f.cost += h.cost;
    f.yearAgo += s.yearAgo;
    f.lastPeriod += s.lastPeriod;
    f.value += s.value;
    f.profit += s.profit;
    f.lines.push_back(s);
  }
  if (f.cost > 0) f.percent = 100.0f * f.profit / f.cost;
  return f;
}

Figures PortfolioFigures(shell::Tlx& t, bool master) {
  ValuationBasis r{master ? Holdings::kMaster : Holdings::kSingle, 0};
  r.threeMonths = r.variant != Holdings::kSingle && t.Daily();
  r.distance = r.threeMonths ? kThreeMonthDays : kYearPeriods;
  return ValueHoldings(t, r, nullptr);
}

}  // namespace tlx::portfolio
