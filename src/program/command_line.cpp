#include "program/command_line.h"

#include <cstdio>
#include <iostream>

namespace tlx::program {

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the subcommand asked about (tlx_csv export prices --help), else the program's.
    const CLI::App* shown = &app;
    while (!shown->get_subcommands().empty()) shown = shown->get_subcommands().front();
    std::cout << shown->help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << " (see " << app.get_name() << " --help)\n";
    return 2;
  }
  return std::nullopt;
}

int CommandLineFailure(const CLI::App& app, const std::string& message) {
  std::cerr << app.get_name() << ": " << message << "\n";
  return 2;
}

std::optional<DateParts> ParseDateText(const std::string& text, int minYear) {
  DateParts d;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &d.year, &d.month, &d.day, &extra) != 3) return std::nullopt;
  if (d.year < minYear || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::optional<TimeParts> ParseTimeText(const std::string& text) {
  TimeParts t;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &t.hour, &t.minute, &t.second, &extra) != 3) return std::nullopt;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return std::nullopt;
  return t;
}

}  // namespace tlx::program
