// Running the whole program on a front end: the normal run, and headless sessions from a key script
// (used by scenario tests, benchmarks and users who automate).
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/print_job.h"
#include "platform/text_screen.h"

namespace tlx::shell {

// Runs the program until it ends; returns the exit status. `lastScreen` receives the final text
// screen. Print jobs go to `prints` when given. The front end is closed before returning.
int RunProgramOn(platform::FrontEnd& frontEnd, platform::Clock& clock, const std::filesystem::path& dataDir,
                 const std::optional<std::filesystem::path>& printerSpool, platform::TextScreen* lastScreen = nullptr,
                 platform::PrintJobSink* prints = nullptr);

struct HeadlessOptions {
  std::set<int> graphicsModes{2, 8, 9};
  std::optional<platform::DateTime> clock;  // a fixed clock; the system clock when not set
  std::optional<std::filesystem::path> printerSpool;
  platform::PrintJobSink* prints = nullptr;  // where print jobs go; not kept when null
};

struct SessionResult {
  int exitStatus = 0;
  bool scriptExhausted = false;  // the session ended because the script ran out of keys
  std::string finalScreen;       // 25 lines of UTF-8
  std::string finalAttributes;
  std::vector<frontend::ScreenDump> dumps;
  std::string printed;           // the printer bytes of the session
};

// Runs a session from a key script; the screen at the end is kept in the result.
SessionResult RunHeadlessSession(const std::filesystem::path& dataDir, std::string_view script,
                                 const HeadlessOptions& options = {});

// The default printer spool file in a data directory.
std::filesystem::path DefaultPrinterSpool(const std::filesystem::path& dataDir);

}  // namespace tlx::shell
