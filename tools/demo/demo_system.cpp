#include "demo/demo_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "frontend/headless_front_end.h"
#include "platform/data_dir.h"
#include "platform/machine.h"
#include "core/params.h"
#include "core/tlx.h"

namespace fs = std::filesystem;

namespace tlx::database {

namespace {

// A random source whose sequence depends only on the seed (the standard distributions may differ
// between libraries, so the few needed here are built on the generator's raw output).
class DemoRandom {
 public:
  explicit DemoRandom(uint32_t seed) : gen_(seed) {}
  // Uniform in (0, 1).
  double Uniform() { return (static_cast<double>(gen_()) + 0.5) / 4294967296.0; }
  double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  int IntBetween(int lo, int hi) { return lo + static_cast<int>(gen_() % static_cast<uint32_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform() < p; }
  double Normal() {
    if (spare_) {
      double v = *spare_;
      spare_.reset();
      return v;
    }
    double u1 = Uniform(), u2 = Uniform();
    double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * std::numbers::pi * u2);
    return r * std::cos(2.0 * std::numbers::pi * u2);
  }

 private:
  std::mt19937 gen_;
  std::optional<double> spare_;
};

// A drifting random walk in logarithms whose drift changes at random intervals: trends and their
// reversals. `Push` turns the current trend towards a direction when the walk is near its bounds.
class TrendWalk {
 public:
  TrendWalk(double driftSpread, double volatility, int minRun, int maxRun)
      : driftSpread_(driftSpread), volatility_(volatility), minRun_(minRun), maxRun_(maxRun) {}

  double Step(DemoRandom& rng, double bias = 0) {
    if (runLeft_ <= 0) {
      drift_ = rng.Normal() * driftSpread_ + bias;
      runLeft_ = rng.IntBetween(minRun_, maxRun_);
    }
    --runLeft_;
    level_ += drift_ + rng.Normal() * volatility_;
    return level_;
  }
  void Push(double direction) {
    if (drift_ * direction <= 0) drift_ = direction * (std::fabs(drift_) + driftSpread_);
  }
  void Jump(double size) { level_ += size; }
  double Level() const { return level_; }

 private:
  double driftSpread_, volatility_;
  int minRun_, maxRun_;
  int runLeft_ = 0;
  double drift_ = 0;
  double level_ = 0;
};

const std::vector<DemoSector> kSectors = {
    {1, "CAPITAL GOODS", 1},          {2, "BUILDING MATERIALS", 1},     {4, "ELECTRICALS", 1},
    {5, "ELECTRONICS", 1},            {6, "MECHANICAL ENGINEERING", 1}, {8, "METALS & METAL FORMING", 1},
    {9, "MOTORS", 1},                 {21, "CONSUMER GROUP", 21},       {22, "BREWERS & DISTILLERS", 21},
    {25, "FOOD MANUFACTURING", 21},   {26, "FOOD RETAILING", 21},       {27, "HEALTH & HOUSEHOLD", 21},
    {29, "LEISURE", 21},              {32, "PUBLISHING & PRINTING", 21}, {34, "STORES", 21},
    {35, "TEXTILES", 21},             {40, "OTHER GROUPS", 40},         {41, "AGENCIES", 40},
    {42, "CHEMICALS", 40},            {43, "CONGLOMERATES", 40},        {44, "SHIPPING & TRANSPORT", 40},
    {45, "TELEPHONE NETWORKS", 40},   {49, "INDUSTRIAL GROUP", 49},     {51, "OIL & GAS", 51},
    {59, "500 SHARE INDEX", 59},      {61, "FINANCIAL GROUP", 61},      {62, "BANKS", 61},
    {65, "INSURANCE (LIFE)", 61},     {66, "INSURANCE (COMPOSITE)", 61}, {69, "PROPERTY", 61},
    {71, "INVESTMENT TRUSTS", 71},    {81, "MINING FINANCE", 81},       {91, "OVERSEAS TRADERS", 91},
    {99, "ALL SHARE INDEX", 99},
};

// A sector whose value follows the whole market (a group or an index of many sectors).
bool IsAggregate(const DemoSector& s) {
  return s.number == s.majorSector && s.number != 51 && s.number != 71 && s.number != 81 && s.number != 91;
}

struct NamedShare {
  const char* name;
  int sector;
};

const NamedShare kNamedShares[] = {
    {"ALBION BREWERIES", 22},        {"BRADSHAW ENGINEERING", 6},     {"CALEDONIAN MILLS", 35},
    {"DERWENT PROPERTIES", 69},      {"EASTGATE STORES", 34},         {"FENWICK CHEMICALS", 42},
    {"GRAMPIAN OIL & GAS", 51},      {"HARCOURT LIFE ASSURANCE", 65}, {"IRONBRIDGE METALS", 8},
    {"JARVIS MOTOR GROUP", 9},       {"KESTREL ELECTRONICS", 5},      {"LOMBARD INVESTMENT TRUST", 71},
    {"MERIDIAN FOODS", 25},          {"NORTHGATE BRICK", 2},          {"ORCHARD LEISURE", 29},
    {"PENNINE CARPETS", 35},         {"QUAYSIDE SHIPPING", 44},       {"REDFERN PUBLISHING", 32},
    {"SEVERN HOUSEHOLD", 27},        {"THAMESIDE BANK", 62},          {"ULSTER GENERAL INSURANCE", 66},
    {"VICTORIA HOTELS", 29},         {"WESSEX TELECOM", 45},          {"YARDLEY SUPERMARKETS", 26},
    {"ASHDOWN CABLES", 4},           {"BEACON ADVERTISING", 41},      {"CROWN HOLDINGS", 43},
    {"DUNMORE MINING", 81},          {"EMPIRE TRADING", 91},          {"FAIRFIELD PHARMACEUTICAL", 27},
    {"GLENDALE DISTILLERS", 22},     {"HIGHGATE ESTATES", 69},        {"INVICTA GEARS", 6},
    {"KINGSWAY DRAPERS", 34},        {"LANCASTER FOUNDRY", 8},        {"MARLOW SOFTWARE", 5},
    {"NEWCASTLE BREWERY", 22},       {"OAKWOOD BAKERIES", 25},        {"PORTLAND CEMENT WORKS", 2},
};

const char* const kPrefixes[] = {
    "ABBEY",   "ALDER",    "ARDEN",   "AVON",   "BARNET",   "BERWICK",   "BRUNEL",   "CAMDEN",   "CHILTERN",
    "CLYDE",   "COTSWOLD", "DORSET",  "EXMOOR", "FALCON",   "GALLOWAY",  "HADLEY",   "HAMPDEN",  "HEATH",
    "KELVIN",  "KENDAL",   "LINCOLN", "MALVERN", "MERSEY",  "NORFOLK",   "PEMBROKE", "PRIORY",   "RAVEN",
    "RIDGEWAY", "SALISBURY", "SHERWOOD", "SOLENT", "STRAND", "TRENT",    "TWEED",    "WAVERLEY", "WINDSOR",
};

struct SectorWord {
  int sector;
  const char* word;
};

const SectorWord kSectorWords[] = {
    {2, "BRICK"},       {4, "CABLES"},     {5, "ELECTRONICS"}, {6, "ENGINEERING"}, {8, "STEEL"},
    {9, "MOTORS"},      {22, "BREWERY"},   {25, "FOODS"},      {26, "STORES"},     {27, "HEALTHCARE"},
    {29, "HOTELS"},     {32, "PRESS"},     {34, "DRAPERS"},    {35, "TEXTILES"},   {41, "AGENCIES"},
    {42, "CHEMICALS"},  {43, "HOLDINGS"},  {44, "SHIPPING"},   {45, "TELECOM"},    {51, "PETROLEUM"},
    {62, "BANK"},       {65, "ASSURANCE"}, {66, "INSURANCE"},  {69, "ESTATES"},    {71, "TRUST"},
    {81, "MINING"},     {91, "TRADING"},
};

constexpr int kFtseSector = 99;

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(era * 400 + yoe + (m <= 2));
}

// 0 = Sunday .. 6 = Saturday.
int Weekday(int64_t days) { return static_cast<int>(((days % 7) + 7 + 4) % 7); }

std::string DateText(int64_t days) {
  int y, m, d;
  CivilFromDays(days, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d  ", d, m, ((y % 100) + 100) % 100);
  return buf;
}

// A price as a dealer would quote it: whole pence from 100p, half pence from 10p, tenths below.
float QuotedPrice(double pence) {
  pence = std::clamp(pence, 0.5, 2990.0);
  double q = pence >= 100 ? std::round(pence) : pence >= 10 ? std::round(pence * 2) / 2 : std::round(pence * 10) / 10;
  return static_cast<float>(q);
}

void PutRecord(std::string& file, int64_t record, int16_t value) {
  size_t offset = static_cast<size_t>(record - 1) * 2;
  if (file.size() < offset + 2) file.resize(offset + 2, '\0');
  file[offset] = static_cast<char>(value & 0xFF);
  file[offset + 1] = static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

}  // namespace

const std::vector<DemoSector>& DemoSectors() { return kSectors; }

std::vector<DemoShare> DemoShares(int count, uint32_t seed) {
  std::vector<DemoShare> shares;
  auto code = [seed](int i) { return 1000 + static_cast<int>((static_cast<uint32_t>(i) * 577u + seed * 7u) % 9000u); };
  std::set<std::string> used;
  for (int i = 1; i <= count; ++i) {
    DemoShare s;
    if (i == 1) {
      s.name = "FTSE 100 INDEX";
      s.sector = kFtseSector;
    } else if (i - 2 < static_cast<int>(std::size(kNamedShares))) {
      s.name = kNamedShares[i - 2].name;
      s.sector = kNamedShares[i - 2].sector;
    } else {
      // Generated names: a place or emblem and the trade of the sector, each pair used once.
      DemoRandom rng(seed * 7919u + static_cast<uint32_t>(i));
      for (;;) {
        const SectorWord& w = kSectorWords[rng.IntBetween(0, static_cast<int>(std::size(kSectorWords)) - 1)];
        std::string name = std::string(kPrefixes[rng.IntBetween(0, static_cast<int>(std::size(kPrefixes)) - 1)]) +
                           " " + w.word;
        if (used.count(name)) continue;
        s.name = name;
        s.sector = w.sector;
        break;
      }
    }
    used.insert(s.name);
    s.indexCode = code(i);
    shares.push_back(s);
  }
  return shares;
}

std::vector<std::string> DemoPeriodDates(const DemoOptions& o) {
  int64_t last = DaysFromCivil(o.lastDate.year, o.lastDate.month, o.lastDate.day);
  std::vector<int64_t> days;
  if (o.daily) {
    while (Weekday(last) == 0 || Weekday(last) == 6) --last;
    for (int64_t d = last; static_cast<int>(days.size()) < o.periods; --d) {
      if (Weekday(d) != 0 && Weekday(d) != 6) days.push_back(d);
    }
  } else {
    while (Weekday(last) != 5) --last;
    for (int p = 0; p < o.periods; ++p) days.push_back(last - 7 * p);
  }
  std::vector<std::string> texts;
  for (auto it = days.rbegin(); it != days.rend(); ++it) texts.push_back(DateText(*it));
  return texts;
}

void WriteDemoSystem(const fs::path& dir, const DemoOptions& o) {
  if (o.shares < 1 || o.shares > shell::kMaxShares) throw std::invalid_argument("shares must be 1..128");
  if (o.periods < 1 || o.periods > shell::kMaxPeriods) throw std::invalid_argument("periods must be 1..520");
  fs::create_directories(dir);
  platform::DataDir data(dir);

  // Per-period scale: a week, or a fifth of one for trading days.
  const double scale = o.daily ? 1.0 / 5.0 : 1.0;
  const double volScale = std::sqrt(scale);
  const int runScale = o.daily ? 5 : 1;
  DemoRandom rng(o.seed);

  // The market, each sector's own movement, each share's own movement.
  TrendWalk market(0.004 * scale, 0.02 * volScale, 8 * runScale, 40 * runScale);
  const double ftseBase = rng.Between(1900, 2300);
  std::vector<TrendWalk> sectorWalks;
  std::vector<double> sectorBase;
  for (size_t k = 0; k < kSectors.size(); ++k) {
    sectorWalks.emplace_back(0.003 * scale, (IsAggregate(kSectors[k]) ? 0.002 : 0.012) * volScale, 6 * runScale,
                             30 * runScale);
    sectorBase.push_back(rng.Between(250, 1500));
  }
  auto sectorIndex = [](int number) {
    for (size_t k = 0; k < kSectors.size(); ++k) {
      if (kSectors[k].number == number) return k;
    }
    return size_t{0};
  };

  std::vector<DemoShare> shares = DemoShares(o.shares, o.seed);
  struct ShareModel {
    double base, beta;
    size_t sector;
    TrendWalk own;
  };
  std::vector<ShareModel> models;
  for (int i = 1; i < o.shares; ++i) {
    const DemoShare& s = shares[static_cast<size_t>(i)];
    // Prices from a few tens of pence to well over a thousand, spread evenly in logarithms.
    double base = std::exp(rng.Between(std::log(25.0), std::log(1400.0)));
    models.push_back({base, rng.Between(0.6, 1.4), sectorIndex(s.sector),
                      TrendWalk(0.004 * scale, 0.028 * volScale, 5 * runScale, 30 * runScale)});
  }

  std::string db, dbsec, dates, nam, snam;
  std::vector<std::string> dateTexts = DemoPeriodDates(o);
  for (int p = 1; p <= o.periods; ++p) {
    market.Step(rng);
    // The index turns before it leaves its usual range, and is held back when it goes beyond.
    double ftse = ftseBase * std::exp(market.Level());
    if (ftse > 2450) market.Push(-1);
    if (ftse < 1850) market.Push(+1);
    if (ftse > 2600) market.Jump(-0.5 * std::log(ftse / 2600));
    if (ftse < 1750) market.Jump(-0.5 * std::log(ftse / 1750));
    const double m = market.Level();
    ftse = ftseBase * std::exp(m);
    PutRecord(db, BlockRecordNo(1, p), StoredPrice(static_cast<float>(std::round(ftse * 10) / 10), 0));

    for (size_t k = 0; k < kSectors.size(); ++k) {
      double level = sectorWalks[k].Step(rng);
      if (level > 0.5) sectorWalks[k].Push(-1);
      if (level < -0.5) sectorWalks[k].Push(+1);
      double value = std::clamp(sectorBase[k] * std::exp(m + level), 1.0, 30000.0);
      bool missing = p > 1 && p < o.periods && rng.Chance(0.002);
      PutRecord(dbsec, BlockRecordNo(kSectors[k].number, p),
                missing ? 0 : StoredSectorValue(static_cast<float>(std::round(value)), 0));
    }

    for (size_t i = 0; i < models.size(); ++i) {
      ShareModel& sm = models[i];
      sm.own.Step(rng);
      // Now and then a bid or a profit warning.
      if (rng.Chance(0.004 * scale)) sm.own.Jump((rng.Chance(0.5) ? 1 : -1) * rng.Between(0.08, 0.25));
      double price = sm.base * std::exp(sm.beta * m + sectorWalks[sm.sector].Level() + sm.own.Level());
      if (price > 2600) sm.own.Push(-1);
      if (price < 8) sm.own.Push(+1);
      bool missing = p > 1 && p < o.periods && rng.Chance(0.004);
      PutRecord(db, BlockRecordNo(static_cast<int>(i) + 2, p), missing ? 0 : StoredPrice(QuotedPrice(price), 0));
    }

    std::string d = dateTexts[static_cast<size_t>(p - 1)];
    d.resize(kDateRecordLength, ' ');
    dates += d;
  }

  for (const DemoShare& s : shares) {
    std::array<uint8_t, kShareRecordLength> buf{};
    EncodeShareRecord(MakeShareRecord(s.name, static_cast<float>(s.sector), static_cast<float>(s.indexCode), 0, 0), {},
                      buf.data());
    nam.append(reinterpret_cast<const char*>(buf.data()), buf.size());
  }
  for (int k = 1; k <= 99; ++k) {
    SectorRecord r;
    for (const DemoSector& s : kSectors) {
      if (s.number == k) r = {s.name, static_cast<int16_t>(s.majorSector)};
    }
    std::array<uint8_t, kSectorRecordLength> buf{};
    EncodeSectorRecord(r, buf.data());
    snam.append(reinterpret_cast<const char*>(buf.data()), buf.size());
  }

  data.WriteAllAtomic(kPriceFile, db);
  data.WriteAllAtomic(kSectorFile, dbsec);
  data.WriteAllAtomic(kDateFile, dates);
  data.WriteAllAtomic(kShareCatalogue, nam);
  data.WriteAllAtomic(kSectorCatalogue, snam);

  // PARAM.T through the program's own parameter module.
  frontend::HeadlessFrontEnd fe;
  platform::FixedClock clock(o.lastDate);
  platform::Machine machine(fe, clock, dir, std::nullopt);
  shell::Tlx t(machine);
  t.SysParam = shell::NewSystemParams({o.daily});
  t.ShareCount() = static_cast<float>(o.shares);
  t.CurrentPeriod() = static_cast<float>(o.periods);
  t.Installed() = 1;
  t.GraphMode() = 9;
  t.Param(shell::kSlotDailyMode) = o.daily ? 1.0f : 0.0f;
  shell::SaveParams(t);
}

std::vector<fs::path> SystemFilesIn(const fs::path& dir) {
  static const char* const kNames[] = {"PARAM.T", "date.T", "DB.T",   "DBSEC.T", "NAM.T",  "SNAM.T",
                                       "SIG1.T",  "SIG2.T", "SIG3.T", "SIG4.T",  "SIG5.T", "SIG6.T",
                                       "SIG7.T",  "SIG8.T", "BETA.T", "namfUN.T", "tpnam.T", "TPORT.T",
                                       "ttemp.t"};
  std::vector<fs::path> found;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return found;
  for (const char* name : kNames) {
    fs::path p = platform::ResolveCaseInsensitive(dir, name);
    if (fs::exists(p, ec)) found.push_back(p);
  }
  return found;
}

}  // namespace tlx::database
