// The signal record as text: the tables for a terminal of 80 columns, the level table as CSV and the
// rule's trades as CSV.
#pragma once

#include <string>
#include <vector>

#include "signal_record/signal_record.h"

namespace tlx::signal_record {

inline constexpr int kTextWidth = 80;

struct TextChoice {
  std::string title;               // the data directory's name, as given
  std::vector<int> detailedShares;  // shares with tables of their own
};

// "weeks" or "days".
std::string PeriodWord(const SystemHistory& history, int count);

// The heading lines of the report (what was read, what the figures are, what they cannot say).
std::vector<std::string> HeadingLines(const SystemHistory& history, const Report& report, const std::string& title);
// A level table: two horizons side by side, 80 columns.
std::vector<std::string> LevelTableLines(const SystemHistory& history, const Report& report, const LevelTable& table,
                                         const std::string& heading);
// The rule over all shares or one share, beside holding and the FTSE 100, with the largest falls.
std::vector<std::string> RuleSummaryLines(const SystemHistory& history, const Report& report, const RuleResult& rule,
                                          const std::string& heading);
// One row per share: the rule's trades, wins, returns, largest fall and time in the market, and
// holding the share.
std::vector<std::string> RuleShareLines(const SystemHistory& history, const Report& report);
// One row per share: the largest fall of the rule and of holding the share, from peak to trough.
std::vector<std::string> FallShareLines(const SystemHistory& history, const Report& report);

// The whole report as the terminal shows it: every line at most 80 columns.
std::string ReportText(const SystemHistory& history, const Report& report, const TextChoice& choice);

// share,level,horizon,periods,mean_return,median_return,share_rose,mean_excess: the rows of `all`,
// then of every share of the report.
std::string LevelCsv(const Report& report);
// share,entry_period,entry_date,entry_price,exit_period,exit_date,exit_price,return.
std::string TradesCsv(const SystemHistory& history, const Report& report);

// Helpers of the tables and charts: a fraction as a signed percentage in at most `width`
// characters ("+12.3", "-4.0"), "-" for no value.
std::string PercentText(double fraction, int width);
std::string DateOf(const SystemHistory& history, int period);
const ShareHistory* FindShare(const Report& report, int share);

}  // namespace tlx::signal_record
