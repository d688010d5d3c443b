#include "shell/main_menu.h"

#include <array>
#include <iterator>
#include <string_view>

#include "graphs/graph_frame.h"
#include "platform/errors.h"
#include "shell/display_mode.h"
#include "shell/menu_kit.h"
#include "shell/params.h"
#include "shell/routines.h"
#include "shell/text_kit.h"
#include "shell/tlx.h"

namespace tlx::shell {
namespace {


constexpr TextStyle kMenuStyle{14, 1};
constexpr TextStyle kTitleFrame{15, 1};
constexpr TextStyle kTitleText{14, 0};

// The main menu's lines: the text at column 12 and its key's name at column 60 of the row, and the
// choice code the key makes.
struct MainLine {
  int row;
  std::string_view text;
  std::string_view keyName;
  MenuKey key;
};

constexpr MainLine kMainLines[] = {
    {5, "Quit.", "F1", {1, 0}},
    {7, "Carry out Weekly Update of Prices.", "F2", {2, 1}},
    {9, "Produce Long Term Summary of Share History.", "F3", {3, 3}},
    {10, "Generate & File Buy/Sell Signals.", "F4", {4, 6}},
    {11, "Add New Shares.", "F5", {5, 7}},
    {12, "Share/Sector Details; Prices & Performance.", "F6", {6, 8}},
    {13, "Portfolio Routines.", "F7", {7, 9}},
    {14, "Back up Data to TBAK.", "F8", {8, 10}},
    {15, "Extend Data Base with Additional Data Disk.", "F9", {9, 11}},
    {16, "Invoke Historic Graph Routines.", "F10", {10, 5}},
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
    const bool dailyUpdate = line.key.choice == 1 && t.Daily();
    items[n++] = MenuText(line.row, 12, kMenuStyle, dailyUpdate ? "Carry out Daily Update of Prices." : line.text);
  }
  items[n++] = MenuText(19, 20, kMenuStyle, "Select Menu Choice BY FUNCTION KEY");
  items[n++] = MenuText(3, 28, kMenuStyle, "TRENDLEX MAIN MENU");
  return items;
}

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
  PutText(t, 21, 28, "Press any Key to Continue", kTitleText);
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
  DrawDoubleBox(t, 2, 5, 22, 58, kTitleFrame);
  PutText(t, 3, 23, "              TRENDLEX             ", kTitleFrame);
  PutText(t, 4, 23, "SHARE MONITORING & ANALYSIS PROGRAM", kTitleFrame);
  DrawDoubleBox(t, 7, 16, 16, 64, kTitleFrame);
  DrawSingleBox(t, 12, 15, 34, 46, kTitleFrame);
  PutText(t, 13, 35, " A BRAMVEL ", kTitleText);
  PutText(t, 14, 35, "  PRODUCT  ", kTitleText);
  PutText(t, 15, 57, t.VersionText, kTitleText);
  PutText(t, 21, 1, "Graph Screen Mode" + platform::NumberText(t.SysParam[18]), kTitleText);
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
  const MainItems items = MainMenuItems(t);
  const Menu menu = MainMenuOf(items);
  DrawMenu(t, menu);
  auto& keys = t.Keys();
  keys.ArmFunctionKeys(MenuKeyMask(menu));
  const int key = keys.WaitArmedKey();
  if (key == 1) EndOfProgram(t);
  t.MenuChoice = MenuChoiceOf(menu, key);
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
