// The sector stage of the update: the sector index values of period n, typed or copied, each typed
// sector's performance over the reference interval, and the ranking of the sectors shown as the
// leaders and laggards.
#include <string>
#include <utility>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "update/price_update.h"

namespace tlx::update {

namespace {

constexpr int kSectors = 99;
enum class SectorMode { kAll, kNone, kSubset };

// A sector value of a period; a period before the first reads as 0 (no value), never another
// sector's records.
float SectorValueAt(database::SectorFile& file, int sector, int period) {
  return period >= 1 ? file.ReadSectorValue(sector, period) : 0.0f;
}

bool SectorOfSomeShare(const shell::Tlx& t, int sector) {
  for (int s = 1; s <= t.Shares(); ++s) {
    if (t.ShareSectorNo[static_cast<size_t>(s)] == static_cast<float>(sector)) return true;
  }
  return false;
}

// Appends (sector, change) and moves it up past every entry with a strictly smaller change.
void RankSector(SectorRanking& ranking, int sector, float change) {
  ranking.push_back({sector, change});
  for (size_t i = ranking.size() - 1; i > 0 && ranking[i - 1].change < ranking[i].change; --i)
    std::swap(ranking[i - 1], ranking[i]);
}

// A typed sector value, asked again while it would not fit its 16-bit record.
float AskSectorValue(shell::Tlx& t, int sector, const std::string& name) {
  auto& out = t.Out();
  for (;;) {
    out.Locate(5, 1);
    out.Text("   Enter Sector Index Value for ").Num(static_cast<float>(sector)).Text(name).Text("?           ");
    float v = EnterValue(t, 5, 64, {});
    if (platform::FitsInt16(v)) {
      out.Locate(7, 4);
      out.Spaces(40);
      return v;
    }
    out.Locate(5, 64);
    out.Spaces(17);
    // Said below the prompt until a value is taken.
    out.Locate(7, 4);
    out.Text("Value too big. Try Again.");
  }
}

void ShowPerformance(shell::Tlx& t, int sector, const std::string& name, float v, float last, float reference,
                     float change) {
  auto& out = t.Out();
  const bool daily = t.Daily();
  out.Locate(14, 15);
  out.Text("Performance of Actuarial Index").Num(static_cast<float>(sector)).Text(name);
  out.Locate(16, 20);
  out.Text("Current Value    = ").Spaces(17);
  out.Locate(16, 20);
  out.Text("Current Value    = ").Num(v);
  out.Locate(17, 20);
  out.Text("Last ").Text(t.PeriodUnit).Text("        = ").Num(last);
  out.Locate(18, 20);
  out.Text(daily ? "Daily Movement   = " : "Weekly Movement  = ").Num(v - last);
  out.Tab(50).Text("% Change =").Using("####.#", last > 0.0f ? (v - last) * 100.0f / last : last);
  out.Locate(19, 20);
  out.Text(daily ? "3 Months Ago     = " : "Last Year        = ").Num(reference);
  out.Locate(20, 20);
  out.Text(daily ? "3 Month Movement = " : "Annual Movement  = ").Num(v - reference);
  out.Tab(50).Text("% Change =").Using("####.#", change);
}

// The two-column list of the ranking on the screen or the printer.
void ListRanking(shell::Tlx& t, const SectorRanking& ranking, platform::PrintOutput& out) {
  const int count = static_cast<int>(ranking.size());
  const int rows = (count + 1) / 2;
  const std::vector<database::SectorRecord> records = database::ReadSectorRecordsAt(t.Dir(), 1, kSectors);
  auto entry = [&](int i) {
    const float change = ranking[static_cast<size_t>(i - 1)].change;
    if (!(change > -100.0f)) return;
    const int sector = ranking[static_cast<size_t>(i - 1)].sector;
    std::string name = sector >= 1 && sector <= kSectors ? records[static_cast<size_t>(sector - 1)].name
                                                         : database::ReadSectorRecordAt(t.Dir(), sector).name;
    out.Text(name.substr(0, database::kCatalogueNameLength)).Using("####.#", change);
  };
  for (int r = 1; r <= rows; ++r) {
    entry(r);
    if (r + rows <= count) {
      out.Tab(40);
      entry(r + rows);
    }
    out.NewLine();
  }
}

void LeadersAndLaggards(shell::Tlx& t, const SectorRanking& ranking) {
  auto& out = t.Out();
  const auto& u = t.Update;
  const std::string title =
      t.Daily() ? "Leaders & Laggards over 3 Months at Day No " : "Leaders & Laggards over Past Year at Week No ";
  out.Cls();
  out.Tab(4).Text(title).Num(static_cast<float>(u.period)).Text(" ").Text(u.dateText).NewLine();
  ListRanking(t, ranking, out);
  out.Tab(6).Text("Is hard copy required ? Y for Yes. N for No. ");
  uint8_t key = platform::WaitChar(t.Keys());
  if (platform::IsKey(key, 'N')) return;
  if (!platform::IsKey(key, 'Y')) throw UpdateEnded{};
  shell::PrinterPrompt(t, t.Update.screenStyle);
  auto& lpt = t.Lpt();
  lpt.Condensed();
  lpt.Tab(4).Text(title).Num(static_cast<float>(u.period)).Text(" ").Text(u.dateText).NewLine();
  lpt.NewLine();
  ListRanking(t, ranking, lpt);
  lpt.FormFeed();
}

}  // namespace

SectorRanking SectorStage(shell::Tlx& t) {
  auto& out = t.Out();
  auto& u = t.Update;
  const int n = u.period;
  const int interval = t.Daily() ? 60 : 52;
  database::SectorFile values(t.Dir());

  SectorMode mode = SectorMode::kAll;
  if (!u.replication) {
    out.NewLine();
    out.Tab(15).Line("Input Sector Data  Choice (Y or N or S)");
    out.NewLine();
    out.Line("All Sectors                                                           Y");
    out.Line("No Sectors (Sector Data not Being Recorded)                           N");
    out.Line("Subset of Sectors :- Only Those Relating to Current Share Portfolio.  S");
    char c = platform::WaitForLetter(t.Keys(), "YNS");
    mode = c == 'Y' ? SectorMode::kAll : (c == 'N' ? SectorMode::kNone : SectorMode::kSubset);
    out.Cls();
  }

  const std::vector<database::SectorRecord> records = database::ReadSectorRecordsAt(t.Dir(), 1, kSectors);
  SectorRanking ranking;
  for (int k = 1; k <= kSectors; ++k) {
    if (mode != SectorMode::kNone) {
      out.Locate(3, 20);
      out.Line("Input Routine for Latest Actuarial Sector Indices");
      out.NewLine();
    }
    const database::SectorRecord& record = records[static_cast<size_t>(k - 1)];
    if (record.majorSector < 1) continue;
    const float last = SectorValueAt(values, k, n - 1);
    if (mode == SectorMode::kNone || (mode == SectorMode::kSubset && !SectorOfSomeShare(t, k))) {
      values.WriteSectorValue(k, n, last);
      continue;
    }
    const std::string name = record.name.substr(0, database::kCatalogueNameLength);
    float v = u.replication ? 0.0f : AskSectorValue(t, k, name);
    if (v == 0.0f) v = last;
    values.WriteSectorValue(k, n, v);
    if (u.replication) continue;

    const float reference = SectorValueAt(values, k, n - interval);
    if (!(reference > 0.0f)) continue;
    const float change = (v - reference) * 100.0f / reference;
    ShowPerformance(t, k, name, v, last, reference, change);
    RankSector(ranking, k, change);
  }

  // A replicated period builds no ranking of its own, so no leaders and laggards are shown for it
  // (what an earlier ranking, or the prices that have since overwritten it, would show belongs to no
  // period).
  if (mode != SectorMode::kNone && !u.replication) LeadersAndLaggards(t, ranking);
  return ranking;
}

}  // namespace tlx::update
