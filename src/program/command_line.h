// The command lines of tlx and its tools, all parsed by CLI11: the help is generated from the same
// definitions, and a bad option gets the same kind of message from every program.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace tlx::program {

// Parses argv with `app`. --help (and --version where the app has one) prints its text (a subcommand's
// own help when it follows the subcommand) and gives
// exit status 0; a bad command line prints "NAME: what is wrong (see NAME --help)" to standard error
// and gives 2. Nothing when the command line was good and the program is to run.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// A message for standard error in the same form: "NAME: message".
int CommandLineFailure(const CLI::App& app, const std::string& message);

// Checks a date YYYY-MM-DD (year from `minYear`, month 1..12, day 1..31) and a time HH:MM:SS.
struct DateParts {
  int year = 0, month = 0, day = 0;
};
std::optional<DateParts> ParseDateText(const std::string& text, int minYear = 0);
struct TimeParts {
  int hour = 0, minute = 0, second = 0;
};
std::optional<TimeParts> ParseTimeText(const std::string& text);

}  // namespace tlx::program
