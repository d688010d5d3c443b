// Headless sessions: the whole program run from a key script on the headless front end (used by
// scenario tests, benchmarks, the demo generator and users who automate).
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/print_job.h"

namespace tlx::program {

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

}  // namespace tlx::program
