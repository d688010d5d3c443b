// Keyboard events as the front ends deliver them.
#pragma once

#include <cstdint>
#include <string>

namespace tlx::platform {

enum class KeyKind : uint8_t {
  kChar,       // a printable or control character, CP437 byte in `ch`
  kFunction,   // F1..F12 in `function`
  kCursor,     // a cursor or editing key in `cursor`
  kEnter,
  kBackspace,
  kEsc,        // a plain Esc
  kShiftEsc,   // Esc with Shift, Ctrl or Alt held: never taken by the global trap
  kTab,
  kRefresh,    // Ctrl+L: repaint everything (handled by the terminal front end)
  kClick,      // a click (press and release) of the mouse's first button, released on the 0-based cell `row`, `col`
};

enum class CursorKey : uint8_t { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };

struct KeyEvent {
  KeyKind kind = KeyKind::kChar;
  uint8_t ch = 0;
  int function = 0;
  CursorKey cursor = CursorKey::kUp;
  int row = 0;  // kClick
  int col = 0;

  static KeyEvent Char(uint8_t c) { return {KeyKind::kChar, c, 0, CursorKey::kUp}; }
  static KeyEvent Function(int n) { return {KeyKind::kFunction, 0, n, CursorKey::kUp}; }
  static KeyEvent Cursor(CursorKey k) { return {KeyKind::kCursor, 0, 0, k}; }
  static KeyEvent Of(KeyKind k) { return {k, 0, 0, CursorKey::kUp}; }
  static KeyEvent Click(int row, int col) { return {KeyKind::kClick, 0, 0, CursorKey::kUp, row, col}; }

  bool IsFunction(int n) const { return kind == KeyKind::kFunction && function == n; }
  bool IsChar(char c) const { return kind == KeyKind::kChar && ch == static_cast<uint8_t>(c); }
  // The key as a single character, for yes/no questions: the character itself, Enter as 13,
  // Backspace as 8, Esc as 27, Tab as 9; 0 for function and cursor keys.
  uint8_t AsChar() const;

  bool operator==(const KeyEvent& o) const {
    return kind == o.kind && ch == o.ch && function == o.function && cursor == o.cursor && row == o.row &&
           col == o.col;
  }
};

// A readable name of the key ("F2", "Enter", "a", "Left"), for logs and test messages.
std::string KeyName(const KeyEvent& key);

}  // namespace tlx::platform
