#include "shell/report_names.h"

#include "core/tlx.h"

namespace tlx::shell {
namespace {

struct ReportTitle {
  std::string_view title;
  std::string_view also;  // a second text the job must hold for this name ("" for none)
  std::string_view name;
};

// Where one title serves several reports, the entry with the second text comes first. The signal values
// listing prints the combined signals too, so its own text ("Wghted Long") is looked for before COMPOSITE.
constexpr ReportTitle kTitles[] = {
    {"Summary Print of Current Status of All Shares on System", "", "update-summary"},
    {"Leaders & Laggards", "", "leaders-and-laggards"},
    {"Complete Price History Print", "Wghted Long", "signal-values"},
    {"Complete Price History Print", "Trend Measures or RSI's", "signal-values"},  // its first line, before any share
    {"Complete Price History Print", "COMPOSITE", "signal-listing"},
    {"Complete Price History Print", "", "long-term-summary"},
    {"New Default Set of Parameters", "", "signal-parameters"},
    {"Current Catalogue of Shares", "", "share-catalogue"},
    {"Current Sector Catalogue", "", "sector-catalogue"},
    {"Fundamental Analysis", "", "fundamental-analysis"},
    {"HISTORIC P/E", "PEG", "fundamental-analysis"},  // the all-shares list, headed by its columns only
    {"Master Portfolio Valuation", "", "master-portfolio-valuation"},
    {"Sub Portfolio Valuation for", "", "sub-portfolio-valuation"},
    {"Portfolio Valuation", "", "portfolio-valuation"},
};

struct RoutineName {
  MenuChoice choice;
  std::string_view name;
};

constexpr RoutineName kRoutines[] = {
    {MenuChoice::kPriceUpdate, "update"},      {MenuChoice::kPrintRoutine, "long-term-summary"},
    {MenuChoice::kSignals, "signals"},         {MenuChoice::kAddShares, "share-addition"},
    {MenuChoice::kRevision, "share-details"},  {MenuChoice::kPortfolio, "portfolio"},
    {MenuChoice::kBackup, "backup"},           {MenuChoice::kImport, "data-import"},
    {MenuChoice::kHistoricGraphs, "historic-graphs"},
};

}  // namespace

std::string ReportName(std::string_view text, MenuChoice menuChoice) {
  size_t best = std::string_view::npos;
  std::string_view name;
  for (const auto& t : kTitles) {
    const size_t at = text.find(t.title);
    if (at == std::string_view::npos || (!t.also.empty() && text.find(t.also) == std::string_view::npos)) continue;
    if (best == std::string_view::npos || at < best) {
      best = at;
      name = t.name;
    }
  }
  if (!name.empty()) return std::string(name);
  for (const auto& r : kRoutines) {
    if (r.choice == menuChoice) return std::string(r.name);
  }
  return "print";
}

}  // namespace tlx::shell
