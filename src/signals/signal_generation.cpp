#include "signals/signal_generation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/number_format.h"
#include "platform/rounding.h"
#include "shell/text_kit.h"
#include "shell/tlx.h"
#include "signals/indicators.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"
#include "signals/signal_params.h"

namespace tlx::signals {
namespace {

struct MenuLine {
  int row;
  const char* text;
};

constexpr MenuLine kMenuLines[] = {
    {12, "Finish                               F1"}, {13, "Moving Average System                F2"},
    {14, "Long Term Channel System             F3"}, {15, "Trend Movement System                F4"},
    {16, "Relative Strength Index              F5"}, {17, "Weighted MAV Filter                  F8"},
    {18, "All Indices                          F9"},
};

constexpr int kAllIndices = 6;

bool Runs(int choice, int pass) { return choice == pass || choice == kAllIndices; }

// The date text of a period; a period before the first has no date and shows as blanks.
std::string PeriodDateOf(shell::Tlx& t, int period) {
  if (period < 1) return std::string(database::kDateRecordLength, ' ');
  database::ReadPeriodDate(t, period);
  return t.PeriodDate;
}

// Takes every key waiting at the keyboard, so that an Esc among them abandons the run, and puts the
// others back for the reads to come.
void PollForEscape(platform::Keyboard& keys) {
  std::vector<platform::KeyEvent> waiting;
  while (auto k = keys.Poll()) waiting.push_back(*k);
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) keys.Unread(*it);
}

// ---- progress lines ----
//
// Each period of a share writes a progress line at a fixed place of the screen: the prices being
// retrieved on row 4, and one line per pass on rows 6, 8 and 10. A line overwrites the one before
// it at the same place but leaves whatever a longer earlier line wrote beyond its end. Nothing reads
// the keyboard (and so nothing shows the screen) while a share is worked on, so the lines that are
// overwritten entirely before the share's "completed" line are never seen: only the lines that
// reach beyond every later line on their row are written, in their order, which leaves the screen
// exactly as writing every line would.

// The printed length of a whole number 0 .. 9999999: a blank, the digits, a blank.
int PrintedIntegerLength(int v) {
  int digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits + 2;
}

enum class PassLine { kMav, kChannel, kTrend, kRsi, kWeighted };

struct PassGroup {
  PassLine kind;
  PassPeriods periods;
};

class ShareProgress {
 public:
  ShareProgress(shell::Tlx& t, int systemChoice, int share) : t_(t), choice_(systemChoice), share_(share) {}

  std::string RetrieveLine(int period, float price) const {
    return "Retreive Prices" + platform::PrintedNumber(static_cast<float>(RecordOf(period))) +
           platform::PrintedNumber(static_cast<float>(period)) + platform::PrintedNumber(price);
  }

  std::string PassText(PassLine kind, int period) const {
    std::string head;
    switch (kind) {
      case PassLine::kMav: head = MavHead(1); break;
      case PassLine::kChannel: head = MavHead(2); break;
      case PassLine::kWeighted: head = MavHead(8); break;
      case PassLine::kTrend: head = "Signal Generation for Trend Index  " + t_.PeriodUnit; break;
      case PassLine::kRsi: head = "Signal Generation for RSI  " + t_.PeriodUnit; break;
    }
    return head + platform::PrintedNumber(static_cast<float>(period)) +
           platform::PrintedNumber(static_cast<float>(share_)) + t_.ShareName;
  }

  static int RowOf(PassLine kind) {
    switch (kind) {
      case PassLine::kTrend: return 8;
      case PassLine::kRsi: return 10;
      default: return 6;
    }
  }

  void Draw(int row, const std::string& text) {
    t_.Out().Locate(row, 6);
    t_.Out().Text(text).NewLine();
  }

  // The retrieval lines of periods 1..n; `printedLength[p]` is the printed length of P(p).
  void DrawRetrieval(const PriceHistory& price, const std::array<uint8_t, kSeriesLength>& printedLength,
                     int maxPrinted, int n) {
    std::vector<int> shown;
    int longestLater = 0;
    constexpr int kHead = 15;  // "Retreive Prices"
    for (int p = n; p >= 1; --p) {
      const int numbers = PrintedIntegerLength(static_cast<int>(RecordOf(p))) + PrintedIntegerLength(p);
      const int length = kHead + numbers + printedLength[static_cast<size_t>(p)];
      if (length > longestLater) {
        shown.push_back(p);
        longestLater = length;
      }
      // No earlier line can be longer than this bound.
      if (longestLater >= kHead + numbers + maxPrinted) break;
    }
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) Draw(4, RetrieveLine(*it, price[static_cast<size_t>(*it)]));
  }

  // The pass lines, the passes in the order they ran. Within a pass only the last period's line can
  // be the longest (the period number grows, the rest stays).
  void DrawPasses(const std::vector<PassGroup>& groups) {
    std::array<int, 26> longestLater{};
    std::vector<size_t> shown;
    for (size_t g = groups.size(); g-- > 0;) {
      const PassGroup& group = groups[g];
      if (group.periods.Empty()) continue;
      const int row = RowOf(group.kind);
      const int length = static_cast<int>(PassText(group.kind, group.periods.last).size());
      if (length > longestLater[static_cast<size_t>(row)]) {
        shown.push_back(g);
        longestLater[static_cast<size_t>(row)] = length;
      }
    }
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      const PassGroup& group = groups[*it];
      Draw(RowOf(group.kind), PassText(group.kind, group.periods.last));
    }
  }

 private:
  int64_t RecordOf(int period) const {
    return static_cast<int64_t>(database::kPeriodsPerBlock) * (share_ - 1) + period;
  }
  std::string MavHead(int code) const {
    return "Signal Generation for mav" + platform::PrintedNumber(static_cast<float>(choice_)) +
           platform::PrintedNumber(static_cast<float>(code)) + t_.PeriodUnit;
  }

  shell::Tlx& t_;
  int choice_;
  int share_;
};

}  // namespace

ShareRecordReader::ShareRecordReader(const platform::DataDir& dir)
    : file_(std::make_unique<platform::RecordFile>(dir.Resolve(database::kShareCatalogue),
                                                   database::kShareRecordLength)),
      units_(database::UnitTable::Load(dir)) {}

ShareRecordReader::~ShareRecordReader() = default;

void ShareRecordReader::Read(shell::Tlx& t) {
  std::array<uint8_t, database::kShareRecordLength> buf{};
  file_->Read(t.ShareNo, buf);
  const database::ShareRecord r = database::DecodeShareRecord(buf.data(), units_.Of(t.ShareNo));
  t.ShareName = r.name.substr(0, database::kShareNameShown);
  if (t.ShareNo >= 1 && t.ShareNo <= shell::kMaxShares) {
    const auto i = static_cast<size_t>(t.ShareNo);
    t.ShareSectorNo[i] = r.sectorNo;
    t.ShareIndexCode[i] = r.indexCode;
    t.SharesHeld[i] = r.holding;
    t.HoldingCost[i] = r.cost;
  }
}

namespace {

// The work areas of one run, reused from share to share.
struct RunState {
  PriceHistory price{};
  std::array<uint8_t, kSeriesLength> printedLength{};
  CombinedSeries CombinedSignal{};
  ShareSignals records;
  std::array<uint8_t, 2 * database::kPeriodsPerBlock> stored{};
};

}  // namespace

int PrintedTenthsLength(int tenths) {
  // A blank, the whole pence (none below one penny, "0" for nothing), the point and the tenth when
  // there is one, a blank.
  const int whole = static_cast<int>(tenths == 0) + static_cast<int>(tenths >= 10) + static_cast<int>(tenths >= 100) +
                    static_cast<int>(tenths >= 1000) + static_cast<int>(tenths >= 10000) +
                    static_cast<int>(tenths >= 100000) + static_cast<int>(tenths >= 1000000);
  return 2 + whole + 2 * static_cast<int>(tenths % 10 != 0);
}

namespace {

// The prices of periods 1..n for the passes from a share's DB.T block as stored at its price unit,
// each limited to 0..9999 pence (the limit scaled with the unit, so no stored value reaches it), with
// their printed lengths and the combined signal of every period set to hold. Returns the longest
// printed length.
int LoadPassPrices(RunState& state, int priceUnit, int n) {
  int maxPrinted = 0;
  const float ceiling = 9999.0f * static_cast<float>(database::PriceStepFactor(priceUnit));
  const int factor = database::PriceStepFactor(priceUnit);
  state.price[0] = 0.0f;
  for (int p = 1; p <= n; ++p) {
    const int16_t v = platform::GetInt16(state.stored.data() + 2 * (p - 1));
    const float price = std::min(std::max(database::PriceOfSteps(static_cast<float>(v), priceUnit), 0.0f), ceiling);
    state.price[static_cast<size_t>(p)] = price;
    const uint8_t len = static_cast<uint8_t>(PrintedTenthsLength(std::max<int>(v, 0) * factor));
    state.printedLength[static_cast<size_t>(p)] = len;
    maxPrinted = std::max<int>(maxPrinted, len);
    state.CombinedSignal[static_cast<size_t>(p)] = kHoldCombined;
  }
  return maxPrinted;
}

// The passes of a system choice over one share, in the routine's order.
std::vector<PassGroup> RunPasses(HistoryRun& run, int systemChoice, int firstPeriod) {
  std::vector<PassGroup> groups;
  if (Runs(systemChoice, 1)) groups.push_back({PassLine::kMav, run.MovingAveragePass(firstPeriod)});
  if (Runs(systemChoice, 2)) groups.push_back({PassLine::kChannel, run.ChannelPass(firstPeriod)});
  if (Runs(systemChoice, 3)) groups.push_back({PassLine::kTrend, run.TrendMovementPass(firstPeriod)});
  if (Runs(systemChoice, 4)) groups.push_back({PassLine::kRsi, run.RelativeStrengthPass(firstPeriod)});
  if (Runs(systemChoice, 8)) groups.push_back({PassLine::kWeighted, run.WeightedAveragePass(firstPeriod)});
  return groups;
}

}  // namespace

int SystemChoiceOfKey(int key) {
  switch (key) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 7;
    case 8: return 8;
    case 9: return 6;
    default: return -1;
  }
}

void ShowSignalSystemMenu(shell::Tlx& t) {
  auto& out = t.Out();
  out.Cls();
  out.Color(14, 1);
  t.TextFore = 14;
  t.TextBack = 1;
  shell::DrawDoubleBox(t, 1, 3, 20, 60);
  out.Locate(3, 23);
  out.Line("Signal System Choice Menu for History");
  out.Locate(6, 2);
  out.Line("For a Share New to the System Option F9 must be chosen to compile all Signals.");
  shell::DrawSingleBox(t, 8, 21, 20, 60);
  out.Color(15, 1);
  out.Locate(10, 57);
  out.Line("Key");
  for (const auto& line : kMenuLines) {
    out.Locate(line.row, 22);
    out.Line(line.text);
  }
  out.Color(14, 1);
  out.Locate(21, 32);
  out.Line("Choose System Type");
}

void SignalSystemPath(shell::Tlx& t) {
  auto& keys = t.Keys();
  ShowSignalSystemMenu(t);
  keys.ArmFunctionKeys(platform::Keyboard::Keys(1, 9));
  const int key = keys.WaitArmedKey();
  t.SystemChoice = SystemChoiceOfKey(key);
  t.RunMode = 2;
  // F1..F9 stay armed while the routine runs: a function key pressed then is taken by the menu
  // mechanism and ignored.
  struct Disarm {
    platform::Keyboard& keys;
    ~Disarm() { keys.KeysOff(); }
  } disarm{keys};
  RunSignalGeneration(t);
}

void RunSignalGeneration(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  // 1
  if (t.SystemChoice == 0) {
    out.Tab(12);
    out.Line("Return to Main Menu");
    return;
  }
  // 2
  SignalParamDialogue(t);
  // 3
  const int n = t.Period();
  out.NewLine();
  out.Tab(25);
  out.Text("Current " + t.PeriodUnit + " No. is ").Num(static_cast<float>(n)).Text(PeriodDateOf(t, n)).NewLine();
  if (t.SysParam[20] == 0.0f) {
    out.Tab(16);
    out.Text("This " + t.PeriodUnit + " 1 Year Ago was No. ").Num(static_cast<float>(n - 52));
    out.Text(PeriodDateOf(t, n - 52)).NewLine();
  }
  // 4
  out.NewLine();
  out.Text("          What is " + t.PeriodUnit + " No of first " + t.PeriodUnit + " for Signal Compilation ");
  float e = platform::InputNumber(out, keys, "", true);
  if (e <= 0.0f) return;
  // 5
  e = RaiseFirstPeriod(e, t.SysParam);
  // 6
  out.NewLine();
  out.Line("          Is Revision of Signals Required for All Coys ?");
  out.Text("          Y for Yes N for No, E for Exit. ");
  const uint8_t answer = platform::WaitChar(keys);
  float first = 0.0f;
  float last = 0.0f;
  if (platform::IsKey(answer, 'Y')) {
    first = 1.0f;
    last = t.SysParam[1];
  } else if (platform::IsKey(answer, 'N')) {
    database::ShowShareList(t, "Share Names - Signal Revision Routine", 0);
    out.Locate(23, 10);
    out.Line("What is Range of Coy nos. of Coys Needing Signal Calculation ? ");
    out.Locate(24, 10);
    first = platform::InputNumber(out, keys, "First Coy No ? ", false);
    if (first < 0.0f) return;
    out.Locate(24, 40);
    last = platform::InputNumber(out, keys, "Last  Coy No ? ", false);
  } else {
    return;
  }
  // 7 .. 9
  GenerateSignals(t, t.SystemChoice, e, platform::WholeNumber(first), platform::WholeNumber(last));
}

void GenerateSignals(shell::Tlx& t, int systemChoice, float firstSignalPeriod, int firstShare, int lastShare) {
  // 7
  platform::RecordFile prices(t.Dir().Resolve(database::kPriceFile), 2 * database::kPeriodsPerBlock);
  if (static_cast<int64_t>(firstShare) * lastShare == 0 || lastShare < firstShare) return;
  if (firstShare < 1) firstShare = 1;

  auto& out = t.Out();
  const SignalParams params = SignalParamsFrom(t.SysParam);
  const int n = std::clamp(t.Period(), 0, kSignalPeriods);
  const int firstPeriod = FirstPeriodOf(firstSignalPeriod, n);
  SignalChannel channel(t.Dir());
  ShareRecordReader catalogue(t.Dir());
  auto state = std::make_unique<RunState>();

  // 8
  for (int s = firstShare; s <= lastShare; ++s) {
    // 8.1
    t.ShareNo = s;
    catalogue.Read(t);
    if (s > shell::kMaxShares || t.ShareIndexCode[static_cast<size_t>(s)] == 0.0f) continue;
    // 8.2
    const int block = SignalBlock(s);
    if (channel.OpenBlock() != block) OpenSignalFile(channel, block);
    // 8.3
    out.Cls();
    out.Locate(2, 10);
    out.Text("Signal Generation for ").Num(static_cast<float>(s)).Text(t.ShareName).NewLine();
    ShareProgress progress(t, systemChoice, s);
    // 8.4
    prices.Read(s, state->stored);
    const int maxPrinted = LoadPassPrices(*state, channel.PriceUnit(s), n);
    progress.DrawRetrieval(state->price, state->printedLength, maxPrinted, n);
    // 8.5
    state->records.Load(channel, s);
    HistoryRun run(params, state->price, n, state->records, state->CombinedSignal);
    std::vector<PassGroup> groups = RunPasses(run, systemChoice, firstPeriod);
    progress.DrawPasses(groups);
    // 8.6
    out.Locate(20, 10);
    out.Text("Signal Generation completed for").Num(static_cast<float>(s)).Text(t.ShareName).NewLine();
    // 8.7
    if (systemChoice == kAllIndices) run.FileCombinedSignal(firstPeriod);
    state->records.Store(channel, s);
    PollForEscape(t.Keys());
  }
  // 9: the files close as the run ends.
}

void RecomputeShareSignals(shell::Tlx& t, int share) {
  if (share < 1 || share > shell::kMaxShares) return;
  platform::RecordFile prices(t.Dir().Resolve(database::kPriceFile), 2 * database::kPeriodsPerBlock);
  const SignalParams params = SignalParamsFrom(t.SysParam);
  const int n = std::clamp(t.Period(), 0, kSignalPeriods);
  const int firstPeriod = FirstPeriodOf(RaiseFirstPeriod(1.0f, t.SysParam), n);
  SignalChannel channel(t.Dir());
  OpenSignalFile(channel, SignalBlock(share));
  auto state = std::make_unique<RunState>();
  prices.Read(share, state->stored);
  LoadPassPrices(*state, channel.PriceUnit(share), n);
  state->records.Load(channel, share);
  HistoryRun run(params, state->price, n, state->records, state->CombinedSignal);
  RunPasses(run, kAllIndices, firstPeriod);
  run.FileCombinedSignal(firstPeriod);
  state->records.Store(channel, share);
}

}  // namespace tlx::signals
