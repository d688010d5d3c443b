#include "reports/print_routine.h"

#include <array>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "reports/history_print.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"

namespace tlx::reports {

namespace {

constexpr int kSectors = 99;
constexpr shell::TextStyle kTextStyle{15, 1};
constexpr shell::TextStyle kKeyStyle{14, 1};
// What the routine's screens list and remind in: the colours of the menu's last text.
constexpr shell::TextStyle kScreenStyle = kKeyStyle;

// The menu is cleared in the colours the console has: those of the main menu the first time, the
// routine's own white on blue after a print.
constexpr shell::KeyedLine kMenuLines[] = {
    {8, "To Finish", "F1"},
    {10, "For Prices only", "F2"},
    {12, "For Prices & Signals", "F3"},
    {14, "For Prices , Signal Values & Signals", "F4"},
    {16, "For Sector Index", "F5"},
};
constexpr auto kMenuItems = shell::JoinItems(std::array{shell::MenuDoubleBox(1, 24, 1, 79, kTextStyle),
                                                        shell::MenuText(5, 20, kTextStyle, "Price & Signal Print Routine"),
                                                        shell::MenuText(5, 60, kTextStyle, "Key")},
                                             shell::KeyedLineItems(kMenuLines, 20, kTextStyle, 60, kKeyStyle));
constexpr auto kMenuKeys = shell::KeysInOrder<5>();
constexpr shell::Menu kMenu{std::nullopt, kMenuItems, kMenuKeys};

namespace Field = signals::Field;

// The indicator slots of the listing, in the order of their columns: the signal record's fields
// (their numbers head the columns), the voting ones for the letters, with the weighted long average
// for the values.
constexpr const auto& kLetterSlots = Field::kVoting;
constexpr int kValueSlots[] = {Field::kShortMav, Field::kLongMav,       Field::kChannelCentre, Field::kTrendIndex,
                               Field::kRsi,      Field::kWeightedShort, Field::kWeightedLong};

int ShowMenu(shell::Tlx& t) { return shell::RunMenu(t, kMenu); }

std::string DateOf(database::PeriodCalendar& calendar, int period) {
  // Period slot 2 - 52 is below 1 while the system holds fewer than 53 periods: no date then.
  return period >= 1 ? calendar.Read(period) : std::string();
}

// The period range F .. G of the listing. False when the routine is to end.
bool AskPeriods(shell::Tlx& t, int& first, int& last) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  const int current = t.Period();
  {
    database::PeriodCalendar calendar(t.Dir());
    out.Cls();
    out.Locate(10, 10);
    out.Text(t.Daily() ? "Current Day no is           " : "Current Week No is           ");
    out.Num(static_cast<float>(current)).Text(DateOf(calendar, current)).NewLine();
    // The year-ago line belongs to weekly working: 52 days are not a year.
    if (!t.Daily()) {
      out.Locate(12, 10);
      out.Text("This Week 1 Year ago was No. ").Num(static_cast<float>(current - 52));
      out.Text(DateOf(calendar, current - 52)).NewLine();
    }
  }
  out.Color(kTextStyle.fore, kTextStyle.back);
  for (;;) {
    out.Locate(14, 10);
    first = platform::WholeNumber(platform::InputNumber(
        out, keys, "Enter " + t.PeriodUnit + " Range.     First " + t.PeriodUnit, true));
    if (first - 1 < 1) return false;
    if (first - 1 <= current) break;
    out.Text(t.PeriodUnit).Line(" out of Range");
  }
  for (;;) {
    out.Locate(16, 32);
    last = platform::WholeNumber(platform::InputNumber(out, keys, "Last  " + t.PeriodUnit, true));
    if (last > current) last = current;
    if (last >= first - 1) return true;
  }
}

// The share (or sector) range a .. b. False when the routine is to end.
bool AskShares(shell::Tlx& t, bool sectors, int& first, int& last) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  const int count = sectors ? kSectors : t.Shares();
  out.Cls();
  out.Locate(1, 20);
  out.Line("Share Names - Price Print Routine");
  t.ListCount = count;
  // The list is chosen here each time: a sector listing earlier in the run must not leave the
  // share list showing sectors.
  t.ListMode = sectors ? shell::ListMode::kSectors : shell::ListMode::kShares;
  database::ShowShareNames(t, kScreenStyle);
  out.Locate(23, 1);
  out.Text("Press Return to Exit.");
  out.Locate(23, 23);
  first = platform::WholeNumber(platform::InputNumber(
      out, keys, sectors ? "Enter Sector Range. First Sector ? " : "Enter Coy Range.  First Coy. ? ", false));
  if (first < 1 || first > count) return false;
  for (;;) {
    out.Locate(23, 62);
    last = platform::WholeNumber(platform::InputNumber(out, keys, "Last ? ", false));
    if (last <= count) return true;
  }
}

// The start of every listing.
void CommonStart(shell::Tlx& t) {
  auto& lpt = t.Lpt();
  lpt.Condensed();
  lpt.NewLine();
  lpt.NewLine();
  PrintListingTitle(t, 10, "Complete Price History Print");
}

const char* Letter(int signal) { return signal > 0 ? "   B" : (signal < 0 ? "   S" : "   H"); }

PeriodValues ReadValues(signals::SignalChannel& channel, database::PriceFile& prices, int share, int period) {
  PeriodValues pv;
  const float price = prices.ReadPrice(share, period);
  pv.price = price < 0.5f ? 0.0f : price;
  const signals::SignalRecord r = channel.Read(share, period);
  for (int f = 1; f <= signals::kSignalFields; ++f) pv.v[static_cast<size_t>(f)] = channel.Value(share, r, f);
  return pv;
}

// One section of a share: section 1 the letters and the composite, section 2 the stored values.
void PrintSection(shell::Tlx& t, signals::SignalChannel& channel, database::PriceFile& prices,
                  database::PeriodCalendar& calendar, const ListingRange& range, int section) {
  auto& lpt = t.Lpt();
  const bool values = section == 2;
  lpt.NewLine();
  lpt.Num(static_cast<float>(t.ShareNo)).Text(t.ShareName).Tab(28);
  bool firstItem = true;
  for (int slot : values ? std::span<const int>(kValueSlots) : std::span<const int>(kLetterSlots)) {
    if (!firstItem) lpt.Zone();
    lpt.Num(static_cast<float>(slot));
    firstItem = false;
  }
  lpt.NewLine();
  lpt.Tab(28).Text("Short MAV").Zone().Text("Long MAV").Zone().Text("Channel").Zone().Text("Trend").Zone();
  lpt.Text("Relative").Zone().Text("Wghted Short").Zone().Text(values ? "Wghted Long" : "COMPOSITE").NewLine();
  // Between the blanks and "Price" stands the shared display text, which is empty once the
  // signal file has been opened, as it is before every section: nothing is put there.
  lpt.Text("    ").Text("          Price").Tab(56).Text("Reversal").Zone().Text("Measurement").Zone();
  lpt.Text("Strength Index    MAV").Zone().Text(values ? " MAV" : "  SIGNAL").NewLine();
  lpt.NewLine();

  const float width = t.ChannelWidth();
  PeriodValues before;
  for (int p = range.firstPeriod - 1; p <= range.lastPeriod; ++p) {
    const PeriodValues now = ReadValues(channel, prices, t.ShareNo, p);
    if (p >= range.firstPeriod) {
      lpt.Text(calendar.Read(p)).Text(" ").Num(static_cast<float>(p)).Num(now.price).Tab(28);
      if (values) {
        for (size_t i = 0; i < std::size(kValueSlots); ++i) {
          if (i > 0) lpt.Zone();
          lpt.Num(now.v[static_cast<size_t>(kValueSlots[i])]);
        }
      } else {
        int sum = 0;
        for (int slot : kLetterSlots) {
          const int signal = ListingSignal(slot, now, before, width);
          sum += signal;
          lpt.Text(Letter(signal)).Zone();
        }
        lpt.Text(signals::SignalLevelName(static_cast<float>(sum)));
      }
      lpt.NewLine();
      t.Keys().PollForEscape();  // Esc abandons a long listing between its lines
    }
    before = now;
  }
  lpt.NewLine();
}

void SignalListing(shell::Tlx& t, const ListingRange& range, int option) {
  auto& lpt = t.Lpt();
  if (option == kSignalValues) {
    lpt.NewLine();
    lpt.Line("Trend Measures or RSI's in range -400 to 400 are weak signals either way.");
  }
  database::PeriodCalendar calendar(t.Dir());
  database::PriceFile prices(t.Dir());
  signals::SignalChannel channel(t.Dir());
  for (int s = range.first; s <= range.last; ++s) {
    const int block = signals::SignalBlock(s);
    // The signal file is changed only when the share belongs to another block than the open one.
    if (channel.OpenBlock() != block) signals::OpenSignalFile(channel, block);
    t.ShareNo = s;
    database::ReadShareRecord(t);
    PrintSection(t, channel, prices, calendar, range, 1);
    if (option == kSignalValues) {
      lpt.NewLine();
      PrintSection(t, channel, prices, calendar, range, 2);
    }
  }
  lpt.FormFeed();
}

// Rises and falls of the short and long (or weighted short and long) averages: buy when the short
// one rises above a rising long one, sell when it falls below a falling one.
int AverageSignal(float shortNow, float shortBefore, float longNow, float longBefore) {
  // No crossing is looked for, so a buy is repeated for as long as these conditions hold. Short
  // 102 to 105 with long 99 to 100 gives 1; if the long average stands still, the result is 0.
  if (shortNow > shortBefore && longNow > longBefore && shortNow > longNow) return 1;
  if (shortNow < shortBefore && longNow < longBefore && shortNow < longNow) return -1;
  return 0;
}

int ChannelSignal(const PeriodValues& now, const PeriodValues& before, float width) {
  const float price = now.price;
  const float pricePrev = before.price;
  const float centre = now.v[Field::kChannelCentre];
  const float centrePrev = before.v[Field::kChannelCentre];
  const float u = 1.0f + width / 100.0f;
  const float d = 1.0f - width / 100.0f;
  if (d * centre < price && price < u * centre) return 0;
  int signal = 0;
  if (price > pricePrev && ((price > centre && centre > centrePrev) || price < centre)) signal = 1;
  if (price < pricePrev && ((price < centre && centre < centrePrev) || price > centre)) signal = -1;
  if (pricePrev != 0.0f && centrePrev != 0.0f) {
    const float rp = (price - pricePrev) / pricePrev;
    const float rc = (centre - centrePrev) / centrePrev;
    const float u2 = u * u;
    const float d2 = d * d;
    const float u5 = u2 * u2 * u;
    const float d5 = d2 * d2 * d;
    if (price > u2 * centre && rp < rc) signal = -1;
    if (price < d2 * centre && rp > rc) signal = 1;
    if (price > u5 * centre) signal = -1;
    if (price < d5 * centre) signal = 1;
  }
  return signal;
}

// Exactly 400 or -400 still gives 0.
int Threshold(float value) { return value > 400.0f ? 1 : (value < -400.0f ? -1 : 0); }

}  // namespace

int ListingSignal(int slot, const PeriodValues& now, const PeriodValues& before, float width) {
  const auto& v = now.v;
  const auto& vp = before.v;
  constexpr int kShort = Field::kShortMav, kLong = Field::kLongMav;
  constexpr int kWShort = Field::kWeightedShort, kWLong = Field::kWeightedLong;
  switch (slot) {
    case Field::kShortMav:
      if (now.price > before.price && v[kShort] > vp[kShort] && v[kShort] > v[kLong]) return 1;
      if (now.price < before.price && v[kShort] < vp[kShort] && v[kShort] < v[kLong]) return -1;
      return 0;
    case Field::kLongMav: return AverageSignal(v[kShort], vp[kShort], v[kLong], vp[kLong]);
    case Field::kChannelCentre: return ChannelSignal(now, before, width);
    case Field::kTrendIndex: return Threshold(v[Field::kTrendIndex]);
    case Field::kRsi: return Threshold(v[Field::kRsi]);
    case Field::kWeightedShort: return AverageSignal(v[kWShort], vp[kWShort], v[kWLong], vp[kWLong]);
    default: return 0;
  }
}

void PriceSignalPrintRoutine(shell::Tlx& t) {
  auto& out = t.Out();
  const int option = ShowMenu(t);
  t.PrintOption() = static_cast<float>(option);
  const bool sectors = option == kSectorIndex;
  ListingRange range;
  if (option != kFinish && AskPeriods(t, range.firstPeriod, range.lastPeriod) &&
      AskShares(t, sectors, range.first, range.last)) {
    for (int p = 1; p <= t.Period() && p <= shell::kMaxPeriods; ++p) t.PriceSeries[static_cast<size_t>(p)] = 0;
    shell::PrinterPrompt(t, kScreenStyle);
    CommonStart(t);
    if (option == kPricesOnly) {
      PriceHistoryPrint(t, range);
    } else if (sectors) {
      SectorHistoryPrint(t, range);
    } else {
      SignalListing(t, range, option);
    }
  }
  out.Line("return to main menu");
}

}  // namespace tlx::reports
