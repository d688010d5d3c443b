#include "program/headless_session.h"

#include "platform/frame.h"
#include "platform/machine.h"
#include "shell/session.h"
#include "core/tlx.h"

namespace tlx::program {

SessionResult RunHeadlessSession(const std::filesystem::path& dataDir, std::string_view script,
                                 const HeadlessOptions& options) {
  frontend::HeadlessFrontEnd fe;
  fe.SetGraphicsModes(options.graphicsModes);
  fe.AddScript(script);
  platform::SystemClock systemClock;
  platform::FixedClock fixedClock(options.clock.value_or(platform::DateTime{}));
  platform::Clock& clock = options.clock ? static_cast<platform::Clock&>(fixedClock) : systemClock;

  platform::Machine machine(fe, clock, dataDir, options.printerSpool);
  fe.AttachPrinter(&machine.printer);
  shell::Tlx t(machine);
  shell::KeepPrintJobs(machine, t, options.prints);
  SessionResult result;
  result.exitStatus = shell::RunOnMachine(t, result.scriptExhausted);
  shell::FinishPrintJobs(machine);
  fe.Show(platform::Frame(machine.screen, machine.graphics), true);
  fe.Close(machine.screen);
  result.finalScreen = machine.screen.ToUtf8();
  result.finalAttributes = machine.screen.AttributeDump();
  result.dumps = fe.Dumps();
  result.printed = machine.printer.Printed();
  return result;
}

}  // namespace tlx::program
