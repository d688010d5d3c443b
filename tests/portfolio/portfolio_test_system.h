// A small system for the portfolio tests: dated periods, named shares with prices, and helpers to
// set holdings and stored prices and to read the screen and the catalogue back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/errors.h"
#include "core/params.h"
#include "core/tlx.h"
#include "support/headless_machine.h"
#include "support/routine_system.h"
#include "support/test_system.h"

namespace tlx::portfolio {

// A line built from texts placed at 1-based columns, blank-filled in between.
inline std::string Cols(std::initializer_list<std::pair<int, std::string>> items) {
  std::string s;
  for (const auto& [col, text] : items) {
    if (static_cast<int>(s.size()) < col - 1) s.resize(static_cast<size_t>(col - 1), ' ');
    s += text;
  }
  return s;
}

// The date of a period as date.T keeps it (10 characters).
using tlx::testing::StoredDateFor;

class PortfolioSystem : public ::testing::Test {
 protected:
  // `shares` shares "SHARE 001".. (sector 4, index code 1000 + n, nothing held), each with the stored
  // price 1000 (100p) in every one of `periods` dated periods.
  void MakeSystem(int shares, int periods, bool daily = false) {
    tlx::testing::TestSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.daily = daily;
    sys.params = {{17, 0.0f}, {18, 2.0f}, {39, 1.0f}};  // printer reminder already shown
    sys.stored = [](int, int) { return int16_t{1000}; };
    sys.name = [](int s) {
      char name[32];
      std::snprintf(name, sizeof name, "SHARE %03d", s);
      return std::string(name);
    };
    sys.sector = [](int) { return int16_t{4}; };
    sys.indexCode = [](int s) { return static_cast<int16_t>(1000 + s); };
    sys.date = StoredDateFor;
    tlx::testing::WriteTestSystem(m.dir.Path(), sys);
    shell::LoadParams(t);
    for (int s = 1; s <= shares; ++s) {
      t.ShareNo = s;
      database::ReadShareRecord(t);
    }
    t.PeriodDate = StoredDateFor(periods);
  }

  void SetStored(int share, int period, int16_t stored) {
    database::PriceFile(t.Dir()).File().WriteInt16(database::BlockRecordNo(share, period), stored);
  }
  // The share's holding in NAM.T and in memory.
  void SetHolding(int share, int16_t held, int16_t cost) {
    database::ShareRecord r = database::ReadShareRecordAt(t.Dir(), share);
    r.holding = held;
    r.cost = cost;
    database::WriteShareRecordAt(t.Dir(), share, r);
    t.SharesHeld[static_cast<size_t>(share)] = held;
    t.HoldingCost[static_cast<size_t>(share)] = cost;
  }
  database::ShareRecord Record(int share) { return database::ReadShareRecordAt(t.Dir(), share); }

  // Runs `routine` on the script; true when it returned before the script ran out.
  template <typename Routine>
  bool Run(std::string_view script, Routine routine) {
    return m.Run(script, routine);
  }

  // 1-based row of the current screen, right-trimmed (CP437 bytes).
  std::string Row(int row) {
    std::string s = m.Row(row - 1);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // Text at a 1-based row and column of the current screen.
  std::string At(int row, int col, size_t length) {
    std::string s = m.Row(row - 1);
    s.resize(80, ' ');
    return s.substr(static_cast<size_t>(col - 1), length);
  }
  const std::string& Printed() { return m.machine.printer.Printed(); }

  testing::HeadlessMachine m;
  shell::Tlx& t = m.t;
};

}  // namespace tlx::portfolio
