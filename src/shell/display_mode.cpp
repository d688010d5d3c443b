#include "shell/display_mode.h"

#include "platform/errors.h"
#include "core/params.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "platform/locations.h"

namespace tlx::shell {
namespace {
constexpr int kLocModeSwitch = platform::Location::kModeSwitch;
}

void DetectGraphMode(Tlx& t) {
  auto& out = t.Out();
  auto& graphics = t.m.graphics;
  t.GraphMode() = 2;
  for (int mode : {2, 8, 9}) {
    try {
      graphics.SetMode(mode, kLocModeSwitch);
      out.Text("Mode").Num(static_cast<float>(mode)).Line("is available.");
      t.GraphMode() = static_cast<float>(mode);
      t.Keys().Show(false);
    } catch (const platform::RunError& e) {
      HandleRunError(t, e, mode);
    }
  }
  graphics.SetTextMode();
  out.Cls();
  SaveParams(t);
  out.Text("Mode").Num(t.GraphMode()).Line("is the highest screen mode available.");
  if (t.Installed() != 1.0f) ShowInstallComplete(t);
  SaveParams(t);
}

void ShowInstallComplete(Tlx& t) {
  t.Installed() = 1;
  SaveParams(t);
  constexpr PlacedText kLines[] = {
      {10, 30, "Installation Complete"},
      {14, 23, "Congratulations. Welcome to TRENDLEX"},
      {16, 21, "You may now proceed to use your package."},
      {20, 14, "To start to use your package transfer to the T directory"},
      {22, 26, " (CD\\T) and type TLX (return)."},
  };
  PrintPlaced(t, kLines, true);
  throw platform::ProgramEnd{0};
}

}  // namespace tlx::shell
