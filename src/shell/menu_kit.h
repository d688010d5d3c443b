// The one function-key menu of the program: a menu is a table of what it draws (texts, console
// lines, boxes, in order) and of the keys it takes with the choice each key makes. Every menu of
// the routines, and the graph menus, is such a table run by RunMenu.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "shell/text_kit.h"

namespace tlx::shell {

struct Tlx;

// One thing a menu screen draws, at 0-based (row, col) for texts and boxes:
// - kText: PutText in `style` (the cursor stays);
// - kLine: the console prints `text` as a line at 1-based (row, col) in `style`, which stays the
//   console's colours afterwards;
// - kDoubleBox / kSingleBox: a box from (row, col) to (bottom, right) in `style`.
struct MenuItem {
  enum Kind { kText, kLine, kDoubleBox, kSingleBox };
  Kind kind = kText;
  int row = 0;
  int col = 0;
  TextStyle style;
  std::string_view text;
  int bottom = 0;
  int right = 0;
};

constexpr MenuItem MenuText(int row, int col, TextStyle style, std::string_view text) {
  return {MenuItem::kText, row, col, style, text, 0, 0};
}
constexpr MenuItem MenuLine(int row, int col, TextStyle style, std::string_view text) {
  return {MenuItem::kLine, row, col, style, text, 0, 0};
}
constexpr MenuItem MenuDoubleBox(int top, int bottom, int left, int right, TextStyle style) {
  return {MenuItem::kDoubleBox, top, left, style, {}, bottom, right};
}
constexpr MenuItem MenuSingleBox(int top, int bottom, int left, int right, TextStyle style) {
  return {MenuItem::kSingleBox, top, left, style, {}, bottom, right};
}

// A function key the menu takes and the choice it makes (a key need not be shown on the menu).
struct MenuKey {
  int key = 0;
  int choice = 0;
};

struct Menu {
  // The console's colours for clearing the screen; none: the screen is cleared in the colours the
  // console has (the routine before the menu left them).
  std::optional<TextStyle> clearIn;
  std::span<const MenuItem> items;
  std::span<const MenuKey> keys;
  // The keys stay armed after the choice, while the chosen routine runs (a function key pressed
  // then is taken by the menu mechanism and ignored); the caller disarms them.
  bool keepArmed = false;
};

// Clears the screen and draws the menu's items in order.
void DrawMenu(Tlx& t, const Menu& menu);
// The mask of the menu's keys for Keyboard::ArmFunctionKeys.
uint32_t MenuKeyMask(const Menu& menu);
// The choice of `key` on the menu (0 when the menu does not take it).
int MenuChoiceOf(const Menu& menu, int key);
// Draws the menu, arms its keys, waits for one, disarms them (unless keepArmed) and returns the
// key's choice.
int RunMenu(Tlx& t, const Menu& menu);

}  // namespace tlx::shell
