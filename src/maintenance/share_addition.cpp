#include "maintenance/share_addition.h"

#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "services/unit_moves.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "core/params.h"
#include "core/tlx.h"

namespace tlx::database {

namespace {

constexpr float kMaxEntryPrice = 3000.0f;
constexpr int kPeriodsPerQuarter = 13;

// Whether a unit takes a typed price: its records hold it and it lies within the limit of 3000 in
// the unit's own steps (3000p at 0.1p, 30,000p at 1p, 300,000p at 10p).
bool Takes(float price, int unit) {
  return PriceFits(price, unit) && price <= kMaxEntryPrice * static_cast<float>(PriceStepFactor(unit));
}

// Asks for share n's price until the answer lies in 0..3000 (0 = no price); `promptLine` prints
// what stands before the answer each time it is asked. A negative price is refused like one that is
// too big: it means nothing, and below -3276.8 it would not fit its record. The limit of 3000 is
// in the share's own steps: a price above it at the share's unit is offered the finest coarser unit
// that takes it, and only a price beyond the coarsest unit's limit is too big.
template <typename PromptLine>
float AskPrice(shell::Tlx& t, PriceFile& prices, int n, PromptLine promptLine, std::string_view prompt,
               bool questionMark) {
  for (;;) {
    promptLine();
    float price = platform::InputNumber(t.Out(), t.Keys(), prompt, questionMark);
    const int unit = prices.PriceUnit(n);
    if (price >= 0.0f && prices.Fits(n, price) && Takes(price, unit)) return price;
    int to = -1;
    for (int u = unit + 1; price >= 0.0f && u <= kCoarsestPriceUnit && to < 0; ++u) {
      if (Takes(price, u)) to = u;
    }
    if (to < 0) {
      t.Out().Line("Price too big. Try Again.");
      continue;
    }
    if (OfferPriceUnit(t, n, price, to) == UnitOffer::kMoved) {
      prices.ReloadUnits();
      return price;
    }
  }
}

// Asks a number until it lies in lo..hi, printing `wrong` after each answer outside the range.
float AskInRange(shell::Tlx& t, std::string_view prompt, float lo, float hi, std::string_view wrong,
                 bool blankLineFirst) {
  for (;;) {
    if (blankLineFirst) t.Out().NewLine();
    float v = platform::InputNumber(t.Out(), t.Keys(), prompt, false);
    if (v >= lo && v <= hi) return v;
    t.Out().Line(wrong);
  }
}

// The block size K, asked until the block fits.
int AskBlockSize(shell::Tlx& t) {
  auto& out = t.Out();
  for (;;) {
    out.Cls();
    out.Locate(4, 30);
    out.Line("Share Addition Routine");
    out.Locate(6, 20);
    out.Text("Current No of Shares on System = ").Num(t.ShareCount()).NewLine();
    out.Locate(8, 20);
    out.Text("Maximum Allowable = ").Num(t.ShareCapacity()).NewLine();
    out.Locate(10, 10);
    float k = platform::InputNumber(out, t.Keys(), "How many new shares to be input in this block ? ", false);
    int blockSize = platform::WholeNumber(k);
    if (blockSize <= 0) return 0;
    if (t.Shares() + blockSize <= shell::kMaxShares) return blockSize;
    out.Locate(20, 30);
    out.Line("Press Any Key to Continue");
    t.Keys().WaitAny();
  }
}

// One new share's details and its price for every existing period.
void AddOneShare(shell::Tlx& t, PriceFile& prices, int n, int periods) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  auto i = static_cast<size_t>(n);
  out.NewLine();
  if (n == 1) {
    // A new system's first share is the index every share is compared with: say so before it is named.
    out.Line("   Share 1 is the FTSE 100 index, which every share is compared with: name it so");
    out.Line("   (FTSE 100 INDEX, say) and give the index's level as its price.");
  }
  out.Text("   New Share No is ").Num(static_cast<float>(n));
  std::string name = platform::InputText(out, keys, " What is New Share's Name", true);

  out.NewLine();
  out.Line("   Allocate an FT Actuarial Share Index appropriate to the share.");
  out.Line("   FT Actuaries Indices are listed in the financial press.");
  out.Line("   In particular, they are in the Financial Times on a Saturday.");
  out.NewLine();
  t.ShareSectorNo[i] = AskInRange(t, "   What is the FT Actuarial Sector Index No associated with this share? ", 1,
                                  99, "Sector Index Nos are in range 1-99. Try again.", false);

  out.NewLine();
  out.Line("   Share Index Codes are listed with share prices in much of the quality press.");
  t.ShareIndexCode[i] = AskInRange(t, "   What is the Share's Index Code No  ? ", 1000, 9999,
                                   "Index Codes are in range 1000-9999. Try again.", true);

  out.NewLine();
  // A share number used before (records written beyond slot 1) starts again at the finest units.
  UnitTable units = UnitTable::Load(t.Dir());
  if (!units.Of(n).Finest()) {
    units.Set(n, ShareUnits{});
    units.Save(t.Dir());
    prices.ReloadUnits();
  }
  float today = AskPrice(t, prices, n, [] {}, "   What is Today's Share Price ? ", false);
  for (int p = 1; p <= periods; ++p) prices.WritePrice(n, p, today);

  t.SharesHeld[i] = 0;
  t.HoldingCost[i] = 0;
  WriteShareRecord(t, n, name);
}

// The back history of shares first..last.
void EnterBackHistory(shell::Tlx& t, PriceFile& prices, PeriodCalendar& calendar, int first, int last,
                      int periods) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  int quarters = static_cast<int>(platform::Int(static_cast<float>(periods) / kPeriodsPerQuarter)) + 1;
  for (int q = 1; q <= quarters; ++q) {
    int p = kPeriodsPerQuarter * q - (kPeriodsPerQuarter - 1);
    t.PeriodDate = calendar.Read(p);
    out.Text(t.PeriodDate).Zone().Text(" is ").Text(t.PeriodUnit).Text(" no ").Num(static_cast<float>(p)).NewLine();
  }

  out.Text("   First ").Text(t.PeriodUnit).Text(" no. for Share Price Input ");
  float answer = platform::InputNumber(out, keys, "", true);
  int start = platform::WholeNumber(answer);

  out.Color(15, 2);
  out.Text("   Enter Share Price for Each ").Line(t.PeriodUnit);
  if (start <= 1) start = 2;
  out.Line("   If Price is not Available Enter RETURN");

  for (int m = start; m <= periods; ++m) {
    t.PeriodDate = calendar.Read(m);
    out.Text("   Enter Prices for ").Text(t.PeriodUnit).Text(" No ").Zone().Num(static_cast<float>(m)).Zone();
    out.Line(t.PeriodDate);
    for (int n = first; n <= last; ++n) {
      t.ShareNo = n;
      ReadShareRecord(t);
      float price = AskPrice(
          t, prices, n, [&] { out.Num(static_cast<float>(n)).Text(t.ShareName).Zone(); }, "", true);
      prices.WritePrice(n, m, price);
      if (m == start) {
        for (int u = 1; u <= start - 1; ++u) prices.WritePrice(n, u, price);
      }
    }
  }

  out.Color(31, 0);
  out.Text("   NB Share needs Signal Analysis.");
  out.Color(14, 1);
  out.Line("   Invoke Signal Prog for All New Shares.");
}

}  // namespace

void AddNewShares(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  for (;;) {
    // The parameters as filed and an empty price series; the calendar and price files open.
    out.Color(14, 1);
    shell::LoadParams(t);
    const int periods = t.Period();
    for (int p = 1; p <= periods && p <= shell::kMaxPeriods; ++p) t.PriceSeries[static_cast<size_t>(p)] = 0;
    PeriodCalendar calendar(t.Dir());
    PriceFile prices(t.Dir());

    // How many shares the block adds (none: back to the menu).
    int blockSize = AskBlockSize(t);
    if (blockSize <= 0) {
      shell::SaveParams(t);
      return;
    }

    // The new numbers are reserved before any details are asked.
    const int first = t.Shares() + 1;
    const int last = t.Shares() + blockSize;
    t.ShareCount() = static_cast<float>(last);
    shell::SaveParams(t);

    // The routine's heading.
    out.NewLine();
    out.Tab(30).Line("Share Addition Routine");
    out.NewLine();

    // Each new share's details and prices.
    for (int n = first; n <= last; ++n) AddOneShare(t, prices, n, periods);

    // The back history, when the user has one to type.
    out.NewLine();
    out.Line("   Is the Share's Back History to be Input ? Y for Yes N for No.");
    if (platform::IsKey(platform::WaitChar(keys), 'Y')) EnterBackHistory(t, prices, calendar, first, last, periods);

    // Another block, or the end.
    out.NewLine();
    out.Line("   Any other Blocks of Shares to be Added ? Y for Yes N for No");
    if (platform::IsKey(platform::WaitChar(keys), 'Y')) continue;

    // The end of the additions.
    out.Tab(10).Line("Additions Complete.   Return to Main Menu.");
    shell::SaveParams(t);
    return;
  }
}

}  // namespace tlx::database
