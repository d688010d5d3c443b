// Small systems written through the program state of an in-process routine test: the parameters,
// the dated periods, the share records and the prices a test chooses, and the parameters read back
// as the next start reads them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "core/params.h"
#include "core/tlx.h"
#include "platform/machine.h"

namespace tlx::testing {

// The date text of period p in the routine tests' systems: "dd/mm/24", 28 periods a month.
inline std::string DateFor(int p) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/24", (p - 1) % 28 + 1, (p - 1) / 28 % 12 + 1);
  return buf;
}

// The same date as date.T keeps it, blank-filled to 10 characters.
inline std::string StoredDateFor(int p) {
  std::string d = DateFor(p);
  d.resize(10, ' ');
  return d;
}

struct RoutineSystem {
  int shares = 1;
  int periods = 1;
  bool daily = false;
  // Parameter slots set on top of those of a new system (slots 1 and 2 are set anyway).
  std::vector<std::pair<int, float>> params;
  // Whether date.T dates the periods (DateFor).
  bool dated = true;
  // The record of a share in NAM.T.
  std::function<database::ShareRecord(int share)> share;
  // The price of a share at a period, written as the price file stores it at the share's unit; or,
  // when `stored` is given instead, the stored value itself.
  std::function<float(int share, int period)> price;
  std::function<int16_t(int share, int period)> stored;
};

// Writes PARAM.T (saved from t.SysParam), date.T, NAM.T and DB.T of `sys` into t's directory.
inline void MakeRoutineSystem(shell::Tlx& t, const RoutineSystem& sys) {
  t.SysParam = shell::NewSystemParams({sys.daily});
  t.SysParam[1] = static_cast<float>(sys.shares);
  t.SysParam[2] = static_cast<float>(sys.periods);
  for (auto [slot, value] : sys.params) t.SysParam[static_cast<size_t>(slot)] = value;
  shell::SaveParams(t);
  if (sys.dated) {
    database::PeriodCalendar calendar(t.Dir());
    for (int p = 1; p <= sys.periods; ++p) calendar.Write(p, DateFor(p));
  }
  database::PriceFile prices(t.Dir());
  for (int s = 1; s <= sys.shares; ++s) {
    database::WriteShareRecordAt(t.Dir(), s, sys.share(s));
    for (int p = 1; p <= sys.periods; ++p) {
      if (sys.stored) prices.File().WriteInt16(database::BlockRecordNo(s, p), sys.stored(s, p));
      else prices.WritePrice(s, p, sys.price(s, p));
    }
  }
}

// A parameter slot as PARAM.T holds it now (read into a program state of its own).
inline float SavedParam(platform::Machine& machine, int slot) {
  shell::Tlx fresh(machine);
  shell::LoadParams(fresh);
  return fresh.SysParam[static_cast<size_t>(slot)];
}

}  // namespace tlx::testing
