// The program's state: the platform it runs on, the persisted system parameters and the shared
// arrays and variables that every subsystem reads and writes. One instance per run (or per test).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/glyph_store.h"
#include "core/routine_calls.h"
#include "platform/machine.h"
#include "platform/version.h"
#include "core/text_kit.h"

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
  // The colours of the update's boxes and printer reminder: the main menu's until the procedure
  // choice takes the colours its texts are printed in.
  TextStyle screenStyle{14, 1};
  // The shares' names (ShareName's 15 characters; element s for share s), read from NAM.T in one run
  // when the share prices are first asked for; the per-share arrays were set from the same records.
  std::vector<std::string> shareNames;
};

// The slots of SysParam (PARAM.T line n is slot n) that the routines use by name.
enum ParamSlot : size_t {
  kSlotShares = 1,            // shares on the system
  kSlotPeriod = 2,            // the current period
  kSlotShortAverage = 5,      // the signal parameters, slots 5 .. 15 (signals/signal_params.h)
  kSlotLongAverage = 6,       // the long moving average's length
  kSlotChannelWidth = 7,      // channel width, per cent
  kSlotWeightedAlpha = 15,
  kSlotShareCapacity = 16,    // the most shares the system takes
  kSlotInstalled = 17,        // 1 once the first run has probed the graphics modes
  kSlotGraphMode = 18,        // the graph screen mode: 2, 8 or 9
  kSlotSubPortfolios = 19,    // sub-portfolios set up
  kSlotDailyMode = 20,        // 1 = daily, any other value = weekly
  kSlotUpdateProcedure = 24,  // the price update's procedure: 1 quick, 2 full review
  kSlotGraphAxis = 21,        // the graphs' vertical axis: 1 natural, 2 semi-logarithmic
  kSlotHardCopy = 22,         // a graph's hard copy: 1 wanted (drawn in mode 2), 2 not wanted
  kSlotPrintOption = 25,      // the print routine's listing: 1 prices, 2 with signals, 3 with values
  kSlotGraphCount = 29,       // the graphs drawn in a four-to-a-screen run
  kSlotBetas = 31,            // slots 31 .. 33: the three betas of the share last shown
  kSlotBetaForm = 34,         // the beta display: 1 beside the relative-price graph, else one line
  kSlotPrinterReminded = 39,  // 1 once the printer reminder has been shown in this run
  kSlotKeptAtStart = 46,      // the one working slot (21 .. 60) that start-up does not clear
};

// The run modes through which the main module and the price update take turns.
enum class RunMode : int {
  kIdle = 0,      // no update in progress
  kFreshStart = 1,  // the update starts with its date dialogue
  kSignals = 2,   // the signal generation runs
  kResume = 4,    // the update goes on after a graph pause
  kPause = 7,     // the update paused for the graph of ShareNo
  kGraphShown = 8,  // that graph has been shown; the pause goes on at the graph option menu
  kOver = 9,      // the update is over
};
// Whether the price update is paused for a graph (its share's data are then in the arrays).
inline bool InGraphPause(RunMode m) { return m == RunMode::kPause || m == RunMode::kGraphShown; }

// The main menu's choice codes (the routine each function key runs).
enum class MenuChoice : int {
  kNone = 0,
  kPriceUpdate = 1,    // F2
  kPrintRoutine = 3,   // F3
  kHistoricGraphs = 5, // F10
  kSignals = 6,        // F4
  kAddShares = 7,      // F5
  kRevision = 8,       // F6
  kPortfolio = 9,      // F7
  kBackup = 10,        // F8
  kImport = 11,        // F9
};

// What the share list (database::ShowShareNames) lists.
enum class ListMode : int {
  kShares = 0,                // shares in use, the suppressed ones left out
  kSharesWithSuppressed = 3,  // shares in use, the suppressed ones too
  kSectors = 4,               // the sectors of SNAM.T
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
  graphs::GlyphStore GraphBuffer{};
  UpdateRunState Update;
  // What a routine needs of another routine, handed in by the shell.
  RoutineCalls Calls;

  // Shared variables.
  int ShareNo = 0;
  std::string ShareName;
  std::string PeriodUnit = "Week";
  std::string PeriodDate;
  // The date (DD/MM/YY) given to the price update made in this run; empty while none was made.
  std::string UpdateDate;
  std::string VersionText = platform::kTitleVersion;
  shell::MenuChoice MenuChoice = shell::MenuChoice::kNone;
  int SystemChoice = 0;
  shell::RunMode RunMode = shell::RunMode::kIdle;
  int RevisionChoice = 0;
  int ListCount = 0;
  shell::ListMode ListMode = shell::ListMode::kShares;

  // Convenience access to the platform.
  platform::ScreenConsole& Out() { return m.console; }
  platform::PrinterConsole& Lpt() { return m.lprint; }
  platform::Keyboard& Keys() { return m.keyboard; }
  platform::DataDir& Dir() { return m.dir; }

  // The named slots of SysParam.
  float& Param(ParamSlot slot) { return SysParam[slot]; }
  float Param(ParamSlot slot) const { return SysParam[slot]; }
  float& ShareCount() { return SysParam[kSlotShares]; }
  float& CurrentPeriod() { return SysParam[kSlotPeriod]; }
  float ChannelWidth() const { return SysParam[kSlotChannelWidth]; }
  float ShareCapacity() const { return SysParam[kSlotShareCapacity]; }
  float& Installed() { return SysParam[kSlotInstalled]; }
  float& GraphMode() { return SysParam[kSlotGraphMode]; }
  float& SubPortfolios() { return SysParam[kSlotSubPortfolios]; }
  float& UpdateProcedure() { return SysParam[kSlotUpdateProcedure]; }
  float& PrintOption() { return SysParam[kSlotPrintOption]; }
  float& Beta(size_t i) { return SysParam[kSlotBetas + i]; }  // i = 0, 1, 2
  float ShortAverage() const { return SysParam[kSlotShortAverage]; }
  float LongAverage() const { return SysParam[kSlotLongAverage]; }
  float& GraphAxis() { return SysParam[kSlotGraphAxis]; }
  bool SemiLogAxis() const { return SysParam[kSlotGraphAxis] == 2.0f; }
  float& HardCopy() { return SysParam[kSlotHardCopy]; }
  float& GraphCount() { return SysParam[kSlotGraphCount]; }
  float& BetaForm() { return SysParam[kSlotBetaForm]; }
  float& PrinterReminded() { return SysParam[kSlotPrinterReminded]; }

  // The one rule of the system's mode: slot 20 = 1 is daily, any other value weekly.
  bool Daily() const { return SysParam[kSlotDailyMode] == 1.0f; }
  // The quick procedure of the price update (slot 24 = 1).
  bool QuickUpdate() const { return SysParam[kSlotUpdateProcedure] == 1.0f; }
  int Shares() const { return static_cast<int>(SysParam[kSlotShares]); }
  int Period() const { return static_cast<int>(SysParam[kSlotPeriod]); }
};

}  // namespace tlx::shell
