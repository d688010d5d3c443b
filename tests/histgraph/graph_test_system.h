// A small system for the graph tests: shares with the prices a test gives, sector values, signal
// records and sector names written where a test wants them, and a headless machine to run on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/errors.h"
#include "core/params.h"
#include "signals/signal_file.h"
#include "support/test_system.h"
#include "support/headless_machine.h"

namespace tlx::histgraph::testing {

class GraphTest : public ::testing::Test {
 protected:
  // Shares 1..shares over `periods` periods with stored prices stored(share, period) (tenths); share s
  // is in sector 1 + s % 5; sectors 1..5 are in use and named "SECTOR k".
  void MakeSystem(int shares, int periods, std::function<int16_t(int, int)> stored) {
    tlx::testing::TestSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.params = {{7, 10.0f}, {5, 10.0f}, {6, 26.0f}};
    sys.stored = std::move(stored);
    tlx::testing::WriteTestSystem(m.dir.Path(), sys);
    shell::LoadParams(t);
    for (int k = 1; k <= 5; ++k) {
      database::SectorRecord r;
      r.name = "SECTOR " + std::to_string(k);
      r.name.resize(24, ' ');
      r.majorSector = static_cast<int16_t>(k);
      database::WriteSectorRecordAt(t.Dir(), k, r);
    }
    for (int s = 1; s <= shares; ++s) {
      t.ShareNo = s;
      database::ReadShareRecord(t);
    }
  }

  void SetSector(int sector, int period, float value) { database::WriteSectorValue(t, sector, period, value); }
  void SetPrice(int share, int period, float price) { database::WritePrice(t, share, period, price); }
  // Share `share` suppressed (index code 0) in its catalogue record and the arrays, named "SHARE n".
  void Suppress(int share) {
    t.ShareNo = share;
    database::ReadShareRecord(t);
    t.ShareIndexCode[static_cast<size_t>(share)] = 0;
    database::WriteShareRecord(t, share, "SHARE " + std::to_string(share));
  }
  // Sector `sector` not in use (major sector 0), named "UNUSED".
  void SectorNotInUse(int sector) {
    database::SectorRecord unused;
    unused.name = "UNUSED";
    database::WriteSectorRecordAt(t.Dir(), sector, unused);
  }

  // Writes a signal record of every period 1..periods of a share from fields(period, field) (values as
  // readers see them: tenths divided by 10, fields 7, 8, 9 as stored).
  void SetSignals(int share, int periods, const std::function<float(int, int)>& fields) {
    signals::SignalChannel channel(t.Dir());
    signals::OpenSignalFile(channel, signals::SignalBlock(share));
    for (int p = 1; p <= periods; ++p) {
      signals::SignalRecord r;
      for (int f = 1; f <= signals::kSignalFields; ++f) r.Set(f, fields(p, f), channel.PriceUnit(share));
      channel.Write(share, p, r);
    }
  }

  // Runs `routine` on the script; true when it returned, false when the script ran out first.
  bool Run(std::string_view script, const std::function<void()>& routine) { return m.Run(script, routine); }

  // The text screen now, row r (0-based).
  std::string Row(int r) const { return m.Row(r); }
  bool ScreenHas(std::string_view text) const {
    for (int r = 0; r < 25; ++r) {
      if (m.Row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }

  tlx::testing::HeadlessMachine m;
  shell::Tlx& t = m.t;
};

}  // namespace tlx::histgraph::testing
