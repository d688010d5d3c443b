// The program's state: the platform it runs on, the persisted system parameters and the shared
// arrays and variables that every subsystem reads and writes. One instance per run (or per test).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "shell/text_kit.h"

namespace tlx::shell {

inline constexpr int kMaxShares = 128;
inline constexpr int kMaxPeriods = 520;
inline constexpr int kParamSlots = 60;

// The price update's own state, kept between its calls across the graph pauses.
struct UpdateRunState {
  int period = 0;           // n, the period being added
  int share = 0;            // the share whose analysis ended with the last pause
  std::string dateText;     // the date text of period n, 10 characters
  bool replication = false; // period n is made by copying period n - 1
  float ftseReference = 0;  // F_Y: the FTSE 100 one reference interval back
  float ftseNow = 0;        // F_P: the FTSE 100 of period n
  int rankingCount = 100;   // the sector ranking's counter: entry i at PriceSeries 100 + i, 200 + i
  // The colours of the update's boxes and printer reminder: the main menu's until the procedure
  // choice takes the colours its texts are printed in.
  TextStyle screenStyle{14, 1};
};

struct Tlx {
  explicit Tlx(platform::Machine& machine) : m(machine) {}
  Tlx(const Tlx&) = delete;
  Tlx& operator=(const Tlx&) = delete;

  platform::Machine& m;

  // Persisted parameters, slots 1..60 (slot 0 unused).
  std::array<float, kParamSlots + 1> SysParam{};

  // One share's (or sector's) prices by period, in pence; also scratch.
  std::array<float, kMaxPeriods + 1> PriceSeries{};
  // Per share, index 1..128.
  std::array<float, kMaxShares + 1> ShareSectorNo{};
  std::array<float, kMaxShares + 1> ShareIndexCode{};
  std::array<float, kMaxShares + 1> SharesHeld{};
  std::array<float, kMaxShares + 1> HoldingCost{};
  // Indicator values of the last 50 periods for the graph, two columns per period.
  std::array<std::array<float, 101>, 16> GraphSignals{};
  std::array<float, 101> FtseWindow{};
  std::array<float, 12> ComponentSignal{};
  std::array<float, 12> IndicatorValue{};
  std::array<float, kMaxPeriods + 1> TrendUpHistory{};
  std::array<float, kMaxPeriods + 1> TrendDownHistory{};
  std::array<std::array<float, 4>, 12> SignalCounts{};
  std::array<float, 53> Ma25Series{};
  std::array<int16_t, 791> GraphBuffer{};
  UpdateRunState Update;

  // Shared variables.
  int ShareNo = 0;
  std::string ShareName;
  std::string PeriodUnit = "Week";
  std::string PeriodDate;
  // The date (DD/MM/YY) given to the price update made in this run; empty while none was made.
  std::string UpdateDate;
  std::string VersionText = "ver 3.1";
  int MenuChoice = 0;
  int SystemChoice = 0;
  int RunMode = 0;
  int RevisionChoice = 0;
  int ListCount = 0;
  int ListMode = 0;

  // Convenience access to the platform.
  platform::ScreenConsole& Out() { return m.console; }
  platform::PrinterConsole& Lpt() { return m.lprint; }
  platform::Keyboard& Keys() { return m.keyboard; }
  platform::DataDir& Dir() { return m.dir; }

  // Slot 20 = 1: daily mode.
  bool Daily() const { return SysParam[20] == 1.0f; }
  int Shares() const { return static_cast<int>(SysParam[1]); }
  int Period() const { return static_cast<int>(SysParam[2]); }
};

}  // namespace tlx::shell
