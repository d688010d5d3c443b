// The one function-key menu of the program: a menu is a table of what it draws (texts, console
// lines, boxes, in order) and of the keys it takes with the choice each key makes. Every menu of
// the routines, and the graph menus, is such a table run by RunMenu.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/text_kit.h"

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

// A menu line that names its key: `text` and, on the same row, `key` ("F1" ..., or "Key" over them).
struct KeyedLine {
  int row = 0;
  std::string_view text;
  std::string_view key;
};

// The items of keyed lines: each line's text at `textCol` in `textStyle`, then its key at `keyCol` in
// `keyStyle`.
template <size_t N>
constexpr std::array<MenuItem, 2 * N> KeyedLineItems(const KeyedLine (&lines)[N], int textCol, TextStyle textStyle,
                                                     int keyCol, TextStyle keyStyle) {
  std::array<MenuItem, 2 * N> items{};
  for (size_t i = 0; i < N; ++i) {
    items[2 * i] = MenuText(lines[i].row, textCol, textStyle, lines[i].text);
    items[2 * i + 1] = MenuText(lines[i].row, keyCol, keyStyle, lines[i].key);
  }
  return items;
}

// The items of `first` followed by those of `then`.
template <size_t A, size_t B>
constexpr std::array<MenuItem, A + B> JoinItems(const std::array<MenuItem, A>& first, const std::array<MenuItem, B>& then) {
  std::array<MenuItem, A + B> items{};
  for (size_t i = 0; i < A; ++i) items[i] = first[i];
  for (size_t i = 0; i < B; ++i) items[A + i] = then[i];
  return items;
}

// A function key the menu takes and the choice it makes (a key need not be shown on the menu).
struct MenuKey {
  int key = 0;
  int choice = 0;
};

// Keys F1..FN, each choosing its own number (F1 1, F2 2, ...).
template <size_t N>
constexpr std::array<MenuKey, N> KeysInOrder() {
  std::array<MenuKey, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = MenuKey{static_cast<int>(i) + 1, static_cast<int>(i) + 1};
  return keys;
}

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
