// tlx: share monitoring and analysis. Runs in the data directory (the working directory unless
// --dir names another), on the terminal, or headless from a key script.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frontend/print_archive.h"
#include "frontend/terminal_front_end.h"
#include "platform/clock.h"
#include "platform/vga_font.h"
#include "shell/params.h"
#include "program/headless_session.h"
#include "shell/session.h"

namespace fs = std::filesystem;

namespace {

const char* const kHelp = R"(Usage: tlx [options]

Runs tlx on the data directory (by default the working directory).

Options:
  -d, --dir DIR            use DIR as the data directory
  --new-system DIR         create the PARAM.T of a new, empty system in DIR (weekly periods) and stop;
                           the first run in DIR then probes the graphics modes and completes the
                           installation
  --daily                  with --new-system: a system of daily periods
  --script FILE            run headless: take the keys from FILE ("-" for standard input) and write the
                           screens it asks for, and the last screen, to standard output
  --keys TEXT              run headless with the key script TEXT
  --screen-out FILE        with --script/--keys: write the screens to FILE instead of standard output
  --attributes             with --script/--keys: also write each screen's colour attributes
  --graphics-modes LIST    with --script/--keys: the graphics modes the display offers (default 2,8,9;
                           "none" for none)
  --date YYYY-MM-DD        fix the clock's date (and --time HH:MM:SS its time) for the session
  --time HH:MM:SS
  --printer FILE           where printed output goes (default: PRINTER.PRN in the data directory);
                           every print job is also kept in prints/ of the data directory as text and PDF
  --print-command CMD      hand each print job's PDF to CMD, the file as its last argument (for
                           example "lp -d QUEUE"); TLX_PRINT_COMMAND gives one when this is not given
  --blink-bright-bg        show the blink attribute as a bright background instead of blinking
  --graphics WAY           how graphics screens are shown: auto (the default: what the terminal can
                           show), sixel, kitty, iterm2 or symbols; the variable TLX_GRAPHICS says the
                           same when the option is not given
  -h, --help               show this help
  --version                show the version

Keys: F1..F10, or Alt+1 .. Alt+9 and Alt+0 for F1..F10 where the terminal keeps a function key for
itself. Esc returns to the main menu. Ctrl+L repaints the screen. Ctrl+P saves the screen as a
PNG picture in the prints folder of the data directory.
)";

bool ParseDate(const std::string& s, tlx::platform::DateTime& t) {
  return std::sscanf(s.c_str(), "%d-%d-%d", &t.year, &t.month, &t.day) == 3 && t.month >= 1 && t.month <= 12 &&
         t.day >= 1 && t.day <= 31;
}

bool ParseTime(const std::string& s, tlx::platform::DateTime& t) {
  return std::sscanf(s.c_str(), "%d:%d:%d", &t.hour, &t.minute, &t.second) == 3 && t.hour >= 0 && t.hour < 24 &&
         t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

int Fail(const std::string& message) {
  std::cerr << "tlx: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = fs::current_path();
  std::optional<fs::path> newSystem;
  bool daily = false;
  std::optional<std::string> script;
  std::optional<fs::path> screenOut;
  bool attributes = false;
  std::set<int> modes{2, 8, 9};
  std::optional<tlx::platform::DateTime> fixed;
  std::optional<fs::path> printer;
  std::optional<std::string> printCommand;
  tlx::frontend::TerminalOptions termOptions;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(a) + " needs " + what);
      return argv[++i];
    };
    try {
      if (a == "-h" || a == "--help") {
        std::cout << kHelp;
        return 0;
      } else if (a == "--version") {
        std::cout << "tlx ver 3.1\n";
        return 0;
      } else if (a == "-d" || a == "--dir") {
        dir = value("a directory");
      } else if (a == "--new-system") {
        newSystem = fs::path(value("a directory"));
      } else if (a == "--daily") {
        daily = true;
      } else if (a == "--script") {
        std::string file = value("a file");
        std::stringstream ss;
        if (file == "-") {
          ss << std::cin.rdbuf();
        } else {
          std::ifstream in(file, std::ios::binary);
          if (!in) return Fail("cannot read the key script " + file);
          ss << in.rdbuf();
        }
        script = script.value_or("") + ss.str();
      } else if (a == "--keys") {
        script = script.value_or("") + value("a key script");
      } else if (a == "--screen-out") {
        screenOut = fs::path(value("a file"));
      } else if (a == "--attributes") {
        attributes = true;
      } else if (a == "--graphics-modes") {
        std::string list = value("a list of modes");
        modes.clear();
        if (list != "none") {
          std::stringstream ls(list);
          std::string item;
          while (std::getline(ls, item, ',')) {
            int m = std::stoi(item);
            if (m != 2 && m != 8 && m != 9) return Fail("graphics modes are 2, 8 and 9");
            modes.insert(m);
          }
        }
      } else if (a == "--date") {
        tlx::platform::DateTime t = fixed.value_or(tlx::platform::DateTime{});
        if (!ParseDate(value("a date"), t)) return Fail("--date wants YYYY-MM-DD");
        fixed = t;
      } else if (a == "--time") {
        tlx::platform::DateTime t = fixed.value_or(tlx::platform::SystemClock().Now());
        if (!ParseTime(value("a time"), t)) return Fail("--time wants HH:MM:SS");
        fixed = t;
      } else if (a == "--printer") {
        printer = fs::path(value("a file"));
      } else if (a == "--print-command") {
        printCommand = value("a command");
      } else if (a == "--blink-bright-bg") {
        termOptions.blinkAsBrightBackground = true;
      } else if (a == "--graphics") {
        auto way = tlx::frontend::ParseGraphicsProtocol(value("a way to show graphics"));
        if (!way) return Fail("--graphics is auto, sixel, kitty, iterm2 or symbols");
        termOptions.graphics = *way;
      } else {
        return Fail("unknown option " + a + " (see tlx --help)");
      }
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
  }

  if (newSystem) {
    try {
      if (!tlx::shell::CreateNewSystem(*newSystem, {daily})) {
        return Fail(newSystem->string() + " already holds a PARAM.T; nothing was changed");
      }
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    std::cout << "A new " << (daily ? "daily" : "weekly") << " system is ready in " << newSystem->string()
              << ". Start tlx there to complete the installation.\n";
    return 0;
  }

  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail("no data directory " + dir.string());
  // The fonts of text over graphics are read at start-up; without them the program runs on.
  if (const std::string& problem = tlx::platform::VgaFonts::System().Problem(); !problem.empty()) {
    std::cerr << problem << "\n";
  }
  fs::path spool = printer.value_or(tlx::shell::DefaultPrinterSpool(dir));
  if (!printCommand) {
    if (const char* c = std::getenv(tlx::frontend::kPrintCommandVariable)) printCommand = std::string(c);
  }
  tlx::frontend::PrintArchive prints(tlx::frontend::PrintsFolder(dir), printCommand);

  if (script) {
    tlx::program::HeadlessOptions options;
    options.graphicsModes = modes;
    options.clock = fixed;
    options.printerSpool = spool;
    options.prints = &prints;
    tlx::program::SessionResult result;
    try {
      result = tlx::program::RunHeadlessSession(dir, *script, options);
    } catch (const std::invalid_argument& e) {
      return Fail(e.what());
    }
    std::ostringstream out;
    for (const auto& d : result.dumps) {
      out << "=== screen" << (d.name.empty() ? "" : " " + d.name) << " ===\n" << d.text;
      if (attributes) out << "--- attributes ---\n" << d.attributes;
    }
    out << "=== screen end ===\n" << result.finalScreen;
    if (attributes) out << "--- attributes ---\n" << result.finalAttributes;
    if (screenOut) {
      std::ofstream f(*screenOut, std::ios::binary);
      f << out.str();
    } else {
      std::cout << out.str();
    }
    return result.exitStatus;
  }

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Fail("the terminal front end needs a terminal (use --script for a headless session)");
  }
  try {
    termOptions.printsDir = dir / "prints";
    tlx::frontend::TerminalFrontEnd terminal(termOptions);
    tlx::platform::SystemClock systemClock;
    tlx::platform::FixedClock fixedClock(fixed.value_or(tlx::platform::DateTime{}));
    tlx::platform::Clock& clock = fixed ? static_cast<tlx::platform::Clock&>(fixedClock) : systemClock;
    return tlx::shell::RunProgramOn(terminal, clock, dir, spool, nullptr, &prints);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
