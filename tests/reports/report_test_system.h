// A small system for the report tests: shares with the prices a test gives, dated periods, signal
// records and sector data written where a test wants them, and the printer output split in lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/errors.h"
#include "reports/print_routine.h"
#include "core/params.h"
#include "signals/signal_file.h"
#include "support/test_system.h"
#include "support/headless_machine.h"
#include "support/text_lines.h"

namespace tlx::reports::testing {

using tlx::testing::PeriodDateText;

class ReportTest : public ::testing::Test {
 protected:
  void MakeSystem(int shares, int periods, std::function<int16_t(int, int)> stored, bool daily = false) {
    tlx::testing::TestSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.daily = daily;
    sys.params = {{7, 5.0f}};
    sys.stored = std::move(stored);
    tlx::testing::WriteTestSystem(m.dir.Path(), sys);
    shell::LoadParams(t);
  }

  void SetSignal(int share, int period, int field, int16_t stored) {
    signals::SignalChannel channel(t.Dir());
    signals::OpenSignalFile(channel, signals::SignalBlock(share));
    signals::SignalRecord r = channel.Read(share, period);
    r[field] = stored;
    channel.Write(share, period, r);
  }

  // Runs the routine on the script; true when it returned (false when the script ran out first).
  // Printed() then holds what this run printed.
  bool Run(std::string_view script) {
    printedFrom_ = m.machine.printer.Printed().size();
    return m.Run(script, [&] { PriceSignalPrintRoutine(t); });
  }

  std::string Printed() { return m.machine.printer.Printed().substr(printedFrom_); }

  // The printed lines without their carriage return and line feed.
  std::vector<std::string> PrintedLines() {
    std::vector<std::string> lines;
    const std::string p = Printed();
    size_t start = 0;
    for (size_t end; (end = p.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(p.substr(start, end - start));
    }
    if (start < p.size()) lines.push_back(p.substr(start));
    return lines;
  }

  // The dumped screen of the given name as lines.
  std::vector<std::string> Screen(std::string_view name) {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name != name) continue;
      std::vector<std::string> lines;
      std::istringstream in(d.text);
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      return lines;
    }
    return {};
  }

  tlx::testing::HeadlessMachine m;
  shell::Tlx& t = m.t;
  size_t printedFrom_ = 0;
};

// Characters `length` from 1-based column `col` of a line (blanks past its end).
inline std::string At(const std::string& line, int col, size_t length) {
  std::string padded = line;
  padded.resize(static_cast<size_t>(col - 1) + length + 1, ' ');
  return padded.substr(static_cast<size_t>(col - 1), length);
}

using tlx::testing::Trimmed;

inline bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// The title lines of the listings as printed at 09:30:00 on 22 December 2026.
inline const std::string kPriceTitle =
    std::string(9, ' ') + "Complete Price History Print" + std::string(19, ' ') + "12-22-2026    09:30:00";
inline const std::string kSectorTitle =
    std::string(8, ' ') + "Complete Sector Index History Print" + std::string(27, ' ') + "12-22-2026    09:30:00";

}  // namespace tlx::reports::testing
