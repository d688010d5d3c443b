#include "portfolio/sub_portfolios.h"

#include <algorithm>
#include <array>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "portfolio/portfolio.h"
#include "database/portfolio_files.h"
#include "portfolio/valuation.h"
#include "core/params.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::portfolio {

namespace {

constexpr shell::KeyedLine kMultiLines[] = {
    {3, "Multi Portfolio Analysis Routine", "Key"},
    {5, "To Finish", "F1"},
    {7, "Add Share Purchase to a Sub Portfolio", "F2"},
    {9, "Subtract Share Sale from a Sub Portfolio", "F3"},
    {11, "Print a Sub Portfolio Summary", "F4"},
    {13, "Screen Display a Sub Portfolio Summary", "F5"},
    {15, "Create a Sub Portfolio", "F6"},
    {17, "Remove a Sub Portfolio", "F7"},
    {19, "Print all Sub Portfolios and the Master Portfolio", "F8"},
    {21, "Print only the Master Portfolio Summary", "F9"},
    {23, "Screen Display only the Master Portfolio Summary", "F10"},
};
constexpr auto kMultiItems = PortfolioMenuItems(kMultiLines, 70);
constexpr auto kMultiKeys = shell::KeysInOrder<10>();
// The screen is cleared in the portfolio colours PortfolioEntry has set.
constexpr shell::Menu kMultiMenu{std::nullopt, kMultiItems, kMultiKeys};

// The free row between the money and the new totals where a refused answer is explained.
constexpr int kRefusalRow = 17;
// The two free rows below "Press any Key to Continue" where the question of coarser units stands.
constexpr int kQuestionRow = 23;

// A master total kept within what its record holds at the unit.
float Saturated(float v, int unit) {
  return std::clamp(v, database::CountOfSteps(-32768.0f, unit), database::CountOfSteps(32767.0f, unit));
}

// The share count limited to what Recompute's arrays can index.
int Shares(const shell::Tlx& t) { return std::clamp(t.Shares(), 0, shell::kMaxShares); }

// The heading every operation starts with.
void StartOperation(shell::Tlx& t, bool toPrinter) {
  auto& out = t.Out();
  out.Cls();
  out.Locate(2, 20);
  out.Num(static_cast<float>(SubPortfolioCount(t))).Line("SUB PORTFOLIOS HAVE BEEN SET UP.");
  out.NewLine();
  if (toPrinter) shell::PrinterPrompt(t, kPortfolioStyle);
}

// The sub-portfolios one per line: the number at column 10 and the name in the next print zone, or
// (`compact`) the number at column 20 and the name right after it.
void ListPortfolios(shell::Tlx& t, PortfolioFiles& files, bool compact) {
  auto& out = t.Out();
  const int count = SubPortfolioCount(t);
  for (int p = 1; p <= count; ++p) {
    if (compact) {
      out.Tab(20).Num(static_cast<float>(p)).Line(files.ReadName(p));
    } else {
      out.Tab(10).Num(static_cast<float>(p)).Zone().Line(files.ReadName(p));
    }
  }
}

// A number typed at a portfolio-number prompt; 0 when it names no sub-portfolio.
int AskPortfolio(shell::Tlx& t, std::string_view prompt) {
  const int p = WholeNumber(platform::InputNumber(t.Out(), t.Keys(), prompt, true));
  // Since valid numbers start at 1, 0 can mean "none". Input is rounded first, so 2.5 selects
  // sub-portfolio 2.
  return p >= 1 && p <= SubPortfolioCount(t) ? p : 0;
}

void Recompute(shell::Tlx& t, PortfolioFiles& files) {
  const int shares = Shares(t);
  std::array<float, shell::kMaxShares + 1> held{};
  std::array<float, shell::kMaxShares + 1> cost{};
  const int count = SubPortfolioCount(t);
  for (int p = 1; p <= count; ++p) {
    for (int n = 1; n <= shares; ++n) {
      Holding h = files.ReadHolding(p, n);
      held[static_cast<size_t>(n)] += static_cast<float>(h.shares);
      cost[static_cast<size_t>(n)] += static_cast<float>(h.cost);
    }
  }
  const database::UnitTable units = database::UnitTable::Load(t.Dir());
  for (int n = 1; n <= shares; ++n) {
    database::ShareRecord r = database::ReadShareRecordAt(t.Dir(), n);
    r.holding = Saturated(held[static_cast<size_t>(n)], units.Of(n).holding);
    r.cost = Saturated(cost[static_cast<size_t>(n)], units.Of(n).cost);
    database::WriteShareRecordAt(t.Dir(), n, r);
  }
}

// Whether every master total still fits its record once sub-portfolio `removed` is left out.
bool MasterFitsWithout(shell::Tlx& t, PortfolioFiles& files, int removed) {
  const database::UnitTable units = database::UnitTable::Load(t.Dir());
  const int count = SubPortfolioCount(t);
  for (int n = 1; n <= Shares(t); ++n) {
    float held = 0;
    float cost = 0;
    for (int p = 1; p <= count; ++p) {
      if (p == removed) continue;
      Holding h = files.ReadHolding(p, n);
      held += static_cast<float>(h.shares);
      cost += static_cast<float>(h.cost);
    }
    if (!database::CountFits(held, units.Of(n).holding) || !database::CountFits(cost, units.Of(n).cost)) return false;
  }
  return true;
}

void ChooseAndValue(shell::Tlx& t, bool printed) {
  PortfolioFiles files(t.Dir());
  database::PriceFile prices(t.Dir());
  ListPortfolios(t, files, false);
  t.Out().NewLine();
  t.Out().Tab(10);
  const int p = AskPortfolio(t, "What no Portfolio to print ");
  if (p == 0) return;
  SubPortfolioValuation(t, p, printed, false);
}

}  // namespace

bool MultiPortfolioMenu(shell::Tlx& t) {
  const int key = shell::RunMenu(t, kMultiMenu);
  if (key == 1) return false;
  StartOperation(t, key == 4 || key == 8 || key == 9);
  // Both files are made (and so exist) for every operation; each operation then has handles of its own.
  PortfolioFiles files(t.Dir());
  switch (key) {
    case 2: AmendSubHolding(t, Amendment::kPurchase); break;
    case 3: AmendSubHolding(t, Amendment::kSale); break;
    case 4: ChooseAndValue(t, true); break;
    case 5: ChooseAndValue(t, false); break;
    case 6: CreateSubPortfolio(t); break;
    case 7: RemoveSubPortfolio(t); break;
    case 8: PrintAllPortfolios(t); break;
    case 9:
    case 10: {
      database::PriceFile prices(t.Dir());
      MasterPortfolioValuation(t, key == 9, false);
      break;
    }
    default: break;
  }
  return true;
}

void CreateSubPortfolio(shell::Tlx& t) {
  auto& out = t.Out();
  PortfolioFiles files(t.Dir());
  const int count = SubPortfolioCount(t);
  if (count > 0) ListPortfolios(t, files, false);
  out.Locate(20, 10);
  out.Text("This will be Portfolio No.").Num(static_cast<float>(count + 1)).NewLine();
  out.Locate(22, 10);
  const std::string name = platform::InputText(out, t.Keys(), "What is name of Portfolio Holder ", true);
  if (name.empty()) return;

  const int p = count + 1;
  t.SubPortfolios() = static_cast<float>(p);
  shell::SaveParams(t);
  files.WriteName(p, name);
  for (int n = 1; n <= kHoldingsPerPortfolio; ++n) files.WriteHolding(p, n, Holding{});
}

void RemoveSubPortfolio(shell::Tlx& t) {
  auto& out = t.Out();
  const int count = SubPortfolioCount(t);
  if (count == 0) return;
  PortfolioFiles files(t.Dir());
  ListPortfolios(t, files, false);
  out.Locate(20, 10);
  const int p = AskPortfolio(t, "What number portfolio to be removed ");
  if (p == 0) return;
  if (!MasterFitsWithout(t, files, p)) {
    out.NewLine();
    out.Line("Portfolio cannot be removed: a master total would go beyond -32768 to 32767.");
    out.Tab(25).Line("Press any Key to Continue");
    t.Keys().WaitAny();
    return;
  }

  out.NewLine();
  out.Text("Portfolio").Num(static_cast<float>(p)).Text(files.ReadName(p)).Line(" will be removed.");
  const int newCount = count - 1;
  t.SubPortfolios() = static_cast<float>(newCount);
  shell::SaveParams(t);
  for (int k = p; k <= newCount; ++k) {
    files.WriteName(k, files.ReadName(k + 1));
    for (int s = 1; s <= kHoldingsPerPortfolio; ++s) files.WriteHolding(k, s, files.ReadHolding(k + 1, s));
  }
  files.WriteName(newCount + 1, std::string(kPortfolioNameLength, ' '));
  Recompute(t, files);
}

namespace {

// What the sub-portfolios other than `p` hold of share `n` together.
struct HeldElsewhere {
  float held = 0;
  float cost = 0;
};

HeldElsewhere HeldInOthers(shell::Tlx& t, PortfolioFiles& files, int p, int n) {
  HeldElsewhere others;
  for (int other = 1; other <= SubPortfolioCount(t); ++other) {
    if (other == p) continue;
    Holding o = files.ReadHolding(other, n);
    others.held += static_cast<float>(o.shares);
    others.cost += static_cast<float>(o.cost);
  }
  return others;
}

// A holding's average price on `row` under `label`; nothing for a holding of no cost.
void ShowAveragePrice(shell::Tlx& t, int row, const char* label, float c, float h) {
  if (c <= 0) return;
  auto& out = t.Out();
  out.Locate(row, 7);
  out.Text(label);
  out.Locate(row, 48);
  if (h > 0) WriteAveragePrice(t, c, h);
  out.NewLine();
}

// Asks the quantity bought or sold and (for a quantity) the money, and adds them to the holding of
// `h` shares at cost `c`; the record and the master total must both stay in range.
void AskAmendment(shell::Tlx& t, int n, bool purchase, const HeldElsewhere& others, float& h, float& c) {
  auto& out = t.Out();
  const float sign = purchase ? 1.0f : -1.0f;

  out.Locate(14, 7);
  out.Text(purchase ? "No of Shares to Add to Portfolio " : "No of Shares to Sell from Portfolio ");
  float q = AskFittingNumber(t, 14, 50, kRefusalRow, kHoldingRefused,
                             [&](float v) {
                               const float held = h + sign * v;
                               return FitsOrMoved(t, n, kQuestionRow, Larger(held, others.held + held),
                                                  Larger(c, others.cost + c));
                             });
  if (q == 0) return;
  out.Locate(15, 7);
  out.Text(purchase ? std::string("Cost of Acquisition ") + kPound + " " : std::string("Proceeds of Sale ") + kPound + " ");
  float m = AskFittingNumber(t, 15, 50, kRefusalRow, kCostRefused,
                             [&](float v) {
                               const float cost = c + sign * v;
                               return FitsOrMoved(t, n, kQuestionRow, Larger(h + sign * q, others.held + h + sign * q),
                                                  Larger(cost, others.cost + cost));
                             });
  q *= sign;
  m *= sign;
  h += q;
  c += m;
  KeepAsFiled(t, n, h, c);
  out.Tab(7).Text("Average Price (P)").Tab(48);
  if (q > 0) WriteAveragePrice(t, m, q);
  out.NewLine();
}

}  // namespace

void AmendSubHolding(shell::Tlx& t, Amendment kind) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  const bool purchase = kind == Amendment::kPurchase;
  PortfolioFiles files(t.Dir());

  // The sub-portfolio and the share.
  ListPortfolios(t, files, true);
  out.Locate(12, 10);
  const int p = AskPortfolio(t, "What no Portfolio to amend Share Holding ");
  if (p == 0) return;
  const std::string name = files.ReadName(p);
  database::ShowShareList(t, "Share Names - Portfolio Revision Routines", shell::ListMode::kShares, kPortfolioStyle);
  out.Locate(24, 10);
  out.Text(purchase ? "What Share no. to Purchase " : "What Share no. to Sell ");
  const int n = WholeNumber(platform::InputNumber(out, keys, "", true));
  if (n < 1 || n > Shares(t)) return;

  // The holding as it stands, and what the other sub-portfolios hold of the share.
  t.ShareNo = n;
  database::ReadShareRecord(t);
  out.Cls();
  const Holding before = files.ReadHolding(p, n);
  float h = before.shares;
  float c = before.cost;
  const HeldElsewhere others = HeldInOthers(t, files, p, n);
  out.Locate(5, 15);
  out.Text("Share Holding for Portfolio").Num(static_cast<float>(p)).Line(name);
  out.Locate(6, 20);
  out.Text(" in Share").Num(static_cast<float>(n)).Line(t.ShareName);
  ShowFigure(t, 8, "No of Shares currently held", h);
  ShowFigure(t, 10, "Cost of Holding", c);
  ShowAveragePrice(t, 12, "Average Price Paid (P)", c, h);

  // The quantity and the money, then the new holding.
  AskAmendment(t, n, purchase, others, h, c);
  ShowFigure(t, 18, "New Total of Shares Held", h);
  ShowFigure(t, 19, "New Cost of Holding", c);
  ShowAveragePrice(t, 20, "Mean Price of Holding (P)", c, h);
  out.Locate(22, 25);
  out.Line("Press any Key to Continue");
  keys.WaitAny();

  // The holding filed (the share's units may have changed meanwhile), and the end of the amendment.
  files.ReloadUnits();
  files.WriteHolding(p, n, Holding{h, c});
  Recompute(t, files);
}

// The master comes first, then the sub-portfolios in number order. The condensed setting is sent
// once ahead of them all, and the form feed follows the last.
void PrintAllPortfolios(shell::Tlx& t) {
  database::PriceFile prices(t.Dir());
  t.Lpt().Condensed();
  MasterPortfolioValuation(t, true, true);
  for (int p = 1; p <= SubPortfolioCount(t); ++p) SubPortfolioValuation(t, p, true, true);
  t.Lpt().FormFeed();
}

// Entry to Recompute for callers that have no PortfolioFiles open; the files close again on
// return.
void RecomputeMasterHoldings(shell::Tlx& t) {
  PortfolioFiles files(t.Dir());
  Recompute(t, files);
}

}  // namespace tlx::portfolio
