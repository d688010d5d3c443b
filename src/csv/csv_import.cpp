#include "csv/csv_import.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "csv/csv_export.h"
#include "csv/csv_text.h"
#include "csv/csv_undo.h"
#include "csv/csv_values.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "database/unit_moves.h"
#include "database/units.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "shell/params.h"
#include "shell/tlx.h"
#include "signals/signal_generation.h"

namespace tlx::csv {

namespace {

namespace fs = std::filesystem;

constexpr int kLocImport = 14101;
// The largest price any unit holds, in tenths of a penny (32767 steps of ten pence).
constexpr int64_t kMostTenths = 32767LL * 100;

// The changes an import makes, worked out before anything is written.
struct Plan {
  int periods = 0;  // slot 2 afterwards
  int shares = 0;   // slot 1 afterwards
  std::map<int, std::string> dates;  // period -> stored text, for the dates that change
  struct Share {
    int share = 0;
    bool added = false;  // a new share (its record written as share addition writes it)
    database::ShareRecord record;
    std::map<int, int64_t> tenths;  // period -> price in tenths of a penny (0: none)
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

struct Reporter {
  std::vector<std::string>& problems;
  void Line(int line, const std::string& reason) { problems.push_back("line " + std::to_string(line) + ": " + reason); }
  void Cell(int line, size_t column, const std::string& heading, const std::string& reason) {
    problems.push_back("line " + std::to_string(line) + ", column " + std::to_string(column + 1) +
                       (heading.empty() ? "" : " (" + heading + ")") + ": " + reason);
  }
};

// A price cell checked: tenths (0 for an empty cell), or a problem reported.
std::optional<int64_t> PriceCell(Reporter& rep, int line, size_t column, const std::string& heading,
                                 const std::string& cell, int scale) {
  if (Stripped(cell).empty()) return 0;
  std::string reason;
  auto v = ParseTenths(cell, scale, reason);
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

// The price unit share s will have: its own, or the finest coarser one that holds every new price.
int UnitFor(int current, const std::map<int, int64_t>& tenths) {
  int unit = current;
  for (const auto& [p, v] : tenths) {
    if (v == 0) continue;
    unit = std::max(unit, database::FittingPriceUnit(static_cast<float>(v) / 10.0f, unit));
  }
  return unit;
}

// The stored steps a price will have at a unit.
int16_t StepsAt(int64_t tenths, int unit) {
  return database::StoredPriceAt(static_cast<float>(tenths) / 10.0f, unit, kLocImport);
}

// A scratch directory holding copies of the system's data files; removed when done.
class Staging {
 public:
  explicit Staging(const platform::DataDir& dir) : original_(dir) {
    std::string pattern = (fs::temp_directory_path() / "tlx_csv-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw platform::RunError(platform::ErrorNumber::kPathNotFound, kLocImport, "cannot make a scratch directory");
    }
    root_ = pattern;
    for (const fs::path& f : dir.FilesWithExtension(".T")) {
      auto bytes = platform::ReadFileBytes(f);
      if (bytes) platform::DataDir(root_).WriteAllAtomic("\\T\\" + f.filename().string(), *bytes);
    }
  }
  ~Staging() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  platform::DataDir Dir() const { return platform::DataDir(root_); }

  // Every copy that differs from the file it was made from (or that is new) replaces it, all of them
  // as one change of the directory (a run cut short is finished when tlx or tlx_csv next starts).
  void Commit() const {
    std::vector<platform::DataDir::FileChange> changes;
    for (const fs::path& f : Dir().FilesWithExtension(".T")) {
      auto bytes = platform::ReadFileBytes(f);
      const std::string name = "\\T\\" + f.filename().string();
      if (bytes && original_.ReadAll(name) != bytes) {
        changes.push_back({name, platform::DataDir::kWholeFile, std::move(*bytes)});
      }
    }
    CommitWithUndo(original_, changes, "import", platform::SystemClock().Now());
  }

 private:
  platform::DataDir original_;
  fs::path root_;
};

// Checks what the plan changes, reports it and (unless a dry run) makes the changes.
ImportResult Carry(shell::Tlx& t, Plan& plan, const ImportOptions& options, ImportResult result) {
  if (!result.problems.empty()) return result;
  const int oldPeriods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int oldShares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  database::PriceFile prices(t.Dir());
  const std::string would = options.dryRun ? "would be " : "";

  if (plan.periods > oldPeriods) {
    result.changes.push_back("periods " + std::to_string(oldPeriods + 1) + " to " + std::to_string(plan.periods) + " " +
                             would + "added");
  }
  size_t dateChanges = 0;
  for (const auto& [p, text] : plan.dates) {
    if (p <= oldPeriods) ++dateChanges;
  }
  if (dateChanges > 0) result.changes.push_back(std::to_string(dateChanges) + " period dates " + would + "changed");

  std::set<int> changed;
  std::vector<int> units(plan.shareChanges.size());
  for (size_t i = 0; i < plan.shareChanges.size(); ++i) {
    auto& c = plan.shareChanges[i];
    const int current = c.added ? 0 : prices.PriceUnit(c.share);
    units[i] = UnitFor(current, c.tenths);
    int count = 0;
    std::vector<int16_t> stored(static_cast<size_t>(oldPeriods));
    if (!c.added && oldPeriods > 0) prices.ReadStoredRun(c.share, 1, stored);
    for (const auto& [p, v] : c.tenths) {
      const int16_t now = (c.added || p > oldPeriods) ? int16_t{0} : stored[static_cast<size_t>(p - 1)];
      if (units[i] != current || StepsAt(v, units[i]) != now) ++count;
    }
    // A share whose prices change moves to the finest unit that holds them all: finer than its own
    // where the file replaces the prices that needed it (nothing on file is rounded).
    if (count > 0 && !c.added && units[i] > 0) units[i] = std::min(units[i], database::FinestPriceUnit(t, c.share, c.tenths));
    const std::string who = "share " + std::to_string(c.share) + " (" + ShareHeading(c.record.indexCode, c.record.name) + ")";
    if (c.added) result.changes.push_back(who + " " + would + "added");
    if (units[i] != current) {
      result.changes.push_back(who + ": prices " + would + "kept in steps of " + database::PriceUnitName(units[i]) +
                               (c.added ? "" : " (were " + database::PriceUnitName(current) + ")"));
    }
    if (count > 0) result.changes.push_back(who + ": " + std::to_string(count) + " prices " + would + "changed");
    if (count > 0 || c.added || units[i] != current) changed.insert(c.share);
  }
  // New periods extend every share's history.
  if (plan.periods > oldPeriods) {
    for (int s = 1; s <= plan.shares; ++s) changed.insert(s);
  }
  result.changedShares.assign(changed.begin(), changed.end());
  if (result.changes.empty()) {
    result.changes.push_back("nothing to change: the files already hold these prices");
    return result;
  }
  if (options.dryRun) return result;

  Staging staging(t.Dir());
  const platform::DataDir original = t.Dir();
  // The program state works on the copies until they are committed.
  t.m.dir = staging.Dir();
  try {
    if (plan.periods != oldPeriods || plan.shares != oldShares) {
      t.CurrentPeriod() = static_cast<float>(plan.periods);
      t.ShareCount() = static_cast<float>(plan.shares);
      shell::SaveParams(t);
    }
    {
      database::PeriodCalendar calendar(t.Dir());
      for (const auto& [p, text] : plan.dates) calendar.Write(p, text);
    }
    for (size_t i = 0; i < plan.shareChanges.size(); ++i) {
      const auto& c = plan.shareChanges[i];
      if (c.added) {
        // A share number used before starts again at the finest units, as share addition does.
        database::UnitTable table = database::UnitTable::Load(t.Dir());
        if (!table.Of(c.share).Finest()) {
          table.Set(c.share, database::ShareUnits{});
          table.Save(t.Dir());
        }
        database::WriteShareRecordAt(t.Dir(), c.share, c.record);
      }
      database::MoveSharePrices(t, c.share, units[i], c.tenths);
      // Each run of consecutive periods written in one step.
      database::PriceFile file(t.Dir());
      std::vector<float> run;
      int first = 0;
      auto flush = [&] {
        if (!run.empty()) file.WritePrices(c.share, first, run);
        run.clear();
      };
      for (const auto& [p, v] : c.tenths) {
        if (run.empty() || p != first + static_cast<int>(run.size())) {
          flush();
          first = p;
        }
        run.push_back(static_cast<float>(v) / 10.0f);
      }
      flush();
    }
    if (options.signals) {
      auto records = database::ReadShareRecordsAt(t.Dir(), 1, plan.shares);
      for (int s : result.changedShares) {
        // Suppressed shares have no signals, as in the signal generation.
        if (records[static_cast<size_t>(s - 1)].indexCode == 0) continue;
        signals::RecomputeShareSignals(t, s);
      }
      result.signalsRecomputed = true;
    }
    t.m.dir = original;
    staging.Commit();
  } catch (...) {
    t.m.dir = original;
    throw;
  }
  result.written = true;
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

}  // namespace

ImportResult ImportPrices(shell::Tlx& t, std::string_view text, const ImportOptions& options) {
  ImportResult result;
  Reporter rep{result.problems};
  std::string error;
  std::vector<Record> records = ParseRecords(text, error);
  if (!error.empty()) {
    result.problems.push_back(error);
    return result;
  }
  if (records.empty()) {
    result.problems.push_back("line 1: the file is empty (a heading row is needed)");
    return result;
  }
  const int oldPeriods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const auto catalogue = database::ReadShareRecordsAt(t.Dir(), 1, shares);
  const auto byCode = SharesByCode(catalogue);

  // The heading row.
  const Record& head = records.front();
  const char* const fixed[3] = {kPeriodHeading, kDateHeading, kIsoHeading};
  for (size_t c = 0; c < 3; ++c) {
    if (c >= head.fields.size() || Lower(Stripped(head.fields[c])) != fixed[c]) {
      rep.Cell(head.line, c, "", std::string("the heading must be \"") + fixed[c] + "\"");
    }
  }
  // Without the three fixed columns no row can be read.
  if (head.fields.size() < 3) return result;
  Plan plan;
  plan.shares = shares;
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

  // The rows.
  database::PeriodCalendar calendar(t.Dir());
  std::map<int, int> lineOfPeriod;
  std::map<int, std::map<int, int64_t>> pricesOf;  // share -> period -> tenths
  for (size_t r = 1; r < records.size(); ++r) {
    const Record& row = records[r];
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
    if (lineOfPeriod.count(p)) {
      rep.Cell(row.line, 0, kPeriodHeading, "duplicate period " + pt + " (also line " + std::to_string(lineOfPeriod[p]) + ")");
      continue;
    }
    lineOfPeriod[p] = row.line;
    // The date: the stored text as given; made from the ISO date when only that is given.
    std::string date = Trimmed(Stripped(row.fields[1]));
    const std::string iso = Stripped(row.fields[2]);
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
    if (p > oldPeriods && !DayOfPeriodDate(dateCp437)) {
      rep.Cell(row.line, 1, kDateHeading, "date not in the calendar (dd/mm/yy): \"" + date + "\"");
    } else if (dateCp437.size() > database::kDateRecordLength) {
      rep.Cell(row.line, 1, kDateHeading, "a date is at most 10 characters: \"" + date + "\"");
    } else if (Trimmed(calendar.Read(p)) != dateCp437) {
      plan.dates[p] = dateCp437;
    }
    for (size_t c = 3; c < row.fields.size(); ++c) {
      if (columnShare[c] == 0) continue;
      auto v = PriceCell(rep, row.line, c, Stripped(head.fields[c]), row.fields[c], 1);
      if (v) pricesOf[columnShare[c]][p] = *v;
    }
  }
  // New periods follow on from the current one.
  int last = oldPeriods;
  for (const auto& [p, line] : lineOfPeriod) {
    if (p <= oldPeriods) continue;
    if (p != last + 1) {
      rep.Cell(line, 0, kPeriodHeading, "period " + std::to_string(p) + " would leave a gap: period " +
                                            std::to_string(last + 1) + " is neither on the system nor in the file");
    }
    last = p;
  }
  plan.periods = std::max(oldPeriods, lineOfPeriod.empty() ? 0 : lineOfPeriod.rbegin()->first);
  for (auto& [share, tenths] : pricesOf) {
    Plan::Share c;
    c.share = share;
    c.record = catalogue[static_cast<size_t>(share - 1)];
    c.tenths = std::move(tenths);
    plan.shareChanges.push_back(std::move(c));
  }
  return Carry(t, plan, options, std::move(result));
}

ImportResult ImportShare(shell::Tlx& t, std::string_view text, const ShareOptions& opt, const ImportOptions& options) {
  ImportResult result;
  Reporter rep{result.problems};
  const int periods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const auto catalogue = database::ReadShareRecordsAt(t.Dir(), 1, shares);
  const auto byCode = SharesByCode(catalogue);

  // The share: an existing one by its code, or a new one after the last.
  Plan plan;
  plan.periods = periods;
  plan.shares = shares;
  Plan::Share c;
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

  std::string error;
  std::vector<Record> records = ParseRecords(text, error);
  if (!error.empty()) result.problems.push_back(error);
  if (records.empty()) {
    if (error.empty()) result.problems.push_back("line 1: the file is empty (a heading row with Date and Close is needed)");
    return result;
  }
  const Record& head = records.front();
  const std::string want = opt.adjustedClose ? "adj close" : "close";
  std::optional<size_t> dateColumn, closeColumn;
  for (size_t i = 0; i < head.fields.size(); ++i) {
    const std::string h = Lower(Stripped(head.fields[i]));
    if (h == "date" && !dateColumn) dateColumn = i;
    if (h == want && !closeColumn) closeColumn = i;
  }
  if (!dateColumn) rep.Line(head.line, "no \"Date\" column in the heading row");
  if (!closeColumn) rep.Line(head.line, std::string("no \"") + (opt.adjustedClose ? "Adj Close" : "Close") + "\" column in the heading row");
  if (!dateColumn || !closeColumn) return result;
  const std::string closeHeading = Stripped(head.fields[*closeColumn]);

  std::map<Day, int64_t> closes;  // day -> tenths
  std::map<Day, int> lineOfDay;
  std::optional<Day> firstDay, lastDay;
  for (size_t r = 1; r < records.size(); ++r) {
    const Record& row = records[r];
    if (row.fields.size() <= std::max(*dateColumn, *closeColumn)) {
      rep.Line(row.line, std::to_string(row.fields.size()) + " fields: the Date and Close columns are missing");
      continue;
    }
    const std::string dt = Stripped(row.fields[*dateColumn]);
    auto day = DayOfQuoteDate(dt);
    if (!day) {
      rep.Cell(row.line, *dateColumn, "Date", "date not in the calendar (YYYY-MM-DD or dd/mm/yyyy): \"" + dt + "\"");
      continue;
    }
    if (auto it = lineOfDay.find(*day); it != lineOfDay.end()) {
      rep.Cell(row.line, *dateColumn, "Date", "duplicate date " + IsoText(*day) + " (also line " +
                                                   std::to_string(it->second) + ")");
      continue;
    }
    lineOfDay[*day] = row.line;
    firstDay = firstDay ? std::min(*firstDay, *day) : *day;
    lastDay = lastDay ? std::max(*lastDay, *day) : *day;
    // A day without a close (quote sites write "null" for days without trading) is no quote.
    const std::string cell = Stripped(row.fields[*closeColumn]);
    if (cell.empty() || Lower(cell) == "null") continue;
    auto v = PriceCell(rep, row.line, *closeColumn, closeHeading, cell, opt.pounds ? 100 : 1);
    if (v) closes[*day] = *v;
  }
  if (!result.problems.empty()) return result;

  // The periods' dates and the closes aligned to them.
  database::PeriodCalendar calendar(t.Dir());
  const bool daily = t.Daily();
  for (int p = 1; p <= periods; ++p) {
    const std::string stored = calendar.Read(p);
    auto day = DayOfPeriodDate(stored);
    if (!day) {
      result.problems.push_back("period " + std::to_string(p) + " of the system has no date to align with: \"" +
                                platform::Cp437ToUtf8(Trimmed(stored)) + "\"");
      continue;
    }
    const bool covered = firstDay && *day >= *firstDay && *day <= *lastDay + (daily ? 0 : 6);
    if (!covered) {
      if (c.added) c.tenths[p] = 0;
      continue;
    }
    int64_t v = 0;
    if (daily) {
      auto it = closes.find(*day);
      if (it != closes.end()) v = it->second;
    } else {
      auto it = closes.upper_bound(*day);
      if (it != closes.begin()) v = std::prev(it)->second;
    }
    c.tenths[p] = v;
  }
  std::string note;
  if (!c.added && opt.name && platform::Utf8ToCp437(Stripped(*opt.name)) != Trimmed(c.record.name)) {
    note = "share " + std::to_string(c.share) + " keeps its name \"" + NameText(c.record.name) +
           "\" (--name and --sector are for new shares)";
  }
  plan.shareChanges.push_back(std::move(c));
  ImportResult r = Carry(t, plan, options, std::move(result));
  if (!note.empty()) r.changes.push_back(note);
  return r;
}

}  // namespace tlx::csv
