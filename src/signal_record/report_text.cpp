#include "signal_record/report_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/csv_text.h"
#include "core/csv_values.h"

namespace tlx::signal_record {
namespace {

std::string Format(const char* pattern, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

std::string Right(const std::string& s, int width) {
  return static_cast<int>(s.size()) >= width ? s : std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string Centred(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s.substr(0, static_cast<size_t>(width));
  const size_t left = (static_cast<size_t>(width) - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(static_cast<size_t>(width) - s.size() - left, ' ');
}

// A name cut to `width` characters of UTF-8 text (whole characters), padded with blanks.
std::string NameIn(const std::string& name, int width) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < name.size() && shown < width;) {
    size_t len = 1;
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    out += name.substr(i, len);
    i += len;
    ++shown;
  }
  return out + std::string(static_cast<size_t>(width - shown), ' ');
}

std::string Fraction(double v) {
  std::string s = Format("%.6f", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string PriceText(float price) { return csv::TenthsText(static_cast<int64_t>(std::llround(price * 10.0))); }

std::string RoseText(const ReturnStats& s) {
  return s.periods == 0 ? "-" : Format("%d%%", static_cast<int>(std::lround(s.shareRose * 100)));
}

// The horizons in words: "4, 13, 26 and 52 weeks".
std::string HorizonList(const SystemHistory& history, const std::vector<int>& horizons) {
  std::string s;
  for (size_t i = 0; i < horizons.size(); ++i) {
    if (i > 0) s += i + 1 == horizons.size() ? " and " : ", ";
    s += std::to_string(horizons[i]);
  }
  return s + " " + PeriodWord(history, horizons.empty() ? 2 : horizons.back());
}

// The levels from the best down, then the groups.
std::vector<int> TableRows() {
  std::vector<int> rows;
  for (int r = kLevels - 1; r >= 0; --r) rows.push_back(r);
  for (int g : {kBuyGroup, kHoldGroup, kSellGroup}) rows.push_back(g);
  return rows;
}

std::string ShareTitle(const ShareHistory& s) { return "Share " + std::to_string(s.share) + ", " + s.name; }

}  // namespace

std::string PeriodWord(const SystemHistory& history, int count) {
  if (history.daily) return count == 1 ? "day" : "days";
  return count == 1 ? "week" : "weeks";
}

std::string PercentText(double fraction, int width) {
  if (!std::isfinite(fraction)) return "-";
  const double pct = fraction * 100;
  std::string s = Format("%+.1f", pct);
  if (static_cast<int>(s.size()) > width) s = Format("%+.0f", pct);
  if (static_cast<int>(s.size()) > width) s = pct > 0 ? "big" : "-big";
  if (s == "-0.0") s = "+0.0";
  return s;
}

std::string DateOf(const SystemHistory& history, int period) {
  if (period < 1 || period >= static_cast<int>(history.dates.size())) return "";
  return history.dates[static_cast<size_t>(period)];
}

const ShareHistory* FindShare(const Report& report, int share) {
  for (const ShareHistory* s : report.shares) {
    if (s->share == share) return s;
  }
  return nullptr;
}

std::vector<std::string> HeadingLines(const SystemHistory& history, const Report& report, const std::string& title) {
  std::vector<std::string> out;
  out.push_back("Signal record of " + title);
  out.push_back(Format("A %s system of %d periods", history.daily ? "daily" : "weekly", history.periods) +
                (history.periods > 0 ? ", " + DateOf(history, 1) + " to " + DateOf(history, history.periods) : "") +
                Format("; decisions at %d..%d.", report.from, report.to));
  std::string shares = Format("%zu shares", report.shares.size());
  shares += report.options.includeIndex ? ", the FTSE 100 among them" : " besides the FTSE 100 (share 1), the yardstick";
  shares += history.suppressed > 0 ? Format("; %d suppressed left out.", history.suppressed) : std::string(".");
  out.push_back(shares);
  out.push_back("");
  out.push_back("Forward return r = P(t + h) / P(t) - 1 over " + HorizonList(history, report.options.horizons) + ",");
  out.push_back("after each period t with a level filed and a price at t and t + h, in per cent:");
  out.push_back("n periods, the mean and median return, rose: the per cent of them above 0,");
  out.push_back("excess: the mean of r less the FTSE 100's return over the same window.");
  out.push_back("The windows of one share overlap (each shares all but one period with the next),");
  out.push_back("so the periods are not independent: n overstates the evidence. These are past");
  out.push_back("results, at the stored prices, without dividends or costs (unless --cost).");
  bool filed = false;
  for (const ShareHistory* s : report.shares) {
    for (int p = report.from; p <= report.to && !filed; ++p) {
      const int level = s->level[static_cast<size_t>(p)];
      filed = level >= kLowestLevel && level <= kHighestLevel;
    }
  }
  if (!filed) out.push_back("No signal levels are filed for these periods: the signal generation (F4) makes them.");
  for (int h : report.tooFewPeriods) {
    out.push_back(Format("Too few periods for %d %s ahead: the system has %d after period %d.", h,
                         PeriodWord(history, h).c_str(), std::max(history.periods - report.from, 0), report.from));
  }
  return out;
}

std::vector<std::string> LevelTableLines(const SystemHistory& history, const Report& report, const LevelTable& table,
                                         const std::string& heading) {
  std::vector<std::string> out;
  out.push_back("");
  out.push_back(heading);
  const auto& horizons = report.options.horizons;
  for (size_t first = 0; first < horizons.size(); first += 2) {
    const size_t last = std::min(first + 2, horizons.size());
    std::string top = std::string(16, ' '), cols = "Level           ";
    for (size_t h = first; h < last; ++h) {
      top += Centred(Format("%d %s ahead", horizons[h], PeriodWord(history, horizons[h]).c_str()), 32);
      cols += "     n   mean median rose excess";
    }
    out.push_back("");
    while (!top.empty() && top.back() == ' ') top.pop_back();
    out.push_back(top);
    out.push_back(cols);
    for (int r : TableRows()) {
      if (r == kBuyGroup) out.push_back(std::string(16 + 32 * (last - first), '-'));
      std::string line = NameIn(RowLabel(r), 16);
      for (size_t h = first; h < last; ++h) {
        const ReturnStats& s = table.cells[h][static_cast<size_t>(r)];
        const bool none = s.periods == 0;
        line += " " + Right(std::to_string(s.periods), 5) + " " + Right(none ? "-" : PercentText(s.mean, 6), 6) + " " +
                Right(none ? "-" : PercentText(s.median, 6), 6) + " " + Right(RoseText(s), 4) + " " +
                Right(s.excessPeriods == 0 ? "-" : PercentText(s.meanExcess, 6), 6);
      }
      out.push_back(line);
    }
  }
  for (size_t h = 0; h < horizons.size(); ++h) {
    const LeftOut& l = table.leftOut[h];
    out.push_back(Format("Left out at %d %s: %d no level, %d no price, %d past the last period.", horizons[h],
                         PeriodWord(history, horizons[h]).c_str(), l.noLevel, l.noPrice, l.beyondEnd));
  }
  return out;
}

std::vector<std::string> RuleSummaryLines(const SystemHistory& history, const Report& report, const RuleResult& rule,
                                          const std::string& heading) {
  std::vector<std::string> out;
  const Options& o = report.options;
  out.push_back("");
  out.push_back(heading);
  out.push_back("The rule: in the share from the close of the first period at " + LevelName(o.enter) + " or");
  out.push_back("better until the close of the first later period at " + LevelName(o.leave) + " or worse,");
  out.push_back(o.costPercent > 0
                    ? Format("out otherwise; %.2f %% of the money taken at each purchase and each sale.", o.costPercent)
                    : std::string("out otherwise; no costs."));
  out.push_back("");
  out.push_back("                      trades  won    total   annual  largest fall  in market");
  auto row = [&](const char* label, const Performance& p, bool withTrades) {
    std::string line = NameIn(label, 22);
    if (withTrades) {
      line += Right(std::to_string(rule.trades.size()), 6) + " " +
              Right(rule.trades.empty() ? "-" : Format("%d%%", static_cast<int>(std::lround(100.0 * rule.winning / static_cast<double>(rule.trades.size())))), 4);
    } else {
      line += std::string(11, ' ');
    }
    line += " " + Right(PercentText(p.total, 8), 8) + " " + Right(p.annualKnown ? PercentText(p.annual, 7) : "-", 7) + " " +
            Right(PercentText(-p.fall.depth, 8), 13);
    if (withTrades) line += " " + Right(Format("%d%%", static_cast<int>(std::lround(rule.timeInMarket * 100))), 10);
    out.push_back(line);
  };
  if (rule.rule.Empty()) {
    out.push_back("  (no prices in the periods chosen)");
    return out;
  }
  row("  the rule", rule.rulePerf, true);
  row(rule.share == 0 ? "  holding the shares" : "  holding the share", rule.holdPerf, false);
  row("  the FTSE 100", rule.indexPerf, false);
  out.push_back("");
  out.push_back("Largest fall from a peak       fall  peak      lowest");
  auto fall = [&](const char* label, const Fall& f) {
    out.push_back(NameIn(label, 24) + Right(PercentText(-f.depth, 8), 10) + "  " +
                  (f.depth > 0 ? NameIn(DateOf(history, f.peakPeriod), 8) + "  " + DateOf(history, f.troughPeriod) : ""));
  };
  fall("  the rule", rule.rulePerf.fall);
  fall(rule.share == 0 ? "  holding the shares" : "  holding the share", rule.holdPerf.fall);
  fall("  the FTSE 100", rule.indexPerf.fall);
  return out;
}

std::vector<std::string> RuleShareLines(const SystemHistory& history, const Report& report) {
  (void)history;
  std::vector<std::string> out;
  out.push_back("");
  out.push_back("The rule share by share (returns in per cent; fall: the largest from a peak)");
  out.push_back("                                        the rule                  holding");
  out.push_back("Share                trades  won    total  annual    fall   in    total    fall");
  for (size_t i = 0; i < report.shares.size(); ++i) {
    const ShareHistory& s = *report.shares[i];
    const RuleResult& r = report.perShareRule[i];
    std::string line = Right(std::to_string(s.share), 3) + " " + NameIn(s.name, 15) + " ";
    if (r.rule.Empty()) {
      out.push_back(line + "  no prices");
      continue;
    }
    const std::string won = r.trades.empty() ? "-" : Format("%d%%", static_cast<int>(std::lround(100.0 * r.winning / static_cast<double>(r.trades.size()))));
    line += Right(std::to_string(r.trades.size()), 6) + " " + Right(won, 4) + " " + Right(PercentText(r.rulePerf.total, 8), 8) +
            " " + Right(r.rulePerf.annualKnown ? PercentText(r.rulePerf.annual, 7) : "-", 7) + " " +
            Right(PercentText(-r.rulePerf.fall.depth, 7), 7) + " " +
            Right(Format("%d%%", static_cast<int>(std::lround(r.timeInMarket * 100))), 4) + " " +
            Right(PercentText(r.holdPerf.total, 8), 8) + " " + Right(PercentText(-r.holdPerf.fall.depth, 7), 7);
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> FallShareLines(const SystemHistory& history, const Report& report) {
  std::vector<std::string> out;
  out.push_back("");
  out.push_back("Largest falls from a peak, share by share");
  out.push_back("                          the rule                    holding the share");
  out.push_back("Share                 fall  peak      lowest        fall  peak      lowest");
  for (size_t i = 0; i < report.shares.size(); ++i) {
    const ShareHistory& s = *report.shares[i];
    const RuleResult& r = report.perShareRule[i];
    std::string line = Right(std::to_string(s.share), 3) + " " + NameIn(s.name, 15);
    if (r.rule.Empty()) {
      out.push_back(line + "  no prices");
      continue;
    }
    auto part = [&](const Fall& f) {
      return Right(PercentText(-f.depth, 7), 7) + "  " +
             (f.depth > 0 ? NameIn(DateOf(history, f.peakPeriod), 8) + "  " + NameIn(DateOf(history, f.troughPeriod), 8)
                          : std::string(18, ' '));
    };
    line += " " + part(r.rulePerf.fall) + "  " + part(r.holdPerf.fall);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string ReportText(const SystemHistory& history, const Report& report, const TextChoice& choice) {
  std::vector<std::string> lines = HeadingLines(history, report, choice.title);
  auto add = [&lines](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
  add(LevelTableLines(history, report, report.all, "All shares: forward returns by level (per cent)"));
  add(RuleSummaryLines(history, report, report.allRule, "All shares, equal weight"));
  for (int share : choice.detailedShares) {
    const ShareHistory* s = FindShare(report, share);
    if (s == nullptr) continue;
    const size_t i = static_cast<size_t>(std::find(report.shares.begin(), report.shares.end(), s) - report.shares.begin());
    add(LevelTableLines(history, report, report.perShare[i], ShareTitle(*s) + ": forward returns by level (per cent)"));
    add(RuleSummaryLines(history, report, report.perShareRule[i], ShareTitle(*s)));
  }
  add(RuleShareLines(history, report));
  add(FallShareLines(history, report));
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::string LevelCsv(const Report& report) {
  std::string out;
  csv::AppendRecord(out, {"share", "level", "horizon", "periods", "mean_return", "median_return", "share_rose", "mean_excess"});
  auto rows = [&](const std::string& share, const LevelTable& table) {
    for (int row = 0; row < kRows; ++row) {
      for (size_t h = 0; h < report.options.horizons.size(); ++h) {
        const ReturnStats& s = table.cells[h][static_cast<size_t>(row)];
        const bool none = s.periods == 0;
        csv::AppendRecord(out, {share, RowCsvName(row), std::to_string(report.options.horizons[h]), std::to_string(s.periods),
                                none ? "" : Fraction(s.mean), none ? "" : Fraction(s.median), none ? "" : Fraction(s.shareRose),
                                s.excessPeriods == 0 ? "" : Fraction(s.meanExcess)});
      }
    }
  };
  rows("all", report.all);
  for (size_t i = 0; i < report.shares.size(); ++i) rows(std::to_string(report.shares[i]->share), report.perShare[i]);
  return out;
}

std::string TradesCsv(const SystemHistory& history, const Report& report) {
  std::string out;
  csv::AppendRecord(out, {"share", "entry_period", "entry_date", "entry_price", "exit_period", "exit_date", "exit_price", "return"});
  for (const RuleResult& r : report.perShareRule) {
    for (const Trade& t : r.trades) {
      const bool open = t.exitPeriod == 0;
      csv::AppendRecord(out, {std::to_string(t.share), std::to_string(t.entryPeriod), DateOf(history, t.entryPeriod),
                              PriceText(t.entryPrice), open ? "" : std::to_string(t.exitPeriod),
                              open ? "" : DateOf(history, t.exitPeriod), open ? "" : PriceText(t.exitPrice), Fraction(t.ret)});
    }
  }
  return out;
}

}  // namespace tlx::signal_record
