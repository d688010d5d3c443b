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
  auto& out = t.Out();
  t.Installed() = 1;
  SaveParams(t);
  out.Locate(10, 30);
  out.Line("Installation Complete");
  out.Locate(14, 23);
  out.Line("Congratulations. Welcome to TRENDLEX");
  out.Locate(16, 21);
  out.Line("You may now proceed to use your package.");
  out.Locate(20, 14);
  out.Line("To start to use your package transfer to the T directory");
  out.Locate(22, 26);
  out.Line(" (CD\\T) and type TLX (return).");
  throw platform::ProgramEnd{0};
}

}  // namespace tlx::shell
