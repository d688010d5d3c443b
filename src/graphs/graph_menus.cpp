#include "graphs/graph_menus.h"

#include <array>

#include "core/menu_kit.h"
#include "core/tlx.h"

namespace tlx::graphs {

namespace {

using shell::MenuItem;
using shell::MenuKey;
using shell::MenuText;
using shell::TextStyle;

constexpr TextStyle kWhite{15, 1};
constexpr TextStyle kYellow{14, 1};
constexpr TextStyle kMagenta{13, 1};
constexpr TextStyle kRepeatStyle{0, 2};  // attribute 32: black on green

constexpr shell::KeyedLine kGraphMenuLines[] = {
    {5, "Prices & Moving Averages", "F1"},
    {6, "Prices & Relative Stength to FTSE100", "F2"},
    {7, "Prices & Long Term Channel Trend", "F3"},
    {8, "Prices & Weighted Moving Averages", "F4"},
    {9, "Relative Strength Index", "F5"},
    {10, "Trend Movement Index", "F6"},
    {12, "PRICES & COMBINED SIGNALS", "F7"},
    {14, "2nd Menu of Graph Options", "F8"},
    {15, "Multi Graph Split Screen", "F9"},
};
constexpr auto kGraphMenuItems = shell::JoinItems(
    std::array{
        shell::MenuDoubleBox(1, 24, 1, 79, kWhite),
        MenuText(3, 30, kWhite, "SELECT GRAPH OPTION"),
        MenuText(17, 17, kMagenta, "N.B. After Display Press F10 key to Toggle Graph"),
        MenuText(18, 20, kMagenta, "Between Natural & Semi Logorithmic Axes."),
        MenuText(20, 17, kWhite, "CHOOSE GRAPH OPTION BY SELECTION OF FUNCTION KEY"),
        MenuText(22, 20, kYellow, "Press any Other Key to Continue and/or Quit"),
        MenuText(3, 60, kYellow, "Key"),
    },
    shell::KeyedLineItems(kGraphMenuLines, 20, kWhite, 60, kYellow));

// F1..F7 the graph types 1..7, F8 the second menu, F9 the split screen, F10 the same graph for
// another share (armed also where the menu does not show it).
constexpr auto kGraphMenuKeys = shell::KeysInOrder<10>();
constexpr shell::Menu kGraphMenu{kWhite, kGraphMenuItems, kGraphMenuKeys};

constexpr shell::KeyedLine kSecondMenuLines[] = {
    {5, "Price Relative to FTSE & Sector with Beta", "F1"},
    {6, "High / Low Barrier", "F2"},
    {9, "Coppock Index", "F5"},
    {10, "Point & Figure", "F6"},
};
// The console line comes last: it leaves the cursor and the console's colours where the menu ends.
constexpr auto kSecondMenuItems = shell::JoinItems(
    shell::JoinItems(std::array{
                         shell::MenuDoubleBox(1, 24, 1, 79, kWhite),
                         MenuText(3, 30, kWhite, "Second Graph Menu"),
                         MenuText(20, 17, kWhite, "CHOOSE GRAPH OPTION BY SELECTION OF FUNCTION KEY"),
                         MenuText(22, 20, kYellow, "Press any Other Key to Continue and/or Quit"),
                         MenuText(3, 60, kYellow, "Key"),
                     },
                     shell::KeyedLineItems(kSecondMenuLines, 16, kWhite, 60, kYellow)),
    std::array{shell::MenuLine(17, 20, kWhite, "Some of these Options are not ready yet.")});
// F1..F7 graph types 11..17 (13, 14 and 17 are armed though not shown).
constexpr MenuKey kSecondMenuKeys[] = {{1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 15}, {6, 16}, {7, 17}};
constexpr shell::Menu kSecondMenu{kWhite, kSecondMenuItems, kSecondMenuKeys};

int ChoiceOf(const shell::Menu& menu, const platform::KeyEvent& key) {
  if (key.kind != platform::KeyKind::kFunction) return 0;
  return shell::MenuChoiceOf(menu, key.function);
}

}  // namespace

void ShowGraphMenu(shell::Tlx& t, bool offerRepeat) {
  shell::DrawMenu(t, kGraphMenu);
  if (!offerRepeat) return;
  shell::PutText(t, 16, 20, "Same Graph for Different Share", kRepeatStyle);
  shell::PutText(t, 16, 60, "F10", kYellow);
}

void ShowSecondGraphMenu(shell::Tlx& t) { shell::DrawMenu(t, kSecondMenu); }

uint32_t GraphMenuKeys() { return shell::MenuKeyMask(kGraphMenu); }
uint32_t SecondMenuKeys() { return shell::MenuKeyMask(kSecondMenu); }

int GraphMenuChoice(const platform::KeyEvent& key) { return ChoiceOf(kGraphMenu, key); }

int SecondMenuChoice(const platform::KeyEvent& key) {
  const int type = ChoiceOf(kSecondMenu, key);
  return type == 0 ? 99 : type;
}

}  // namespace tlx::graphs
