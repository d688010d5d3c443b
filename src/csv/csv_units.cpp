#include "csv/csv_units.h"

#include <algorithm>
#include <optional>

#include "csv/csv_change.h"
#include "csv/csv_export.h"
#include "database/catalogue.h"
#include "services/unit_moves.h"
#include "database/units.h"
#include "core/tlx.h"

namespace tlx::csv {

namespace {

std::string UnitsText(const database::ShareUnits& u) {
  return "prices in steps of " + database::PriceUnitName(u.price) + ", holdings of " +
         database::CountUnitName(u.holding) + ", costs of \xC2\xA3" + database::CountUnitName(u.cost);
}

}  // namespace

UnitsResult ShowAndMoveUnits(shell::Tlx& t, int share, bool dryRun) {
  UnitsResult r;
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  if (share != 0 && (share < 1 || share > shares)) {
    r.problems.push_back("--share: the system has shares 1 to " + std::to_string(shares));
    return r;
  }
  const int first = share == 0 ? 1 : share, last = share == 0 ? shares : share;
  const auto records = database::ReadShareRecordsAt(t.Dir(), first, last);
  const std::string would = dryRun ? "would be " : "";

  // What each share can take, worked out on the files as they stand.
  struct Move {
    int share;
    database::ShareUnits from, to;
  };
  std::vector<Move> moves;
  int finest = 0;
  const database::UnitTable units = database::UnitTable::Load(t.Dir());
  for (int s = first; s <= last; ++s) {
    const database::ShareUnits u = units.Of(s);
    database::ShareUnits to = u;
    to.price = std::min(u.price, database::FinestPriceUnit(t, s));
    const database::CountUnits counts = database::FinestCountUnits(t, s);
    to.holding = std::min(u.holding, counts.holding);
    to.cost = std::min(u.cost, counts.cost);
    const auto& rec = records[static_cast<size_t>(s - first)];
    const std::string who = "share " + std::to_string(s) + " (" + ShareHeading(rec.indexCode, rec.name) + "): ";
    if (u.Finest() && share == 0) {
      ++finest;
      continue;
    }
    r.lines.push_back(who + UnitsText(u));
    if (!(to == u)) {
      r.lines.push_back(who + UnitsText(to) + " " + would + "from now on (nothing rounded)");
      moves.push_back({s, u, to});
    }
  }
  if (finest > 0) {
    const std::string other = r.lines.empty() ? "" : " other";
    r.lines.push_back(std::to_string(finest) + (finest == 1 ? other + " share has" : other + " shares have") +
                      " the finest units: prices in steps of 0.1p, holdings of 1, costs of \xC2\xA3" "1");
  }
  if (moves.empty()) {
    r.lines.push_back("no share's values fit finer units than its own: nothing to move");
    return r;
  }
  if (dryRun) {
    r.lines.push_back("dry run: nothing was changed");
    return r;
  }
  StagedChange change(t);
  for (const Move& m : moves) database::MoveToFinestUnits(t, m.share);
  change.Commit("units");
  r.written = true;
  return r;
}

}  // namespace tlx::csv
