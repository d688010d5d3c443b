// Print jobs of the real tlx binary: a listing kept in prints/ and handed to a print command (a
// recording script, then a real CUPS server of the test's own with a PDF queue).
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FileBytes;

using testing::Quote;
using testing::Sh;

// A demo system of three shares and 30 weeks, and the keys of a signal listing of its shares 1..3.
constexpr const char* kListing = "x<F3><F3>2<Enter>30<Enter>1<Enter>3<Enter>";

class PrintJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::ToolRun made = testing::RunDemo(testing::Q(data) + " --seed 3 --shares 3 --periods 30 --end 2026-12-18");
    ASSERT_TRUE(fs::exists(data / "PARAM.T")) << made.output;
  }
  // Runs a headless session; `env` goes before the command.
  std::string Run(const std::string& keys, const std::string& options, const std::string& env = "") {
    return Sh(env + " " + Quote(TLX_BINARY) + " --dir " + Quote(data.string()) +
              " --date 2026-12-24 --time 10:00:00 " + options + " --keys " + Quote(keys));
  }
  testing::TempDir dir;
  fs::path data = dir / "data";
  fs::path pdf = data / "prints" / "0001-2026-12-24-signal-listing.pdf";
};

TEST_F(PrintJobsTest, AFailingPrintCommandIsAPrinterFaultThatIsRetried) {
  const fs::path record = dir / "record";
  const fs::path script = dir / "print.sh";
  // Fails the first time it is called.
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo \"$@\" >> " << Quote(record.string()) << "\n"
                           "[ $(wc -l < " << Quote(record.string()) << ") -gt 1 ]\n";
  fs::permissions(script, fs::perms::owner_all);

  const std::string out = Run(std::string(kListing) + "{screen fault} {screen after}<F1>", "",
                              "TLX_PRINT_COMMAND=" + Quote(script.string()));
  const std::string fault = out.substr(0, out.find("=== screen after"));
  EXPECT_NE(fault.find("Device Faulty (probably printer not on)"), std::string::npos) << out;
  EXPECT_NE(fault.find("Press any key to continue."), std::string::npos) << out;
  EXPECT_EQ(FileBytes(record), pdf.string() + "\n" + pdf.string() + "\n");

  // The printer stream has the listing once, byte for byte, and the job is kept as text and PDF.
  const std::string spool = FileBytes(data / "PRINTER.PRN");
  EXPECT_EQ(spool.front(), '\x0f');
  EXPECT_EQ(spool.back(), '\x0c');
  EXPECT_EQ(spool.find('\x0c'), spool.size() - 1);
  const std::string text = FileBytes(data / "prints" / "0001-2026-12-24-signal-listing.txt");
  EXPECT_NE(text.find("Complete Price History Print"), std::string::npos);
  EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(PrintJobsTest, TheMainMenuSaysOnceWhereTheJobWent) {
  const std::string out = Run(std::string(kListing) + "{screen menu}<F3><Esc>{screen again}<F1>", "");
  const std::string menu = out.substr(0, out.find("=== screen again"));
  const std::string again = out.substr(out.find("=== screen again"));
  EXPECT_NE(menu.find("\u2551 Printed: prints/0001-2026-12-24-signal-listing.pdf "), std::string::npos) << out;
  EXPECT_EQ(again.find("Printed:"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(PrintJobsTest, TheOptionGoesBeforeTheVariableAndJobsAreNumberedOn) {
  const fs::path record = dir / "record";
  Run(kListing, "--print-command " + Quote("echo >> " + Quote(record.string())) + " --printer " +
                    Quote((dir / "elsewhere.prn").string()),
      "TLX_PRINT_COMMAND=false");
  Run(kListing, "--print-command " + Quote("echo >> " + Quote(record.string())));
  const fs::path second = data / "prints" / "0002-2026-12-24-signal-listing.pdf";
  EXPECT_EQ(FileBytes(record), pdf.string() + "\n" + second.string() + "\n");
  EXPECT_EQ(FileBytes(dir / "elsewhere.prn"), FileBytes(data / "PRINTER.PRN"));
}

// A CUPS server of the test's own: its configuration, spool and socket in a temporary directory.
class Cups {
 public:
  explicit Cups(const fs::path& root) : root_(root) {
    for (const char* d : {"spool", "tmp", "cache", "state", "log"}) fs::create_directories(root_ / d);
    fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    std::ofstream(root_ / "cupsd.conf") << "Listen " << Socket().string() << "\n"
                                        << "LogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n";
    std::ofstream(root_ / "cups-files.conf") << "ServerRoot " << root_.string() << "\n"
                                             << "RequestRoot " << (root_ / "spool").string() << "\n"
                                             << "TempDir " << (root_ / "tmp").string() << "\n"
                                             << "CacheDir " << (root_ / "cache").string() << "\n"
                                             << "StateDir " << (root_ / "state").string() << "\n"
                                             << "ErrorLog " << (root_ / "log" / "error_log").string() << "\n"
                                             << "AccessLog " << (root_ / "log" / "access_log").string() << "\n"
                                             << "PageLog " << (root_ / "log" / "page_log").string() << "\n"
                                             << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
  }
  ~Cups() { Stop(); }

  // Starts the server; an empty text when it runs, else why it cannot.
  std::string Start() {
    const std::string cupsd = "/usr/sbin/cupsd";
    if (!fs::exists(cupsd)) return "cupsd is not installed (scripts/setup.sh installs cups)";
    if (geteuid() != 0) return "cupsd runs its backends as root only when started by root";
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      execl(cupsd.c_str(), "cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
            (root_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd stopped at once: " + FileBytes(root_ / "log" / "error_log");
      }
      if (Client("lpstat -r").find("scheduler is running") != std::string::npos) return "";
      std::this_thread::sleep_for(100ms);
    }
    return "cupsd did not answer on " + Socket().string();
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // A CUPS client command talking to this server.
  std::string Client(const std::string& command, int* status = nullptr) const {
    return Sh("CUPS_SERVER=" + Quote(Socket().string()) + " " + command, status);
  }
  fs::path Socket() const { return root_ / "cups.sock"; }
  std::string Log() const { return FileBytes(root_ / "log" / "error_log"); }

 private:
  fs::path root_;
  pid_t pid_ = -1;
};

TEST_F(PrintJobsTest, AListingIsPrintedThroughCupsToAPdfQueue) {
  const fs::path ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  if (!fs::exists(ppd) || !fs::exists("/usr/lib/cups/backend/cups-pdf")) {
    GTEST_SKIP() << "printer-driver-cups-pdf is not installed (scripts/setup.sh installs it)";
  }
  Cups cups(dir / "cups");
  if (const std::string why = cups.Start(); !why.empty()) GTEST_SKIP() << "no CUPS server for this test: " << why;
  const std::string queue = "tlxpdf";
  int status = 0;
  const std::string added =
      cups.Client("lpadmin -p " + queue + " -E -v cups-pdf:/ -P " + Quote(ppd.string()), &status);
  ASSERT_EQ(status, 0) << added;

  // cups-pdf writes into the PDF folder of the job's user, under the job's title: a title of this
  // test's own, so that the file is found and removed afterwards.
  const std::string title = "tlx-test-" + std::to_string(getpid()) + "-" + dir.Path().filename().string();
  const std::string out = Run(std::string(kListing) + "{screen after}<F1>",
                              "--print-command " + Quote("lp -d " + queue + " -t " + title),
                              "CUPS_SERVER=" + Quote(cups.Socket().string()));
  ASSERT_TRUE(fs::exists(pdf)) << out;
  EXPECT_EQ(out.find("Device Faulty"), std::string::npos) << out;

  // The job went through CUPS and was completed.
  std::string completed;
  for (int i = 0; i < 200 && completed.find(queue + "-1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(100ms);
    completed = cups.Client("lpstat -W completed -o " + queue);
  }
  EXPECT_NE(completed.find(queue + "-1"), std::string::npos) << completed << cups.Log();

  // And cups-pdf printed it to a PDF of its own (its text drawn as outlines), page for page.
  const passwd* user = getpwuid(geteuid());
  fs::path printed;
  for (int i = 0; i < 100 && printed.empty(); ++i) {
    for (const fs::path& folder : {fs::path(user ? user->pw_dir : "/root") / "PDF", fs::path("/var/spool/cups-pdf/ANONYMOUS")}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().filename().string().rfind(title, 0) == 0) printed = e.path();
      }
    }
    if (printed.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(printed.empty()) << "no PDF from cups-pdf titled " << title << "\n" << cups.Log();
  const std::string pages = Sh("pdfinfo " + Quote(printed.string()) + " | grep '^Pages:'");
  fs::remove(printed);
  EXPECT_EQ(pages, Sh("pdfinfo " + Quote(pdf.string()) + " | grep '^Pages:'"));
  EXPECT_NE(pages.find("Pages:"), std::string::npos);
  cups.Stop();
}

}  // namespace
}  // namespace tlx::e2e
