// tlx: share monitoring and analysis. Runs on the data directory (--dir, else $TLX_DIR, else the
// working directory when it holds PARAM.T, else ~/.local/share/tlx), on the terminal, or headless from
// a key script.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "frontend/print_archive.h"
#include "frontend/terminal_front_end.h"
#include "frontend/window_front_end.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/vga_font.h"
#include "core/params.h"
#include "program/command_line.h"
#include "program/headless_session.h"
#include "shell/session.h"

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build, the libraries' allocations kept for the life of the process are not
// leaks of the program's (the same list as scripts/lsan.supp, which the test runs name).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libchafa.so\nleak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

// Gives main one way to stop with a message: the text goes to standard error, so it never mixes
// with screens written to standard output, and the result 2 becomes the exit status.
int Fail(const std::string& message) {
  std::cerr << "tlx: " << message << "\n";
  return 2;
}

// The key script of a --script FILE ("-" for standard input): the person's own file, up to 16 MB.
std::string ReadKeyScript(const std::string& file) {
  if (file == "-") {
    std::stringstream ss;
    ss << std::cin.rdbuf();
    return ss.str();
  }
  std::string error;
  const std::optional<std::string> text = tlx::platform::ReadNamedInput(file, int64_t{16} << 20, &error);
  if (!text) throw CLI::ValidationError("cannot read the key script " + file + ": " + error);
  return *text;
}

std::set<int> GraphicsModes(const std::string& list) {
  std::set<int> modes;
  if (list == "none") return modes;
  std::stringstream ls(list);
  std::string item;
  while (std::getline(ls, item, ',')) {
    if (item != "2" && item != "8" && item != "9") throw CLI::ValidationError("graphics modes are 2, 8 and 9");
    modes.insert(std::stoi(item));
  }
  return modes;
}

// The options of a run, as its command line and environment give them.
struct RunOptions {
  tlx::program::DataDirArgs dirArgs;
  fs::path dir;                         // the data directory of a run on a system
  std::optional<fs::path> newSystem;    // where to make a new system instead
  bool daily = false;
  std::optional<std::string> script;    // the keys of a headless session
  std::optional<fs::path> screenOut;
  bool attributes = false;
  std::set<int> modes{2, 8, 9};
  std::optional<tlx::platform::DateTime> fixed;
  std::optional<fs::path> printer;
  std::optional<std::string> printCommand;
  tlx::frontend::TerminalOptions termOptions;
  tlx::frontend::WindowOptions windowOptions;
  bool window = false;
};

// -d,--dir, --new-system and --daily.
void AddSystemOptions(CLI::App& app, RunOptions& o) {
  tlx::program::AddDataDirOption(app, o.dirArgs);
  app.add_option_function<std::string>(
         "--new-system", [&](const std::string& d) { o.newSystem = fs::path(d); },
         "create the PARAM.T of a new, empty system in DIR (weekly periods) and stop; the first run in DIR "
         "then probes the graphics modes and completes the installation. Without DIR: in the data "
         "directory of --dir, else $TLX_DIR, else ~/.local/share/tlx")
      ->type_name("[DIR]")
      ->expected(0, 1);
  app.add_flag("--daily", o.daily, "with --new-system: a system of daily periods");
}

// The options of a headless session: its key script, where its screens go, the graphics modes.
void AddHeadlessOptions(CLI::App& app, RunOptions& o) {
  // The key scripts of --script and --keys are joined in the order they are given.
  app.add_option_function<std::string>(
         "--script", [&](const std::string& file) { o.script = o.script.value_or("") + ReadKeyScript(file); },
         "run headless: take the keys from FILE (\"-\" for standard input) and write the screens it asks for, "
         "and the last screen, to standard output")
      ->type_name("FILE")
      ->trigger_on_parse();
  app.add_option_function<std::string>(
         "--keys", [&](const std::string& text) { o.script = o.script.value_or("") + text; },
         "run headless with the key script TEXT")
      ->type_name("TEXT")
      ->trigger_on_parse();
  app.add_option_function<std::string>(
         "--screen-out", [&](const std::string& f) { o.screenOut = fs::path(f); },
         "with --script/--keys: write the screens to FILE instead of standard output")
      ->type_name("FILE");
  app.add_flag("--attributes", o.attributes, "with --script/--keys: also write each screen's colour attributes");
  app.add_option_function<std::string>(
         "--graphics-modes", [&](const std::string& list) { o.modes = GraphicsModes(list); },
         "with --script/--keys: the graphics modes the display offers (default 2,8,9; \"none\" for none)")
      ->type_name("LIST");
}

// --date and --time (the fixed clock), --printer and --print-command.
void AddClockAndPrinterOptions(CLI::App& app, RunOptions& o) {
  // --date and --time each set their part of the fixed clock, in the order they are given.
  app.add_option_function<std::string>(
         "--date",
         [&](const std::string& text) {
           auto d = tlx::program::ParseDateText(text);
           if (!d) throw CLI::ValidationError("--date wants YYYY-MM-DD");
           tlx::platform::DateTime t = o.fixed.value_or(tlx::platform::DateTime{});
           t.year = d->year;
           t.month = d->month;
           t.day = d->day;
           o.fixed = t;
         },
         "fix the clock's date (and --time its time) for the session")
      ->type_name("YYYY-MM-DD")
      ->trigger_on_parse();
  app.add_option_function<std::string>(
         "--time",
         [&](const std::string& text) {
           auto h = tlx::program::ParseTimeText(text);
           if (!h) throw CLI::ValidationError("--time wants HH:MM:SS");
           tlx::platform::DateTime t = o.fixed.value_or(tlx::platform::SystemClock().Now());
           t.hour = h->hour;
           t.minute = h->minute;
           t.second = h->second;
           o.fixed = t;
         },
         "fix the clock's time for the session")
      ->type_name("HH:MM:SS")
      ->trigger_on_parse();
  app.add_option_function<std::string>(
         "--printer", [&](const std::string& f) { o.printer = fs::path(f); },
         "where printed output goes (default: PRINTER.PRN in the data directory); every print job is also "
         "kept in prints/ of the data directory as text and PDF")
      ->type_name("FILE");
  app.add_option_function<std::string>(
         "--print-command", [&](const std::string& c) { o.printCommand = c; },
         "hand each print job's PDF to CMD, the file as its last argument (for example \"lp -d QUEUE\"); "
         "TLX_PRINT_COMMAND gives one when this is not given")
      ->type_name("CMD");
}

// How the screen is shown: the terminal's colours and graphics, or a window of its own.
void AddDisplayOptions(CLI::App& app, RunOptions& o) {
  app.add_flag("--blink-bright-bg", o.termOptions.blinkAsBrightBackground,
               "show the blink attribute as a bright background instead of blinking");
  app.add_option_function<std::string>(
         "--colours,--colors",
         [&](const std::string& text) {
           auto choice = tlx::frontend::ParseColourChoice(text);
           if (!choice) throw CLI::ValidationError("--colours is auto, 16, 8 or mono");
           o.termOptions.colours = *choice;
         },
         "the terminal's colours: 16 (bright ones by SGR 90..97 and 100..107), 8 (bright foregrounds as bold) "
         "or mono; auto (the default) uses 16 wherever the terminal has colour, 8 only on terminals that truly "
         "have 8 (the Linux console)")
      ->type_name("HOW");
  app.add_option_function<std::string>(
         "--graphics",
         [&](const std::string& text) {
           auto way = tlx::frontend::ParseGraphicsProtocol(text);
           if (!way) throw CLI::ValidationError("--graphics is auto, sixel, kitty, iterm2 or symbols");
           o.termOptions.graphics = *way;
         },
         "how graphics screens are shown: auto (the default: what the terminal can show), sixel, kitty, iterm2 "
         "or symbols; the variable TLX_GRAPHICS says the same when the option is not given")
      ->type_name("WAY");
  app.add_flag("--window", o.window,
               "show the PC's screen in a window of its own (SDL2) instead of the terminal; the variable "
               "TLX_FRONT_END=window says the same (auto and terminal: the terminal)");
  app.add_option("--window-scale", o.windowOptions.scale,
                 "with --window: show the screen N times its size (default: as large as the window allows)")
      ->type_name("N")
      ->check(CLI::Range(1, 8));
  app.add_option("--window-font", o.windowOptions.textCellHeight,
                 "with --window: the rows of the text screen's characters, 14 (the default, as the graphics "
                 "screens' text) or 16")
      ->type_name("ROWS")
      ->check(CLI::IsMember({14, 16}));
  app.add_flag("--full-screen", o.windowOptions.fullScreen, "with --window: start on the full screen");
}

// The options of the run from its command line and environment (TLX_FRONT_END, and where no --dir
// names it, the data directory's search), or the exit status when the run ends here: --help,
// --version, a bad command line or no data directory.
std::variant<RunOptions, int> ParseOptions(int argc, char** argv) {
  RunOptions o;
  CLI::App app(
      "Runs tlx on the data directory: --dir DIR, else $TLX_DIR, else the working directory when it holds\n"
      "PARAM.T, else ${XDG_DATA_HOME:-~/.local/share}/tlx when that holds PARAM.T.",
      "tlx");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // the last one given counts
  app.footer(
      "Keys: F1..F10, or Alt+1 .. Alt+9 and Alt+0 for F1..F10 where the terminal keeps a function key for\n"
      "itself; a mouse click on a menu line acts as its key. Esc returns to the main menu. Ctrl+L repaints\n"
      "the screen. Ctrl+P saves the screen as a PNG picture in the prints folder of the data directory.");
  AddSystemOptions(app, o);
  AddHeadlessOptions(app, o);
  AddClockAndPrinterOptions(app, o);
  AddDisplayOptions(app, o);
  if (std::optional<int> status = tlx::program::ParseCommandLine(app, argc, argv)) return *status;
  if (const char* frontEnd = std::getenv("TLX_FRONT_END"); frontEnd != nullptr && !o.window) {
    const std::string choice = frontEnd;
    if (choice == "window") o.window = true;
    else if (!choice.empty() && choice != "auto" && choice != "terminal") {
      return Fail("TLX_FRONT_END is auto, terminal or window, not " + choice);
    }
  }
  if (o.newSystem) {
    if (o.newSystem->empty()) {
      const auto home = tlx::program::ChooseDataDir(app, o.dirArgs, tlx::program::DataDirUse::kNewSystem);
      if (!home) return 2;
      o.newSystem = *home;
    }
    return o;
  }
  const std::optional<fs::path> chosen = tlx::program::ChooseDataDir(app, o.dirArgs);
  if (!chosen) return 2;
  o.dir = *chosen;
  return o;
}

// Makes the new system of --new-system and says how to go on.
int MakeNewSystem(const RunOptions& o) {
  try {
    if (!tlx::shell::CreateNewSystem(*o.newSystem, {o.daily})) {
      return Fail(o.newSystem->string() + " already holds a PARAM.T; nothing was changed");
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::cout << "A new " << (o.daily ? "daily" : "weekly") << " system is ready in " << o.newSystem->string()
            << ". Start tlx there to complete the installation.\n";
  return 0;
}

// A headless session on the key script: its screens (and, with --attributes, their colours) to
// --screen-out or standard output.
int RunHeadless(const RunOptions& o, const fs::path& spool, tlx::frontend::PrintArchive& prints) {
  tlx::program::HeadlessOptions options;
  options.graphicsModes = o.modes;
  options.clock = o.fixed;
  options.printerSpool = spool;
  options.prints = &prints;
  tlx::program::SessionResult result;
  try {
    result = tlx::program::RunHeadlessSession(o.dir, *o.script, options);
  } catch (const std::invalid_argument& e) {
    return Fail(e.what());
  }
  std::ostringstream out;
  for (const auto& d : result.dumps) {
    out << "=== screen" << (d.name.empty() ? "" : " " + d.name) << " ===\n" << d.text;
    if (o.attributes) out << "--- attributes ---\n" << d.attributes;
  }
  out << "=== screen end ===\n" << result.finalScreen;
  if (o.attributes) out << "--- attributes ---\n" << result.finalAttributes;
  if (o.screenOut) {
    std::string error;
    if (!tlx::platform::WriteNamedOutput(*o.screenOut, out.str(), &error)) {
      return Fail("cannot write the screens to " + o.screenOut->string() + ": " + error);
    }
  } else {
    std::cout << out.str();
  }
  return result.exitStatus;
}

// The program on `front`, on the system clock or the fixed one of --date/--time.
int RunOnFrontEnd(tlx::platform::FrontEnd& front, const RunOptions& o, const fs::path& spool,
                  tlx::frontend::PrintArchive& prints) {
  tlx::platform::SystemClock systemClock;
  tlx::platform::FixedClock fixedClock(o.fixed.value_or(tlx::platform::DateTime{}));
  tlx::platform::Clock& clock = o.fixed ? static_cast<tlx::platform::Clock&>(fixedClock) : systemClock;
  return tlx::shell::RunProgramOn(front, clock, o.dir, spool, nullptr, &prints);
}

// The program in a window of its own.
int RunWindow(const RunOptions& o, const fs::path& spool, tlx::frontend::PrintArchive& prints) {
  std::optional<tlx::frontend::WindowFrontEnd> front;
  try {
    tlx::frontend::WindowOptions windowOptions = o.windowOptions;
    windowOptions.dataDirName = fs::absolute(o.dir).lexically_normal().string();
    windowOptions.printsDir = o.dir / "prints";
    windowOptions.blinkAsBrightBackground = o.termOptions.blinkAsBrightBackground;
    front.emplace(windowOptions);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  try {
    return RunOnFrontEnd(*front, o, spool, prints);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

// The program on the terminal it was started on.
int RunTerminal(const RunOptions& o, const fs::path& spool, tlx::frontend::PrintArchive& prints) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Fail("the terminal front end needs a terminal (use --script for a headless session)");
  }
  try {
    tlx::frontend::TerminalOptions termOptions = o.termOptions;
    termOptions.printsDir = o.dir / "prints";
    tlx::frontend::TerminalFrontEnd terminal(termOptions);
    return RunOnFrontEnd(terminal, o, spool, prints);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

// A run on the system in the data directory: headless, in a window or on the terminal.
int Run(const RunOptions& o) {
  const fs::path& dir = o.dir;
  // A directory without a system stops at start-up with the system's own "PARAM.T not found"; this
  // says, after the last screen, how to begin.
  struct StartHint {
    const fs::path& dir;
    ~StartHint() {
      if (!tlx::program::HoldsSystem(dir)) {
        std::cerr << "tlx: " << dir.string() << " holds no system (PARAM.T).\n" << tlx::program::HowToStart();
      }
    }
  } startHint{dir};
  // The fonts of text over graphics are read the first time such text is drawn; without
  // them the program runs on. Fonts that cannot be opened are told of here, fonts that turn out
  // unreadable when read as the program ends.
  struct FontProblem {
    bool told = false;
    ~FontProblem() {
      using tlx::platform::VgaFonts;
      if (!told && VgaFonts::SystemLoaded() && !VgaFonts::System().Problem().empty()) {
        std::cerr << VgaFonts::System().Problem() << "\n";
      }
    }
  } fontProblem;
  if (const std::string problem = tlx::platform::VgaFonts::MissingProblem(tlx::platform::VgaFonts::SystemDir());
      !problem.empty()) {
    std::cerr << problem << "\n";
    fontProblem.told = true;
  }
  const fs::path spool = o.printer.value_or(tlx::shell::DefaultPrinterSpool(dir));
  std::optional<std::string> printCommand = o.printCommand;
  if (!printCommand) {
    if (const char* c = std::getenv(tlx::frontend::kPrintCommandVariable)) printCommand = std::string(c);
  }
  tlx::frontend::PrintArchive prints(tlx::frontend::PrintsFolder(dir), printCommand);

  // One program at a time at work on a data directory: two would file over each other's work.
  const tlx::platform::DirectoryLock lock(dir);
  if (!lock.Taken()) {
    if (!lock.Problem().empty()) return Fail(lock.Problem());
    return Fail(dir.string() + " is in use: another tlx, or tlx_csv importing, is at work on it");
  }
  if (o.script) return RunHeadless(o, spool, prints);
  if (o.window) return RunWindow(o, spool, prints);
  return RunTerminal(o, spool, prints);
}

}  // namespace

int main(int argc, char** argv) {
  std::variant<RunOptions, int> parsed = ParseOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const RunOptions& options = std::get<RunOptions>(parsed);
  if (options.newSystem) return MakeNewSystem(options);
  return Run(options);
}
