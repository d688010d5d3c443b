// The project's tools run as a user runs them, and the signal generation run on a system as a user
// runs it, for the tests of the tools.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program/headless_session.h"
#include "support/shell_command.h"

namespace tlx::testing {

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error
};

// A path as one shell word.
inline std::string Q(const std::filesystem::path& p) { return Quote(p.string()); }

// `tool args` through the shell (args are shell words, quoted as they need); a tool not built is a
// failure of the test.
inline ToolRun RunTool(const std::filesystem::path& tool, const std::string& args) {
  if (!std::filesystem::exists(tool)) ADD_FAILURE() << tool << " is missing: build the tools target";
  ToolRun r;
  r.output = Sh(Quote(tool.string()) + " " + args, &r.status);
  return r;
}

// tlx itself, and the maker of demonstration systems.
inline ToolRun RunTlx(const std::string& args) { return RunTool(TLX_BINARY, args); }
inline ToolRun RunDemo(const std::string& args) { return RunTool(std::filesystem::path(TLX_TOOLS_DIR) / "tlx_demo", args); }

// A new system in `dir` as `tlx --new-system` makes it: the next start is its first run.
inline ToolRun NewSystem(const std::filesystem::path& dir) { return RunTlx("--new-system " + Q(dir)); }

// The first run of the system in `dir` completed without a terminal (the key of its title screen),
// so that the next start goes to the title screen and the main menu.
inline ToolRun FinishInstallation(const std::filesystem::path& dir) { return RunTlx("--dir " + Q(dir) + " --keys x"); }

// F4 All Indices from period 1 for every share, in a headless session.
inline void RunSignalGeneration(const std::filesystem::path& dir) {
  program::HeadlessOptions o;
  o.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  program::RunHeadlessSession(dir, "x<F4><F9>Y1<Enter>Y", o);
}

}  // namespace tlx::testing
