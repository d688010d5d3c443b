#include "core/menu_kit.h"

#include "core/tlx.h"

namespace tlx::shell {

void DrawMenu(Tlx& t, const Menu& menu) {
  auto& out = t.Out();
  if (menu.clearIn) out.Color(menu.clearIn->fore, menu.clearIn->back);
  out.Cls();
  for (const MenuItem& item : menu.items) {
    switch (item.kind) {
      case MenuItem::kText: PutText(t, item.row, item.col, item.text, item.style); break;
      case MenuItem::kLine:
        out.Color(item.style.fore, item.style.back);
        out.Locate(item.row, item.col);
        out.Line(item.text);
        break;
      case MenuItem::kDoubleBox: DrawDoubleBox(t, item.row, item.bottom, item.col, item.right, item.style); break;
      case MenuItem::kSingleBox: DrawSingleBox(t, item.row, item.bottom, item.col, item.right, item.style); break;
    }
  }
}

uint32_t MenuKeyMask(const Menu& menu) {
  uint32_t mask = 0;
  for (const MenuKey& k : menu.keys) mask |= platform::Keyboard::Keys(k.key, k.key);
  return mask;
}

int MenuChoiceOf(const Menu& menu, int key) {
  for (const MenuKey& k : menu.keys) {
    if (k.key == key) return k.choice;
  }
  return 0;
}

int RunMenu(Tlx& t, const Menu& menu) {
  auto& keys = t.Keys();
  DrawMenu(t, menu);
  keys.ArmFunctionKeys(MenuKeyMask(menu));
  const int key = keys.WaitArmedKey();
  if (!menu.keepArmed) keys.KeysOff();
  return MenuChoiceOf(menu, key);
}

}  // namespace tlx::shell
