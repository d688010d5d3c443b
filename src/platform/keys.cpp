#include "platform/keys.h"

namespace tlx::platform {

uint8_t KeyEvent::AsChar() const {
  switch (kind) {
    case KeyKind::kChar: return ch;
    case KeyKind::kEnter: return 13;
    case KeyKind::kBackspace: return 8;
    case KeyKind::kEsc:
    case KeyKind::kShiftEsc: return 27;
    case KeyKind::kTab: return 9;
    // Function, cursor and refresh keys share 0 with a kChar event whose `ch` is 0, so callers
    // cannot tell them apart.
    default: return 0;
  }
}

std::string KeyName(const KeyEvent& key) {
  static const char* const kCursorNames[] = {"Up", "Down", "Left", "Right", "Home",
                                             "End", "PageUp", "PageDown", "Insert", "Delete"};
  switch (key.kind) {
    case KeyKind::kChar:
      if (key.ch >= 32 && key.ch < 127) return std::string(1, static_cast<char>(key.ch));
      return std::string("#").append(std::to_string(key.ch));
    case KeyKind::kFunction: return std::string("F").append(std::to_string(key.function));
    case KeyKind::kCursor: return kCursorNames[static_cast<int>(key.cursor)];
    case KeyKind::kEnter: return "Enter";
    case KeyKind::kBackspace: return "Backspace";
    case KeyKind::kEsc: return "Esc";
    case KeyKind::kShiftEsc: return "ShiftEsc";
    case KeyKind::kTab: return "Tab";
    case KeyKind::kRefresh: return "Refresh";
    case KeyKind::kClick: return "Click " + std::to_string(key.row) + "," + std::to_string(key.col);
  }
  return "?";
}

}  // namespace tlx::platform
