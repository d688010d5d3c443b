// A headless machine and program state for in-process tests of single routines.
#pragma once

#include <memory>
#include <string_view>

#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "core/tlx.h"
#include "shell/routines.h"
#include "support/temp_dir.h"

namespace tlx::testing {

// Runs `routine` with `script` added to the front end's keys; true when it returned, false when the
// script ran out first (the state then stands where the last key left it).
template <typename Routine>
bool RunsToTheEnd(frontend::HeadlessFrontEnd& frontEnd, std::string_view script, Routine routine) {
  frontEnd.AddScript(script);
  try {
    routine();
    return true;
  } catch (const platform::InputExhausted&) {
    return false;
  }
}

struct HeadlessMachine {
  explicit HeadlessMachine(std::string_view script = "")
      : clock(platform::DateTime{2026, 12, 22, 9, 30, 0}),
        machine(frontEnd, clock, dir.Path(), std::nullopt),
        t(machine) {
    frontEnd.AddScript(script);
    frontEnd.AttachPrinter(&machine.printer);
    shell::HandInRoutineCalls(t);
  }

  std::string Row(int row) const { return machine.screen.RowBytes(row); }

  // Runs `routine` on the script; true when it returned, false when the script ran out first (the
  // state then stands where the last key left it).
  template <typename Routine>
  bool Run(std::string_view script, Routine routine) {
    return RunsToTheEnd(frontEnd, script, routine);
  }

  // Declaration order counts: machine uses the three members above it, and the directory is
  // destroyed last.
  TempDir dir;
  frontend::HeadlessFrontEnd frontEnd;
  platform::FixedClock clock;
  platform::Machine machine;
  shell::Tlx t;
};

}  // namespace tlx::testing
