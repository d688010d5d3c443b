#include "portfolio/valuation.h"

#include <optional>
#include <string>

#include "database/price_db.h"
#include "services/holding_values.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "database/portfolio_files.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::portfolio {

namespace {

using Variant = Holdings;

struct Report : ValuationBasis {
  bool printed = false;
  shell::TextStyle screen{};  // the caller's screen colours, for the printer reminder
};

void PrintedHeading(shell::Tlx& t, const Report& r) {
  auto& lpt = t.Lpt();
  lpt.Tab(3).Text(t.PeriodUnit).Text(" No. ").Num(static_cast<float>(t.Period()));
  lpt.Tab(20).Text("No of").Tab(29).Text("Cost").Tab(37).Text("Current").Tab(46).Text("Value");
  lpt.Tab(55).Text(r.threeMonths ? "3 Mth" : "Year's").Tab(64).Text("Value");
  lpt.Tab(73).Text(t.PeriodUnit + "'s").Tab(85).Text("Value").Tab(95).Text("Profit   %").NewLine();

  std::string yearAgo = "L Year";
  std::string lastPeriod = "L " + t.PeriodUnit;
  if (r.variant != Variant::kSingle) {
    yearAgo = r.threeMonths ? "3 Mth Ago" : (r.variant == Variant::kMaster ? "L Year's" : "L Year");
    lastPeriod = r.threeMonths ? "Yesterday" : "L Week";
  }
  lpt.Tab(3).Text(t.PeriodDate).Tab(20).Text("Shares").Tab(37).Text("Price").Tab(46).Text(yearAgo);
  lpt.Tab(55).Text("Profit").Tab(64).Text(lastPeriod).Tab(73).Text("Profit").Tab(86).Text("Now");
  lpt.Tab(97).Text("Overall").NewLine();
}

// The date that heads the screen: the update's when one was made in this run, otherwise the current
// period's date on file (blanks while no period is stored), as the printed copy has it.
std::string ScreenDate(shell::Tlx& t) {
  if (!t.UpdateDate.empty()) return t.UpdateDate;
  if (t.Period() < 1) return std::string();
  return database::PeriodCalendar(t.Dir()).Read(t.Period());
}

void ScreenHeading(shell::Tlx& t, const Report& r) {
  auto& out = t.Out();
  out.Tab(3).Text(t.PeriodUnit).Text(" No. ").Num(static_cast<float>(t.Period()));
  out.Tab(20).Text("No of").Tab(29).Text("Current");
  out.Tab(r.variant == Variant::kSub ? 38 : 37).Text(r.threeMonths ? "3 Mth" : "Year's");
  out.Tab(46).Text(t.PeriodUnit + "'s").Tab(58).Text("Value").Tab(68).Text("Profit   %").NewLine();
  out.Tab(3).Text(ScreenDate(t)).Tab(20).Text("Shares").Tab(29).Text("Price").Tab(37).Text("Profit");
  out.Tab(46).Text("Profit").Tab(59).Text("Now").Tab(70).Text("Overall").NewLine();
}


// The title of the report on the screen and (printed) on the printer.
void ReportTitle(shell::Tlx& t, const Report& r, std::optional<PortfolioFiles>& files) {
  auto& out = t.Out();
  auto& lpt = t.Lpt();
  switch (r.variant) {
    case Variant::kSingle:
      out.Cls();
      out.NewLine();
      if (r.printed) {
        shell::PrinterPrompt(t, r.screen);
        lpt.Condensed();
        lpt.Tab(20).Line("Portfolio Valuation");
      }
      break;
    case Variant::kSub: {
      const std::string name = files->ReadName(r.portfolio);
      out.Cls();
      out.Locate(2, 20);
      out.Text("Valuation of Sub Portfolio").Num(static_cast<float>(r.portfolio)).Line(name);
      if (r.printed) lpt.Tab(30).Text("Sub Portfolio Valuation for").Num(static_cast<float>(r.portfolio)).Line(name);
      break;
    }
    case Variant::kMaster:
      out.Cls();
      out.Locate(2, 30);
      out.Line("Valuation of Master Portfolio");
      if (r.printed) lpt.Tab(30).Line("Master Portfolio Valuation");
      break;
  }
}

// The valued holdings line by line, then their totals, on the screen and (printed) on the printer.
void ShowFigures(shell::Tlx& t, const Report& r, const Figures& f) {
  auto& out = t.Out();
  auto& lpt = t.Lpt();
  const float tc = f.cost, ty = f.yearAgo, tl = f.lastPeriod, tv = f.value, tg = f.profit;
  for (const ValuedShare& s : f.lines) {
    const float v = s.value, y = s.yearAgo, l = s.lastPeriod, g = s.profit;
    if (r.printed) {
      lpt.Num(static_cast<float>(s.share)).Tab(6).Text(s.name).Tab(21).Num(s.shares).Tab(28).Num(s.cost);
      lpt.Tab(37).Num(s.price).Tab(46).Num(y).Tab(55).Num(v - y).Tab(64).Num(l).Tab(73).Num(v - l);
      lpt.Tab(84).Num(v).Tab(95).Num(g);
      if (s.cost > 0) lpt.Tab(102).Using("####.#", s.percent);
      lpt.NewLine();
    }
    out.Num(static_cast<float>(s.share)).Tab(6).Text(s.name).Tab(21).Num(s.shares).Tab(28).Num(s.price);
    out.Tab(37).Num(v - y).Tab(46).Num(v - l).Tab(57).Num(v).Tab(68).Num(g);
    if (s.cost > 0) out.Tab(75).Using("####.#", s.percent);
    out.NewLine();
  }

  // Totals.
  out.NewLine();
  out.Tab(6).Text("Total").Tab(28).Num(tc).Tab(37).Num(tv - ty).Tab(46).Num(tv - tl).Tab(57).Num(tv);
  out.Tab(68).Num(tg);
  if (tc > 0) out.Tab(75).Using("####.#", 100.0f * tg / tc);
  out.NewLine();
  if (r.printed) {
    lpt.NewLine();
    lpt.Tab(6).Text("Total").Tab(28).Num(tc).Tab(46).Num(ty).Tab(55).Num(tv - ty).Tab(64).Num(tl);
    lpt.Tab(73).Num(tv - tl).Tab(84).Num(tv).Tab(95).Num(tg);
    if (tc > 0) lpt.Tab(102).Using("####.#", f.percent);
    lpt.NewLine();
  }
}

void Valuation(shell::Tlx& t, Report r, bool all) {
  auto& out = t.Out();
  auto& lpt = t.Lpt();
  r.threeMonths = r.variant != Variant::kSingle && t.Daily();
  r.distance = r.threeMonths ? kThreeMonthDays : kYearPeriods;

  // The headings of the report.
  std::optional<PortfolioFiles> files;
  if (r.variant == Variant::kSub) files.emplace(t.Dir());
  ReportTitle(t, r, files);
  if (r.printed) {
    lpt.NewLine();
    PrintedHeading(t, r);
    lpt.NewLine();
  }
  ScreenHeading(t, r);
  if (r.variant == Variant::kMaster) out.NewLine();
  ShowFigures(t, r, ValueHoldings(t, r, files ? &*files : nullptr));

  // The end of the report.
  if (all) {
    if (r.printed) lpt.NewLine().NewLine().NewLine();
    return;
  }
  if (r.printed) lpt.FormFeed();
  out.Tab(25).Line("Press any Key to Continue");
  t.Keys().WaitAny();
}

}  // namespace

void PortfolioValuation(shell::Tlx& t, bool printed, shell::TextStyle screen) {
  Valuation(t, Report{{Variant::kSingle, 0}, printed, screen}, false);
}

void SubPortfolioValuation(shell::Tlx& t, int portfolio, bool printed, bool all) {
  Valuation(t, Report{{Variant::kSub, portfolio}, printed}, all);
}

void MasterPortfolioValuation(shell::Tlx& t, bool printed, bool all) {
  Valuation(t, Report{{Variant::kMaster, 0}, printed}, all);
}


}  // namespace tlx::portfolio
