// The command lines of tlx and its tools, all parsed by CLI11: the help is generated from the same
// definitions, and a bad option gets the same kind of message from every program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tlx::program {

// Parses argv with `app`. --help and --version (every program has it, "NAME 3.1.0") print their text
// (--help after a subcommand that subcommand's own) and give exit status 0; a bad command line prints
// "NAME: what is wrong (see NAME --help)" to standard error and gives 2. Nothing when the command line was good and the program is to run.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// A message for standard error in the same form: "NAME: message".
int CommandLineFailure(const CLI::App& app, const std::string& message);

// The data directory a command line names: an argument DIR (where the command takes one) or --dir DIR.
struct DataDirArgs {
  std::string option;      // --dir
  std::string argument;    // DIR
};

// Adds -d,--dir DIR to `app`.
void AddDataDirOption(CLI::App& app, DataDirArgs& args);
// Adds -d,--dir DIR and an optional first argument DIR. With `name`, an argument NAME follows DIR and
// is required: given alone, the one argument is NAME (the data directory is then found as below),
// unless it is a directory (then NAME is missing).
void AddDataDirArguments(CLI::App& app, DataDirArgs& args);
void AddDataDirArguments(CLI::App& app, DataDirArgs& args, const std::string& name, std::string& value,
                         const std::string& help);
// The same with NAME... : one or more files after the directory.
void AddDataDirArguments(CLI::App& app, DataDirArgs& args, const std::string& name, std::vector<std::string>& values,
                         const std::string& help);

// What a run is to do with its data directory: work on a system there, or make a new one.
enum class DataDirUse { kSystem, kNewSystem };

// The data directory of a run. --dir (or DIR) always wins; else $TLX_DIR when set; else, for a system,
// the working directory when it holds PARAM.T, else the default one (DefaultDataHome) when it holds
// PARAM.T. A new system without --dir or $TLX_DIR goes to the default one. When there is none, or the
// one named is not a directory (for a system), it says on standard error where it looked and how to
// start, and gives nothing: the program then ends with exit status 2.
std::optional<std::filesystem::path> ChooseDataDir(const CLI::App& app, const DataDirArgs& args,
                                                   DataDirUse use = DataDirUse::kSystem);
// ${XDG_DATA_HOME:-~/.local/share}/tlx (an XDG_DATA_HOME that is not absolute counts as unset);
// nothing when neither it nor HOME is set.
std::optional<std::filesystem::path> DefaultDataHome();
// Whether `dir` holds a PARAM.T (in any case of its name) that is a regular file, not a link.
bool HoldsSystem(const std::filesystem::path& dir);
// The lines that say how to start with no system: a data directory, a new system, a demonstration.
std::string HowToStart();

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
