// Print jobs kept in prints/: the text file, the PDF checked with poppler's pdfinfo and pdftotext
// against the job's lines, the running numbers, and the print command with its failures.
#include "frontend/print_archive.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tlx::frontend {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The lines that hold text, each with its runs of blanks made one: what a text extraction of the
// page must give back whatever its spacing.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string w, joined;
    while (words >> w) joined += (joined.empty() ? "" : " ") + w;
    if (!joined.empty()) lines.push_back(joined);
  }
  return lines;
}

std::string PdfInfo(const fs::path& pdf, const std::string& field) {
  std::istringstream in(Output("pdfinfo '" + pdf.string() + "'"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return Words(line.substr(field.size() + 1)).at(0);
  }
  return "";
}

platform::PrintJob Job(std::string bytes, std::string report = "update-summary") {
  platform::PrintJob job;
  job.date = platform::DateTime{2026, 12, 24, 10, 0, 0};
  job.report = std::move(report);
  job.bytes = std::move(bytes);
  return job;
}

// A condensed report of `lines` lines, its form feed at the end.
std::string Report(int lines) {
  std::string bytes = "\x0f";
  for (int i = 1; i <= lines; ++i) bytes += "  Share \x9c" + std::to_string(i) + "     Price   " + std::to_string(i * 7) + "\r\n";
  return bytes + "\x0c";
}

class PrintArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0) {
      GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) are not installed; scripts/setup.sh installs them";
    }
  }
  testing::TempDir dir;
  fs::path prints = dir / "prints";
};

TEST_F(PrintArchiveTest, AJobIsKeptAsTextAndAsAPdfOfItsPages) {
  PrintArchive archive(prints, std::nullopt);
  platform::PrintJob job = Job(Report(70));
  archive.Deliver(job, 1);
  const fs::path pdf = prints / "0001-2026-12-24-update-summary.pdf";
  const fs::path txt = prints / "0001-2026-12-24-update-summary.txt";
  EXPECT_EQ(job.kept, pdf);
  ASSERT_TRUE(fs::exists(txt));
  const std::string text = FileBytes(txt);
  EXPECT_EQ(text.substr(0, 26), "  Share £1     Price   7\n");
  EXPECT_EQ(text.find_first_of("\r\x0c\x0f"), std::string::npos);

  // 70 lines on 66-line paper: two pages, landscape for condensed print, the job's lines as text.
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "841.89 x 595.276 pts (A4)");
  EXPECT_EQ(Words(Output("pdftotext -layout '" + pdf.string() + "' -")), Words(text));
  EXPECT_NE(Output("pdffonts '" + pdf.string() + "'").find("DejaVuSansMono"), std::string::npos);

  // Ordinary print is portrait; a form feed in the middle starts a new page.
  platform::PrintJob plain = Job("one\r\n\x0ctwo\r\n", "print");
  archive.Deliver(plain, 1);
  EXPECT_EQ(plain.kept, prints / "0002-2026-12-24-print.pdf");
  EXPECT_EQ(PdfInfo(plain.kept, "Pages"), "2");
  EXPECT_EQ(PdfInfo(plain.kept, "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(Words(Output("pdftotext -layout '" + plain.kept.string() + "' -")),
            (std::vector<std::string>{"one", "two"}));
}

TEST_F(PrintArchiveTest, NumbersGoOnFromTheHighestKept) {
  fs::create_directories(prints);
  std::ofstream(prints / "0041-2026-01-02-print.txt") << "x";
  std::ofstream(prints / "notes.txt") << "x";
  PrintArchive archive(prints, std::nullopt);
  platform::PrintJob job = Job("a\r\n");
  archive.Deliver(job, 1);
  EXPECT_EQ(job.kept.filename(), "0042-2026-12-24-update-summary.pdf");
}

TEST_F(PrintArchiveTest, APdfThatCannotBeWrittenIsAPrinterFaultWhoseRetryKeepsOneTextCopy) {
  const fs::path txt = prints / "0001-2026-12-24-update-summary.txt";
  const fs::path pdf = prints / "0001-2026-12-24-update-summary.pdf";
  PrintArchive archive(prints, std::nullopt);
  platform::PrintJob job = Job(Report(3));
  {
    // Files of this process may grow to 2 KB: enough for the text copy, too little for a PDF.
    const testing::FileSizeLimit limit(2048);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        archive.Deliver(job, 9103);
        ADD_FAILURE() << "a PDF that cannot be written must be a fault (attempt " << attempt << ")";
      } catch (const platform::RunError& e) {
        EXPECT_EQ(e.Number(), platform::ErrorNumber::kDeviceFault);
      }
    }
  }
  EXPECT_TRUE(job.kept.empty());
  EXPECT_TRUE(fs::exists(txt));
  EXPECT_FALSE(fs::exists(prints / "0002-2026-12-24-update-summary.txt")) << "a retry keeps no second text copy";
  const std::string log = FileBytes(prints / "print-errors.log");
  EXPECT_NE(log.find("cannot keep the print job"), std::string::npos) << log;
  EXPECT_NE(log.find(pdf.filename().string()), std::string::npos) << "the reason names the file: " << log;

  archive.Deliver(job, 9103);
  EXPECT_EQ(job.kept, pdf);
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
}

TEST_F(PrintArchiveTest, ThePrintCommandGetsThePdfAndItsFailureIsAPrinterFault) {
  const fs::path record = dir / "record";
  const fs::path broken = dir / "broken";
  const fs::path script = dir / "print.sh";
  // Records its arguments and a copy of the file; fails while `broken` exists.
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo \"args: $*\" >> '" << record.string() << "'\n"
                           "echo working on it\n"
                           "[ -e '" << broken.string() << "' ] && exit 3\n"
                           "for a; do last=$a; done\n"
                           "cp \"$last\" '" << (dir / "copy.pdf").string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  PrintArchive archive(prints, script.string() + " -o 'fit to page'");

  std::ofstream(broken) << "";
  platform::PrintJob job = Job(Report(3));
  try {
    archive.Deliver(job, 9102);
    FAIL() << "a failing print command must be a fault";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Number(), platform::ErrorNumber::kDeviceFault);
    EXPECT_EQ(e.Location(), 9102);
  }
  const fs::path pdf = prints / "0001-2026-12-24-update-summary.pdf";
  EXPECT_EQ(job.kept, pdf) << "the job stays kept";

  fs::remove(broken);
  archive.Deliver(job, 9102);  // the retry
  EXPECT_EQ(FileBytes(record), "args: -o fit to page " + pdf.string() + "\nargs: -o fit to page " + pdf.string() + "\n");
  EXPECT_EQ(FileBytes(dir / "copy.pdf"), FileBytes(pdf));
  EXPECT_FALSE(fs::exists(prints / "0002-2026-12-24-update-summary.pdf")) << "the retry keeps no second copy";
  EXPECT_EQ(FileBytes(prints / "print-command.log"), "working on it\nworking on it\n");

  PrintArchive missing(prints, (dir / "no-such-command").string());
  platform::PrintJob other = Job("a\r\n");
  EXPECT_THROW(missing.Deliver(other, 1), platform::RunError);
}

}  // namespace
}  // namespace tlx::frontend
