#include "platform/keyboard.h"

#include <vector>

#include "platform/errors.h"
#include "platform/front_end.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

namespace tlx::platform {
namespace {

bool IsAlnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Blanks and the PC's line and block characters frame a row's text.
bool IsFrame(uint8_t c) { return c == ' ' || c == 0 || c == 255 || (c >= 0xB0 && c <= 0xDF); }

}  // namespace

int ClickedMenuKey(const TextScreen& screen, int row, int col, uint32_t armed) {
  if (row < 0 || row >= TextScreen::kRows || col < 0 || col >= TextScreen::kCols) return 0;
  const std::string text = screen.RowBytes(row);
  const auto at = [&text](int i) { return static_cast<uint8_t>(text[static_cast<size_t>(i)]); };
  int labels = 0;
  int only = 0;
  for (int i = 0; i + 1 < TextScreen::kCols; ++i) {
    if (at(i) != 'F' || (i > 0 && IsAlnum(at(i - 1)))) continue;
    int end = i + 1;
    int n = 0;
    while (end < TextScreen::kCols && end < i + 3 && at(end) >= '0' && at(end) <= '9') n = n * 10 + (at(end++) - '0');
    if (end == i + 1 || (end < TextScreen::kCols && IsAlnum(at(end))) || n < 1 || n > 31 || (armed & (1u << n)) == 0) {
      continue;
    }
    if (col >= i && col < end) return n;
    ++labels;
    only = n;
  }
  if (labels != 1) return 0;
  int first = 0;
  int last = TextScreen::kCols - 1;
  while (first <= last && IsFrame(at(first))) ++first;
  while (last >= first && IsFrame(at(last))) --last;
  return col >= first && col <= last ? only : 0;
}

Keyboard::Keyboard(FrontEnd& frontEnd, const TextScreen& text, const GraphicsScreen& graphics)
    : frontEnd_(frontEnd), text_(text), graphics_(graphics) {}

void Keyboard::Show(bool now) { frontEnd_.Show(Frame(text_, graphics_), now); }

std::optional<KeyEvent> Keyboard::Read(int timeoutMs, bool takeArmed) {
  for (;;) {
    std::optional<KeyEvent> key;
    if (!pushedBack_.empty()) {
      key = pushedBack_.front();
      pushedBack_.pop_front();
    } else {
      Show(timeoutMs != 0);
      key = frontEnd_.ReadKey(timeoutMs);
    }
    if (!key) return std::nullopt;
    if (key->kind == KeyKind::kEsc && escTrap_) throw EscapeTrap{};
    if (key->kind == KeyKind::kRefresh) continue;
    if (key->kind == KeyKind::kClick) {
      const int n = takeArmed ? ClickedMenuKey(text_, key->row, key->col, armed_) : 0;
      if (n != 0) return KeyEvent::Function(n);
      if (timeoutMs == 0) return std::nullopt;
      continue;
    }
    bool armedKey = key->kind == KeyKind::kFunction && key->function >= 1 && key->function <= 31 &&
                    (armed_ & (1u << key->function)) != 0;
    if (armedKey && !takeArmed) {
      // Taken by the menu mechanism: the running routine does not see it.
      if (timeoutMs == 0) return std::nullopt;
      continue;
    }
    return key;
  }
}

std::optional<KeyEvent> Keyboard::Poll() { return Read(0, false); }

void Keyboard::PollForEscape() {
  std::vector<KeyEvent> waiting;
  while (auto k = Poll()) waiting.push_back(*k);
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) Unread(*it);
}

KeyEvent Keyboard::Wait() {
  for (;;) {
    if (auto k = Read(-1, false)) return *k;
  }
}

KeyEvent Keyboard::WaitMenuKey() {
  for (;;) {
    if (auto k = Read(-1, true)) return *k;
  }
}

// With no key armed, this can end only through an exception.
int Keyboard::WaitArmedKey() {
  for (;;) {
    auto k = Read(-1, true);
    if (k && k->kind == KeyKind::kFunction && k->function >= 1 && k->function <= 31 &&
        (armed_ & (1u << k->function)) != 0) {
      return k->function;
    }
  }
}

}  // namespace tlx::platform
