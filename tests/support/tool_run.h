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

// F4 All Indices from period 1 for every share, in a headless session.
inline void RunSignalGeneration(const std::filesystem::path& dir) {
  program::HeadlessOptions o;
  o.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  program::RunHeadlessSession(dir, "x<F4><F9>Y1<Enter>Y", o);
}

}  // namespace tlx::testing
