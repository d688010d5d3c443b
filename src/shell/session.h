// Running the whole program on a front end, whichever it is (program/headless_session.h runs it from a
// key script).
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/text_screen.h"

namespace tlx::shell {

// Runs the program until it ends; returns the exit status. `lastScreen` receives the final text
// screen. Print jobs go to `prints` when given. The front end is closed before returning.
int RunProgramOn(platform::FrontEnd& frontEnd, platform::Clock& clock, const platform::Path& dataDir,
                 const std::optional<platform::Path>& printerSpool, platform::TextScreen* lastScreen = nullptr,
                 platform::PrintJobSink* prints = nullptr);

struct Tlx;

// Runs the program on a machine until it ends and returns the exit status; `exhausted` tells whether
// a scripted keyboard ran out of keys. The front end stays open.
int RunOnMachine(Tlx& t, bool& exhausted);

// Print jobs of the run go to `prints` (not kept when null), named after the report being printed.
void KeepPrintJobs(platform::Machine& machine, Tlx& t, platform::PrintJobSink* prints);
// A kept job's file as the person finds it in the data directory: "prints/0001-...pdf".
std::string KeptJobName(const platform::Path& file);
// A job still open when the program ends (a fatal error while printing) is kept as it stands; its
// delivery is tried once, with no one left to retry it.
void FinishPrintJobs(platform::Machine& machine);

// The default printer spool file in a data directory.
platform::Path DefaultPrinterSpool(const platform::Path& dataDir);

}  // namespace tlx::shell
