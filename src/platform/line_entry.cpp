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

void RedoFromStart(ScreenConsole& out) { out.Line("Redo from start"); }

}  // namespace

std::string InputLine(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark) {
  out.Text(prompt);
  if (questionMark) out.Text("? ");
  TextScreen& screen = out.Screen();
  std::string text;
  // Where each echoed character stands, as (row, column, scroll count at the time), so Backspace can
  // blank it even after the line wrapped or the screen scrolled.
  struct Pos { int row; int col; uint64_t scrolls; };
  std::vector<Pos> positions;
  for (;;) {
    KeyEvent k = keys.Wait();
    if (k.kind == KeyKind::kEnter) break;
    if (k.kind == KeyKind::kBackspace) {
      if (text.empty()) continue;
      Pos p = positions.back();
      positions.pop_back();
      text.pop_back();
      int row = p.row - static_cast<int>(out.ScrollCount() - p.scrolls);
      if (row < 0) continue;
      screen.Put(row, p.col, ' ', out.Attribute());
      screen.SetCursor(row, p.col);
      continue;
    }
    if (k.kind != KeyKind::kChar || k.ch < 32 || k.ch == 127) continue;
    if (text.size() >= kMaxLineLength) continue;
    // Wrap first so the recorded position is where the character lands.
    if (out.Column() > out.Width()) out.NewLine();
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
    if (answer.size() >= 2 && answer.front() == '"' && answer.back() == '"' &&
        answer.find('"', 1) == answer.size() - 1) {
      return answer.substr(1, answer.size() - 2);
    }
    if (answer.find(',') == std::string::npos) return answer;
    RedoFromStart(out);
  }
}

uint8_t WaitChar(Keyboard& keys) { return keys.Wait().AsChar(); }

bool AskYes(Keyboard& keys) { return IsKey(WaitChar(keys), 'Y'); }

}  // namespace tlx::platform
