#include "shell/main_menu.h"

#include <algorithm>

#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/import_backup.h"
#include "graphs/graph_frame.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "shell/display_mode.h"
#include "core/menu_kit.h"
#include "core/params.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::shell {
namespace {


constexpr TextStyle kMenuStyle{14, 1};
constexpr int Choice(MenuChoice c) { return static_cast<int>(c); }
constexpr TextStyle kTitleFrame{15, 1};
constexpr TextStyle kTitleText{14, 0};

// The main menu's lines: the text at column 12 and its key's name at column 60 of the row, and the
// choice the key makes.
struct MainLine {
  int row;
  std::string_view text;
  std::string_view keyName;
  MenuKey key;
};

constexpr MainLine kMainLines[] = {
    {5, "Quit.", "F1", {1, Choice(MenuChoice::kNone)}},
    {7, "Carry out Weekly Update of Prices.", "F2", {2, Choice(MenuChoice::kPriceUpdate)}},
    {9, "Produce Long Term Summary of Share History.", "F3", {3, Choice(MenuChoice::kPrintRoutine)}},
    {10, "Generate & File Buy/Sell Signals.", "F4", {4, Choice(MenuChoice::kSignals)}},
    {11, "Add New Shares.", "F5", {5, Choice(MenuChoice::kAddShares)}},
    {12, "Share/Sector Details; Prices & Performance.", "F6", {6, Choice(MenuChoice::kRevision)}},
    {13, "Portfolio Routines.", "F7", {7, Choice(MenuChoice::kPortfolio)}},
    {14, "Back up Data to TBAK.", "F8", {8, Choice(MenuChoice::kBackup)}},
    {15, "Extend Data Base with Additional Data Disk.", "F9", {9, Choice(MenuChoice::kImport)}},
    {16, "Invoke Historic Graph Routines.", "F10", {10, Choice(MenuChoice::kHistoricGraphs)}},
};
constexpr int kMainLineCount = static_cast<int>(std::size(kMainLines));

constexpr std::array<MenuKey, kMainLineCount> kMainKeys = [] {
  std::array<MenuKey, kMainLineCount> keys{};
  for (int i = 0; i < kMainLineCount; ++i) keys[static_cast<size_t>(i)] = kMainLines[i].key;
  return keys;
}();

// The frame and "Key" heading, two texts per line, the prompt and the title.
using MainItems = std::array<MenuItem, 2 + 2 * kMainLineCount + 2>;

MainItems MainMenuItems(const Tlx& t) {
  MainItems items{};
  size_t n = 0;
  items[n++] = MenuDoubleBox(1, 24, 1, 79, kMenuStyle);
  items[n++] = MenuText(3, 60, kMenuStyle, "Key");
  for (const MainLine& line : kMainLines) {
    items[n++] = MenuText(line.row, 60, kMenuStyle, line.keyName);
    const bool dailyUpdate = line.key.choice == Choice(MenuChoice::kPriceUpdate) && t.Daily();
    items[n++] = MenuText(line.row, 12, kMenuStyle, dailyUpdate ? "Carry out Daily Update of Prices." : line.text);
  }
  items[n++] = MenuText(19, 20, kMenuStyle, "Select Menu Choice BY FUNCTION KEY");
  items[n++] = MenuText(3, 28, kMenuStyle, "TRENDLEX MAIN MENU");
  return items;
}

// The print jobs kept since the last main menu, once, on the menu's last row inside its frame, which
// holds nothing of the menu's own: "Printed: prints/0001-...pdf" (the last of them, and how many more).
constexpr int kNoticeRow = 23;  // 0-based: the row above the frame's bottom line
constexpr int kNoticeCol = 3;
constexpr size_t kNoticeWidth = 75;  // to the column before the frame's right side
void ShowKeptPrints(Tlx& t) {
  const std::vector<platform::Path> kept = t.m.printer.TakeKept();
  if (kept.empty()) return;
  std::string text = "Printed: " + KeptJobName(kept.back());
  if (kept.size() > 1) text += " and " + std::to_string(kept.size() - 1) + " more";
  text.resize(std::min(text.size(), kNoticeWidth));
  PutText(t, kNoticeRow, kNoticeCol, text, kMenuStyle);
}

void StartUp(Tlx& t) {
  // Changes of several files that a run cut short left half made are finished first (a unit move, an
  // import), so that everything read below is of one piece.
  t.Dir().RecoverFromInterruptedRuns();
  // The shared arrays exist with the state object. The parameters, with the working slots cleared
  // except 46.
  LoadParams(t);
  for (int i = 21; i <= 60; ++i) {
    if (i != kSlotKeptAtStart) t.SysParam[static_cast<size_t>(i)] = 0;
  }
  // The graph digit glyphs, drawn in the graph mode and in mode 2 and saved into GraphBuffer; a mode
  // the display cannot show leaves its glyphs empty rather than stopping the start-up.
  graphs::CaptureGlyphs(t);
  // The parameters filed as they now stand.
  SaveParams(t);
  // 80 x 25 text, printer width 230, screen width 80, no key label line.
  t.m.graphics.SetTextMode();
  t.Lpt().SetWidth(230);
  t.Out().SetWidth(80);
  t.Out().Cls();
  // No printer reminder shown yet in this run; the version.
  t.PrinterReminded() = 0;
  t.VersionText = platform::kTitleVersion;
  SaveParams(t);
  // The global Esc trap.
  t.Keys().SetEscTrap(true);
  // The error handler (printer failures are retried where they happen).
  t.Lpt().SetFailureHandler([&t](const platform::RunError& e) { HandleRunError(t, e); });
  // The title screen.
  t.Out().Color(14, 0);
  ShowTitleScreen(t);
  PutText(t, 21, 28, "Press any Key to Continue", kTitleText);
  // Any key continues, Esc included: start-up must finish (loading the catalogue, the first-run
  // probe) before the main menu can work.
  t.Keys().SetEscTrap(false);
  t.Keys().WaitAny();
  t.Keys().SetEscTrap(true);
  // First run: the graphics modes are probed.
  if (t.Installed() == 0.0f) DetectGraphMode(t);
  // Every share's record read into the per-share arrays.
  ReadShareRecordsHook(t, std::min(t.Shares(), kMaxShares));
}

}  // namespace

void ShowTitleScreen(Tlx& t) {
  t.Out().Cls();
  DrawDoubleBox(t, 2, 5, 22, 58, kTitleFrame);
  PutText(t, 3, 23, "              TRENDLEX             ", kTitleFrame);
  PutText(t, 4, 23, "SHARE MONITORING & ANALYSIS PROGRAM", kTitleFrame);
  DrawDoubleBox(t, 7, 16, 16, 64, kTitleFrame);
  DrawSingleBox(t, 12, 15, 34, 46, kTitleFrame);
  PutText(t, 13, 35, " A BRAMVEL ", kTitleText);
  PutText(t, 14, 35, "  PRODUCT  ", kTitleText);
  PutText(t, 15, 57, t.VersionText, kTitleText);
  PutText(t, 21, 1, "Graph Screen Mode" + platform::NumberText(t.GraphMode()), kTitleText);
  DrawDoubleBox(t, 20, 22, 27, 53, kTitleText);
}

namespace {
Menu MainMenuOf(const MainItems& items) { return Menu{kMenuStyle, items, kMainKeys}; }
}  // namespace

void ShowMainMenu(Tlx& t) {
  const MainItems items = MainMenuItems(t);
  DrawMenu(t, MainMenuOf(items));
}

void EndOfProgram(Tlx& t) {
  t.Keys().KeysOff();
  ShowTitleScreen(t);
  PutText(t, 21, 28, "    Program Terminated   ", kTitleText);
  t.Out().Locate(23, 1);
  throw platform::ProgramEnd{0};
}

void MainMenuOnce(Tlx& t) {
  // What the last routine printed is a finished print job.
  t.Lpt().EndJob();
  const MainItems items = MainMenuItems(t);
  const Menu menu = MainMenuOf(items);
  DrawMenu(t, menu);
  ShowKeptPrints(t);
  auto& keys = t.Keys();
  keys.ArmFunctionKeys(MenuKeyMask(menu));
  const int key = keys.WaitArmedKey();
  if (key == 1) EndOfProgram(t);
  t.MenuChoice = static_cast<MenuChoice>(MenuChoiceOf(menu, key));
  KeysOff(t);
  MainDispatch(t);
}

void MainDispatch(Tlx& t) {
  auto& out = t.Out();
  out.Color(14, 1);
  out.Cls();
  switch (t.MenuChoice) {
    case MenuChoice::kPriceUpdate:
      t.RunMode = RunMode::kFreshStart;
      RunUpdateCycle(t);
      break;
    case MenuChoice::kSignals:
      t.Installed() = 1;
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
