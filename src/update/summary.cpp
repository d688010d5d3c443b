// The end of a normal update: the summary screen of every share's combined signal and movement, the
// filing of the new period on confirmation, the printed summary grouped by combined signal, and the
// portfolio valuation.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/units.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "core/params.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"
#include "update/price_update.h"

namespace tlx::update {

namespace {

// The summary's signal columns: the votes of the indicators, in field order.
constexpr const auto& kSignalSlots = signals::Field::kVoting;

// A share's scratch rows.
struct ScratchShare {
  std::array<int, signals::kSignalFields + 1> signal{};  // by field number, 1..11
  int level = 18;
  float price = 0;
  float reference = 0;
  // The reference must not be 0, so callers test it first. Both prices come from 16-bit whole
  // numbers: 110 against 100 gives 10.
  float Movement() const { return (price - reference) * 100.0f / reference; }
};

ScratchShare DecodeScratch(const uint8_t* rows, int priceUnit) {
  auto row = [&](int k) { return platform::GetInt16(rows + 2 * (k - 1)); };
  ScratchShare r;
  for (int k = 1; k <= signals::kSignalFields; ++k) r.signal[static_cast<size_t>(k)] = row(ScratchSignalRow(k));
  r.level = row(kScratchLevelRow);
  r.price = ScratchPriceOf(row(kScratchPriceRow), priceUnit);
  r.reference = ScratchPriceOf(row(kScratchReferenceRow), priceUnit);
  return r;
}

// The share-name records and the scratch rows (ScratchRow(s, 1) .. ScratchRow(s, 14)) of the shares on the system,
// each file read in one step; nothing writes either while the summary is shown or printed.
class SummaryRows {
 public:
  SummaryRows(shell::Tlx& t, platform::RecordFile& scratch)
      : scratch_(scratch),
        count_(std::clamp(t.Shares(), 0, shell::kMaxShares)),
        names_(database::ReadShareRecordsAt(t.Dir(), 1, count_)),
        units_(database::UnitTable::Load(t.Dir())),
        rows_(static_cast<size_t>(kRowBytes * count_)) {
    if (count_ > 0) scratch.ReadRun(ScratchRow(1, 1), rows_);
  }

  // Takes share s's record into the program's state as ReadShareRecord does; whether it is listed.
  bool Listed(shell::Tlx& t, int s) const {
    t.ShareNo = s;
    if (s >= 1 && s <= count_) {
      database::ApplyShareRecord(t, names_[static_cast<size_t>(s - 1)]);
    } else {
      database::ReadShareRecord(t);
    }
    return t.ShareIndexCode[static_cast<size_t>(s)] > 0.0f;
  }

  ScratchShare Scratch(int s) const {
    const int unit = units_.Of(s).price;
    if (s >= 1 && s <= count_) return DecodeScratch(rows_.data() + static_cast<size_t>(kRowBytes * (s - 1)), unit);
    std::array<uint8_t, kRowBytes> rows{};
    scratch_.ReadRun(ScratchRow(s, 1), rows);
    return DecodeScratch(rows.data(), unit);
  }

 private:
  static constexpr int kRowBytes = 2 * kScratchRowsPerShare;
  platform::RecordFile& scratch_;
  int count_;
  std::vector<database::ShareRecord> names_;
  database::UnitTable units_;
  std::vector<uint8_t> rows_;
};

// The tests run upwards, so each needs only its upper bound: 15 to 17 reach the second branch, and
// 22 upwards the last.
void LevelColour(platform::ScreenConsole& out, int level) {
  if (level <= 14) {
    out.Color(20, 0);
  } else if (level <= 17) {
    out.Color(4, 0);
  } else if (level == 18) {
    out.Color(14, 2);
  } else if (level <= 21) {
    out.Color(14, 1);
  } else {
    out.Color(30, 1);
  }
}

void SummaryScreen(shell::Tlx& t, platform::RecordFile& scratch) {
  auto& out = t.Out();
  int lines = 0;
  const SummaryRows shares(t, scratch);
  for (int s = 1; s <= t.Shares(); ++s) {
    if (!shares.Listed(t, s)) continue;
    ScratchShare r = shares.Scratch(s);
    if (lines == 0) {
      out.Color(7, 0);
      out.Cls();
      out.Text("    Share          Combined Signal    Now -PRICE- ");
      out.Line(t.Daily() ? "3 Mth Ago % 3 Mth Movement" : "Last Year % Annual Movement");
      out.NewLine();
    }
    out.Color(14, 1);
    out.Num(static_cast<float>(s)).Text(t.ShareName.substr(0, 14));
    out.Tab(20);
    LevelColour(out, r.level);
    out.Text(signals::CombinedSignalName(static_cast<float>(r.level)));
    out.Color(14, 1);
    out.Tab(38).Num(r.price);
    if (r.reference != 0.0f) out.Tab(55).Num(r.reference).Tab(65).Using("####.#", r.Movement()).Text("%");
    out.NewLine();
    if (++lines == 16) {
      lines = 0;
      out.NewLine().NewLine();
      out.Tab(20).Text("Press any Key to Continue");
      t.Keys().WaitAny();
    }
  }
}

void PrintedSummary(shell::Tlx& t, platform::RecordFile& scratch) {
  auto& lpt = t.Lpt();
  const int n = t.Update.period;
  shell::PrinterPrompt(t, t.Update.screenStyle);
  lpt.Condensed();
  lpt.NewLine();
  lpt.Text("Current Date & Time").Zone().Text(t.m.clock.DateText()).Zone().Text(t.m.clock.TimeText()).NewLine();
  lpt.Tab(10).Text("System ").Text(t.PeriodUnit).Num(static_cast<float>(n)).Text(t.Update.dateText);
  lpt.Zone().Text("      TRENDLEX SHARE ANALYSIS SYSTEM").NewLine();
  lpt.NewLine();
  lpt.Tab(20).Line("Summary Print of Current Status of All Shares on System");
  lpt.Text("Share Name             Price    Annual").Tab(50);
  lpt.Text("Short MAV ").Text("Long MAV ").Text("Channel ").Text("Trend   ").Text("R.S.I.  ").Text("Wghtd MAV  ");
  lpt.Line("COMBINED SIGNAL");
  lpt.Tab(32).Text("Movement").Tab(52);
  for (int i = 0; i < 6; ++i) lpt.Text(" Signal ");
  lpt.NewLine();
  lpt.NewLine();

  for (auto& row : t.SignalCounts) row.fill(0);
  const SummaryRows shares(t, scratch);
  float movementSum = 0;
  int moved = 0;
  for (int m = 1; m <= 13; ++m) {
    bool printed = false;
    for (int s = 1; s <= t.Shares(); ++s) {
      const bool listed = shares.Listed(t, s);
      ScratchShare r = shares.Scratch(s);
      if (s == 1 ? m != 1 : (!listed || r.level != 25 - m)) continue;
      printed = true;
      lpt.Num(static_cast<float>(s)).Tab(6).Text(t.ShareName).Tab(24).Num(r.price);
      if (r.reference != 0.0f) {
        lpt.Tab(32).Using("####.#", r.Movement()).Text("%");
        if (s != 1) {
          movementSum += r.Movement();
          ++moved;
        }
      }
      lpt.Tab(50);
      for (int slot : kSignalSlots) {
        int signal = r.signal[static_cast<size_t>(slot)];
        int kind = signal < 0 ? 1 : (signal > 0 ? 3 : 2);
        lpt.Text(kind == 1 ? "     S  " : (kind == 3 ? "     B  " : "     H  "));
        t.SignalCounts[static_cast<size_t>(slot)][static_cast<size_t>(kind)] += 1;
      }
      lpt.Tab(104).Text(signals::CombinedSignalName(static_cast<float>(r.level))).NewLine();
      if (s == 1) lpt.NewLine();
    }
    if (printed) lpt.NewLine();
  }

  lpt.NewLine();
  // With no share to average the mean is shown as 0.
  const float mean = moved > 0 ? movementSum / static_cast<float>(moved) : 0.0f;
  lpt.Tab(6).Text("Mean Annual Movement").Tab(32).Using("####.#", mean).Text("%").NewLine();
  lpt.NewLine();
  const char* labels[] = {"No of Shares getting Sell Signal", "No of Shares getting Hold Signal",
                          "No of Shares getting Buy Signal"};
  for (int j = 1; j <= 3; ++j) {
    lpt.Tab(6).Text(labels[j - 1]);
    int column = 51;
    for (int slot : kSignalSlots) {
      lpt.Tab(column).Using("#####", t.SignalCounts[static_cast<size_t>(slot)][static_cast<size_t>(j)]);
      column += 8;
    }
    lpt.NewLine();
  }
  lpt.FormFeed();
}

}  // namespace

void SummaryAndFiling(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  bool portfolioPrinted = false;
  {
    platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
    SummaryScreen(t, scratch);
    out.NewLine();
    out.Tab(10).Text("Do you Confirm Input for Filing ?   (Y or N)  ");
    if (!platform::AskYes(keys)) return;

    t.CurrentPeriod() = static_cast<float>(t.Update.period);
    shell::SaveParams(t);
    std::string date = t.Update.dateText;
    date.erase(date.find_last_not_of(' ') + 1);
    t.UpdateDate = date;

    out.Color(14, 0);
    out.NewLine().NewLine();
    out.Tab(10).Text("Is Hard Copy of Summary Required ?  (Y or N)  ");
    if (platform::AskYes(keys)) {
      out.NewLine();
      out.NewLine();
      out.Text("Is Hard Copy of Portfolio Summary Required ? (Y or N) ");
      portfolioPrinted = platform::AskYes(keys);
      PrintedSummary(t, scratch);
    }
  }
  t.Dir().Remove(kScratchFile);
  // The printed valuation is headed with the date of the period just filed (what F4 or F7 left in
  // PeriodDate would be blank or stale).
  t.PeriodDate = t.Update.dateText;
  t.Calls.portfolioValuation(t, portfolioPrinted, t.Update.screenStyle);
}

}  // namespace tlx::update
