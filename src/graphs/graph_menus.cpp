#include "graphs/graph_menus.h"

#include "shell/text_kit.h"
#include "shell/tlx.h"

namespace tlx::graphs {

namespace {

struct MenuText {
  int row;
  int col;
  int fore;
  int back;
  const char* text;
};

constexpr MenuText kGraphMenu[] = {
    {3, 30, 15, 1, "SELECT GRAPH OPTION"},
    {5, 20, 15, 1, "Prices & Moving Averages"},
    {6, 20, 15, 1, "Prices & Relative Stength to FTSE100"},
    {7, 20, 15, 1, "Prices & Long Term Channel Trend"},
    {8, 20, 15, 1, "Prices & Weighted Moving Averages"},
    {9, 20, 15, 1, "Relative Strength Index"},
    {10, 20, 15, 1, "Trend Movement Index"},
    {12, 20, 15, 1, "PRICES & COMBINED SIGNALS"},
    {14, 20, 15, 1, "2nd Menu of Graph Options"},
    {15, 20, 15, 1, "Multi Graph Split Screen"},
    {17, 17, 13, 1, "N.B. After Display Press F10 key to Toggle Graph"},
    {18, 20, 13, 1, "Between Natural & Semi Logorithmic Axes."},
    {20, 17, 15, 1, "CHOOSE GRAPH OPTION BY SELECTION OF FUNCTION KEY"},
    {22, 20, 14, 1, "Press any Other Key to Continue and/or Quit"},
    {3, 60, 14, 1, "Key"},
    {5, 60, 14, 1, "F1"},
    {6, 60, 14, 1, "F2"},
    {7, 60, 14, 1, "F3"},
    {8, 60, 14, 1, "F4"},
    {9, 60, 14, 1, "F5"},
    {10, 60, 14, 1, "F6"},
    {12, 60, 14, 1, "F7"},
    {14, 60, 14, 1, "F8"},
    {15, 60, 14, 1, "F9"},
};
// Attribute 32: black on green.
constexpr MenuText kRepeatLine[] = {
    {16, 20, 0, 2, "Same Graph for Different Share"},
    {16, 60, 14, 1, "F10"},
};

constexpr MenuText kSecondMenu[] = {
    {3, 30, 15, 1, "Second Graph Menu"},
    {5, 16, 15, 1, "Price Relative to FTSE & Sector with Beta"},
    {6, 16, 15, 1, "High / Low Barrier"},
    {9, 16, 15, 1, "Coppock Index"},
    {10, 16, 15, 1, "Point & Figure"},
    {20, 17, 15, 1, "CHOOSE GRAPH OPTION BY SELECTION OF FUNCTION KEY"},
    {22, 20, 14, 1, "Press any Other Key to Continue and/or Quit"},
    {3, 60, 14, 1, "Key"},
    {5, 60, 14, 1, "F1"},
    {6, 60, 14, 1, "F2"},
    {9, 60, 14, 1, "F5"},
    {10, 60, 14, 1, "F6"},
};

template <size_t N>
void Put(shell::Tlx& t, const MenuText (&texts)[N]) {
  for (const MenuText& m : texts) shell::PutText(t, m.row, m.col, m.text, m.fore, m.back);
}

void MenuFrame(shell::Tlx& t) {
  t.Out().Color(15, 1);
  t.TextFore = 15;
  t.TextBack = 1;
  shell::ClearFramedScreen(t);
}

}  // namespace

void ShowGraphMenu(shell::Tlx& t, bool offerRepeat) {
  MenuFrame(t);
  Put(t, kGraphMenu);
  if (offerRepeat) Put(t, kRepeatLine);
  t.TextFore = 15;
  t.TextBack = 1;
}

void ShowSecondGraphMenu(shell::Tlx& t) {
  MenuFrame(t);
  Put(t, kSecondMenu);
  t.Out().Locate(17, 20);
  t.Out().Text("Some of these Options are not ready yet.");
  t.TextFore = 15;
  t.TextBack = 1;
}

int GraphMenuChoice(const platform::KeyEvent& key) {
  if (key.kind != platform::KeyKind::kFunction || key.function < 1 || key.function > 10) return 0;
  return key.function;
}

int SecondMenuChoice(const platform::KeyEvent& key) {
  if (key.kind != platform::KeyKind::kFunction || key.function < 1 || key.function > 7) return 99;
  return 10 + key.function;
}

}  // namespace tlx::graphs
