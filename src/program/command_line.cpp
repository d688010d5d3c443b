#include "program/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/data_dir.h"
#include "platform/version.h"

namespace fs = std::filesystem;

namespace tlx::program {

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  app.set_version_flag("--version", app.get_name() + " " + platform::kVersion, "show the version");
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

namespace {

constexpr const char* kDirVariable = "TLX_DIR";

std::string DefaultHomeText() {
  const std::optional<fs::path> home = DefaultDataHome();
  return home ? home->string() : std::string("(none: neither XDG_DATA_HOME nor HOME is set)");
}

}  // namespace

void AddDataDirOption(CLI::App& app, DataDirArgs& args) {
  app.add_option("-d,--dir", args.option,
                 "the data directory (by default $TLX_DIR, else the working directory when it holds PARAM.T, "
                 "else ~/.local/share/tlx)")
      ->type_name("DIR");
}

void AddDataDirArguments(CLI::App& app, DataDirArgs& args) {
  app.add_option("DIR", args.argument, "the data directory (as --dir)")->type_name("DIR");
  AddDataDirOption(app, args);
}

void AddDataDirArguments(CLI::App& app, DataDirArgs& args, const std::string& name, std::string& value,
                         const std::string& help) {
  AddDataDirArguments(app, args);
  app.add_option(name, value, help + " (required)");
  // CLI11 fills arguments in order: one argument alone is the one that must be there, unless it is a
  // directory (the data directory, with NAME left out).
  app.callback([&args, &value, name] {
    if (value.empty()) {
      std::error_code ec;
      if (args.argument.empty() || fs::is_directory(args.argument, ec)) throw CLI::RequiredError(name);
      value = args.argument;
      args.argument.clear();
    }
  });
}

void AddDataDirArguments(CLI::App& app, DataDirArgs& args, const std::string& name, std::vector<std::string>& values,
                         const std::string& help) {
  AddDataDirArguments(app, args);
  app.add_option(name, values, help + " (at least one)");
  // The first argument is the data directory only when it is one; else it is the first of the files.
  app.callback([&args, &values, name] {
    std::error_code ec;
    if (!args.argument.empty() && !fs::is_directory(args.argument, ec)) {
      values.insert(values.begin(), args.argument);
      args.argument.clear();
    }
    if (values.empty()) throw CLI::RequiredError(name);
  });
}

std::optional<fs::path> DefaultDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) return fs::path(xdg) / "tlx";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "tlx";
  return std::nullopt;
}

bool HoldsSystem(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  try {
    return fs::symlink_status(platform::DataDir(dir).Resolve("PARAM.T"), ec).type() == fs::file_type::regular;
  } catch (const std::exception&) {
    return false;
  }
}

std::string HowToStart() {
  return "To start:\n"
         "  tlx --dir DIR           run on the system in DIR (or set TLX_DIR=DIR)\n"
         "  tlx --new-system        make a new, empty system in the default directory,\n"
         "                          " + DefaultHomeText() + "\n"
         "                          (--new-system DIR: in DIR; with --daily: of daily periods)\n"
         "  tlx_demo                make a demonstration system there instead\n"
         "  bash scripts/demo.sh    in a checkout: build, and start on a demonstration system\n";
}

std::optional<fs::path> ChooseDataDir(const CLI::App& app, const DataDirArgs& args, DataDirUse use) {
  const std::string name = app.get_name();
  if (!args.option.empty() && !args.argument.empty() && args.option != args.argument) {
    CommandLineFailure(app, "the data directory is given twice (" + args.argument + " and --dir " + args.option + ")");
    return std::nullopt;
  }
  std::optional<fs::path> chosen;
  std::string how;
  if (!args.option.empty() || !args.argument.empty()) {
    chosen = fs::path(args.option.empty() ? args.argument : args.option);
  } else if (const char* env = std::getenv(kDirVariable); env != nullptr && *env != '\0') {
    chosen = fs::path(env);
    how = " (TLX_DIR)";
  } else if (use == DataDirUse::kNewSystem) {
    chosen = DefaultDataHome();
  } else {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec && HoldsSystem(cwd)) return cwd;
    const std::optional<fs::path> home = DefaultDataHome();
    if (home && HoldsSystem(*home)) return *home;
    std::cerr << name << ": no data directory found. Looked at:\n"
              << "  --dir                   not given\n"
              << "  TLX_DIR                 not set\n"
              << "  the working directory   " << (ec ? std::string("(unknown)") : cwd.string()) << ": no PARAM.T\n"
              << "  the default directory   " << DefaultHomeText() << ": no PARAM.T\n"
              << HowToStart();
    return std::nullopt;
  }
  if (!chosen) {
    CommandLineFailure(app, "no place for a new system: neither XDG_DATA_HOME nor HOME is set (use --dir DIR)");
    return std::nullopt;
  }
  std::error_code ec;
  if (use == DataDirUse::kSystem && !fs::is_directory(*chosen, ec)) {
    std::cerr << name << ": no data directory " << chosen->string() << how << "\n" << HowToStart();
    return std::nullopt;
  }
  return chosen;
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
