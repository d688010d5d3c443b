#include "reports/history_print.h"

#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "core/tlx.h"

namespace tlx::reports {

namespace {

constexpr int kBlockSize = 10;
constexpr int kFirstColumn = 20;
constexpr int kColumnWidth = 15;
// The title is repeated before the 50th, 100th, ... row of a block.
constexpr int kRowsPerTitle = 50;

// Blocks of ten from `first`: first .. min(first + 9, last), then onwards in tens up to `last`.
// Calls `block(start, end)` for each; a range with last < first is one empty block.
template <typename Block>
void ForEachBlock(int first, int last, Block block) {
  // A range of 5 to 27 gives 5..14, 15..24 and 25..27. The block runs before the end is tested,
  // which is why an empty range still gets one call.
  int start = first;
  int end = first + kBlockSize - 1 < last ? first + kBlockSize - 1 : last;
  for (;;) {
    block(start, end);
    if (end >= last) return;
    start = end + 1;
    end = end + kBlockSize < last ? end + kBlockSize : last;
  }
}

int Column(int i) { return kFirstColumn + kColumnWidth * i; }

}  // namespace

void PrintListingTitle(shell::Tlx& t, int column, std::string_view title) {
  auto& lpt = t.Lpt();
  lpt.Tab(column).Text(title).Zone().Zone().Text(t.m.clock.DateText()).Zone().Text(t.m.clock.TimeText());
  lpt.NewLine();
  lpt.NewLine();
}

void PriceHistoryPrint(shell::Tlx& t, const ListingRange& range) {
  auto& lpt = t.Lpt();
  database::PeriodCalendar calendar(t.Dir());
  database::PriceFile prices(t.Dir());
  ForEachBlock(range.first, range.last, [&](int start, int end) {
    lpt.NewLine();
    lpt.Text("Date").Zone();
    for (int s = start; s <= end; ++s) {
      t.ShareNo = s;
      database::ReadShareRecord(t);
      lpt.Tab(Column(s - start)).Text(t.ShareName);
    }
    lpt.NewLine();
    lpt.NewLine();
    for (int p = range.firstPeriod; p <= range.lastPeriod; ++p) {
      if ((p - (range.firstPeriod - 1)) % kRowsPerTitle == 0) PrintListingTitle(t, 10, "Complete Price History Print");
      lpt.Num(static_cast<float>(p)).Text(calendar.Read(p));
      for (int s = start; s <= end; ++s) {
        float price = prices.ReadPrice(s, p);
        lpt.Tab(Column(s - start)).Num(price < 0.5f ? 0.0f : price);
      }
      lpt.NewLine();
      t.Keys().PollForEscape();  // Esc abandons a long listing between its lines
    }
    lpt.NewLine();
    lpt.NewLine();
    lpt.NewLine();
  });
  lpt.FormFeed();
}

void SectorHistoryPrint(shell::Tlx& t, const ListingRange& range) {
  auto& lpt = t.Lpt();
  database::PeriodCalendar calendar(t.Dir());
  database::SectorFile values(t.Dir());
  ForEachBlock(range.first, range.last, [&](int start, int end) {
    std::vector<int> inUse;
    lpt.NewLine();
    lpt.Text("Date").Zone();
    for (int k = start; k <= end; ++k) {
      database::SectorRecord r = database::ReadSectorRecordAt(t.Dir(), k);
      if (r.majorSector <= 0) continue;
      lpt.Tab(Column(static_cast<int>(inUse.size()))).Text(r.name.substr(0, database::kShareNameShown));
      inUse.push_back(k);
    }
    lpt.NewLine();
    lpt.NewLine();
    // This listing starts one period earlier than the price history.
    for (int p = range.firstPeriod - 1; p <= range.lastPeriod; ++p) {
      if ((p - (range.firstPeriod - 2)) % kRowsPerTitle == 0) {
        PrintListingTitle(t, 9, "Complete Sector Index History Print");
      }
      lpt.Num(static_cast<float>(p)).Text(calendar.Read(p));
      for (size_t i = 0; i < inUse.size(); ++i) {
        lpt.Tab(Column(static_cast<int>(i))).Num(values.ReadSectorValue(inUse[i], p));
      }
      lpt.NewLine();
      t.Keys().PollForEscape();
    }
    lpt.NewLine();
    lpt.NewLine();
  });
}

}  // namespace tlx::reports
