// The one builder of small data directories for the tests: PARAM.T, NAM.T, DB.T and date.T of an
// installed system whose prices follow a deterministic random walk (or any rule a test gives), with
// the names, sectors, index codes and dates a test may choose.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "database/catalogue.h"
#include "platform/number_format.h"
#include "core/params.h"

namespace tlx::testing {

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void PutInt16(std::string& bytes, size_t offset, int16_t v) {
  bytes[offset] = static_cast<char>(v & 0xFF);
  bytes[offset + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

inline int16_t Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// Stored prices (tenths of a penny) of a random walk: each share starts at its own level (from a
// few pence to a few thousand, so the printed prices differ in length) and moves by up to about
// 4 % a period, with now and then an unchanged price.
class RandomWalk {
 public:
  explicit RandomWalk(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::vector<int16_t> Share(int periods) {
    std::vector<int16_t> out(static_cast<size_t>(periods) + 1, 0);
    const int levels[] = {15, 95, 480, 1000, 2500, 9990, 15000, 30000};
    int v = levels[Next() % 8] + static_cast<int>(Next() % 50);
    for (int p = 1; p <= periods; ++p) {
      uint32_t r = Next();
      if (r % 7 != 0) {
        int step = static_cast<int>(v * 0.04 * (static_cast<double>((r >> 8) % 2001) / 1000.0 - 1.0));
        v += step == 0 ? ((r >> 4) % 2 == 0 ? 1 : -1) : step;
      }
      v = std::max(1, std::min(v, 32767));
      out[static_cast<size_t>(p)] = static_cast<int16_t>(v);
    }
    return out;
  }

 private:
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t state_;
};

struct TestSystem {
  int shares = 20;
  int periods = 156;
  bool daily = false;
  uint32_t seed = 1;
  std::set<int> suppressed;
  // Parameter slots set on top of those of a new system (slots 1, 2, 17 and 18 are set anyway).
  std::vector<std::pair<int, float>> params;
  // The stored price of a share at a period; the random walk when not given.
  std::function<int16_t(int share, int period)> stored;
  // The name, sector and index code of a share and the date text of a period; ShareName, 1 + s % 5,
  // 1000 + s (0 for a suppressed share) and PeriodDateText when not given.
  std::function<std::string(int share)> name;
  std::function<int16_t(int share)> sector;
  std::function<int16_t(int share)> indexCode;
  std::function<std::string(int period)> date;
};

inline std::string ShareName(int s) {
  std::string name = "SHARE " + std::to_string(s);
  name.resize(24, ' ');
  return name;
}

// The date text of period p in a test system (10 characters).
inline std::string PeriodDateText(int p) {
  std::string d = std::to_string(1 + p % 28) + "/" + std::to_string(1 + p % 12) + "/" + std::to_string(80 + p / 52);
  d.resize(10, ' ');
  return d;
}

inline void WriteTestSystem(const std::filesystem::path& dir, const TestSystem& sys) {
  std::filesystem::create_directories(dir);
  std::array<float, 61> slots = shell::NewSystemParams({sys.daily});
  slots[1] = static_cast<float>(sys.shares);
  slots[2] = static_cast<float>(sys.periods);
  slots[17] = 1;
  slots[18] = 9;
  for (auto [slot, value] : sys.params) slots[slot] = value;
  std::string param;
  for (int i = 1; i <= 60; ++i) param += platform::NumberTextBare(slots[i]) + "\r\n";
  WriteBytes(dir / "PARAM.T", param);

  std::string nam(static_cast<size_t>(sys.shares) * database::kShareRecordLength, '\0');
  for (int s = 1; s <= sys.shares; ++s) {
    database::ShareRecord r;
    r.name = sys.name ? sys.name(s) : ShareName(s);
    r.sectorNo = sys.sector ? sys.sector(s) : static_cast<int16_t>(1 + s % 5);
    r.indexCode = sys.suppressed.count(s) ? int16_t{0} : sys.indexCode ? sys.indexCode(s) : static_cast<int16_t>(1000 + s);
    database::EncodeShareRecord(r, {}, reinterpret_cast<uint8_t*>(nam.data()) + (s - 1) * database::kShareRecordLength);
  }
  WriteBytes(dir / "NAM.T", nam);

  std::string db(static_cast<size_t>(sys.shares) * 1040, '\0');
  RandomWalk walk(sys.seed);
  for (int s = 1; s <= sys.shares; ++s) {
    std::vector<int16_t> series = walk.Share(sys.periods);
    for (int p = 1; p <= sys.periods; ++p) {
      int16_t v = sys.stored ? sys.stored(s, p) : series[static_cast<size_t>(p)];
      PutInt16(db, static_cast<size_t>((s - 1) * 520 + p - 1) * 2, v);
    }
  }
  WriteBytes(dir / "DB.T", db);

  std::string dates;
  for (int p = 1; p <= sys.periods; ++p) dates += sys.date ? sys.date(p) : PeriodDateText(p);
  WriteBytes(dir / "date.T", dates);
}

}  // namespace tlx::testing
