#include "shell/main_menu.h"

#include "graphs/graph_frame.h"
#include "platform/errors.h"
#include "shell/display_mode.h"
#include "shell/params.h"
#include "shell/routines.h"
#include "shell/text_kit.h"
#include "shell/tlx.h"

namespace tlx::shell {
namespace {


struct MenuLine {
  int key;
  int row;
  const char* text;
  int choice;
};

constexpr MenuLine kMenu[] = {
    {1, 5, "Quit.", 0},
    {2, 7, "Carry out Weekly Update of Prices.", 1},
    {3, 9, "Produce Long Term Summary of Share History.", 3},
    {4, 10, "Generate & File Buy/Sell Signals.", 6},
    {5, 11, "Add New Shares.", 7},
    {6, 12, "Share/Sector Details; Prices & Performance.", 8},
    {7, 13, "Portfolio Routines.", 9},
    {8, 14, "Back up Data to TBAK.", 10},
    {9, 15, "Extend Data Base with Additional Data Disk.", 11},
    {10, 16, "Invoke Historic Graph Routines.", 5},
};

void StartUp(Tlx& t) {
  // 1: the shared arrays exist with the state object.
  // 2, 3: parameters; working slots cleared except 46.
  LoadParams(t);
  for (int i = 21; i <= 60; ++i) {
    if (i != 46) t.SysParam[i] = 0;
  }
  // 4: the graph digit glyphs, drawn in the graph mode and in mode 2 and saved into GraphBuffer; a mode
  // the display cannot show leaves its glyphs empty rather than stopping the start-up.
  graphs::CaptureGlyphs(t);
  // 5
  SaveParams(t);
  // 6: 80 x 25 text, printer width 230, screen width 80, no key label line.
  t.m.graphics.SetTextMode();
  t.Lpt().SetWidth(230);
  t.Out().SetWidth(80);
  t.Out().Cls();
  // 7
  t.SysParam[39] = 0;
  t.VersionText = "ver 3.1";
  SaveParams(t);
  // 8: the global Esc trap.
  t.Keys().SetEscTrap(true);
  // 9: the error handler (printer failures are retried where they happen).
  t.Lpt().SetFailureHandler([&t](const platform::RunError& e) { HandleRunError(t, e); });
  // 10
  t.Out().Color(14, 0);
  ShowTitleScreen(t);
  PutText(t, 21, 28, "Press any Key to Continue");
  // Any key continues, Esc included: start-up must finish (loading the catalogue, the first-run
  // probe) before the main menu can work.
  t.Keys().SetEscTrap(false);
  t.Keys().WaitAny();
  t.Keys().SetEscTrap(true);
  // 12: first run.
  if (t.SysParam[17] == 0.0f) DetectGraphMode(t);
  // 13
  for (int s = 1; s <= t.Shares() && s <= kMaxShares; ++s) {
    t.ShareNo = s;
    ReadShareRecordHook(t);
  }
}

}  // namespace

void ShowTitleScreen(Tlx& t) {
  t.Out().Cls();
  t.TextFore = 15;
  t.TextBack = 1;
  DrawDoubleBox(t, 2, 5, 22, 58);
  PutText(t, 3, 23, "              TRENDLEX             ");
  PutText(t, 4, 23, "SHARE MONITORING & ANALYSIS PROGRAM");
  DrawDoubleBox(t, 7, 16, 16, 64);
  DrawSingleBox(t, 12, 15, 34, 46);
  t.TextFore = 14;
  t.TextBack = 0;
  PutText(t, 13, 35, " A BRAMVEL ");
  PutText(t, 14, 35, "  PRODUCT  ");
  PutText(t, 15, 57, t.VersionText);
  PutText(t, 21, 1, "Graph Screen Mode" + platform::NumberText(t.SysParam[18]));
  DrawDoubleBox(t, 20, 22, 27, 53);
}

void ShowMainMenu(Tlx& t) {
  auto& out = t.Out();
  out.Color(14, 1);
  t.TextFore = 14;
  t.TextBack = 1;
  out.Cls();
  DrawDoubleBox(t, 1, 24, 1, 79);
  PutText(t, 3, 60, "Key");
  for (const auto& line : kMenu) {
    std::string keyName = "F";
    keyName += std::to_string(line.key);
    PutText(t, line.row, 60, keyName);
    std::string text = line.text;
    if (line.key == 2 && t.Daily()) text = "Carry out Daily Update of Prices.";
    PutText(t, line.row, 12, text);
  }
  PutText(t, 19, 20, "Select Menu Choice BY FUNCTION KEY");
  PutText(t, 3, 28, "TRENDLEX MAIN MENU");
}

void EndOfProgram(Tlx& t) {
  t.Keys().KeysOff();
  ShowTitleScreen(t);
  PutText(t, 21, 28, "    Program Terminated   ");
  t.Out().Locate(23, 1);
  throw platform::ProgramEnd{0};
}

void MainMenuOnce(Tlx& t) {
  auto& keys = t.Keys();
  // What the last routine printed is a finished print job.
  t.Lpt().EndJob();
  keys.ArmFunctionKeys(platform::Keyboard::Keys(1, 10));
  ShowMainMenu(t);
  int key = keys.WaitArmedKey();
  if (key == 1) EndOfProgram(t);
  for (const auto& line : kMenu) {
    if (line.key == key) t.MenuChoice = line.choice;
  }
  KeysOff(t);
  MainDispatch(t);
}

void MainDispatch(Tlx& t) {
  auto& out = t.Out();
  out.Color(14, 1);
  out.Cls();
  switch (t.MenuChoice) {
    case 1:
      t.RunMode = 1;
      RunUpdateCycle(t);
      break;
    case 6:
      t.SysParam[17] = 1;
      SaveParams(t);
      DetectGraphMode(t);
      RunSignalPath(t);
      break;
    default:
      RunMenuRoutine(t, t.MenuChoice);
      SaveParams(t);
      break;
  }
}

void RunProgram(Tlx& t) {
  try {
    StartUp(t);
  } catch (const platform::RunError& e) {
    HandleRunError(t, e);
    throw platform::ProgramEnd{1};
  }
  for (;;) {
    try {
      MainMenuOnce(t);
    } catch (const platform::EscapeTrap&) {
      // The routine in progress is abandoned; the menu is drawn again by the next round.
      t.Keys().KeysOff();
      t.m.graphics.SetTextMode();
      ShowMainMenu(t);
    } catch (const platform::RunError& e) {
      HandleRunError(t, e);
    }
  }
}

}  // namespace tlx::shell
