/*
 * Builds typed answers and single-key answers on top of the keyboard's blocking and non-blocking
 * reads. InputLine does the echo and editing; InputNumber and InputText call it in a loop, asking
 * again until the line passes their checks. WaitChar is the common step of the waiting single-key
 * questions, while PollKey returns at once and adds scan codes for keys without a character.
 */
#include "platform/line_entry.h"

#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/number_format.h"
#include "platform/text_screen.h"

namespace tlx::platform {
namespace {

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

// The answer line has already ended, so the notice stands on the line after it.
void RedoFromStart(ScreenConsole& out) { out.Line(kRedoFromStart); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string InputLine(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark) {
  out.Text(prompt);
  if (questionMark || prompt.empty()) out.Text("? ");
  TextScreen& screen = out.Screen();
  std::string text;
  // Where each echoed character stands, as (row, column, scroll count at the time), so Backspace can
  // blank it even after the line wrapped or the screen scrolled.
  struct Pos {
    int row;
    int col;
    uint64_t scrolls;
  };
  // Grows and shrinks in step with `text`, one entry per character, so back() is valid whenever
  // `text` is not empty.
  std::vector<Pos> positions;
  for (;;) {
    KeyEvent k = keys.Wait();
    if (k.kind == KeyKind::kEnter) break;
    // Tested before the filter for control characters below, which would otherwise drop a
    // Backspace that arrives as character 8.
    if (k.kind == KeyKind::kBackspace || (k.kind == KeyKind::kChar && k.ch == 8)) {
      if (text.empty()) continue;
      Pos p = positions.back();
      positions.pop_back();
      text.pop_back();
      // Scrolling moves the echoed text up: a character recorded on row 24 at scroll count 3 is
      // found on row 22 once the count is 5.
      int row = p.row - static_cast<int>(out.ScrollCount() - p.scrolls);
      if (row < 0) continue;  // scrolled off the screen: nothing left to blank
      screen.Put(row, p.col, ' ', out.Attribute());
      screen.SetCursor(row, p.col);
      continue;
    }
    if (k.kind != KeyKind::kChar || k.ch < 32 || k.ch == 127) continue;
    // A full line still takes Backspace and Enter, since both are handled above.
    if (text.size() >= kMaxLineLength) continue;
    // Wrap first so the recorded position is where the character lands.
    if (out.Column() > out.Width()) out.NewLine();
    // Must come before the echo, which moves the cursor on.
    positions.push_back({screen.CursorRow(), screen.CursorCol(), out.ScrollCount()});
    text += static_cast<char>(k.ch);
    out.Text(std::string_view(&text.back(), 1));
  }
  out.NewLine();
  return text;
}

float InputNumber(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark) {
  for (;;) {
    std::string answer = InputLine(out, keys, prompt, questionMark);
    if (answer.find(',') == std::string::npos) {
      if (auto v = ParseNumber(answer)) return *v;
    }
    RedoFromStart(out);
  }
}

std::string InputText(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark) {
  for (;;) {
    std::string answer = Trim(InputLine(out, keys, prompt, questionMark));
    // The quote found from index 1 must be the last character, so a lone quote does not count as a
    // pair. "a,b" in quotes passes with its comma, but "a","b" has a quote at index 2, falls
    // through to the comma test and is refused.
    if (answer.size() >= 2 && answer.front() == '"' && answer.back() == '"' &&
        answer.find('"', 1) == answer.size() - 1) {
      return answer.substr(1, answer.size() - 2);
    }
    if (answer.find(',') == std::string::npos) return answer;
    RedoFromStart(out);
  }
}

uint8_t ScanCode(const KeyEvent& key) {
  if (key.kind == KeyKind::kFunction) {
    // F1 to F10 run on without a gap, 58 + 10 = 68 for F10; F11 and F12 do not continue that run.
    if (key.function >= 1 && key.function <= 10) return static_cast<uint8_t>(58 + key.function);
    if (key.function == 11) return 133;
    if (key.function == 12) return 134;
    return 0;
  }
  if (key.kind != KeyKind::kCursor) return 0;
  switch (key.cursor) {
    case CursorKey::kHome: return 71;
    case CursorKey::kUp: return 72;
    case CursorKey::kPageUp: return 73;
    case CursorKey::kLeft: return 75;
    case CursorKey::kRight: return 77;
    case CursorKey::kEnd: return 79;
    case CursorKey::kDown: return 80;
    case CursorKey::kPageDown: return 81;
    case CursorKey::kInsert: return 82;
    case CursorKey::kDelete: return 83;
  }
  return 0;
}

std::string PollKey(Keyboard& keys) {
  for (;;) {
    std::optional<KeyEvent> k = keys.Poll();
    if (!k) return {};
    // The braces build the text from two characters, so the leading 0 counts and the size is 2.
    if (uint8_t scan = ScanCode(*k)) return std::string{'\0', static_cast<char>(scan)};
    if (k->kind == KeyKind::kFunction) continue;  // a key the PC keyboard does not have
    return std::string(1, static_cast<char>(k->AsChar()));
  }
}

uint8_t WaitChar(Keyboard& keys) { return keys.Wait().AsChar(); }

bool AskYes(Keyboard& keys) { return IsKey(WaitChar(keys), 'Y'); }

char WaitForLetter(Keyboard& keys, std::string_view letters) {
  for (;;) {
    uint8_t c = WaitChar(keys);
    if (c == 0) continue;
    for (char letter : letters) {
      // IsKey flips bit 0x20, which swaps case for letters only. For '1' (49) it would also accept
      // 17, so other characters are compared exactly.
      if (IsLetter(letter) ? IsKey(c, letter) : c == static_cast<uint8_t>(letter)) return letter;
    }
  }
}

}  // namespace tlx::platform
