#include "shell/session.h"

#include <exception>

#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "shell/main_menu.h"
#include "shell/report_names.h"
#include "shell/routines.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::shell {
namespace {
constexpr int kLocUnexpected = 1999;
constexpr int kLocLastPrintJob = 1998;
}  // namespace

void KeepPrintJobs(platform::Machine& machine, Tlx& t, platform::PrintJobSink* prints) {
  machine.printer.KeepJobs(prints, &machine.clock,
                           [&t](std::string_view text) { return ReportName(text, t.MenuChoice); });
  // Where each kept job went, in the terminal's title at once (the main menu says it too).
  machine.printer.OnKept([&frontEnd = machine.frontEnd](const platform::Path& file) {
    frontEnd.Notice("tlx: printed to " + KeptJobName(file));
  });
}

std::string KeptJobName(const platform::Path& file) {
  return (file.parent_path().filename() / file.filename()).string();
}

// A job still open when the program ends (a fatal error while printing) is kept as it stands; its
// delivery is tried once, with no one left to retry it.
void FinishPrintJobs(platform::Machine& machine) {
  try {
    machine.printer.EndJob();
    while (machine.printer.HasUndelivered()) machine.printer.DeliverNext(kLocLastPrintJob);
  } catch (const platform::RunError&) {
    machine.printer.DropUndelivered();
  }
}

int RunOnMachine(Tlx& t, bool& exhausted) {
  exhausted = false;
  HandInRoutineCalls(t);
  {
    try {
      try {
        RunProgram(t);
      } catch (const platform::ProgramEnd&) {
        throw;
      } catch (const platform::InputExhausted&) {
        throw;
      } catch (const platform::EscapeTrap&) {
        // An Esc outside the main loop (before the menu exists): nothing to return to.
        return 0;
      } catch (const platform::RunError& e) {
        HandleRunError(t, e);
        return 1;
      } catch (const std::exception& e) {
        HandleFatal(t, platform::ErrorNumber::kInternalError, kLocUnexpected, e.what());
      }
    } catch (const platform::ProgramEnd& end) {
      return end.exitStatus;
    } catch (const platform::InputExhausted&) {
      exhausted = true;
      return 0;
    }
  }
  return 0;
}

platform::Path DefaultPrinterSpool(const platform::Path& dataDir) {
  return platform::ResolveCaseInsensitive(dataDir, "PRINTER.PRN");
}

int RunProgramOn(platform::FrontEnd& frontEnd, platform::Clock& clock, const platform::Path& dataDir,
                 const std::optional<platform::Path>& printerSpool, platform::TextScreen* lastScreen,
                 platform::PrintJobSink* prints) {
  platform::Machine machine(frontEnd, clock, dataDir, printerSpool);
  Tlx t(machine);
  KeepPrintJobs(machine, t, prints);
  bool exhausted = false;
  int status = RunOnMachine(t, exhausted);
  FinishPrintJobs(machine);
  machine.keyboard.Show(true);
  if (lastScreen) *lastScreen = machine.screen;
  frontEnd.Close(machine.screen);
  return status;
}

}  // namespace tlx::shell
