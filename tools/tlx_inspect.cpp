// tlx_inspect: prints the records of a data file of a tlx system readably (dates, prices, sector
// values, catalogue entries, signal records, parameters). It only reads: a missing file is reported,
// never created.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "database/units.h"
#include "platform/data_dir.h"
#include "platform/number_format.h"
#include "program/command_line.h"
#include "signals/signal_levels.h"

namespace fs = std::filesystem;
using namespace tlx;

namespace {

int Fail(const std::string& message) {
  std::cerr << "tlx_inspect: " << message << "\n";
  return 2;
}

// Works on its own copy, so the caller keeps the spelling the user typed for messages.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Text of a stored name or date, with blanks shown inside quotes and other bytes as they are.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Num(float v) { return platform::NumberTextBare(v); }

// An empty member means the option was not given, which the printers replace with their own
// default. Values that are set come through ParseInt and so are at least 1.
struct Request {
  std::optional<int> share, sector, from, to, record;
};

struct System {
  platform::DataDir dir;
  std::optional<std::array<float, 61>> params;
  database::UnitTable units;

  // Both accessors give 0 when PARAM.T was not read, so callers test params first and fall back on
  // file sizes instead of taking 0 as a real count.
  int Shares() const { return params ? static_cast<int>((*params)[1]) : 0; }
  int Period() const { return params ? static_cast<int>((*params)[2]) : 0; }
};

std::optional<std::array<float, 61>> ReadParams(const platform::DataDir& dir) {
  auto text = dir.ReadAll("\\T\\PARAM.T");
  if (!text) return std::nullopt;
  std::array<float, 61> slots{};
  size_t start = text->rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // an editor's byte-order mark
  for (int i = 1; i <= 60 && start <= text->size(); ++i) {
    size_t end = text->find('\n', start);
    std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    slots[static_cast<size_t>(i)] = platform::ReadLeadingNumber(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return slots;
}

// The whole records a file holds, up to its largest valid size (a link or a FIFO is refused by name).
int64_t FileRecords(const System& s, const char* name, size_t length) {
  return platform::RecordFile(s.dir.Resolve(name), length, platform::RecordFile::ReadOnly{}).RecordCount();
}

// Periods from..to: the request's, else 1..slot 2 (or, without PARAM.T, as far as `available`).
std::pair<int, int> PeriodRange(const System& s, const Request& r, int available) {
  int from = r.from.value_or(1);
  // An explicit --to is used as given, without limiting it to the file. A first period after the
  // last one is no error; the callers' loops then print no rows.
  int to = r.to.value_or(s.params ? s.Period() : std::min(available, 520));
  return {std::max(from, 1), to};
}

std::string UnitsText(const database::ShareUnits& u) {
  return "price unit " + database::PriceUnitName(u.price) + "  holding unit " + database::CountUnitName(u.holding) +
         "  cost unit " + database::CountUnitName(u.cost);
}

void PrintUnits(const System& s, bool onFile) {
  if (!onFile) std::printf("no UNITS.T: every share has the finest units\n");
  int count = s.params ? s.Shares() : 128;
  std::printf("share  price  holding   cost\n");
  for (int i = 1; i <= count; ++i) {
    const database::ShareUnits& u = s.units.Of(i);
    std::printf("%5d  %5s  %7s  %5s\n", i, database::PriceUnitName(u.price).c_str(),
                database::CountUnitName(u.holding).c_str(), database::CountUnitName(u.cost).c_str());
  }
}

// Gives an empty text without a date file, so the signal table still prints with a blank date
// column. Otherwise it keeps the first eight characters of the record.
std::string DateOf(const System& s, int period) {
  if (!s.dir.Exists(database::kDateFile)) return "";
  database::PeriodCalendar calendar(s.dir);
  return calendar.Read(period).substr(0, 8);
}

// Needs params to be set, as it dereferences them without a test; main comes here only after
// finding PARAM.T.
void PrintParams(const System& s) {
  for (int i = 1; i <= 60; ++i) std::printf("slot %2d  %s\n", i, Num((*s.params)[static_cast<size_t>(i)]).c_str());
}

void PrintDates(const System& s, const Request& r) {
  database::PeriodCalendar calendar(s.dir);
  if (r.record) {
    std::printf("record %d: %s\n", *r.record, Quoted(calendar.Read(*r.record)).c_str());
    return;
  }
  // A date record is 10 bytes long and its number is the period number, so the record count serves
  // as the number of available periods.
  auto [from, to] = PeriodRange(s, r, static_cast<int>(FileRecords(s, database::kDateFile, 10)));
  for (int p = from; p <= to; ++p) std::printf("period %3d  %s\n", p, Quoted(calendar.Read(p)).c_str());
}

// DB.T and DBSEC.T: blocks of 520 periods per share or sector.
void PrintBlocks(const System& s, const Request& r, bool sectors) {
  const char* file = sectors ? database::kSectorFile : database::kPriceFile;
  platform::RecordFile data(s.dir.Resolve(file), 2);
  auto show = [&](int16_t stored, int block) {
    return sectors ? Num(static_cast<float>(stored))
                   : Num(database::PriceOfSteps(static_cast<float>(stored), s.units.Of(block).price));
  };
  auto title = [&](int block) {
    if (sectors) {
      if (!s.dir.Exists(database::kSectorCatalogue)) return std::string();
      auto rec = database::ReadSectorRecordAt(s.dir, block);
      return Quoted(rec.name) + "  major " + std::to_string(rec.majorSector);
    }
    if (!s.dir.Exists(database::kShareCatalogue)) return std::string();
    auto rec = database::ReadShareRecordAt(s.dir, block);
    return Quoted(rec.name) + "  sector " + std::to_string(rec.sectorNo) + "  code " + std::to_string(rec.indexCode) +
           "  " + UnitsText(s.units.Of(block));
  };
  if (r.record) {
    int64_t rec = *r.record;
    int block = static_cast<int>((rec - 1) / 520) + 1;
    int period = static_cast<int>((rec - 1) % 520) + 1;
    int16_t stored = data.ReadInt16(rec);
    std::printf("record %lld = %s %d period %d: stored %d, %s %s\n", static_cast<long long>(rec),
                sectors ? "sector" : "share", block, period, stored, sectors ? "value" : "price", show(stored, block).c_str());
    return;
  }
  int64_t records = data.RecordCount();
  std::vector<int> blocks;
  if (auto one = sectors ? r.sector : r.share) {
    blocks.push_back(*one);
  } else if (sectors) {
    for (int k = 1; k <= 99; ++k) {
      bool inUse = s.dir.Exists(database::kSectorCatalogue) && database::ReadSectorRecordAt(s.dir, k).majorSector > 0;
      if (inUse || (!s.dir.Exists(database::kSectorCatalogue) && database::BlockRecordNo(k, 1) <= records)) {
        blocks.push_back(k);
      }
    }
  } else {
    int count = s.params ? s.Shares() : static_cast<int>((records + 519) / 520);
    for (int i = 1; i <= count; ++i) blocks.push_back(i);
  }
  for (int b : blocks) {
    int available = static_cast<int>(std::clamp<int64_t>(records - 520 * static_cast<int64_t>(b - 1), 0, 520));
    auto [from, to] = PeriodRange(s, r, available);
    std::printf("%s %d  %s\n", sectors ? "sector" : "share", b, title(b).c_str());
    std::printf("  period  date      record   stored  %s\n", sectors ? "value" : "price");
    database::PeriodCalendar calendar(s.dir);
    bool dates = s.dir.Exists(database::kDateFile);
    for (int p = from; p <= to; ++p) {
      int64_t rec = database::BlockRecordNo(b, p);
      int16_t stored = data.ReadInt16(rec);
      std::printf("  %6d  %-8s  %6lld  %7d  %s\n", p, dates ? calendar.Read(p).substr(0, 8).c_str() : "",
                  static_cast<long long>(rec), stored, show(stored, b).c_str());
    }
  }
}

void PrintShareCatalogue(const System& s, const Request& r) {
  int64_t records = FileRecords(s, database::kShareCatalogue, database::kShareRecordLength);
  int first = r.share.value_or(r.record.value_or(1));
  int last = r.share || r.record ? first : static_cast<int>(records);
  std::printf("share  name                        sector   code  holding     cost  units\n");
  for (int i = first; i <= last; ++i) {
    auto rec = database::ReadShareRecordAt(s.dir, i);
    std::string note;
    if (static_cast<uint8_t>(rec.name[0]) < 65) note = "  (not in use)";
    else if (rec.indexCode == 0) note = "  (suppressed)";
    if (s.params && i > s.Shares()) note += "  (beyond slot 1)";
    const database::ShareUnits& u = s.units.Of(i);
    std::printf("%5d  %-26s  %6d  %5d  %7s  %7s  %s/%s/%s%s\n", i, Quoted(rec.name).c_str(), rec.sectorNo, rec.indexCode,
                Num(rec.holding).c_str(), Num(rec.cost).c_str(), database::PriceUnitName(u.price).c_str(),
                database::CountUnitName(u.holding).c_str(), database::CountUnitName(u.cost).c_str(), note.c_str());
  }
}

// Works like the share catalogue: one row for --sector or --record, otherwise the whole file. The
// mark for unused entries is the opposite of the test PrintBlocks uses to choose its sectors.
void PrintSectorCatalogue(const System& s, const Request& r) {
  int64_t records = FileRecords(s, database::kSectorCatalogue, database::kSectorRecordLength);
  int first = r.sector.value_or(r.record.value_or(1));
  int last = r.sector || r.record ? first : static_cast<int>(records);
  std::printf("sector  name                        major\n");
  for (int k = first; k <= last; ++k) {
    auto rec = database::ReadSectorRecordAt(s.dir, k);
    std::printf("%6d  %-26s  %5d%s\n", k, Quoted(rec.name).c_str(), rec.majorSector,
                rec.majorSector <= 0 ? "  (not in use)" : "");
  }
}

void PrintSignals(const System& s, const Request& r, const std::string& name, int block) {
  platform::RecordFile file(s.dir.Resolve("\\T\\" + name), 22);
  auto printRecord = [&](int64_t rec, int share, int period) {
    std::array<uint8_t, 22> buf{};
    file.Read(rec, buf);
    int16_t f[12];
    for (int i = 1; i <= 11; ++i) f[i] = platform::GetInt16(buf.data() + 2 * (i - 1));
    const int unit = s.units.Of(share).price;
    auto tenths = [&](int i) {
      return Num(i == 3 ? static_cast<float>(f[i]) / 10.0f : database::PriceOfSteps(static_cast<float>(f[i]), unit));
    };
    std::string level = signals::CombinedSignalName(static_cast<float>(f[9]));
    std::printf("  %6d  %-8s  %6lld  %7s %7s %4s %7s %6s %6s %5d %5d %3d %-16s %7s %7s\n", period,
                DateOf(s, period).c_str(), static_cast<long long>(rec), tenths(1).c_str(), tenths(2).c_str(),
                tenths(3).c_str(), tenths(4).c_str(), tenths(5).c_str(), tenths(6).c_str(), f[7], f[8], f[9],
                level.c_str(), tenths(10).c_str(), tenths(11).c_str());
  };
  const char* header =
      "  period  date      record    short    long  dir  centre     up   down   tmi   rsi sig level            "
      "wshort   wlong\n";
  if (r.record) {
    int64_t rec = *r.record;
    int k = static_cast<int>((rec - 1) / 520) + 1;
    int share = 16 * (block - 1) + k;
    std::printf("record %lld = share %d period %d\n%s", static_cast<long long>(rec), share,
                static_cast<int>((rec - 1) % 520) + 1, header);
    printRecord(rec, share, static_cast<int>((rec - 1) % 520) + 1);
    return;
  }
  std::vector<int> shares;
  if (r.share) {
    shares.push_back(*r.share);
  } else {
    int count = s.params ? s.Shares() : 16 * block;
    for (int i = 16 * (block - 1) + 1; i <= std::min(count, 16 * block); ++i) shares.push_back(i);
  }
  for (int share : shares) {
    if ((share - 1) / 16 + 1 != block) {
      std::fprintf(stderr, "tlx_inspect: share %d is not in %s (block %d)\n", share, name.c_str(), block);
      continue;
    }
    int k = share - 16 * (block - 1);
    int64_t records = file.RecordCount();
    int available = static_cast<int>(std::clamp<int64_t>(records - 520 * static_cast<int64_t>(k - 1), 0, 520));
    auto [from, to] = PeriodRange(s, r, available);
    std::string title;
    if (s.dir.Exists(database::kShareCatalogue)) title = Quoted(database::ReadShareRecordAt(s.dir, share).name);
    title += "  " + UnitsText(s.units.Of(share));
    std::printf("share %d  %s\n%s", share, title.c_str(), header);
    for (int p = from; p <= to; ++p) printRecord(520LL * (k - 1) + p, share, p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional(2);
  tlx::program::DataDirArgs dirArgs;
  Request req;
  CLI::App app(
      "Prints the records of FILE of the tlx system in DIR. FILE is one of PARAM.T, date.T, DB.T, DBSEC.T,\n"
      "NAM.T, SNAM.T, SIG1.T .. SIG8.T or UNITS.T (any case). Without DIR (or --dir DIR) the data directory\n"
      "is $TLX_DIR, else the working directory when it holds PARAM.T, else ~/.local/share/tlx.",
      "tlx_inspect");
  app.footer(
      "Prices and the trend components are shown in pence, sector values as stored; the channel direction\n"
      "as stored tenths divided by 10, the trend movement index, relative strength index and combined signal\n"
      "as stored. Each share's prices (DB.T and the averages, channel centre and trend components of its\n"
      "signal records) are stored in\n"
      "steps of its price unit, 0.1p, 1p or 10p, and its holding and cost in steps of 1, 10, 100 or 1000\n"
      "shares or pounds; the units are those of UNITS.T (every share at the finest when there is none),\n"
      "shown with the share, and every value is shown converted.");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  tlx::program::AddDataDirArguments(app, dirArgs, "FILE", positional[1], "the data file to print");
  const CLI::Range positive(1, 10000000);
  app.add_option("--share", req.share, "DB.T, NAM.T, SIGn.T: only share S")->type_name("S")->check(positive);
  app.add_option("--sector", req.sector, "DBSEC.T, SNAM.T: only sector K")->type_name("K")->check(positive);
  app.add_option("--from", req.from, "first period (default 1)")->type_name("P")->check(positive);
  app.add_option("--to", req.to, "last period (default the current period, slot 2 of PARAM.T)")
      ->type_name("P")
      ->check(positive);
  app.add_option("--record", req.record, "print record R as stored, with what it holds")->type_name("R")->check(positive);
  if (std::optional<int> status = tlx::program::ParseCommandLine(app, argc, argv)) return *status;
  const std::optional<fs::path> chosen = tlx::program::ChooseDataDir(app, dirArgs);
  if (!chosen) return 2;
  positional[0] = chosen->string();

  try {
    System s{platform::DataDir(positional[0]), std::nullopt, {}};
    std::error_code ec;
    if (!fs::is_directory(s.dir.Root(), ec)) return Fail("no directory " + positional[0]);
    // It only reads: a change of several files cut short is left for tlx to finish, and said.
    if (s.dir.CommitWaits()) std::cerr << "tlx_inspect: " << s.dir.CommitWaitingNotice() << "; the records are shown as they stand\n";
    s.params = ReadParams(s.dir);
    s.units = database::UnitTable::Load(s.dir);
    std::string file = Upper(positional[1]);
    if (file == "UNITS.T") {
      PrintUnits(s, s.dir.Exists(database::kUnitFile));
      return 0;
    }
    if (!s.dir.Exists("\\T\\" + file)) return Fail("there is no " + positional[1] + " in " + positional[0]);

    if (file == "PARAM.T") {
      PrintParams(s);
    } else if (file == "DATE.T") {
      PrintDates(s, req);
    } else if (file == "DB.T") {
      PrintBlocks(s, req, false);
    } else if (file == "DBSEC.T") {
      PrintBlocks(s, req, true);
    } else if (file == "NAM.T") {
      PrintShareCatalogue(s, req);
    } else if (file == "SNAM.T") {
      PrintSectorCatalogue(s, req);
    } else if (file.size() == 6 && file.rfind("SIG", 0) == 0 && file[3] >= '1' && file[3] <= '8' &&
               file.substr(4) == ".T") {
      PrintSignals(s, req, positional[1], file[3] - '0');
    } else {
      return Fail("cannot show " + positional[1] + " (see --help for the files it knows)");
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
