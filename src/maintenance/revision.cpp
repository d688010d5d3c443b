#include "maintenance/revision.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "services/unit_moves.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::database {

namespace {

// The revision menu's colours, which the routines it starts keep for their lists and reminders.
constexpr shell::TextStyle kMenuStyle{14, 1};
constexpr shell::TextStyle kLineStyle{15, 1};


constexpr const char* kBetaFile = "\\T\\BETA.T";
constexpr size_t kBetaRecordLength = 12;
constexpr int kMaxSectors = 99;
constexpr int kPages = 10;
constexpr int kPeriodsPerPage = 52;
constexpr int kGridRows = 13;
constexpr int kGridColumns = 4;


// The end step of the revision routine.
void EndStep(shell::Tlx& t) {
  t.Out().Line("Revision Complete");
  t.Out().Line("Return to Main Menu");
}

// The sector list used by the sector price revision and the sector catalogue routine: every sector
// in use from row 4 down, 16 to a column, columns 25 apart.
void ShowSectorList(shell::Tlx& t) {
  auto& out = t.Out();
  int row = 4;
  int d = 0;
  int printed = 0;
  for (int s = 1; s <= kMaxSectors; ++s) {
    SectorRecord r = ReadSectorRecordAt(t.Dir(), s);
    if (r.majorSector <= 0) continue;
    int col = 25 * d + 1;
    if (col > 80) {
      d = 0;
      col = 1;
    }
    out.Locate(row, col);
    out.Num(static_cast<float>(s)).Text(r.name.substr(0, kShareNameShown)).Num(r.majorSector).NewLine();
    ++row;
    if (++printed % 16 == 0) {
      row = 4;
      ++d;
    }
  }
}

// What the price revision works on: a share's prices in DB.T or a sector's values in DBSEC.T.
class RevisedSeries {
 public:
  RevisedSeries(shell::Tlx& t, bool sectors) : sectors_(sectors), prices_(t.Dir()), values_(t.Dir()) {}

  bool Sectors() const { return sectors_; }
  std::string_view Kind() const { return sectors_ ? "Sector" : "Share"; }
  int MaxNumber() const { return sectors_ ? kMaxSectors : shell::kMaxShares; }

  // The value shown on the grid: a share's price in whole pence, a sector's value as stored.
  float Shown(int k, int period) {
    if (sectors_) return values_.ReadSectorValue(k, period);
    return static_cast<float>(platform::RoundHalfEven(prices_.ReadPrice(k, period)));
  }
  // Whether a typed value fits the 16-bit record (of share or sector k); a negative price is refused
  // like one too big, as in share addition and the update.
  bool Fits(int k, float v) const {
    return sectors_ ? platform::FitsInt16(v) : v >= 0.0f && prices_.Fits(k, v);
  }
  // After share k has moved to a coarser unit.
  void ReloadUnits() { prices_.ReloadUnits(); }
  // A revised price that replaces the one that needed the share's unit lets its prices into a finer
  // unit: they move there first (exactly), so that the price is stored with all it holds.
  void MoveFinerFor(shell::Tlx& t, int k, int period, float v) {
    if (sectors_) return;
    const TenthsByPeriod revised{{period, static_cast<int64_t>(platform::RoundHalfEven(static_cast<double>(v) * 10.0))}};
    const int to = FinestPriceUnit(t, k, revised);
    if (to >= prices_.PriceUnit(k)) return;
    MoveSharePrices(t, k, to, revised);
    prices_.ReloadUnits();
  }
  void Store(int k, int period, float v) {
    if (sectors_) {
      values_.WriteSectorValue(k, period, v);
    } else {
      prices_.WritePrice(k, period, v);
    }
  }

 private:
  bool sectors_;
  PriceFile prices_;
  SectorFile values_;
};

// Asks the revised value of share or sector k until it fits its record; a share's price that does
// not fit may move the share to a coarser unit that holds it.
float AskRevisedValue(shell::Tlx& t, RevisedSeries& series, int k) {
  for (;;) {
    float v = platform::InputNumber(t.Out(), t.Keys(), "Enter Revised Value ", false);
    if (series.Fits(k, v)) return v;
    if (series.Sectors()) continue;
    if (OfferPrice(t, k, v) == UnitOffer::kMoved) {
      series.ReloadUnits();
      return v;
    }
  }
}

// One page of the grid; returns whether the grid reached the current period.
bool ShowGridPage(shell::Tlx& t, RevisedSeries& series, PeriodCalendar& calendar, int k, const std::string& name,
                  int page, int periods) {
  auto& out = t.Out();
  out.Cls();
  out.NewLine();
  out.Tab(32).Num(static_cast<float>(k)).Line(name);
  out.NewLine();
  for (int c = 1; c <= kGridColumns; ++c) {
    for (int r = 1; r <= kGridRows; ++r) {
      int period = kPeriodsPerPage * (page - 1) + kGridRows * (c - 1) + r;
      if (period > periods) return true;
      out.Locate(r + 4, 20 * c - 18);
      out.Num(static_cast<float>(period)).Text(calendar.Read(period).substr(0, 8)).Num(series.Shown(k, period));
      out.NewLine();
    }
  }
  return kPeriodsPerPage * page >= periods;
}

// Asks the period to revise until it is 0..P; 0 (an empty answer) continues.
int AskPeriod(shell::Tlx& t, int periods) {
  auto& out = t.Out();
  for (;;) {
    out.Locate(21, 1);
    out.Text("   Enter ").Text(t.PeriodUnit).Line(" No for which Prices are to be modified or");
    out.Text("   Enter Return to Continue (or to finish) to Scroll Through ").Text(t.PeriodUnit).Text("s on File ");
    int u = platform::WholeNumber(platform::InputNumber(out, t.Keys(), "", true));
    if (u >= 0 && u <= periods) return u;
    out.Text("   ").Text(t.PeriodUnit).Line(" No Wrong. Try Again");
  }
}

// Price revision of a share (RevisionChoice 2) or a sector (4).
void PriceRevision(shell::Tlx& t, bool sectors) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  RevisedSeries series(t, sectors);
  PeriodCalendar calendar(t.Dir());
  const int periods = t.Period();

  out.Cls();
  out.Locate(1, 20);
  out.Text(series.Kind()).Line(" Names - Price Revision Routine");
  if (sectors) {
    ShowSectorList(t);
  } else {
    t.ListCount = t.Shares();
    t.ListMode = shell::ListMode::kShares;
    ShowShareNames(t, kMenuStyle);
  }

  int k = 0;
  for (;;) {
    shell::ClearPromptAt(t, 24, 10);
    out.Text("Enter 0 to Finish. ").Text(sectors ? "Enter Sector No. " : "Enter Share No. ");
    k = platform::WholeNumber(platform::InputNumber(out, keys, "", true));
    if (k >= 0 && k <= series.MaxNumber()) break;
  }
  if (k == 0) return;

  std::string name;
  if (sectors) {
    name = ReadSectorRecordAt(t.Dir(), k).name.substr(0, kShareNameShown);
  } else {
    t.ShareNo = k;
    ReadShareRecord(t);
    name = t.ShareName;
  }

  for (int page = sectors ? 2 : 1; page <= kPages; ++page) {
    for (;;) {
      bool reachedEnd = ShowGridPage(t, series, calendar, k, name, page, periods);
      int u = AskPeriod(t, periods);
      if (u == 0) {
        if (reachedEnd) return;
        break;
      }
      out.NewLine();
      out.Text(series.Kind()).Text(" to Revise").Num(static_cast<float>(k)).Text(name).Zone();
      out.Text("").Text(t.PeriodUnit).Text(" No").Num(static_cast<float>(u)).Line(calendar.Read(u));
      float v = AskRevisedValue(t, series, k);
      series.MoveFinerFor(t, k, u, v);
      series.Store(k, u, v);
      out.Text("More ").Text(t.PeriodUnit).Line("s to Revise ? Y for Yes N for No.");
      if (platform::IsKey(platform::WaitChar(keys), 'Y')) continue;
      if (reachedEnd) return;
      break;
    }
  }
}

// Said of a typed number that its 16-bit record cannot hold, before it is asked again (the update's
// words for a sector value too big for its record).
constexpr const char* kTooBig = "Value too big. Try Again.";

// Asks a number with `prompt` after `before` (and the old value) until it rounds into lo..hi.
int AskWhole(shell::Tlx& t, std::string_view before, float old, std::string_view prompt, int lo, int hi,
             std::string_view belowLo) {
  auto& out = t.Out();
  for (;;) {
    out.Text(before).Num(old);
    float v = platform::InputNumber(out, t.Keys(), prompt, false);
    if (!platform::FitsInt16(v)) {
      out.Line(kTooBig);
      continue;
    }
    int whole = static_cast<int>(platform::RoundHalfEven(v));
    if (whole < lo) {
      out.Line(belowLo);
      continue;
    }
    if (whole <= hi) return whole;
  }
}

// The share catalogue print after the details revision.
void ShareCataloguePrint(shell::Tlx& t) {
  auto& out = t.Out();
  auto& lpt = t.Lpt();
  out.Line("For Hard Copy of Share Catalogue, enter Y. Otherwise enter N.");
  const bool print = platform::IsKey(platform::WaitChar(t.Keys()), 'Y');

  std::unique_ptr<platform::RecordFile> betas;
  if (t.Dir().Exists(kBetaFile)) {
    betas = std::make_unique<platform::RecordFile>(t.Dir().Resolve(kBetaFile), kBetaRecordLength);
  }
  if (print) {
    shell::PrinterPrompt(t, kMenuStyle);
    lpt.Condensed();
    lpt.Text(t.m.clock.DateText()).Tab(20).Text("").Line("Current Catalogue of Shares");
    lpt.NewLine();
  }
  for (int n = 1; n <= t.Shares() && n <= shell::kMaxShares; ++n) {
    std::array<uint8_t, kBetaRecordLength> buf{};
    if (betas) betas->Read(n, buf);
    // A stored beta that is not a finite number reads as 0, as the other readers take such values.
    for (size_t i = 0; i < 3; ++i) {
      const float beta = platform::GetFloat(buf.data() + 4 * i);
      t.Beta(i) = std::isfinite(beta) ? beta : 0.0f;
    }
    t.ShareNo = n;
    ReadShareRecord(t);
    auto s = static_cast<size_t>(n);
    out.Num(static_cast<float>(n)).Text(t.ShareName).Tab(25).Num(t.ShareSectorNo[s]).Num(t.ShareIndexCode[s]);
    out.Num(t.Beta(0)).Tab(48).Num(t.Beta(1)).Tab(60).Num(t.Beta(2)).NewLine();
    if (print) {
      lpt.Num(static_cast<float>(n)).Text(t.ShareName).Tab(30).Num(t.ShareSectorNo[s]).Num(t.ShareIndexCode[s]);
      lpt.Tab(50).Using("    ##.##  ", {t.Beta(0), t.Beta(1), t.Beta(2)});
      lpt.Tab(90).Num(t.HoldingCost[s]).Num(t.SharesHeld[s]).NewLine();
    }
  }
  if (print) lpt.FormFeed();
}

// Details revision (RevisionChoice 3), then the share catalogue print.
void DetailsRevision(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  for (;;) {
    ShowShareList(t, "Share Names - Details Revision Routine", shell::ListMode::kSharesWithSuppressed, kMenuStyle);

    int n = 0;
    for (;;) {
      shell::ClearPromptAt(t, 24, 1);
      n = platform::WholeNumber(platform::InputNumber(out, keys, "What Share No. ? (0 to finish)  ", false));
      if (n >= 0 && n <= shell::kMaxShares) break;
    }
    if (n == 0) break;

    t.ShareNo = n;
    ReadShareRecord(t);
    auto s = static_cast<size_t>(n);
    out.Num(static_cast<float>(n)).Zone().Text(t.ShareName).Zone().Num(t.ShareSectorNo[s]).Zone();
    out.Num(t.ShareIndexCode[s]).NewLine();
    out.Line("                  NB to Suppress a Share, set Index No to 0.");
    out.NewLine();
    out.Line("             This will have the effect, not of deleting the share,");
    out.Line("         but of keeping its data to date on file and skipping past it");
    out.Line("                on input. It will not feature on any analysis.");
    out.Line("    The share can be revived by resetting its Sector Index to a positive no.");
    out.NewLine();

    out.Text("Old Name is ").Text(t.ShareName);
    std::string name = platform::InputText(out, keys, "What New Name ? ", false);
    int sector = AskWhole(t, "Old Sector No is ", t.ShareSectorNo[s], "What New Sector No ? ", 1, 32767,
                          "Must be >0. Try again");
    int code = AskWhole(t, "Old Index No is ", t.ShareIndexCode[s], "What New Share Index No  ? ", -32768, 32767, "");

    // Holding and cost stay as read.
    t.ShareSectorNo[s] = static_cast<float>(sector);
    t.ShareIndexCode[s] = static_cast<float>(code);
    WriteShareRecord(t, n, name);
  }
  ShareCataloguePrint(t);
}

// Sector catalogue routine (RevisionChoice 5) with its print.
void SectorCatalogue(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  for (;;) {
    out.Cls();
    out.Locate(2, 20);
    out.Line("Routine to Revise or Add Sectors.");
    ShowSectorList(t);

    int s = 0;
    for (;;) {
      shell::ClearPromptAt(t, 22, 10);
      s = platform::WholeNumber(platform::InputNumber(out, keys, "Press Return to Exit.  What Sector No ? ", false));
      if (s <= kMaxSectors) break;
      out.Line("Sector nos. are in range 1-99. Try again.");
    }
    if (s <= 0) break;

    SectorRecord r = ReadSectorRecordAt(t.Dir(), s);
    out.NewLine();
    out.Text("Current Name is ").Line(r.name.substr(0, kShareNameShown));
    out.Text("Current Major Sector No is ").Num(r.majorSector).NewLine();
    std::string name = platform::InputText(out, keys, "    What is New Sector's Name ? ", false);
    float major = 0;
    for (;;) {
      major = platform::InputNumber(out, keys, "    What New Sector Major Sector No ? ", false);
      if (!platform::FitsInt16(major)) {
        out.Line(kTooBig);
        continue;
      }
      if (platform::RoundHalfEven(major) <= kMaxSectors) break;
      out.Color(20, 1);
      out.Line("Sector nos. are in range 1-99. Try again.");
      out.Color(14, 1);
    }
    WriteSectorRecordAt(t.Dir(), s, SectorRecord{name, platform::ToInt16(major, 0)});

    out.Line("Any More Sectors to be Added ? Y for Yes N for No");
    if (!platform::IsKey(platform::WaitChar(keys), 'Y')) break;
  }

  out.Line("For Hard Copy of Sectors, enter Y. Otherwise enter N");
  if (!platform::IsKey(platform::WaitChar(keys), 'Y')) return;
  auto& lpt = t.Lpt();
  shell::PrinterPrompt(t, kMenuStyle);
  lpt.Condensed();
  lpt.Text(t.m.clock.DateText()).Tab(20).Text("").Line("Current Sector Catalogue");
  lpt.NewLine();
  for (int s = 1; s <= kMaxSectors; ++s) {
    SectorRecord r = ReadSectorRecordAt(t.Dir(), s);
    if (r.majorSector <= 0) continue;
    lpt.Num(static_cast<float>(s)).Zone().Text(r.name).Tab(50).Text("").Num(r.majorSector).NewLine();
  }
  lpt.FormFeed();
}

constexpr shell::KeyedLine kRevisionLines[] = {
    {8, "To Finish", "F1"},
    {10, "Revise Share Prices", "F2"},
    {12, "Revise Share Name, its Sector or its Index No.", "F3"},
    {14, "Revise FT Actuarial Index Values", "F4"},
    {16, "Add, Modify or Print FT Actuarial Sectors", "F5"},
};
constexpr auto kRevisionItems =
    shell::JoinItems(std::array{shell::MenuDoubleBox(1, 24, 1, 79, kMenuStyle),
                                shell::MenuText(6, 20, kLineStyle, "Share & Sector Revision Routine"),
                                shell::MenuText(6, 60, kMenuStyle, "Key")},
                     shell::KeyedLineItems(kRevisionLines, 8, kLineStyle, 60, kMenuStyle));
// F6 and F7, not shown on the menu, start the fundamental analysis.
constexpr shell::MenuKey kRevisionKeys[] = {{1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
constexpr shell::Menu kRevisionMenu{kMenuStyle, kRevisionItems, kRevisionKeys};

}  // namespace

void RevisionMenu(shell::Tlx& t) {
  for (int p = 1; p <= t.Period() && p <= shell::kMaxPeriods; ++p) t.PriceSeries[static_cast<size_t>(p)] = 0;
  {
    // The files are opened (and so created when missing) as the menu comes up.
    PeriodCalendar calendar(t.Dir());
    PriceFile prices(t.Dir());
    SectorFile values(t.Dir());
  }
  t.RevisionChoice = shell::RunMenu(t, kRevisionMenu);

  // F6 and F7, not shown on the menu, start the fundamental analysis, which the caller runs.
  if (FundamentalAnalysisChosen(t.RevisionChoice)) return;
  RevisionRoutine(t);
}

void RevisionRoutine(shell::Tlx& t) {
  t.Out().Color(14, 1);
  switch (t.RevisionChoice) {
    case 2: PriceRevision(t, false); break;
    case 3: DetailsRevision(t); return;  // no end-step messages after the catalogue print
    case 4: PriceRevision(t, true); break;
    case 5: SectorCatalogue(t); break;
    default: break;
  }
  EndStep(t);
}

}  // namespace tlx::database
