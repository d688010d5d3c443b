// The virtual PC the routines run on: text and graphics screens, keyboard, cursor output on the
// screen and the printer, the clock and the data directory. Routines reach the outside world only
// through it.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/environment.h"
#include "platform/front_end.h"
#include "platform/graphics_screen.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/text_screen.h"

namespace tlx::platform {

class Machine {
 public:
  Machine(FrontEnd& frontEnd, Clock& clock, std::filesystem::path dataDir,
          std::optional<std::filesystem::path> printerSpool)
      : frontEnd(frontEnd),
        clock(clock),
        dir(std::move(dataDir)),
        printer(std::move(printerSpool)),
        graphics([&fe = frontEnd](int mode) { return fe.SupportsGraphicsMode(mode); }),
        keyboard(frontEnd, screen, graphics),
        console(screen, &graphics),
        lprint(printer) {
    // While a graphics mode is on, the text screen is the graphics screen's text shadow.
    graphics.AttachText(&screen);
  }

  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  FrontEnd& frontEnd;
  Clock& clock;
  DataDir dir;
  Environment env;
  Printer printer;
  TextScreen screen;
  GraphicsScreen graphics;
  Keyboard keyboard;
  ScreenConsole console;
  PrinterConsole lprint;
};

}  // namespace tlx::platform
