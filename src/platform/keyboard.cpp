#include "platform/keyboard.h"

#include "platform/errors.h"
#include "platform/front_end.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

namespace tlx::platform {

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

KeyEvent Keyboard::Wait() {
  for (;;) {
    if (auto k = Read(-1, false)) return *k;
  }
}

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
