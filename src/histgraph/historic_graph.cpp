#include "histgraph/historic_graph.h"

#include <algorithm>

#include "database/catalogue.h"
#include "graphs/beta.h"
#include "graphs/graph_menus.h"
#include "graphs/single_graph.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "platform/rounding.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::histgraph {

namespace {

constexpr int kLocGraphMode = platform::Location::kHistoricGraphMode;
constexpr int kMaxSector = 99;

constexpr shell::TextStyle kScreen{15, 1};
constexpr shell::TextStyle kKey{14, 1};

constexpr shell::MenuItem kHistoricItems[] = {
    shell::MenuDoubleBox(1, 24, 1, 79, kScreen),
    shell::MenuText(6, 20, kScreen, "Historic Graph Plotting Routine"),
    shell::MenuText(6, 70, kKey, "Key"),
    shell::MenuText(8, 10, kScreen, "To Finish"),
    shell::MenuText(8, 70, kKey, "F1"),
    shell::MenuText(10, 10, kScreen, "To Plot a Share"),
    shell::MenuText(10, 70, kKey, "F2"),
    shell::MenuText(12, 10, kScreen, "To Plot an Actuarial Sector"),
    shell::MenuText(12, 70, kKey, "F3"),
    shell::MenuText(14, 10, kScreen, "To Plot All Shares 4 to a Screen (in Natural Scale)"),
    shell::MenuText(14, 70, kKey, "F4"),
    shell::MenuText(16, 10, kScreen, "To Plot All Shares 4 to a Screen (in Log/Linear Scale)"),
    shell::MenuText(16, 70, kKey, "F5"),
    shell::MenuText(18, 10, kScreen, "To Plot All Sectors 4 to a Screen (in Natural Scale)"),
    shell::MenuText(18, 70, kKey, "F6"),
    shell::MenuText(20, 10, kScreen, "To Plot All Sectors 4 to a Screen (in Log/Linear Scale)"),
    shell::MenuText(20, 70, kKey, "F7"),
};
// F1 finish, F2 a share, F3 a sector, F4..F7 four to a screen; only these keys are taken.
constexpr auto kHistoricKeys = shell::KeysInOrder<7>();
constexpr shell::Menu kHistoricMenu{kScreen, kHistoricItems, kHistoricKeys};

bool SectorInUse(shell::Tlx& t, int sector) {
  if (sector < 1 || sector > kMaxSector) return false;
  return database::ReadSectorRecordAt(t.Dir(), sector).majorSector > 0;
}

// The sector list and number entry; true with ShareNo and the sector name set.
bool ChooseSector(shell::Tlx& t, GraphState& g) {
  auto& out = t.Out();
  out.Cls();
  int row = 3, col = 1;
  for (int s = 1; s <= kMaxSector; ++s) {
    const database::SectorRecord r = database::ReadSectorRecordAt(t.Dir(), s);
    if (r.majorSector <= 0) continue;
    out.Locate(row, col);
    out.Text(platform::PrintedNumber(static_cast<float>(s)) + r.name.substr(0, 20));
    if (++row > 21) {
      row = 3;
      col = col >= 76 ? 1 : col + 25;
    }
  }
  out.Locate(23, 10);
  const int n = platform::WholeNumber(platform::InputNumber(out, t.Keys(), "What Sector No. ? ", false));
  if (!SectorInUse(t, n)) return false;
  t.ShareNo = n;
  g.SectorName = SectorNameOf(t, n, 20);
  g.GraphType = graphs::GraphType::kRelativeStrength;
  g.GraphSubject = kSubjectSector;
  out.Cls();
  out.Locate(10, 20);
  out.Text("For Line Graph                     Enter L");
  out.Locate(12, 20);
  out.Text("For Point & Figure Graph           Enter P");
  shell::DrawSingleBox(t, 8, 12, 18, 62, kScreen);
  const platform::KeyEvent key = t.Keys().Wait();
  if (key.IsChar('P') || key.IsChar('p')) g.GraphType = kTypePointFigure;
  out.Cls();
  return true;
}

// The graph option menus; false when the user leaves them.
bool ChooseGraph(shell::Tlx& t, GraphState& g) {
  const bool pause = shell::InGraphPause(t.RunMode);
  const bool offerRepeat = !pause && g.RepeatMode >= 0;
  graphs::ShowGraphMenu(t, offerRepeat);
  auto& keys = t.Keys();
  for (;;) {
    keys.ArmFunctionKeys(graphs::GraphMenuKeys());
    const platform::KeyEvent key = keys.WaitMenuKey();
    keys.KeysOff();
    const int choice = graphs::GraphMenuChoice(key);
    if (choice == 0) return false;
    if (choice == 10) {
      // The same graph for another share, only where the menu offers it.
      if (!offerRepeat) continue;
      g.GraphsFromLoad = 0;
      g.RepeatMode = 10;
    } else if (choice == kTypeSecondMenu) {
      graphs::ShowSecondGraphMenu(t);
      keys.ArmFunctionKeys(graphs::SecondMenuKeys());
      const platform::KeyEvent second = keys.WaitMenuKey();
      keys.KeysOff();
      const int code = graphs::SecondMenuChoice(second);
      if (code == kTypeQuit) return false;
      const graphs::GraphType type = graphs::GraphTypeOfChoice(code);
      g.GraphType = type;
      if (type == kTypeCoppock) {
        g.ExtraPeriods = 0;
        g.GraphsFromLoad = 0;
      } else if (type == kTypePointFigure) {
        if (!pause) g.ExtraPeriods = 50;
        g.GraphsFromLoad = 0;
      }
    } else {
      g.GraphType = graphs::GraphTypeOfChoice(choice);
    }
    t.Out().Color(15, 1);
    t.Out().Cls();
    return true;
  }
}

// Shows the wait screen and returns the time noted.
double WaitScreen(shell::Tlx& t) {
  t.Out().Cls();
  shell::DrawDoubleBox(t, 5, 7, 21, 59, kScreen);
  shell::DrawSingleBox(t, 9, 16, 10, 70, kScreen);
  shell::PutText(t, 6, 22, "Wait whilst graph is being compiled.", kScreen);
  shell::PutText(t, 10, 17, " AFTER the screen display of the graph EITHER", kScreen);
  shell::PutText(t, 11, 11, "Press the Shft-PrtSc key to print a hard copy of the graph", kScreen);
  shell::PutText(t, 12, 17, "(having made sure your printer is switched on).", kScreen);
  shell::PutText(t, 13, 17, " OR Use the Cursor Left & Right keys to vary", kScreen);
  shell::PutText(t, 14, 17, "  the vertical line & the display variables.", kScreen);
  shell::PutText(t, 15, 17, "     OR Press any other key to continue.", kScreen);
  t.Keys().Show(true);
  return t.m.clock.Monotonic();
}

void Load(shell::Tlx& t, GraphState& g) {
  if (g.GraphsFromLoad > 0) return;
  const bool pause = t.RunMode == shell::RunMode::kPause;
  LoadGraphData(t, g);
  const int n = t.ShareNo;
  if (pause && g.ExtraPeriods == 0 && n >= 1 && n <= shell::kMaxShares &&
      t.ShareIndexCode[static_cast<size_t>(n)] > 1000.0f) {
    t.BetaForm() = 2;
    graphs::BetaAnalysis(t);
  }
}

void Display(shell::Tlx& t, GraphState& g, double noted) {
  if (t.RunMode == shell::RunMode::kPause) {
    t.Keys().WaitAny();
    t.RunMode = shell::RunMode::kGraphShown;
  }
  const double left = kWaitScreenSeconds - (t.m.clock.Monotonic() - noted);
  if (left > 0.0) t.m.clock.Sleep(left);

  auto& screen = t.m.graphics;
  SwitchToGraphMode(t);
  graphs::ClearGraphScreen(t);

  graphs::GraphInput in;
  in.type = g.GraphType;
  in.index = g.GraphSubject == kSubjectSector || g.GraphSubject == kSubjectAllSectors;
  in.extraPeriods = g.ExtraPeriods;
  in.low = g.GraphLow;
  in.high = g.GraphHigh;
  in.lowAboveZero = g.GraphLowAboveZero;
  in.sectorBase = g.SectorBase;
  in.firstPoint = g.FirstPoint;
  in.name = in.index ? g.SectorName : t.ShareName;
  in.sectorName = g.SectorName;
  graphs::ShowSingleGraph(t, in);

  if (g.RepeatMode == 10 || g.RepeatMode == -1) g.RepeatMode = 0;
  screen.SetTextMode();
  t.Out().Color(14, 1);
  t.Out().Cls();
  g.GraphsFromLoad = g.GraphType == kTypePointFigure ? 0 : g.GraphsFromLoad + 1;
}

}  // namespace

void AskPeriod(shell::Tlx& t, GraphState& g) {
  auto& out = t.Out();
  out.Cls();
  shell::DrawSingleBox(t, 4, 10, 18, 62, kScreen);
  out.Locate(6, 20);
  out.Text("For Fifty " + t.PeriodUnit + " Graph                Enter F");
  out.Locate(8, 20);
  out.Text("For Hundred " + t.PeriodUnit + " Graph              Enter H");
  out.Locate(10, 28);
  out.Text("CHOOSE PERIOD FOR GRAPH");
  g.ExtraPeriods = platform::WaitForLetter(t.Keys(), "FH") == 'H' ? 50 : 0;
}

void AskHardCopy(shell::Tlx& t) {
  if (t.GraphMode() == 2.0f) return;
  auto& out = t.Out();
  shell::DrawSingleBox(t, 17, 21, 10, 70, kScreen);
  out.Locate(19, 12);
  out.Text("If Hard Copy Print Using PrtSc is to be Required - enter H");
  out.Locate(20, 30);
  out.Text("Otherwise enter RETURN. ");
  out.Locate(21, 18);
  out.Text("(N.B. This entails screenprint only in B & W.) ");
  const platform::KeyEvent key = t.Keys().Wait();
  if (key.IsChar('H') || key.IsChar('h')) {
    t.HardCopy() = 1;
    shell::PrinterPrompt(t, kScreen);
  } else {
    t.HardCopy() = 2;
  }
}

void SwitchToGraphMode(shell::Tlx& t) {
  int mode = static_cast<int>(t.GraphMode());
  if (t.HardCopy() == 1.0f && mode != 3) mode = 2;
  auto& screen = t.m.graphics;
  screen.SetMode(mode, kLocGraphMode);
  // A hard copy asked for here is the black-and-white screen print: Ctrl+P saves it so.
  screen.SetHardCopyInBlackAndWhite(t.HardCopy() == 1.0f && mode == 2);
  if ((mode >= 3 && mode <= 10) || mode > 11) {
    screen.SetForeground(14);
    t.Out().Color(14, 0);
  } else {
    t.Out().Color(15, 0);
  }
}

std::string SectorNameOf(shell::Tlx& t, int sector, size_t length) {
  if (sector < 1 || sector > kMaxSector) return std::string(length, ' ');
  std::string name = database::ReadSectorRecordAt(t.Dir(), sector).name.substr(0, length);
  name.resize(length, ' ');
  return name;
}

bool ChooseShare(shell::Tlx& t, GraphState& g) {
  auto& out = t.Out();
  out.Cls();
  out.Locate(1, 18);
  out.Text("Share Names - Historic Graph Plotting Routine");
  t.ListCount = t.Shares();
  t.ListMode = shell::ListMode::kShares;
  database::ShowShareNames(t, kScreen);
  out.Locate(24, 10);
  const int n = platform::WholeNumber(platform::InputNumber(out, t.Keys(), "What Share No. ? ", false));
  if (n < 1 || n > t.Shares() || n > shell::kMaxShares) return false;
  t.ShareNo = n;
  database::ReadShareRecord(t);
  if (t.ShareIndexCode[static_cast<size_t>(n)] == 0.0f) return false;
  g.SectorName = SectorNameOf(t, static_cast<int>(t.ShareSectorNo[static_cast<size_t>(n)]), 15);
  return true;
}

void ShowSubjectGraphs(shell::Tlx& t, GraphState& g) {
  for (;;) {
    t.Keys().KeysOff();
    double noted = t.m.clock.Monotonic();
    if (t.RunMode == shell::RunMode::kPause) {
      // The update's pause: straight to the loading.
    } else if (g.GraphSubject == kSubjectSector) {
      AskPeriod(t, g);
      AskHardCopy(t);
      noted = WaitScreen(t);
    } else if (g.RepeatMode == 10) {
      noted = WaitScreen(t);
    } else {
      if (!ChooseGraph(t, g)) return;
      if (g.RepeatMode == 10) {
        if (!ChooseShare(t, g)) return;
        continue;
      }
      if (!(g.GraphsFromLoad > 0 || g.GraphType == kTypeCoppock || g.GraphType == kTypePointFigure)) {
        if (!shell::InGraphPause(t.RunMode)) AskPeriod(t, g);
      }
      AskHardCopy(t);
      noted = WaitScreen(t);
    }
    Load(t, g);
    Display(t, g, noted);
    if (g.GraphSubject != kSubjectShare) return;
  }
}

void HistoricGraphRoutine(shell::Tlx& t) {
  GraphState g;
  g.RepeatMode = -1;
  const int key = shell::RunMenu(t, kHistoricMenu);
  g.GraphsFromLoad = 0;
  switch (key) {
    case 2:
      g.GraphSubject = kSubjectShare;
      if (ChooseShare(t, g)) ShowSubjectGraphs(t, g);
      break;
    case 3:
      if (ChooseSector(t, g)) ShowSubjectGraphs(t, g);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      t.GraphAxis() = key == 4 || key == 6 ? 1.0f : 2.0f;
      g.GraphSubject = key <= 5 ? kSubjectAllShares : kSubjectAllSectors;
      t.GraphCount() = 0;
      FourToAScreen(t, g);
      break;
    default: break;
  }
  t.Keys().KeysOff();
}

}  // namespace tlx::histgraph
