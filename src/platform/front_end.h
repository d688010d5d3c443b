// The seam between the virtual PC and what shows it: a terminal, or nothing at all (headless).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/keys.h"

namespace tlx::platform {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Shows the screen: the text screen, or the graphics screen with its text shadow when it is in a
  // graphics mode.
  // With `now` false the front end may defer the output to keep to its frame rate: callers invoke
  // this after every burst of output, so it must be cheap when nothing is due. With `now` true
  // (before waiting for a key) everything shown so far must be visible when it returns.
  virtual void Show(const Frame& frame, bool now) = 0;

  // The next key, waiting at most `timeoutMs` milliseconds (0: do not wait; negative: wait until a
  // key arrives). Returns nothing when no key came.
  virtual std::optional<KeyEvent> ReadKey(int timeoutMs) = 0;

  // A short notice for the person, given where it disturbs nothing on the screen (a terminal's title).
  virtual void Notice(std::string_view text) { (void)text; }

  // Whether graphics mode 2, 8 or 9 can be shown.
  virtual bool SupportsGraphicsMode(int mode) const = 0;

  // The program is ending: restore whatever was changed (terminal modes) and leave the last text
  // screen readable. Called once; safe to call again.
  virtual void Close(const TextScreen& lastScreen) = 0;
};

}  // namespace tlx::platform
