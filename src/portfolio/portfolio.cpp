#include "portfolio/portfolio.h"

#include <array>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "database/portfolio_files.h"
#include "portfolio/sub_portfolios.h"
#include "portfolio/valuation.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::portfolio {

namespace {

constexpr shell::KeyedLine kSingleLines[] = {
    {4, "Single Portfolio Analysis Routine", "Key"},
    {8, "To Finish", "F1"},
    {10, "Add Share Purchase to Single Portfolio", "F2"},
    {12, "Subtract Share Sale from Single Portfolio", "F3"},
    {14, "Print Single Portfolio Summary", "F4"},
    {16, "Screen Display Single Portfolio Summary", "F5"},
    {18, "To Access Multi Portfolio Routines", "F6"},
};
constexpr auto kSingleItems = PortfolioMenuItems(kSingleLines, 60);
constexpr auto kSingleKeys = shell::KeysInOrder<6>();
// The screen is cleared in the portfolio colours PortfolioEntry has set.
constexpr shell::Menu kSingleMenu{std::nullopt, kSingleItems, kSingleKeys};

// The free row below the quantity where a refused answer is explained.
constexpr int kRefusalRow = 13;
// The two free rows above "Press any Key to Continue" where the question of coarser units stands.
constexpr int kQuestionRow = 19;

}  // namespace

void PortfolioEntry(shell::Tlx& t) {
  for (;;) {
    const int k = t.Period();
    if (k >= 1) {
      database::ReadPeriodDate(t, k);
    } else {
      t.PeriodDate = std::string(database::kDateRecordLength, ' ');
    }
    t.Out().Color(kPortfolioStyle.fore, kPortfolioStyle.back);
    t.Out().Cls();
    const bool more = SubPortfolioCount(t) > 0 ? MultiPortfolioMenu(t) : SinglePortfolioMenu(t);
    if (!more) return;
  }
}

bool SinglePortfolioMenu(shell::Tlx& t) {
  const int key = shell::RunMenu(t, kSingleMenu);
  switch (key) {
    case 1: return false;
    case 2: AmendSingleHolding(t, Amendment::kPurchase); break;
    case 3: AmendSingleHolding(t, Amendment::kSale); break;
    case 4: PortfolioValuation(t, true, kPortfolioStyle); break;
    case 5: PortfolioValuation(t, false, kPortfolioStyle); break;
    case 6: return MultiPortfolioMenu(t);
    default: break;
  }
  return true;
}

void AmendSingleHolding(shell::Tlx& t, Amendment kind) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  const bool purchase = kind == Amendment::kPurchase;

  // The share.
  database::ShowShareList(t, "Share Names - Portfolio Revision Routine", shell::ListMode::kShares, kPortfolioStyle);
  out.Locate(24, 4);
  const int n = WholeNumber(
      platform::InputNumber(out, keys, purchase ? "What Share No for Purchase" : "What Share No for Sale", true));
  if (n < 1 || n > t.Shares() || n > shell::kMaxShares) return;

  // The holding as it stands.
  t.ShareNo = n;
  database::ReadShareRecord(t);
  const auto i = static_cast<size_t>(n);
  float& held = t.SharesHeld[i];
  float& cost = t.HoldingCost[i];
  out.Cls();
  out.Locate(5, 25);
  out.Text("Share Holding for ").Num(static_cast<float>(n)).Line(t.ShareName);
  ShowFigure(t, 8, "No of Shares Currently Held", held);
  ShowFigure(t, 9, std::string("Cost of Holding ") + kPound, cost);
  if (held > 0) {
    out.Locate(10, 7);
    out.Text("Average Price Paid (P)");
    out.Locate(10, 48);
    WriteAveragePrice(t, cost, held);
    out.NewLine();
  }

  // The quantity and the money.
  const float sign = purchase ? 1.0f : -1.0f;
  out.Locate(12, 7);
  out.Text(purchase ? "No of Shares to Add to Portfolio " : "No of Shares to Sell from Portfolio ");
  float q = AskFittingNumber(t, 12, 50, kRefusalRow, kHoldingRefused,
                             [&](float v) { return FitsOrMoved(t, n, kQuestionRow, held + sign * v, cost); });
  if (q != 0) {
    out.Locate(14, 7);
    out.Text(purchase ? std::string("Cost of Acquisition ") + kPound + " " : std::string("Proceeds of Sale ") + kPound + " ");
    float m = AskFittingNumber(t, 14, 50, kRefusalRow, kCostRefused,
                               [&](float v) { return FitsOrMoved(t, n, kQuestionRow, held, cost + sign * v); });
    q *= sign;
    m *= sign;
    held += q;
    cost += m;
    KeepAsFiled(t, n, held, cost);
    out.Tab(7).Text("Average Price (P)").Tab(48);
    WriteAveragePrice(t, m, q);
    out.NewLine();
  }

  // The new holding.
  ShowFigure(t, 16, "New Total of Shares Held", held);
  ShowFigure(t, 17, "New Cost of Holding", cost);
  if (held > 0) {
    out.Locate(18, 7);
    out.Text("Mean Price of Holding(P)");
    out.Locate(18, 48);
    WriteAveragePrice(t, cost, held);
    out.NewLine();
  }
  out.Locate(21, 25);
  out.Line("Press any Key to Continue");
  keys.WaitAny();

  // The holding and cost fields of the share's record; the rest of it as it stands.
  database::ShareRecord r = database::ReadShareRecordAt(t.Dir(), n);
  r.holding = held;
  r.cost = cost;
  database::WriteShareRecordAt(t.Dir(), n, r);
}

}  // namespace tlx::portfolio
