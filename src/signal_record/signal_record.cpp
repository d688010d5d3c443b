#include "signal_record/signal_record.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "core/csv_values.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "database/units.h"
#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "core/params.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"

namespace tlx::signal_record {
namespace {

constexpr const char* kParamFile = "\\T\\PARAM.T";

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// One share's prices and filed levels, periods 1..periods, read in one run each.
ShareHistory ReadShare(platform::RecordFile& prices, const database::UnitTable& units, const platform::DataDir& dir,
                       std::unique_ptr<signals::SignalFile>& signalFile, int share, int periods) {
  ShareHistory h;
  h.share = share;
  h.price.assign(static_cast<size_t>(periods) + 1, 0.0f);
  h.level.assign(static_cast<size_t>(periods) + 1, 0);
  if (periods == 0) return h;
  std::vector<uint8_t> stored(2 * static_cast<size_t>(periods));
  prices.ReadRun(database::BlockRecordNo(share, 1), stored);
  const int unit = units.Of(share).price;
  for (int p = 1; p <= periods; ++p) {
    const int16_t v = platform::GetInt16(stored.data() + 2 * static_cast<size_t>(p - 1));
    // A stored value of 0 or below is no price (a price is never negative).
    h.price[static_cast<size_t>(p)] = v > 0 ? database::PriceOfSteps(static_cast<float>(v), unit) : 0.0f;
  }
  const int block = signals::SignalBlock(share);
  if (!signalFile || signalFile->Block() != block) {
    signalFile = std::make_unique<signals::SignalFile>(dir, block, platform::RecordFile::ReadOnly{});
  }
  std::vector<signals::SignalRecord> records(static_cast<size_t>(periods));
  signalFile->ReadRun(signals::SignalRecordNo(share, 1), records);
  for (int p = 1; p <= periods; ++p) {
    h.level[static_cast<size_t>(p)] = records[static_cast<size_t>(p - 1)][signals::Field::kCombined];
  }
  return h;
}

bool ValidLevel(int level) { return level >= kLowestLevel && level <= kHighestLevel; }

ReturnStats StatsOf(std::vector<double>& returns, const std::vector<double>& excess) {
  ReturnStats s;
  s.periods = static_cast<int>(returns.size());
  s.excessPeriods = static_cast<int>(excess.size());
  if (!returns.empty()) {
    double sum = 0;
    int rose = 0;
    for (double r : returns) {
      sum += r;
      if (r > 0) ++rose;
    }
    s.mean = sum / static_cast<double>(returns.size());
    s.shareRose = static_cast<double>(rose) / static_cast<double>(returns.size());
    const size_t mid = returns.size() / 2;
    std::nth_element(returns.begin(), returns.begin() + static_cast<std::ptrdiff_t>(mid), returns.end());
    const double upper = returns[mid];
    if (returns.size() % 2 == 1) {
      s.median = upper;
    } else {
      const double lower = *std::max_element(returns.begin(), returns.begin() + static_cast<std::ptrdiff_t>(mid));
      s.median = (lower + upper) / 2;
    }
  }
  if (!excess.empty()) {
    double sum = 0;
    for (double e : excess) sum += e;
    s.meanExcess = sum / static_cast<double>(excess.size());
  }
  return s;
}

// The returns of one share, per horizon and row, with the reasons periods were left out.
struct Samples {
  // [h][row]
  std::vector<std::vector<std::vector<double>>> returns, excess;
  std::vector<LeftOut> leftOut;
  explicit Samples(size_t horizons)
      : returns(horizons, std::vector<std::vector<double>>(kRows)),
        excess(horizons, std::vector<std::vector<double>>(kRows)),
        leftOut(horizons) {}
  void Append(const Samples& o) {
    for (size_t h = 0; h < returns.size(); ++h) {
      for (int row = 0; row < kRows; ++row) {
        auto& r = returns[h][static_cast<size_t>(row)];
        const auto& orr = o.returns[h][static_cast<size_t>(row)];
        r.insert(r.end(), orr.begin(), orr.end());
        auto& e = excess[h][static_cast<size_t>(row)];
        const auto& oe = o.excess[h][static_cast<size_t>(row)];
        e.insert(e.end(), oe.begin(), oe.end());
      }
      leftOut[h].noLevel += o.leftOut[h].noLevel;
      leftOut[h].noPrice += o.leftOut[h].noPrice;
      leftOut[h].beyondEnd += o.leftOut[h].beyondEnd;
    }
  }
  LevelTable Table() {
    LevelTable t;
    t.leftOut = leftOut;
    for (size_t h = 0; h < returns.size(); ++h) {
      std::vector<ReturnStats> row(kRows);
      for (int r = 0; r < kRows; ++r) row[static_cast<size_t>(r)] = StatsOf(returns[h][static_cast<size_t>(r)], excess[h][static_cast<size_t>(r)]);
      t.cells.push_back(std::move(row));
    }
    return t;
  }
};

int GroupOfLevel(int level) {
  if (level > kHoldLevel) return kBuyGroup;
  if (level == kHoldLevel) return kHoldGroup;
  return kSellGroup;
}

Samples ShareSamples(const SystemHistory& history, const ShareHistory& share, const Options& options, int from, int to) {
  Samples s(options.horizons.size());
  const auto& P = share.price;
  const auto& I = history.index.price;
  for (size_t h = 0; h < options.horizons.size(); ++h) {
    const int horizon = options.horizons[h];
    for (int t = from; t <= to; ++t) {
      const int level = share.level[static_cast<size_t>(t)];
      if (!ValidLevel(level)) {
        ++s.leftOut[h].noLevel;
        continue;
      }
      if (t + horizon > history.periods) {
        ++s.leftOut[h].beyondEnd;
        continue;
      }
      const double p0 = P[static_cast<size_t>(t)], p1 = P[static_cast<size_t>(t + horizon)];
      if (p0 <= 0 || p1 <= 0) {
        ++s.leftOut[h].noPrice;
        continue;
      }
      const double r = p1 / p0 - 1;
      const int rows[2] = {RowOfLevel(level), GroupOfLevel(level)};
      const double i0 = I[static_cast<size_t>(t)], i1 = I[static_cast<size_t>(t + horizon)];
      for (int row : rows) {
        s.returns[h][static_cast<size_t>(row)].push_back(r);
        if (i0 > 0 && i1 > 0) s.excess[h][static_cast<size_t>(row)].push_back(r - (i1 / i0 - 1));
      }
    }
  }
  return s;
}

// The value of holding `prices` from `first` to `last`, bought at the first price from `first` on
// (after `cost`), 1 until then; a period without a price keeps the last value.
Curve HoldingCurve(const std::vector<float>& prices, int first, int last, double cost) {
  Curve c;
  c.first = first;
  c.last = last;
  double base = 0, value = 1;
  for (int p = first; p <= last; ++p) {
    const double price = prices[static_cast<size_t>(p)];
    if (price > 0) {
      if (base == 0) base = price;
      value = (1 - cost) * price / base;
    }
    c.value.push_back(value);
  }
  return c;
}

std::optional<csv::Day> DayOf(const SystemHistory& history, int period) {
  if (period < 1 || period >= static_cast<int>(history.dates.size())) return std::nullopt;
  return csv::DayOfPeriodDate(history.dates[static_cast<size_t>(period)]);
}

}  // namespace

std::string LevelName(int level) { return WithoutTrailingBlanks(signals::CombinedSignalName(static_cast<float>(level))); }

int RowOfLevel(int level) { return level - kLowestLevel; }

std::string RowLabel(int row) {
  if (row < kLevels) return LevelName(row + kLowestLevel);
  if (row == kBuyGroup) return "Buy levels";
  if (row == kHoldGroup) return "Hold level";
  return "Sell levels";
}

std::string RowCsvName(int row) {
  if (row < kLevels) return std::to_string(row + kLowestLevel);
  if (row == kBuyGroup) return "buy";
  if (row == kHoldGroup) return "hold";
  return "sell";
}

SystemHistory LoadSystemHistory(const platform::DataDir& dir) {
  auto text = dir.ReadAll(kParamFile);
  if (!text) throw std::runtime_error("there is no PARAM.T in " + dir.Root().string());
  const std::array<float, 61> params = shell::ParamsFromText(*text, dir.Root().string());
  SystemHistory h;
  h.daily = params[20] == 1.0f;
  h.periods = static_cast<int>(params[2]);
  const int shareCount = static_cast<int>(params[1]);

  platform::RecordFile dates(dir.Resolve(database::kDateFile), database::kDateRecordLength, platform::RecordFile::ReadOnly{});
  h.dates.assign(static_cast<size_t>(h.periods) + 1, "");
  if (h.periods > 0) {
    std::vector<uint8_t> bytes(database::kDateRecordLength * static_cast<size_t>(h.periods));
    dates.ReadRun(1, bytes);
    for (int p = 1; p <= h.periods; ++p) {
      h.dates[static_cast<size_t>(p)] = WithoutTrailingBlanks(
          std::string(reinterpret_cast<const char*>(bytes.data()) + database::kDateRecordLength * static_cast<size_t>(p - 1),
                      database::kDateRecordLength));
    }
  }

  const database::UnitTable units = database::UnitTable::Load(dir);
  platform::RecordFile catalogue(dir.Resolve(database::kShareCatalogue), database::kShareRecordLength,
                                 platform::RecordFile::ReadOnly{});
  platform::RecordFile prices(dir.Resolve(database::kPriceFile), 2, platform::RecordFile::ReadOnly{});
  std::unique_ptr<signals::SignalFile> signalFile;
  std::vector<uint8_t> names(database::kShareRecordLength * static_cast<size_t>(std::max(shareCount, 1)));
  if (shareCount > 0) catalogue.ReadRun(1, names);
  for (int s = 1; s <= std::max(shareCount, 1); ++s) {
    const database::ShareRecord r =
        database::DecodeShareRecord(names.data() + database::kShareRecordLength * static_cast<size_t>(s - 1), units.Of(s));
    const bool inUse = s <= shareCount && static_cast<uint8_t>(r.name[0]) >= 'A';
    if (s != 1 && !inUse) continue;
    if (s != 1 && r.indexCode == 0) {
      ++h.suppressed;
      continue;
    }
    ShareHistory share = ReadShare(prices, units, dir, signalFile, s, h.periods);
    share.indexCode = r.indexCode;
    share.name = WithoutTrailingBlanks(platform::Cp437ToUtf8(r.name));
    if (s == 1) {
      h.index = share;
      if (!inUse) continue;
    }
    h.shares.push_back(std::move(share));
  }
  return h;
}

LevelTable ShareLevelTable(const SystemHistory& history, const ShareHistory& share, const Options& options, int from, int to) {
  return ShareSamples(history, share, options, from, to).Table();
}

RuleResult ShareRule(const SystemHistory& history, const ShareHistory& share, const Options& options, int from, int to) {
  RuleResult r;
  r.share = share.share;
  const double cost = options.costPercent / 100.0;
  int start = from;
  while (start <= to && share.price[static_cast<size_t>(start)] <= 0) ++start;
  if (start > to) return r;
  r.rule.first = start;
  r.rule.last = to;
  double cash = 1, units = 0;
  float lastPrice = share.price[static_cast<size_t>(start)];
  int held = 0, periods = 0;
  Trade open;
  bool in = false;
  for (int p = start; p <= to; ++p) {
    const float price = share.price[static_cast<size_t>(p)];
    if (price > 0) lastPrice = price;
    const int level = share.level[static_cast<size_t>(p)];
    int decision = 0;
    // A period decides only with a level filed and a price to deal at.
    if (price > 0 && ValidLevel(level)) {
      if (!in && level >= options.enter) {
        units = cash * (1 - cost) / price;
        cash = 0;
        in = true;
        open = Trade{share.share, p, price, 0, 0, 0};
        decision = 1;
      } else if (in && level <= options.leave) {
        cash = units * price * (1 - cost);
        units = 0;
        in = false;
        open.exitPeriod = p;
        open.exitPrice = price;
        open.ret = (1 - cost) * (1 - cost) * price / open.entryPrice - 1;
        r.trades.push_back(open);
        decision = -1;
      }
    }
    r.decisions.push_back(decision);
    r.rule.value.push_back(in ? units * lastPrice : cash);
    ++periods;
    if (in) ++held;
  }
  if (in) {
    open.ret = (1 - cost) * lastPrice / open.entryPrice - 1;
    r.trades.push_back(open);
  }
  for (const Trade& t : r.trades) {
    if (t.ret > 0) ++r.winning;
  }
  r.timeInMarket = periods > 0 ? static_cast<double>(held) / periods : 0;
  r.hold = HoldingCurve(share.price, start, to, cost);
  r.index = HoldingCurve(history.index.price, start, to, 0);
  r.rulePerf = PerformanceOf(history, r.rule);
  r.holdPerf = PerformanceOf(history, r.hold);
  r.indexPerf = PerformanceOf(history, r.index);
  return r;
}

Fall LargestFall(const Curve& curve) {
  Fall f;
  double peak = 0;
  int peakPeriod = curve.first;
  for (int p = curve.first; p <= curve.last && !curve.Empty(); ++p) {
    const double v = curve.At(p);
    if (v > peak) {
      peak = v;
      peakPeriod = p;
    }
    const double depth = peak > 0 ? 1 - v / peak : 0;
    if (depth > f.depth) {
      f.depth = depth;
      f.peakPeriod = peakPeriod;
      f.troughPeriod = p;
    }
  }
  return f;
}

Performance PerformanceOf(const SystemHistory& history, const Curve& curve) {
  Performance perf;
  if (curve.Empty()) return perf;
  perf.total = curve.value.back() - 1;
  perf.fall = LargestFall(curve);
  // The span in years from the dates of the curve's ends; without them, 52 weeks or 260 weekdays.
  double years = 0;
  const auto d0 = DayOf(history, curve.first), d1 = DayOf(history, curve.last);
  if (d0 && d1 && *d1 > *d0) {
    years = static_cast<double>(*d1 - *d0) / 365.25;
  } else {
    years = static_cast<double>(curve.last - curve.first) / (history.daily ? 260.0 : 52.0);
  }
  if (years > 0 && curve.value.back() > 0) {
    perf.annual = std::pow(curve.value.back(), 1.0 / years) - 1;
    perf.annualKnown = true;
  }
  return perf;
}

Report MakeReport(const SystemHistory& history, const Options& options) {
  Report report;
  report.options = options;
  report.from = std::max(options.from, 1);
  report.to = options.to > 0 ? std::min(options.to, history.periods) : history.periods;
  for (int h : options.horizons) {
    if (report.from + h > history.periods) report.tooFewPeriods.push_back(h);
  }
  for (const ShareHistory& s : history.shares) {
    if (s.share == 1 && !options.includeIndex) continue;
    report.shares.push_back(&s);
  }
  Samples all(options.horizons.size());
  const int from = report.from, to = report.to;
  for (const ShareHistory* s : report.shares) {
    Samples samples = from <= to ? ShareSamples(history, *s, options, from, to) : Samples(options.horizons.size());
    all.Append(samples);
    report.perShare.push_back(samples.Table());
    report.perShareRule.push_back(from <= to ? ShareRule(history, *s, options, from, to) : RuleResult{});
  }
  report.all = all.Table();

  // All shares with equal weight: the mean of the shares' value curves, each 1 before its first
  // price and at its last value after its end.
  RuleResult& a = report.allRule;
  if (from > to) return report;
  a.rule.first = a.hold.first = a.index.first = from;
  a.rule.last = a.hold.last = a.index.last = to;
  const size_t n = static_cast<size_t>(to - from + 1);
  a.rule.value.assign(n, 0.0);
  a.hold.value.assign(n, 0.0);
  a.decisions.assign(n, 0);
  int counted = 0;
  double inMarket = 0;
  for (const RuleResult& r : report.perShareRule) {
    if (r.rule.Empty()) continue;
    ++counted;
    inMarket += r.timeInMarket;
    a.trades.insert(a.trades.end(), r.trades.begin(), r.trades.end());
    a.winning += r.winning;
    for (int p = from; p <= to; ++p) {
      const size_t i = static_cast<size_t>(p - from);
      const bool before = p < r.rule.first;
      a.rule.value[i] += before ? 1.0 : r.rule.At(p);
      a.hold.value[i] += before ? 1.0 : r.hold.At(p);
    }
  }
  if (counted == 0) {
    a.rule = a.hold = Curve{};
  } else {
    for (double& v : a.rule.value) v /= counted;
    for (double& v : a.hold.value) v /= counted;
    a.timeInMarket = inMarket / counted;
  }
  a.index = HoldingCurve(history.index.price, from, to, 0);
  a.rulePerf = PerformanceOf(history, a.rule);
  a.holdPerf = PerformanceOf(history, a.hold);
  a.indexPerf = PerformanceOf(history, a.index);
  return report;
}

}  // namespace tlx::signal_record
