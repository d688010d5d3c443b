#include "csv/csv_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "csv/csv_export.h"
#include "csv/csv_undo.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/locations.h"
#include "services/unit_moves.h"
#include "database/units.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "core/params.h"
#include "core/tlx.h"
#include "signals/signal_file.h"
#include "signals/signal_generation.h"

namespace tlx::csv {

namespace {

constexpr int kLocImport = platform::Location::kCsvImport;
// The largest price any unit holds, in tenths of a penny (32767 steps of ten pence).
constexpr int64_t kMostTenths = 32767LL * 100;
// A price not in the file (an empty cell is a price of 0: none).
constexpr int64_t kNotGiven = -1;

// The file's prices of a share by period, for the unit moves (the periods the file gives).
database::TenthsByPeriod GivenTenths(const std::vector<int64_t>& tenths) {
  database::TenthsByPeriod given;
  for (size_t k = 0; k < tenths.size(); ++k) {
    if (tenths[k] != kNotGiven) given.emplace(static_cast<int>(k) + 1, tenths[k]);
  }
  return given;
}
// The most problems reported of one import; the rest are counted.
constexpr size_t kMostProblems = 200;
// The most price moves listed; the rest are counted.
constexpr size_t kMostMoves = 100;
constexpr const char* kParamFile = "\\T\\PARAM.T";

// The changes an import makes, worked out before anything is written.
struct Plan {
  int periods = 0;  // slot 2 afterwards
  int shares = 0;   // slot 1 afterwards
  std::vector<std::optional<std::string>> dates;  // [period - 1]: the stored text, for dates that change
  struct Share {
    int share = 0;
    bool added = false;  // a new share (its record written as share addition writes it)
    bool pounds = false;  // the file's closes were taken as pounds
    database::ShareRecord record;
    std::vector<int64_t> tenths;  // [period - 1]: price in tenths of a penny (0: none; kNotGiven)
    std::string file;             // where the prices come from, for the messages
  };
  std::vector<Share> shareChanges;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Stripped(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Reports problems, at most kMostProblems of them (the rest counted), each after a prefix (the file's
// name, in an import of many files).
struct Reporter {
  std::vector<std::string>& problems;
  std::string prefix;
  size_t* dropped = nullptr;
  void Add(const std::string& text) {
    if (problems.size() < kMostProblems) {
      problems.push_back(prefix + text);
    } else if (dropped) {
      ++*dropped;
    }
  }
  void Line(int line, const std::string& reason) { Add("line " + std::to_string(line) + ": " + reason); }
  void Cell(int line, size_t column, const std::string& heading, const std::string& reason) {
    Add("line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
        (heading.empty() ? "" : " (" + heading + ")") + ": " + reason);
  }
};

void CloseReport(std::vector<std::string>& problems, size_t dropped) {
  if (dropped > 0) problems.push_back("... and " + std::to_string(dropped) + " more problems");
}

// A price cell checked: tenths (0 for an empty cell), or a problem reported.
std::optional<int64_t> PriceCell(Reporter& rep, int line, size_t column, const std::string& heading,
                                 const std::string& cell, int scale, bool decimalComma) {
  if (Stripped(cell).empty()) return 0;
  std::string reason;
  auto v = ParseTenths(cell, scale, reason, decimalComma);
  if (!v) {
    rep.Cell(line, column, heading, reason + ": \"" + cell + "\"");
    return std::nullopt;
  }
  if (*v > kMostTenths) {
    rep.Cell(line, column, heading,
             "value too big for its 16-bit record: " + TenthsText(*v) + "p (at most " + TenthsText(kMostTenths) + "p)");
    return std::nullopt;
  }
  return v;
}

// The price unit a share will have: its own, or the finest coarser one that holds every new price.
int UnitFor(int current, const std::vector<int64_t>& tenths) {
  int unit = current;
  for (int64_t v : tenths) {
    if (v <= 0) continue;
    unit = std::max(unit, database::FittingPriceUnit(static_cast<float>(v) / 10.0f, unit));
  }
  return unit;
}

// The stored steps a price will have at a unit.
int16_t StepsAt(int64_t tenths, int unit) {
  return database::StoredPriceAt(static_cast<float>(tenths) / 10.0f, unit, kLocImport);
}

// A staging folder inside the data directory holding copies of the data files an import changes
// (and reads while changing them), named after the writing process so that a run cut short leaves
// it to the sweep of the next start. Removed when done.
class Staging {
 public:
  Staging(const platform::DataDir& dir, std::vector<std::string> names)
      : original_(dir), names_(std::move(names)), staged_(dir.MakeStagingFolder()) {
    for (const std::string& name : names_) {
      // A copy for the import to work on: not synced (the journal of the commit is what must last).
      auto bytes = original_.ReadAll(name);
      if (!bytes) continue;
      platform::RecordFile copy(staged_.Resolve(name), 1);
      if (!bytes->empty()) {
        copy.WriteRun(1, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
      }
    }
  }
  ~Staging() { platform::DataDir::RemoveStagingFolder(staged_.Root()); }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const platform::DataDir& Dir() const { return staged_; }

  // Every copy that differs from the file it was made from (or that is new) replaces it, all of them
  // as one change of the directory (a run cut short is finished when tlx or tlx_csv next starts). A
  // file the import made that was not staged is a fault of the import's: nothing is changed.
  void Commit() const {
    std::set<std::string> staged;
    for (const std::string& name : names_) staged.insert(Lower(Dir().Resolve(name).filename().string()));
    for (const auto& f : Dir().FilesWithExtension("")) {
      if (staged.count(Lower(f.filename().string())) == 0) {
        throw platform::RunError(platform::ErrorNumber::kDeviceIoError, kLocImport,
                                 "the import wrote " + f.filename().string() + ", which it had not staged");
      }
    }
    std::vector<platform::DataDir::FileChange> changes;
    for (const std::string& name : names_) {
      auto bytes = Dir().ReadAll(name);
      if (bytes && original_.ReadAll(name) != bytes) {
        changes.push_back({name, platform::DataDir::kWholeFile, std::move(*bytes)});
      }
    }
    CommitWithUndo(original_, changes, "import", platform::SystemClock().Now());
  }

 private:
  platform::DataDir original_;
  std::vector<std::string> names_;
  platform::DataDir staged_;  // the staging folder
};

std::string Who(const Plan::Share& c) {
  return "share " + std::to_string(c.share) + " (" + ShareHeading(c.record.indexCode, c.record.name) + ")";
}

std::string Percent(double ratio) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.1f %%", (ratio - 1.0) * 100.0);
  return buf;
}

// The splits and consolidations a join jump is compared with: NEW:OLD, the file's prices being the
// stored ones times OLD/NEW.
constexpr std::pair<int, int> kCommonRatios[] = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {10, 1}, {3, 2},
                                                 {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 10}, {2, 3}};
// How near a jump is to a split's ratio to count as that split: a day's move (a file's adjusted close
// of a day is the stored close of that day over the ratio, give or take the rounding and a dividend).
constexpr double kSplitTolerance = 0.05;

// A period where the file's price meets a stored one.
struct JoinMeet {
  int period;
  int64_t stored, file;
  int storedPeriod;  // the period of the stored price (the one before, at a join with new periods)
};

// Where the file's prices meet the stored ones: each period both have a price, and the file's first
// new price against the last stored one before it (whether or not the file also holds the periods
// before, as a week's quotes often do).
std::vector<JoinMeet> JoinMeets(const Plan::Share& c, const std::vector<int64_t>& storedTenths, int oldPeriods) {
  std::vector<JoinMeet> meets;
  const int n = static_cast<int>(c.tenths.size());
  for (int p = 1; p <= std::min(n, oldPeriods); ++p) {
    const int64_t v = c.tenths[static_cast<size_t>(p - 1)], s = storedTenths[static_cast<size_t>(p - 1)];
    if (v > 0 && s > 0) meets.push_back({p, s, v, p});
  }
  for (int p = oldPeriods + 1; p <= n; ++p) {
    const int64_t v = c.tenths[static_cast<size_t>(p - 1)];
    if (v <= 0) continue;
    for (int q = oldPeriods; q >= 1; --q) {
      const int64_t s = storedTenths[static_cast<size_t>(q - 1)];
      if (s > 0) {
        meets.push_back({p, s, v, q});
        break;
      }
    }
    break;
  }
  return meets;
}

// The common split ratio (NEW:OLD) a ratio of the file's price to the stored one is near, if any.
std::optional<std::pair<int, int>> CommonRatioNear(double r) {
  std::optional<std::pair<int, int>> match;
  for (const auto& [newer, older] : kCommonRatios) {
    if (std::abs(r * newer / older - 1.0) <= kSplitTolerance) match = std::make_pair(newer, older);
  }
  return match;
}

// The day a split took effect, after the last period whose stored price the file has adjusted for it:
// the next period's date, or (the file ending there) a day after it.
std::string SplitDay(const std::vector<std::string>& periodDates, int lastSplitPeriod) {
  auto dateOf = [&](int p) { return p >= 1 && p <= static_cast<int>(periodDates.size()) ? periodDates[static_cast<size_t>(p - 1)] : std::string(); };
  if (auto d = DayOfPeriodDate(platform::Utf8ToCp437(dateOf(lastSplitPeriod + 1)))) return IsoText(*d);
  if (auto last = DayOfPeriodDate(platform::Utf8ToCp437(dateOf(lastSplitPeriod)))) return "a day after " + IsoText(*last);
  return "";
}

// The file's prices where they meet the stored ones (JoinMeets), checked as a typed price is. A slip
// of pounds for pence is refused naming it; a jump that matches a common split ratio says so; other
// moves beyond 30 % are listed.
void CheckJoin(const Plan::Share& c, const std::vector<int64_t>& storedTenths, int oldPeriods,
               const std::vector<std::string>& periodDates, bool poundsFlagKnown, bool acceptMoves,
               ImportResult& result, size_t& movesDropped) {
  if (c.added) return;
  const std::vector<JoinMeet> meets = JoinMeets(c, storedTenths, oldPeriods);
  auto dateOf = [&](int p) { return p >= 1 && p <= static_cast<int>(periodDates.size()) ? periodDates[static_cast<size_t>(p - 1)] : std::string(); };
  auto storedText = [](const JoinMeet& m) {
    return TenthsText(m.stored) + (m.storedPeriod != m.period ? " (period " + std::to_string(m.storedPeriod) + ")" : "");
  };
  const std::string from = c.file.empty() ? "" : c.file + ": ";
  std::vector<JoinMeet> beyond;
  std::optional<std::pair<int, int>> split;
  bool splitThroughout = true;
  int lastSplitPeriod = 0;
  for (const JoinMeet& m : meets) {
    const double r = static_cast<double>(m.file) / static_cast<double>(m.stored);
    if (0.7 < r && r < 1.3) continue;
    const std::string where = "period " + std::to_string(m.period) + " (" + dateOf(m.period) + "): stored " +
                              storedText(m) + ", file " + TenthsText(m.file);
    // A hundredfold jump either way is a slip of pounds for pence (or the other way).
    const int hundredfold = (70.0 < r && r < 130.0) ? 1 : (1 / 130.0 < r && r < 1 / 70.0) ? -1 : 0;
    if (hundredfold != 0) {
      std::string cause = hundredfold > 0 ? "the file's prices are 100 times the stored ones"
                                          : "the file's prices are a hundredth of the stored ones";
      if (poundsFlagKnown && hundredfold > 0 && c.pounds) cause = "the file looks like pence: drop --pounds";
      if (poundsFlagKnown && hundredfold < 0 && !c.pounds) cause = "the file looks like pounds: add --pounds";
      result.problems.push_back(from + Who(c) + ": " + cause + " (" + where + "); nothing was taken");
      return;
    }
    const std::optional<std::pair<int, int>> match = CommonRatioNear(r);
    if (!match || (split && *split != *match)) splitThroughout = false;
    if (match && !split) split = match;
    // A new period's price is the new count's: the split came after the stored period it meets.
    if (match) lastSplitPeriod = std::max(lastSplitPeriod, m.storedPeriod);
    beyond.push_back(m);
  }
  if (beyond.empty()) return;
  if (split && splitThroughout && !acceptMoves) {
    const std::string day = SplitDay(periodDates, lastSplitPeriod);
    result.problems.push_back(from + Who(c) + ": looks like a " + std::to_string(split->first) + ":" +
                              std::to_string(split->second) + " split on " + day +
                              ": run tlx_csv split first (period " + std::to_string(beyond.front().period) +
                              ": stored " + storedText(beyond.front()) + ", file " + TenthsText(beyond.front().file) + ")");
    return;
  }
  for (const JoinMeet& m : beyond) {
    if (result.moves.size() >= kMostMoves) {
      ++movesDropped;
      continue;
    }
    const double r = static_cast<double>(m.file) / static_cast<double>(m.stored);
    result.moves.push_back(from + Who(c) + ", period " + std::to_string(m.period) + " (" + dateOf(m.period) +
                           "): stored " + storedText(m) + ", file " + TenthsText(m.file) + " (" + Percent(r) + ")");
  }
}

// The dates of periods 1 .. plan.periods as the import leaves them, in UTF-8 (for the messages);
// reports how many stored dates change.
std::vector<std::string> PeriodDatesAfter(const Plan& plan, database::PeriodCalendar& calendar, int oldPeriods,
                                          const std::string& would, ImportResult& result) {
  size_t dateChanges = 0;
  std::vector<std::string> periodDates(static_cast<size_t>(plan.periods));
  for (int p = 1; p <= plan.periods; ++p) {
    const auto& changed = plan.dates[static_cast<size_t>(p - 1)];
    if (changed && p <= oldPeriods) ++dateChanges;
    periodDates[static_cast<size_t>(p - 1)] = platform::Cp437ToUtf8(Trimmed(changed ? *changed : calendar.Read(p)));
  }
  if (dateChanges > 0) result.changes.push_back(std::to_string(dateChanges) + " period dates " + would + "changed");
  return periodDates;
}

// What the checks of a plan found: each share change's price unit afterwards, the shares whose units
// move and those that change at all.
struct CheckedPlan {
  std::vector<int> units;  // [i]: of plan.shareChanges[i]
  std::set<int> moved, changed;
  bool nothingToChange = false;  // the files already hold what the plan would write
};

// The checks of one share's change, what it changes reported; its unit afterwards.
int CheckShareChange(shell::Tlx& t, Plan::Share& c, database::PriceFile& prices, int oldPeriods, int periods,
                     const std::vector<std::string>& periodDates, bool poundsFlagKnown, const ImportOptions& options,
                     const std::string& would, ImportResult& result, size_t& movesDropped, CheckedPlan& checked) {
  c.tenths.resize(static_cast<size_t>(periods), kNotGiven);
  const int current = c.added ? 0 : prices.PriceUnit(c.share);
  int unit = UnitFor(current, c.tenths);
  std::vector<int16_t> stored(static_cast<size_t>(oldPeriods));
  if (!c.added && oldPeriods > 0) prices.ReadStoredRun(c.share, 1, stored);
  const int64_t factor = static_cast<int64_t>(database::PriceStepFactor(current));
  std::vector<int64_t> storedTenths(stored.size());
  for (size_t k = 0; k < stored.size(); ++k) storedTenths[k] = c.added ? 0 : int64_t{stored[k]} * factor;
  CheckJoin(c, storedTenths, oldPeriods, periodDates, poundsFlagKnown, options.acceptMoves, result, movesDropped);
  int count = 0;
  for (int p = 1; p <= periods; ++p) {
    const int64_t v = c.tenths[static_cast<size_t>(p - 1)];
    if (v == kNotGiven) continue;
    const int16_t now = (c.added || p > oldPeriods) ? int16_t{0} : stored[static_cast<size_t>(p - 1)];
    if (unit != current || StepsAt(v, unit) != now) ++count;
  }
  // A share whose prices change moves to the finest unit that holds them all: finer than its own
  // where the file replaces the prices that needed it (nothing on file is rounded).
  if (count > 0 && !c.added && unit > 0) unit = std::min(unit, database::FinestPriceUnit(t, c.share, GivenTenths(c.tenths)));
  const std::string who = Who(c);
  if (c.added) result.changes.push_back(who + " " + would + "added");
  if (unit != current) {
    result.changes.push_back(who + ": prices " + would + "kept in steps of " + database::PriceUnitName(unit) +
                             (c.added ? "" : " (were " + database::PriceUnitName(current) + ")"));
    checked.moved.insert(c.share);
  }
  if (count > 0) result.changes.push_back(who + ": " + std::to_string(count) + " prices " + would + "changed");
  if (count > 0 || c.added || unit != current) checked.changed.insert(c.share);
  return unit;
}

// Checks what the plan changes and reports it (into `result`: its changes, the moves beyond the
// plausibility limit, the problems, the changed shares).
CheckedPlan CheckPlan(shell::Tlx& t, Plan& plan, const ImportOptions& options, bool poundsFlagKnown,
                      ImportResult& result) {
  const int oldPeriods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  database::PriceFile prices(t.Dir());
  database::PeriodCalendar calendar(t.Dir());
  const std::string would = options.dryRun ? "would be " : "";
  plan.dates.resize(static_cast<size_t>(plan.periods));
  if (plan.periods > oldPeriods) {
    result.changes.push_back("periods " + std::to_string(oldPeriods + 1) + " to " + std::to_string(plan.periods) + " " +
                             would + "added");
  }
  const std::vector<std::string> periodDates = PeriodDatesAfter(plan, calendar, oldPeriods, would, result);

  CheckedPlan checked;
  size_t movesDropped = 0;
  for (auto& c : plan.shareChanges) {
    checked.units.push_back(CheckShareChange(t, c, prices, oldPeriods, plan.periods, periodDates, poundsFlagKnown,
                                             options, would, result, movesDropped, checked));
  }
  if (movesDropped > 0) result.moves.push_back("... and " + std::to_string(movesDropped) + " more");
  if (!result.moves.empty() && !options.acceptMoves) {
    result.problems.push_back(std::to_string(result.moves.size() - (movesDropped > 0 ? 1 : 0) + movesDropped) +
                              " prices move more than 30 % from the stored ones (listed above): check them, and add "
                              "--accept-moves to take them");
  }
  if (!result.problems.empty()) return checked;
  // New periods extend every share's history.
  if (plan.periods > oldPeriods) {
    for (int s = 1; s <= plan.shares; ++s) checked.changed.insert(s);
  }
  result.changedShares.assign(checked.changed.begin(), checked.changed.end());
  if (result.changes.empty()) {
    result.changes.push_back("nothing to change: the files already hold these prices");
    checked.nothingToChange = true;
  }
  return checked;
}

// The files the import changes, and reads while changing them: these are staged, no others.
std::vector<std::string> FilesToStage(const Plan& plan, const CheckedPlan& checked, const ImportOptions& options,
                                      const ImportResult& result, bool paramsChange, bool datesChange) {
  std::vector<std::string> files = {database::kPriceFile, database::kUnitFile};
  if (paramsChange) files.push_back(kParamFile);
  if (datesChange) files.push_back(database::kDateFile);
  bool added = false;
  for (const auto& c : plan.shareChanges) added = added || c.added;
  if (added) files.push_back(database::kShareCatalogue);
  std::set<int> blocks;
  for (int s : checked.moved) blocks.insert(signals::SignalBlock(s));
  if (options.signals) {
    for (int s : result.changedShares) blocks.insert(signals::SignalBlock(s));
  }
  for (int b : blocks) files.push_back(signals::SignalFileName(b));
  return files;
}

// One share's change written: a new share's record (and its units made the finest), the move of
// its prices to another unit, and the file's prices in runs of consecutive periods. `file` is the
// one price file for the shares in turn, made again after a share's units changed (it holds the
// units it was made with).
void WriteShareChange(shell::Tlx& t, const Plan::Share& c, int unit, bool moved, int periods,
                      std::optional<database::PriceFile>& file) {
  if (c.added) {
    // A share number used before starts again at the finest units, as share addition does.
    database::UnitTable table = database::UnitTable::Load(t.Dir());
    if (!table.Of(c.share).Finest()) {
      table.Set(c.share, database::ShareUnits{});
      table.Save(t.Dir());
    }
    database::WriteShareRecordAt(t.Dir(), c.share, c.record);
  }
  if (moved) database::MoveSharePrices(t, c.share, unit, GivenTenths(c.tenths));
  if (!file || c.added || unit != file->PriceUnit(c.share)) file.emplace(t.Dir());
  std::vector<float> run;
  int first = 0;
  auto flush = [&] {
    if (!run.empty()) file->WritePrices(c.share, first, run);
    run.clear();
  };
  for (int p = 1; p <= periods; ++p) {
    const int64_t v = c.tenths[static_cast<size_t>(p - 1)];
    if (v == kNotGiven) {
      flush();
      continue;
    }
    if (run.empty()) first = p;
    run.push_back(static_cast<float>(v) / 10.0f);
  }
  flush();
}

// Makes the checked plan's changes on staged copies of the files and commits them as one change.
void WritePlan(shell::Tlx& t, const Plan& plan, const CheckedPlan& checked, const ImportOptions& options,
               ImportResult& result) {
  const int oldPeriods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int oldShares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const bool paramsChange = plan.periods != oldPeriods || plan.shares != oldShares;
  const bool datesChange = std::any_of(plan.dates.begin(), plan.dates.end(), [](const auto& d) { return d.has_value(); });
  const std::vector<std::string> files = FilesToStage(plan, checked, options, result, paramsChange, datesChange);
  // Suppressed shares have no signals, as in the signal generation.
  std::vector<bool> suppressed(static_cast<size_t>(plan.shares) + 1, false);
  {
    const auto records = database::ReadShareRecordsAt(t.Dir(), 1, oldShares);
    for (size_t k = 0; k < records.size(); ++k) suppressed[k + 1] = records[k].indexCode == 0;
  }

  Staging staging(t.Dir(), files);
  const platform::DataDir original = t.Dir();
  // The program state works on the copies until they are committed.
  t.m.dir = staging.Dir();
  try {
    if (paramsChange) {
      t.CurrentPeriod() = static_cast<float>(plan.periods);
      t.ShareCount() = static_cast<float>(plan.shares);
      shell::SaveParams(t);
    }
    if (datesChange) {
      database::PeriodCalendar staged(t.Dir());
      for (int p = 1; p <= plan.periods; ++p) {
        if (const auto& d = plan.dates[static_cast<size_t>(p - 1)]) staged.Write(p, *d);
      }
    }
    std::optional<database::PriceFile> file;
    for (size_t i = 0; i < plan.shareChanges.size(); ++i) {
      const auto& c = plan.shareChanges[i];
      WriteShareChange(t, c, checked.units[i], checked.moved.count(c.share) > 0, plan.periods, file);
    }
    if (options.signals) {
      for (int s : result.changedShares) {
        if (static_cast<size_t>(s) < suppressed.size() && suppressed[static_cast<size_t>(s)]) continue;
        signals::RecomputeShareSignals(t, s);
      }
      result.signalsRecomputed = true;
    }
    // (A step that must go in with the import's change works on the staged copies here, its files
    // among those staged above.)
    t.m.dir = original;
    staging.Commit();
  } catch (...) {
    t.m.dir = original;
    throw;
  }
  result.written = true;
}

// Checks what the plan changes, reports it and (unless a dry run) makes the changes.
ImportResult Carry(shell::Tlx& t, Plan& plan, const ImportOptions& options, bool poundsFlagKnown, ImportResult result) {
  if (!result.problems.empty()) return result;
  const CheckedPlan checked = CheckPlan(t, plan, options, poundsFlagKnown, result);
  if (!result.problems.empty() || checked.nothingToChange || options.dryRun) return result;
  WritePlan(t, plan, checked, options, result);
  return result;
}

// Shares 1..count by index code, in share order (codes of suppressed shares and unused records are not
// matched). Nothing stops two shares having one code: their names tell them apart.
std::map<int, std::vector<int>> SharesByCode(const std::vector<database::ShareRecord>& records) {
  std::map<int, std::vector<int>> byCode;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    if (static_cast<uint8_t>(r.name[0]) >= 'A' && r.indexCode != 0) byCode[r.indexCode].push_back(static_cast<int>(i) + 1);
  }
  return byCode;
}

// "shares 2 and 3", "shares 2, 3 and 7".
std::string ShareNumbers(const std::vector<int>& shares) {
  std::string text = "shares ";
  for (size_t i = 0; i < shares.size(); ++i) {
    if (i > 0) text += i + 1 == shares.size() ? " and " : ", ";
    text += std::to_string(shares[i]);
  }
  return text;
}

// Of the shares that have one code, the first (not in `taken`) whose name is `name` as the CSV writes
// names; 0 when none is.
int ShareNamed(const std::vector<database::ShareRecord>& records, const std::vector<int>& shares,
               const std::string& name, const std::map<int, size_t>& taken) {
  for (int s : shares) {
    if (taken.count(s) == 0 && NameText(records[static_cast<size_t>(s - 1)].name) == name) return s;
  }
  return 0;
}

// A heading reduced for matching: lower case, letters and digits only ("Adj. Close*" -> "adjclose").
std::string HeadingKey(std::string_view heading) {
  std::string key;
  for (char ch : heading) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c >= 0x80) key += static_cast<char>(std::tolower(c));
  }
  return key;
}

// The headings a column is known by (as HeadingKey gives them), the most telling first.
const std::vector<std::string> kDateHeadings = {"date", "datum", "day", "tradedate", "handelstag"};
const std::vector<std::string> kCloseHeadings = {"close", "closingprice", "closeprice", "schluss", "schlusskurs",
                                                 "schlusspreis", "last", "lastprice", "zuletzt", "price", "kurs"};
const std::vector<std::string> kAdjustedHeadings = {"adjclose", "adjustedclose", "adjclosingprice",
                                                    "adjustedclosingprice", "adjschluss", "bereinigterschluss"};
const std::vector<std::string> kCodeHeadings = {"code", "indexcode", "sharecode"};

std::optional<size_t> ColumnOf(const Record& head, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    for (size_t i = 0; i < head.fields.size(); ++i) {
      if (HeadingKey(head.fields[i]) == key) return i;
    }
  }
  return std::nullopt;
}

// A share's closes by day, kept only for the days the system's periods use: each day from the first
// period's to the last's in flat arrays, and the last close before them. Rows of other days leave
// only their lines (to find a date given twice), so a file of any length is held in memory of the
// system's size and the calendar's span of years.
struct History {
  Day from = 0, to = -1;      // the days kept whole
  std::vector<int32_t> close;  // [day - from]: tenths; -1: no close that day
  std::vector<int32_t> line;   // [day - from]: the row's line; 0: no row
  std::unordered_map<Day, int32_t> otherLines;  // the rows of days outside [from, to]
  std::optional<Day> beforeCloseDay;  // the last day before `from` with a close
  int32_t beforeClose = 0;
  std::optional<Day> first, last;

  // Takes a row; the line of an earlier row of the same day (a duplicate), or 0.
  int Add(Day d, int64_t tenths, int rowLine) {
    if (d >= from && d <= to) {
      if (close.empty()) {
        close.assign(static_cast<size_t>(to - from + 1), -1);
        line.assign(close.size(), 0);
      }
      const auto k = static_cast<size_t>(d - from);
      if (line[k] != 0) return line[k];
      line[k] = rowLine;
      close[k] = static_cast<int32_t>(tenths);
    } else {
      auto [it, fresh] = otherLines.try_emplace(d, rowLine);
      if (!fresh) return it->second;
      if (d < from && tenths >= 0 && (!beforeCloseDay || d > *beforeCloseDay)) {
        beforeCloseDay = d;
        beforeClose = static_cast<int32_t>(tenths);
      }
    }
    first = first ? std::min(*first, d) : d;
    last = last ? std::max(*last, d) : d;
    return 0;
  }

  // The price of each period (its day, from the calendar): the close of the day (daily), or the last
  // close on or before it (weekly); `outside` for periods before the file or more than a week (a day)
  // after it.
  std::vector<int64_t> Align(const std::vector<Day>& periodDays, bool daily, int64_t outside) const {
    std::vector<int64_t> out(periodDays.size(), outside);
    // The last close on or before each kept day.
    std::vector<int32_t> upTo(close.size(), -1);
    int32_t lastClose = beforeCloseDay ? beforeClose : -1;
    for (size_t k = 0; k < close.size(); ++k) {
      if (close[k] >= 0) lastClose = close[k];
      upTo[k] = lastClose;
    }
    for (size_t p = 0; p < periodDays.size(); ++p) {
      const Day day = periodDays[p];
      const bool covered = first && day >= *first && day <= *last + (daily ? 0 : 6);
      if (!covered) continue;
      int64_t v = 0;
      if (day >= from && day <= to && !close.empty()) {
        const auto k = static_cast<size_t>(day - from);
        v = daily ? std::max(close[k], 0) : std::max(upTo[k], 0);
      } else if (!daily && close.empty() && beforeCloseDay && *beforeCloseDay <= day) {
        v = beforeClose;
      }
      out[p] = v;
    }
    return out;
  }
};

// How the rows' dates read in one date order: the histories they give, whether each share's rows are
// in order of their dates, and the dates that do not read.
struct Reading {
  DateOrder order;
  std::map<int, History> histories;  // share -> history
  std::map<int, std::pair<Day, int>> previous;  // share -> (last day, direction +1 / -1 / 0)
  bool ordered = true;
  std::vector<std::string> dateProblems;
  size_t dateProblemCount = 0;
};

// What one file gives: the shares' closes by day.
using FileShares = std::map<int, History>;

// The periods a history reaching past the system's last period adds: a week (or a weekday, in daily
// mode) on from the last period's date while the file's last date lies within the new period (on
// or before its date, and within a week of it in weekly mode). The most the system holds is 520:
// a problem beyond that.
void ExtendPeriods(std::vector<Day>& periodDays, std::optional<Day> lastDay, bool daily,
                   std::vector<std::string>& problems) {
  if (!lastDay || periodDays.empty() || periodDays.back() == 0) return;
  for (;;) {
    Day next = periodDays.back() + (daily ? 1 : 7);
    if (daily) {
      // 1970-01-01 was a Thursday: days 2 and 3 of each week of days are Saturday and Sunday.
      while (((next % 7) + 7) % 7 == 2 || ((next % 7) + 7) % 7 == 3) ++next;
    }
    if (*lastDay < next - (daily ? 0 : 6)) return;
    if (periodDays.size() >= static_cast<size_t>(shell::kMaxPeriods)) {
      problems.push_back("the files reach to " + IsoText(*lastDay) + ", beyond the 520 periods the system holds");
      return;
    }
    periodDays.push_back(next);
  }
}

// The system's periods as days (a problem for a period without a date).
// The latest day of any of the histories.
std::optional<Day> LastDayOf(const FileShares& shares, std::optional<Day> last) {
  for (const auto& [share, h] : shares) {
    if (h.last) last = last ? std::max(*last, *h.last) : *h.last;
  }
  return last;
}

// The dates of the periods from `from` on, in the stored form, for the plan.
void NewPeriodDates(Plan& plan, const std::vector<Day>& periodDays, int from) {
  plan.dates.assign(periodDays.size(), std::nullopt);
  for (size_t p = static_cast<size_t>(from); p < periodDays.size(); ++p) plan.dates[p] = PeriodDateText(periodDays[p]);
  plan.periods = static_cast<int>(periodDays.size());
}

std::vector<Day> PeriodDays(shell::Tlx& t, std::vector<std::string>& problems) {
  const int periods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  database::PeriodCalendar calendar(t.Dir());
  std::vector<Day> days;
  for (int p = 1; p <= periods; ++p) {
    const std::string stored = calendar.Read(p);
    auto day = DayOfPeriodDate(stored);
    if (!day) {
      problems.push_back("period " + std::to_string(p) + " of the system has no date to align with: \"" +
                         platform::Cp437ToUtf8(Trimmed(stored)) + "\"");
      days.push_back(0);
      continue;
    }
    days.push_back(*day);
  }
  return days;
}

// The columns of a history file's heading row: the date, the close and (for many shares) the code.
struct HistoryColumns {
  size_t date = 0, close = 0, code = 0;
  bool byCode = false;        // the rows' shares by their code column
  std::string closeHeading;
  size_t needed = 0;          // the last column a row must have
  bool decimalComma = false;
  std::string separated;      // how the heading row's fields are separated, for the problems
};

// The columns of the heading row, or nothing (the missing ones reported) when one is not there.
std::optional<HistoryColumns> HistoryColumnsOf(const RecordReader& reader, const Record& head, Reporter& rep,
                                               const ShareOptions& opt, std::optional<int> single) {
  HistoryColumns c;
  c.separated = " (the heading row's fields are separated by " + SeparatorName(reader.Separator()) + ")";
  const auto dateColumn = ColumnOf(head, kDateHeadings);
  const auto closeColumn = ColumnOf(head, opt.adjustedClose ? kAdjustedHeadings : kCloseHeadings);
  const auto codeFound = ColumnOf(head, kCodeHeadings);
  c.byCode = !single && codeFound.has_value();
  c.code = codeFound.value_or(0);
  if (!dateColumn) rep.Line(head.line, "no \"Date\" column in the heading row" + c.separated);
  if (!closeColumn) {
    rep.Line(head.line, std::string("no \"") + (opt.adjustedClose ? "Adj Close" : "Close") + "\" column in the heading row" + c.separated);
  }
  if (!single && !c.byCode) rep.Line(head.line, "no \"Code\" column in the heading row" + c.separated);
  if (!dateColumn || !closeColumn || (!single && !c.byCode)) return std::nullopt;
  c.date = *dateColumn;
  c.close = *closeColumn;
  c.closeHeading = Stripped(head.fields[c.close]);
  c.needed = std::max(std::max(c.date, c.close), c.byCode ? c.code : 0);
  c.decimalComma = reader.Separator() == ';';
  return c;
}

// The days a history keeps whole: from the first period's day to the last's, and on as far as the
// new periods the system has room for reach.
std::pair<Day, Day> KeptDays(const std::vector<Day>& periodDays, bool daily) {
  Day from = 0, to = -1;
  for (Day d : periodDays) {
    if (d == 0) continue;
    from = to < from ? d : std::min(from, d);
    to = std::max(to, d);
  }
  if (to >= from) to += (daily ? 2 : 7) * static_cast<Day>(shell::kMaxPeriods - periodDays.size());
  return {from, to};
}

// The share a row of many shares' file is of, by its code; nothing (reported once for each code)
// for a code no share in use has, or one several shares have.
std::optional<int> ShareOfCode(const Record& row, const Record& head, const HistoryColumns& c,
                               const std::map<int, std::vector<int>>& byCode, std::set<int>& toldCodes, Reporter& rep) {
  const std::string ct = Stripped(row.fields[c.code]);
  char* end = nullptr;
  const long code = std::strtol(ct.c_str(), &end, 10);
  auto it = (ct.empty() || *end != '\0') ? byCode.end() : byCode.find(static_cast<int>(code));
  if (it == byCode.end()) {
    if (toldCodes.insert(static_cast<int>(code)).second) {
      rep.Cell(row.line, c.code, Stripped(head.fields[c.code]), "unknown code \"" + ct + "\" (no share in use has it)");
    }
    return std::nullopt;
  }
  if (it->second.size() > 1) {
    if (toldCodes.insert(static_cast<int>(code)).second) {
      rep.Cell(row.line, c.code, Stripped(head.fields[c.code]),
               "code " + ct + " is the code of " + ShareNumbers(it->second) +
                   ": import these with tlx_csv import share --name");
    }
    return std::nullopt;
  }
  return it->second.front();
}

// The rows' dates read in each date order tried (the one given, else day first and month first),
// each reading with the histories its days give.
struct DateReadings {
  std::vector<Reading> readings;
  bool anyOrdered = false;  // a date that reads by the date order
  int differLine = 0;       // the first row whose date reads as two days
  std::string differText;

  explicit DateReadings(std::optional<DateOrder> given) {
    if (given) {
      readings.push_back({*given, {}, {}, true, {}, 0});
    } else {
      readings.push_back({DateOrder::kDayFirst, {}, {}, true, {}, 0});
      readings.push_back({DateOrder::kMonthFirst, {}, {}, true, {}, 0});
    }
  }

  // Takes a row of `share` dated `dt` with its close (`bad`: a close that does not read, -1: none);
  // the first reading reports a date given twice.
  void Take(int rowLine, const std::string& dt, size_t dateColumn, int share, int64_t tenths, bool bad,
            std::pair<Day, Day> kept, Reporter& rep) {
    anyOrdered = anyOrdered || OrderedByDateOrder(dt);
    std::optional<Day> firstReading;
    for (Reading& r : readings) {
      auto day = DayOfQuoteDate(dt, r.order);
      std::string why;
      if (!day) {
        why = "date not in the calendar (YYYY-MM-DD, dd.mm.yyyy or a slashed date " +
              std::string(r.order == DateOrder::kMonthFirst ? "mm/dd/yyyy" : "dd/mm/yyyy") + "): \"" + dt + "\"";
      } else if (YearOf(*day) < 1900 || YearOf(*day) > kLastCalendarYear) {
        why = "date outside the years 1900 to " + std::to_string(kLastCalendarYear) + ": \"" + dt + "\"";
      }
      if (!why.empty()) {
        if (r.dateProblems.size() < kMostProblems) {
          r.dateProblems.push_back("line " + std::to_string(rowLine) + ", column " + std::to_string(dateColumn + 1) +
                                   " (Date): " + why);
        }
        ++r.dateProblemCount;
        continue;
      }
      if (&r == &readings.front()) {
        firstReading = day;
      } else if (firstReading && *firstReading != *day && differLine == 0) {
        differLine = rowLine;
        differText = dt;
      }
      if (bad) continue;
      History& h = r.histories[share];
      if (h.to < h.from || h.close.empty()) {
        h.from = kept.first;
        h.to = kept.second;
      }
      if (const int earlier = h.Add(*day, tenths, rowLine); earlier != 0) {
        if (&r == &readings.front()) {
          rep.Cell(rowLine, dateColumn, "Date", "duplicate date " + IsoText(*day) + " (also line " + std::to_string(earlier) + ")");
        }
        continue;
      }
      auto [it, fresh] = r.previous.try_emplace(share, *day, 0);
      if (!fresh && *day != it->second.first) {
        const int step = *day > it->second.first ? 1 : -1;
        if (it->second.second != 0 && it->second.second != step) r.ordered = false;
        it->second = {*day, step};
      }
    }
  }

  // The date order: the one given, or the one in which every date reads and each share's rows are
  // in order; its date problems reported. A file that reads both ways is refused (nothing): the
  // person says which it is.
  const Reading* Chosen(Reporter& rep) const {
    const Reading* chosen = &readings.front();
    if (readings.size() > 1 && anyOrdered) {
      auto score = [](const Reading& r) { return (r.dateProblemCount == 0 ? 2 : 0) + (r.ordered ? 1 : 0); };
      const int a = score(readings[0]), b = score(readings[1]);
      if (b > a) chosen = &readings[1];
      if (a == b && a >= 2 && differLine != 0) {
        auto d1 = DayOfQuoteDate(differText, DateOrder::kDayFirst), d2 = DayOfQuoteDate(differText, DateOrder::kMonthFirst);
        rep.Line(differLine, "\"" + differText + "\" is " + IsoText(*d1) + " read day first and " + IsoText(*d2) +
                                 " read month first, and the file reads either way: give --date-order dmy or mdy");
        return nullptr;
      }
    }
    for (const std::string& p : chosen->dateProblems) rep.Add(p);
    if (chosen->dateProblemCount > chosen->dateProblems.size()) {
      rep.Add("... and " + std::to_string(chosen->dateProblemCount - chosen->dateProblems.size()) + " more dates that do not read");
    }
    return chosen;
  }
};

// Reads a history file: one share's (`single`: its share number) or, with a code column, many shares'
// (`byCode` says which). Problems go to `rep`.
std::optional<FileShares> ReadHistories(RecordReader& reader, const Record& head, Reporter& rep,
                                        const ShareOptions& opt, const std::vector<Day>& periodDays, bool daily,
                                        std::optional<int> single, const std::map<int, std::vector<int>>& byCode) {
  const std::optional<HistoryColumns> columns = HistoryColumnsOf(reader, head, rep, opt, single);
  if (!columns) return std::nullopt;
  const HistoryColumns& c = *columns;
  const std::pair<Day, Day> kept = KeptDays(periodDays, daily);
  DateReadings readings(opt.dateOrder);
  std::set<int> toldCodes;
  Record row;
  std::string error;
  while (reader.Next(row, error)) {
    if (row.fields.size() <= c.needed) {
      rep.Line(row.line, std::to_string(row.fields.size()) + " fields: the Date and Close columns are missing" + c.separated);
      continue;
    }
    int share = single.value_or(0);
    if (c.byCode) {
      const std::optional<int> coded = ShareOfCode(row, head, c, byCode, toldCodes, rep);
      if (!coded) continue;
      share = *coded;
    }
    const std::string dt = Stripped(row.fields[c.date]);
    // A day without a close (quote sites write "null" for days without trading) is no quote.
    const std::string cell = Stripped(row.fields[c.close]);
    int64_t tenths = -1;
    bool bad = false;
    if (!cell.empty() && Lower(cell) != "null" && cell != "-") {
      auto v = PriceCell(rep, row.line, c.close, c.closeHeading, cell, opt.pounds ? 100 : 1, c.decimalComma);
      if (v) tenths = *v;
      bad = !v;
    }
    readings.Take(row.line, dt, c.date, share, tenths, bad, kept, rep);
  }
  if (!error.empty()) rep.Add(error);
  const Reading* chosen = readings.Chosen(rep);
  if (chosen == nullptr) return std::nullopt;
  FileShares out = chosen->histories;
  if (single) out[*single];
  return out;
}

}  // namespace

ImportResult ImportPrices(shell::Tlx& t, std::string_view text, const ImportOptions& options) {
  return ImportPrices(t, MemorySource(text), options);
}

namespace {

// The wide layout's heading row: for each column, the share it gives (0 for the three fixed columns
// and for a column that names no share; each such column reported).
std::vector<int> ShareColumns(const Record& head, const std::vector<database::ShareRecord>& catalogue,
                              const std::map<int, std::vector<int>>& byCode, Reporter& rep) {
  const char* const fixed[3] = {kPeriodHeading, kDateHeading, kIsoHeading};
  for (size_t c = 0; c < 3; ++c) {
    if (c >= head.fields.size() || Lower(Stripped(head.fields[c])) != fixed[c]) {
      rep.Cell(head.line, c, "", std::string("the heading must be \"") + fixed[c] + "\"");
    }
  }
  std::vector<int> columnShare(head.fields.size(), 0);
  std::map<int, size_t> columnOf;  // share -> column
  for (size_t c = 3; c < head.fields.size(); ++c) {
    const std::string h = Stripped(head.fields[c]);
    char* end = nullptr;
    const long code = std::strtol(h.c_str(), &end, 10);
    if (h.empty() || end == h.c_str() || (*end != '\0' && *end != ' ')) {
      rep.Cell(head.line, c, h, "a share column's heading must start with the share's index code");
      continue;
    }
    auto it = byCode.find(static_cast<int>(code));
    if (it == byCode.end()) {
      rep.Cell(head.line, c, h, "unknown code " + std::to_string(code) + " (no share in use has it)");
      continue;
    }
    int share = it->second.front();
    if (it->second.size() > 1) {
      // Shares that have one code: the heading's name after the code says which.
      const std::string name = *end == ' ' ? Stripped(std::string(end + 1)) : std::string();
      share = ShareNamed(catalogue, it->second, name, columnOf);
      if (share == 0) {
        rep.Cell(head.line, c, h, "code " + std::to_string(code) + " is the code of " + ShareNumbers(it->second) +
                                      ": the heading's name after the code must be one of theirs, each once");
        continue;
      }
    }
    if (columnOf.count(share)) {
      rep.Cell(head.line, c, h, "duplicate code " + std::to_string(code) + " (also column " +
                                    std::to_string(columnOf[share] + 1) + ")");
      continue;
    }
    columnOf[share] = c;
    columnShare[c] = share;
  }
  return columnShare;
}

// What the rows of the wide layout give.
struct WideRows {
  std::vector<int> lineOfPeriod = std::vector<int>(shell::kMaxPeriods + 1, 0);  // [period]: its row's line
  std::vector<std::optional<std::string>> dates = std::vector<std::optional<std::string>>(shell::kMaxPeriods);  // [period - 1]: a changed date
  std::vector<std::vector<int64_t>> pricesOf;  // [share][period - 1]: tenths, kNotGiven; empty: none given
};

// A row's date: the date column as given, or made from the ISO date when only that is given.
struct RowDateText {
  std::string text;   // as the file gives it (UTF-8), for the messages
  std::string cp437;  // in the stored form
};

// A row's date; nullopt (reported) when the ISO date cannot be stored.
std::optional<RowDateText> RowDate(const Record& row, Reporter& rep) {
  std::string date = Trimmed(Stripped(row.fields[1]));
  const std::string iso = Stripped(row.fields[2]);
  if (!iso.empty()) {
    // The ISO date's century is not stored: a date outside the calendar's years would come back as
    // another day.
    auto day = DayOfQuoteDate(iso);
    if (day && (YearOf(*day) < kFirstCalendarYear || YearOf(*day) > kLastCalendarYear)) {
      rep.Cell(row.line, 2, kIsoHeading, "date outside the calendar's years " + std::to_string(kFirstCalendarYear) +
                                             " to " + std::to_string(kLastCalendarYear) + ": \"" + iso + "\"");
      return std::nullopt;
    }
  }
  if (date.empty() && !iso.empty()) {
    auto day = DayOfQuoteDate(iso);
    if (!day || iso.find('-') == std::string::npos) {
      rep.Cell(row.line, 2, kIsoHeading, "date not in the calendar: \"" + iso + "\"");
    } else {
      date = PeriodDateText(*day);
    }
  }
  const std::string dateCp437 = platform::Utf8ToCp437(date);
  // Both dates given: they must be the same day (an edited ISO date would otherwise be lost).
  if (!iso.empty() && !Stripped(row.fields[1]).empty()) {
    auto stored = DayOfPeriodDate(dateCp437);
    auto given = DayOfQuoteDate(iso);
    if (stored && given != stored) {
      rep.Cell(row.line, 2, kIsoHeading, "\"" + iso + "\" is not the day of the date column (" + IsoText(*stored) + ")");
    }
  }
  return RowDateText{date, dateCp437};
}

// The rows of the wide layout, each checked against the heading's columns and the calendar.
WideRows ReadWideRows(RecordReader& reader, const Record& head, const std::vector<int>& columnShare, int shares,
                      int oldPeriods, database::PeriodCalendar& calendar, Reporter& rep) {
  WideRows rows;
  rows.pricesOf.resize(static_cast<size_t>(shares) + 1);
  Record row;
  std::string error;
  while (reader.Next(row, error)) {
    if (row.fields.size() != head.fields.size()) {
      rep.Line(row.line, std::to_string(row.fields.size()) + " fields where the heading row has " +
                             std::to_string(head.fields.size()));
      continue;
    }
    const std::string pt = Stripped(row.fields[0]);
    char* end = nullptr;
    const long period = std::strtol(pt.c_str(), &end, 10);
    if (pt.empty() || *end != '\0' || period < 1 || period > shell::kMaxPeriods) {
      rep.Cell(row.line, 0, kPeriodHeading, "not a period number 1 to 520: \"" + pt + "\"");
      continue;
    }
    const int p = static_cast<int>(period);
    if (rows.lineOfPeriod[static_cast<size_t>(p)] != 0) {
      rep.Cell(row.line, 0, kPeriodHeading,
               "duplicate period " + pt + " (also line " + std::to_string(rows.lineOfPeriod[static_cast<size_t>(p)]) + ")");
      continue;
    }
    rows.lineOfPeriod[static_cast<size_t>(p)] = row.line;
    const std::optional<RowDateText> date = RowDate(row, rep);
    if (!date) continue;
    if (p > oldPeriods && !DayOfPeriodDate(date->cp437)) {
      rep.Cell(row.line, 1, kDateHeading, "date not in the calendar (dd/mm/yy): \"" + date->text + "\"");
    } else if (date->cp437.size() > database::kDateRecordLength) {
      rep.Cell(row.line, 1, kDateHeading, "a date is at most 10 characters: \"" + date->text + "\"");
    } else if (Trimmed(calendar.Read(p)) != date->cp437) {
      rows.dates[static_cast<size_t>(p - 1)] = date->cp437;
    }
    for (size_t c = 3; c < row.fields.size(); ++c) {
      if (columnShare[c] == 0) continue;
      auto v = PriceCell(rep, row.line, c, Stripped(head.fields[c]), row.fields[c], 1, false);
      if (!v) continue;
      auto& cells = rows.pricesOf[static_cast<size_t>(columnShare[c])];
      if (cells.empty()) cells.assign(shell::kMaxPeriods, kNotGiven);
      cells[static_cast<size_t>(p - 1)] = *v;
    }
  }
  if (!error.empty()) rep.Add(error);
  return rows;
}

// The periods after the import: new periods follow on from the current one, and each changed or new
// period's date comes after the one before it and before the one after it.
int CheckWidePeriods(const WideRows& rows, int oldPeriods, database::PeriodCalendar& calendar, Reporter& rep) {
  int last = oldPeriods, lastInFile = 0;
  for (int p = 1; p <= shell::kMaxPeriods; ++p) {
    const int line = rows.lineOfPeriod[static_cast<size_t>(p)];
    if (line == 0) continue;
    lastInFile = p;
    if (p <= oldPeriods) continue;
    if (p != last + 1) {
      rep.Cell(line, 0, kPeriodHeading, "period " + std::to_string(p) + " would leave a gap: period " +
                                            std::to_string(last + 1) + " is neither on the system nor in the file");
    }
    last = p;
  }
  const int periods = std::max(oldPeriods, lastInFile);
  auto dayOf = [&](int p) -> std::optional<Day> {
    if (p < 1 || p > periods) return std::nullopt;
    const auto& d = rows.dates[static_cast<size_t>(p - 1)];
    return DayOfPeriodDate(d ? *d : calendar.Read(p));
  };
  for (int p = 2; p <= periods; ++p) {
    if (!rows.dates[static_cast<size_t>(p - 1)] && !rows.dates[static_cast<size_t>(p - 2)]) continue;
    auto before = dayOf(p - 1), now = dayOf(p);
    if (before && now && *now <= *before) {
      const int line = rows.lineOfPeriod[static_cast<size_t>(rows.dates[static_cast<size_t>(p - 1)] ? p : p - 1)];
      rep.Cell(line, 1, kDateHeading, "period " + std::to_string(p) + "'s date " + IsoText(*now) +
                                          " is not after period " + std::to_string(p - 1) + "'s (" + IsoText(*before) + ")");
    }
  }
  return periods;
}

// The plan of a wide import: the periods, the changed dates, and a change for each share the file
// gives prices of.
Plan WidePlan(WideRows rows, int periods, int shares, const std::vector<database::ShareRecord>& catalogue) {
  Plan plan;
  plan.shares = shares;
  plan.periods = periods;
  plan.dates.assign(rows.dates.begin(), rows.dates.begin() + periods);
  for (int share = 1; share <= shares; ++share) {
    auto& cells = rows.pricesOf[static_cast<size_t>(share)];
    if (cells.empty()) continue;
    Plan::Share c;
    c.share = share;
    c.record = catalogue[static_cast<size_t>(share - 1)];
    cells.resize(static_cast<size_t>(periods));
    c.tenths = std::move(cells);
    plan.shareChanges.push_back(std::move(c));
  }
  return plan;
}

}  // namespace

ImportResult ImportPrices(shell::Tlx& t, TextSource text, const ImportOptions& options) {
  ImportResult result;
  size_t dropped = 0;
  Reporter rep{result.problems, "", &dropped};
  RecordReader reader(std::move(text), ',');
  std::string error;
  Record head;
  if (!reader.Next(head, error)) {
    result.problems.push_back(error.empty() ? "line 1: the file is empty (a heading row is needed)" : error);
    return result;
  }
  const int oldPeriods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const auto catalogue = database::ReadShareRecordsAt(t.Dir(), 1, shares);
  const std::vector<int> columnShare = ShareColumns(head, catalogue, SharesByCode(catalogue), rep);
  // Without the three fixed columns no row can be read.
  if (head.fields.size() < 3) return result;
  database::PeriodCalendar calendar(t.Dir());
  WideRows rows = ReadWideRows(reader, head, columnShare, shares, oldPeriods, calendar, rep);
  const int periods = CheckWidePeriods(rows, oldPeriods, calendar, rep);
  Plan plan = WidePlan(std::move(rows), periods, shares, catalogue);
  CloseReport(result.problems, dropped);
  return Carry(t, plan, options, false, std::move(result));
}

ImportResult ImportShare(shell::Tlx& t, std::string_view text, const ShareOptions& opt, const ImportOptions& options) {
  return ImportShare(t, MemorySource(text), opt, options);
}

ImportResult ImportShare(shell::Tlx& t, TextSource text, const ShareOptions& opt, const ImportOptions& options) {
  ImportResult result;
  size_t dropped = 0;
  Reporter rep{result.problems, "", &dropped};
  const int periods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const auto catalogue = database::ReadShareRecordsAt(t.Dir(), 1, shares);
  const auto byCode = SharesByCode(catalogue);

  // The share: an existing one by its code, or a new one after the last.
  Plan plan;
  plan.periods = periods;
  plan.shares = shares;
  Plan::Share c;
  c.pounds = opt.pounds;
  if (auto it = byCode.find(opt.code); it != byCode.end()) {
    c.share = it->second.front();
    if (it->second.size() > 1) {
      // Shares that have one code: --name says which.
      c.share = opt.name ? ShareNamed(catalogue, it->second, Stripped(*opt.name), {}) : 0;
      if (c.share == 0) {
        result.problems.push_back("--code: " + std::to_string(opt.code) + " is the code of " + ShareNumbers(it->second) +
                                  ", so --name must name one of them");
        return result;
      }
    }
    c.record = catalogue[static_cast<size_t>(c.share - 1)];
  } else {
    if (opt.code < 1000 || opt.code > 9999) result.problems.push_back("--code: index codes are in range 1000-9999");
    if (!opt.name || Stripped(*opt.name).empty()) {
      result.problems.push_back("--name: no share has code " + std::to_string(opt.code) + ", so a new share needs a name");
    } else if (static_cast<uint8_t>(platform::Utf8ToCp437(Stripped(*opt.name))[0]) < 'A') {
      result.problems.push_back("--name: a share's name must not start with a blank, a digit or a sign (such a "
                                "record reads as one not in use)");
    }
    if (!opt.sector) {
      result.problems.push_back("--sector: no share has code " + std::to_string(opt.code) + ", so a new share needs a sector");
    } else if (*opt.sector < 1 || *opt.sector > 99) {
      result.problems.push_back("--sector: sector index nos are in range 1-99");
    } else if (database::ReadSectorRecordAt(t.Dir(), *opt.sector).majorSector <= 0) {
      result.problems.push_back("--sector: sector " + std::to_string(*opt.sector) + " is not in use");
    }
    if (shares >= shell::kMaxShares) result.problems.push_back("the system already has 128 shares, the most it takes");
    c.share = shares + 1;
    c.added = true;
    plan.shares = shares + 1;
    if (result.problems.empty()) {
      c.record = database::MakeShareRecord(platform::Utf8ToCp437(Stripped(*opt.name)), static_cast<float>(*opt.sector),
                                           static_cast<float>(opt.code), 0, 0);
    }
  }

  RecordReader reader(std::move(text));
  std::string error;
  Record head;
  if (!reader.Next(head, error)) {
    result.problems.push_back(error.empty() ? "line 1: the file is empty (a heading row with Date and Close is needed)" : error);
    return result;
  }
  std::vector<Day> periodDays = PeriodDays(t, result.problems);
  auto read = ReadHistories(reader, head, rep, opt, periodDays, t.Daily(), c.share, byCode);
  if (read) ExtendPeriods(periodDays, LastDayOf(*read, std::nullopt), t.Daily(), result.problems);
  CloseReport(result.problems, dropped);
  if (!read || !result.problems.empty()) return result;
  NewPeriodDates(plan, periodDays, periods);
  c.tenths = (*read)[c.share].Align(periodDays, t.Daily(), c.added ? 0 : kNotGiven);
  std::string note;
  if (!c.added && opt.name && platform::Utf8ToCp437(Stripped(*opt.name)) != Trimmed(c.record.name)) {
    note = "share " + std::to_string(c.share) + " keeps its name \"" + NameText(c.record.name) +
           "\" (--name and --sector are for new shares)";
  }
  plan.shareChanges.push_back(std::move(c));
  ImportResult r = Carry(t, plan, options, true, std::move(result));
  if (!note.empty()) r.changes.push_back(note);
  return r;
}

namespace {

// The share a history file without a code column is of, by its code (--code CODE=FILE, else the
// file's name); nothing (reported) unless exactly one share in use has that code.
std::optional<int> ShareOfFile(const ShareFile& f, const std::map<int, std::vector<int>>& byCode, Reporter& rep) {
  const std::optional<int> code = f.code ? f.code : CodeOfFileName(f.name);
  if (!code) {
    rep.Add("no index code: name the file after the share's code (2610.csv, 2610-name.csv), give --code CODE=FILE, "
            "or give the file a Code column");
    return std::nullopt;
  }
  auto it = byCode.find(*code);
  if (it == byCode.end()) {
    rep.Add("unknown code " + std::to_string(*code) + " (no share in use has it; a new share comes in by tlx_csv "
                                                      "import share with --name and --sector)");
    return std::nullopt;
  }
  if (it->second.size() > 1) {
    rep.Add("code " + std::to_string(*code) + " is the code of " + ShareNumbers(it->second) +
            ": import it with tlx_csv import share --name");
    return std::nullopt;
  }
  return it->second.front();
}

}  // namespace

ImportResult ImportShares(shell::Tlx& t, std::vector<ShareFile>& files, const ShareOptions& common,
                          const ImportOptions& options) {
  ImportResult result;
  size_t dropped = 0;
  const int periods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const auto catalogue = database::ReadShareRecordsAt(t.Dir(), 1, shares);
  const auto byCode = SharesByCode(catalogue);
  std::vector<Day> periodDays = PeriodDays(t, result.problems);
  if (!result.problems.empty()) return result;
  if (files.empty()) {
    result.problems.push_back("no files to import");
    return result;
  }
  Plan plan;
  plan.periods = periods;
  plan.shares = shares;
  std::map<int, std::string> fileOf;  // share -> the file that gives its prices
  std::map<int, History> histories;
  for (ShareFile& f : files) {
    Reporter rep{result.problems, f.name + ": ", &dropped};
    RecordReader reader(std::move(f.text));
    std::string error;
    Record head;
    if (!reader.Next(head, error)) {
      rep.Add(error.empty() ? "the file is empty (a heading row with Date and Close is needed)" : error);
      continue;
    }
    // A long file names each row's share; another file is one share's, by its code.
    std::optional<int> single;
    if (!ColumnOf(head, kCodeHeadings)) {
      single = ShareOfFile(f, byCode, rep);
      if (!single) continue;
    }
    auto read = ReadHistories(reader, head, rep, common, periodDays, t.Daily(), single, byCode);
    if (!read) continue;
    for (auto& [share, history] : *read) {
      if (auto it = fileOf.find(share); it != fileOf.end()) {
        rep.Add("share " + std::to_string(share) + " (" + ShareHeading(catalogue[static_cast<size_t>(share - 1)].indexCode,
                                                                       catalogue[static_cast<size_t>(share - 1)].name) +
                ") is also in " + it->second);
        continue;
      }
      fileOf[share] = f.name;
      Plan::Share c;
      c.share = share;
      c.pounds = common.pounds;
      c.record = catalogue[static_cast<size_t>(share - 1)];
      c.file = f.name;
      plan.shareChanges.push_back(std::move(c));
      histories.emplace(share, std::move(history));
    }
  }
  ExtendPeriods(periodDays, LastDayOf(histories, std::nullopt), t.Daily(), result.problems);
  CloseReport(result.problems, dropped);
  if (!result.problems.empty()) return result;
  NewPeriodDates(plan, periodDays, periods);
  for (auto& c : plan.shareChanges) c.tenths = histories[c.share].Align(periodDays, t.Daily(), kNotGiven);
  std::sort(plan.shareChanges.begin(), plan.shareChanges.end(),
            [](const Plan::Share& a, const Plan::Share& b) { return a.share < b.share; });
  return Carry(t, plan, options, true, std::move(result));
}

std::optional<int> CodeOfFileName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  size_t n = 0;
  int code = 0;
  while (n < path.size() && n < 5 && path[n] >= '0' && path[n] <= '9') code = code * 10 + (path[n++] - '0');
  if (n != 4) return std::nullopt;
  if (n < path.size() && path[n] != '.' && path[n] != '-' && path[n] != '_' && path[n] != ' ') return std::nullopt;
  return code;
}

}  // namespace tlx::csv
