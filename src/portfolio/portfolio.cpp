#include "portfolio/portfolio.h"

#include <array>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "portfolio/portfolio_files.h"
#include "portfolio/sub_portfolios.h"
#include "portfolio/valuation.h"
#include "shell/text_kit.h"
#include "shell/tlx.h"

namespace tlx::portfolio {

namespace {

struct MenuLine {
  int row;
  const char* text;
  const char* key;
};

constexpr std::array<MenuLine, 7> kSingleMenu{{
    {4, "Single Portfolio Analysis Routine", "Key"},
    {8, "To Finish", "F1"},
    {10, "Add Share Purchase to Single Portfolio", "F2"},
    {12, "Subtract Share Sale from Single Portfolio", "F3"},
    {14, "Print Single Portfolio Summary", "F4"},
    {16, "Screen Display Single Portfolio Summary", "F5"},
    {18, "To Access Multi Portfolio Routines", "F6"},
}};

constexpr char kPound = static_cast<char>(156);
// The free row below the quantity where a refused answer is explained.
constexpr int kRefusalRow = 13;

}  // namespace

void PortfolioEntry(shell::Tlx& t) {
  for (;;) {
    const int k = t.Period();
    if (k >= 1) {
      database::ReadPeriodDate(t, k);
    } else {
      t.PeriodDate = std::string(database::kDateRecordLength, ' ');
    }
    t.Out().Color(15, 1);
    t.TextFore = 15;
    t.TextBack = 1;
    t.Out().Cls();
    const bool more = SubPortfolioCount(t) > 0 ? MultiPortfolioMenu(t) : SinglePortfolioMenu(t);
    if (!more) return;
  }
}

bool SinglePortfolioMenu(shell::Tlx& t) {
  auto& keys = t.Keys();
  t.Out().Cls();
  shell::DrawDoubleBox(t, 1, 24, 1, 79);
  for (const auto& line : kSingleMenu) {
    shell::PutText(t, line.row, 15, line.text, 15, 1);
    shell::PutText(t, line.row, 60, line.key, 14, 1);
  }
  t.TextFore = 15;

  keys.ArmFunctionKeys(platform::Keyboard::Keys(1, 6));
  const int key = keys.WaitArmedKey();
  shell::KeysOff(t);
  switch (key) {
    case 1: return false;
    case 2: AmendSingleHolding(t, Amendment::kPurchase); break;
    case 3: AmendSingleHolding(t, Amendment::kSale); break;
    case 4: PortfolioValuation(t, true); break;
    case 5: PortfolioValuation(t, false); break;
    case 6: return MultiPortfolioMenu(t);
    default: break;
  }
  return true;
}

void AmendSingleHolding(shell::Tlx& t, Amendment kind) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  const bool purchase = kind == Amendment::kPurchase;

  // 1..3: the share.
  database::ShowShareList(t, "Share Names - Portfolio Revision Routine", 0);
  out.Locate(24, 4);
  const int n = WholeNumber(
      platform::InputNumber(out, keys, purchase ? "What Share No for Purchase" : "What Share No for Sale", true));
  if (n < 1 || n > t.Shares() || n > shell::kMaxShares) return;

  // 4..7: the holding as it stands.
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

  // 8, 9: the quantity and the money.
  const float sign = purchase ? 1.0f : -1.0f;
  out.Locate(12, 7);
  out.Text(purchase ? "No of Shares to Add to Portfolio " : "No of Shares to Sell from Portfolio ");
  float q = AskFittingNumber(t, 12, 50, kRefusalRow, kHoldingRefused,
                             [&](float v) { return FitsOrMoved(t, n, kRefusalRow, held + sign * v, cost); });
  if (q != 0) {
    out.Locate(14, 7);
    out.Text(purchase ? std::string("Cost of Acquisition ") + kPound + " " : std::string("Proceeds of Sale ") + kPound + " ");
    float m = AskFittingNumber(t, 14, 50, kRefusalRow, kCostRefused,
                               [&](float v) { return FitsOrMoved(t, n, kRefusalRow, held, cost + sign * v); });
    q *= sign;
    m *= sign;
    held += q;
    cost += m;
    out.Tab(7).Text("Average Price (P)").Tab(48);
    WriteAveragePrice(t, m, q);
    out.NewLine();
  }

  // 10..12: the new holding.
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

  // 13: the holding and cost fields of the share's record; the rest of it as it stands.
  database::ShareRecord r = database::ReadShareRecordAt(t.Dir(), n);
  r.holding = held;
  r.cost = cost;
  database::WriteShareRecordAt(t.Dir(), n, r);
}

}  // namespace tlx::portfolio
