// A headless machine and program state for in-process tests of single routines.
#pragma once

#include <memory>
#include <string_view>

#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "shell/tlx.h"
#include "support/temp_dir.h"

namespace tlx::testing {

// Joins a scripted front end, a fixed clock and a temporary directory into one machine with its
// program state, ready to run.
struct HeadlessMachine {
  explicit HeadlessMachine(std::string_view script = "")
      : clock(platform::DateTime{2026, 12, 22, 9, 30, 0}),
        machine(frontEnd, clock, dir.Path(), std::nullopt),
        t(machine) {
    frontEnd.AddScript(script);
    frontEnd.AttachPrinter(&machine.printer);
  }

  std::string Row(int row) const { return machine.screen.RowBytes(row); }

  // Declaration order counts: machine uses the three members above it, and the directory is
  // destroyed last.
  TempDir dir;
  frontend::HeadlessFrontEnd frontEnd;
  platform::FixedClock clock;
  platform::Machine machine;
  shell::Tlx t;
};

}  // namespace tlx::testing
