// The keyboard as the routines see it: polling without waiting, waiting, the armed function keys of
// a menu and the global Esc trap. Every read first hands the screen to the front end, so what a
// routine printed is visible before it waits.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keys.h"

namespace tlx::platform {

class FrontEnd;
class TextScreen;
class GraphicsScreen;

// The armed function key that a click on the 0-based cell `row`, `col` of the screen stands for:
// the key whose label ("F1".."F31") was clicked, or the one key labelled on the clicked row when the
// click lies within the row's text (its box lines not counted); 0 for none.
int ClickedMenuKey(const TextScreen& screen, int row, int col, uint32_t armed);

class Keyboard {
 public:
  Keyboard(FrontEnd& frontEnd, const TextScreen& text, const GraphicsScreen& graphics);

  // The global Esc trap: while armed, a plain Esc read anywhere throws EscapeTrap.
  void SetEscTrap(bool armed) { escTrap_ = armed; }

  // Function keys armed by a menu (bit n set = Fn armed). Armed keys are taken by the menu mechanism
  // (WaitArmedKey) and never reach Poll or Wait; `KeysOff` disarms them all.
  void ArmFunctionKeys(uint32_t mask) { armed_ = mask; }
  void KeysOff() { armed_ = 0; }
  uint32_t Armed() const { return armed_; }
  static constexpr uint32_t Keys(int first, int last) {
    uint32_t m = 0;
    for (int k = first; k <= last; ++k) m |= 1u << k;
    return m;
  }

  // Reads a key without waiting.
  std::optional<KeyEvent> Poll();
  // Takes every key waiting, so that an Esc among them is felt (with the trap armed it throws
  // EscapeTrap), and puts the others back for the reads to come. Long runs call it between steps.
  void PollForEscape();
  // Waits for a key.
  KeyEvent Wait();
  // Waits for a key and discards it ("press any key").
  void WaitAny() { (void)Wait(); }
  // Waits for one of the armed function keys, discarding every other key, and returns its number.
  // A mouse click on a menu line (a row that shows the label of one armed key, "F5") or on a key
  // label acts as that key; every other click is ignored, here and by every other read.
  int WaitArmedKey();
  // Waits for any key, the armed function keys included, for a menu that any other key leaves; a click
  // on a menu line acts as its armed key, as above.
  KeyEvent WaitMenuKey();

  // Hands the screen to the front end (deferred unless `now`).
  void Show(bool now);

  // Pushes a key back so that the next read returns it.
  void Unread(const KeyEvent& key) { pushedBack_.push_front(key); }

 private:
  std::optional<KeyEvent> Read(int timeoutMs, bool takeArmed);

  FrontEnd& frontEnd_;
  const TextScreen& text_;
  const GraphicsScreen& graphics_;
  bool escTrap_ = false;
  uint32_t armed_ = 0;
  std::deque<KeyEvent> pushedBack_;
};

}  // namespace tlx::platform
