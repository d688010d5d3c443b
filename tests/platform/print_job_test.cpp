// Print jobs: the paper layout of a job's bytes, and how the printer cuts its stream into jobs and
// delivers them, with the printer's retry when delivery fails.
#include "platform/print_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/printer.h"

namespace tlx::platform {
namespace {

using Pages = std::vector<std::vector<std::string>>;

TEST(PrintJobLayout, BytesAreLaidOutAsOnPaper) {
  struct Case {
    const char* what;
    std::string bytes;
    Pages pages;
    bool condensed;
  };
  const Case cases[] = {
      {"lines end with CR LF, blanks at their ends dropped", "ab  \r\n\r\ncd\r\n", {{"ab", "", "cd"}}, false},
      {"a form feed ends the page; none is left empty at the end", "a\r\n\x0c", {{"a"}}, false},
      {"text before a form feed is printed on its page", "a\r\nb\x0c" "c\r\n", {{"a", "b"}, {"c"}}, false},
      {"form feeds in a row give a blank page", "a\x0c\x0c" "b", {{"a"}, {}, {"b"}}, false},
      {"condensed print is noted and prints nothing", "\x0fwide\r\n", {{"wide"}}, true},
      {"a carriage return alone prints over the line", "abc\rX\r\n", {{"Xbc"}}, false},
      {"a line feed alone keeps the column", "ab\ncd\r\n", {{"ab", "  cd"}}, false},
      {"other control bytes print nothing", std::string("a\x00\x1b\x07" "b\x7f\r\n", 8), {{"ab"}}, false},
      {"CP437 pound sign and box characters", "\x9c" "5 \xc9\xcd\xbb\r\n", {{"£5 ╔═╗"}}, false},
  };
  for (const auto& c : cases) {
    const PrintedPages p = LayOutPrintJob(c.bytes);
    EXPECT_EQ(p.pages, c.pages) << c.what;
    EXPECT_EQ(p.condensed, c.condensed) << c.what;
  }
  EXPECT_EQ(LayOutPrintJob("\x9c" "12345\r\n").widest, 6u);
}

TEST(PrintJobLayout, AFullPageOfContinuousPaperStartsTheNext) {
  std::string bytes;
  for (int i = 1; i <= kPrintPageLines + 2; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  const PrintedPages p = LayOutPrintJob(bytes);
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(p.pages[0].size(), static_cast<size_t>(kPrintPageLines));
  EXPECT_EQ(p.pages[1], (std::vector<std::string>{"line 67", "line 68"}));
  EXPECT_EQ(PrintJobText(p).substr(0, 14), "line 1\nline 2\n");

  // A job whose lines fill its last page exactly ends with its form feed at the top of a new page:
  // that feed ejects the full page and leaves no blank page behind.
  std::string full;
  for (int i = 1; i <= 2 * kPrintPageLines; ++i) full += "line " + std::to_string(i) + "\r\n";
  const PrintedPages exact = LayOutPrintJob(full + "\x0c");
  ASSERT_EQ(exact.pages.size(), 2u);
  EXPECT_EQ(exact.pages[1].back(), "line 132");
}

// A sink that records what it is given and can be told to fail.
struct RecordingSink : PrintJobSink {
  std::vector<PrintJob> delivered;
  int failures = 0;  // how many deliveries fail before one succeeds
  int tries = 0;
  void Deliver(PrintJob& job, int location) override {
    ++tries;
    if (failures > 0) {
      --failures;
      job.kept = "kept";  // kept before the command failed
      throw RunError(ErrorNumber::kDeviceFault, location, "print command failed");
    }
    delivered.push_back(job);
  }
};

struct JobFixture {
  FixedClock clock{DateTime{2026, 12, 24, 10, 0, 0}};
  Printer printer;
  PrinterConsole lpt{printer};
  RecordingSink sink;
  JobFixture() {
    printer.KeepJobs(&sink, &clock, [](std::string_view text) {
      return std::string(text.substr(0, text.find('\n')));
    });
  }
};

TEST(PrintJobs, AJobEndsWithItsFormFeedOrWhenTheRoutineIsDone) {
  JobFixture f;
  f.lpt.Condensed();
  f.lpt.Line("first");
  f.lpt.FormFeed();
  ASSERT_EQ(f.sink.delivered.size(), 1u) << "delivered as soon as the form feed is sent";
  EXPECT_EQ(f.sink.delivered[0].bytes, "\x0f" "first\r\n\x0c");
  EXPECT_EQ(f.sink.delivered[0].report, "first");
  EXPECT_EQ(f.sink.delivered[0].date.day, 24);

  f.lpt.Line("second");
  f.lpt.Text("unended");
  EXPECT_EQ(f.sink.delivered.size(), 1u);
  f.lpt.EndJob();
  ASSERT_EQ(f.sink.delivered.size(), 2u);
  EXPECT_EQ(f.sink.delivered[1].bytes, "second\r\nunended");

  // Only blank paper or control bytes: nothing to keep.
  f.lpt.Condensed();
  f.lpt.NewLine();
  f.lpt.EndJob();
  f.lpt.EndJob();
  EXPECT_EQ(f.sink.delivered.size(), 2u);
  // The printer stream is all of it, byte for byte.
  EXPECT_EQ(f.printer.Printed(), "\x0f" "first\r\n\x0c" "second\r\nunended\x0f\r\n");
}

TEST(PrintJobs, AFailedDeliveryIsRetriedThroughTheErrorHandler) {
  JobFixture f;
  f.sink.failures = 2;
  std::vector<int> handled;
  f.lpt.SetFailureHandler([&](const RunError& e) { handled.push_back(e.Number()); });
  f.lpt.Line("report");
  f.lpt.FormFeed();
  EXPECT_EQ(handled, (std::vector<int>{25, 25}));
  ASSERT_EQ(f.sink.delivered.size(), 1u);
  EXPECT_EQ(f.sink.tries, 3);
  EXPECT_EQ(f.sink.delivered[0].kept, "kept") << "the retry is given the job as the failed try left it";
  EXPECT_EQ(f.printer.Printed(), "report\r\n\x0c") << "the form feed is not sent again";
}

TEST(PrintJobs, AbandoningTheRetryGivesUpTheDelivery) {
  JobFixture f;
  f.sink.failures = 1;
  f.lpt.SetFailureHandler([](const RunError&) { throw EscapeTrap{}; });
  f.lpt.Line("report");
  EXPECT_THROW(f.lpt.FormFeed(), EscapeTrap);
  EXPECT_FALSE(f.printer.HasUndelivered());
  f.lpt.Line("next");
  f.lpt.EndJob();
  ASSERT_EQ(f.sink.delivered.size(), 1u);
  EXPECT_EQ(f.sink.delivered[0].bytes, "next\r\n");
}

// A sink that keeps each job under its report's name, its PDF failing `pdfFailures` times.
struct KeepingSink : PrintJobSink {
  int pdfFailures = 0;
  void Deliver(PrintJob& job, int location) override {
    job.keptText = "prints/" + job.report + ".txt";
    if (pdfFailures > 0) {
      --pdfFailures;
      throw RunError(ErrorNumber::kDeviceFault, location, "no PDF");
    }
    job.kept = "prints/" + job.report + ".pdf";
  }
};

TEST(PrintJobs, TheKeptFilesAreToldAtOnceAndTakenOnce) {
  FixedClock clock{DateTime{2026, 12, 24, 10, 0, 0}};
  Printer printer;
  PrinterConsole lpt{printer};
  KeepingSink sink;
  printer.KeepJobs(&sink, &clock, [](std::string_view text) { return std::string(text.substr(0, text.find('\n'))); });
  std::vector<std::filesystem::path> told;
  printer.OnKept([&told](const std::filesystem::path& file) { told.push_back(file); });

  lpt.Line("first");
  lpt.FormFeed();
  EXPECT_EQ(told, (std::vector<std::filesystem::path>{"prints/first.pdf"})) << "told as soon as it is kept";
  lpt.Line("second");
  lpt.EndJob();
  EXPECT_EQ(printer.TakeKept(), (std::vector<std::filesystem::path>{"prints/first.pdf", "prints/second.pdf"}));
  EXPECT_TRUE(printer.TakeKept().empty());

  // A job whose PDF could not be written, given up: its text copy is what was kept.
  sink.pdfFailures = 1;
  lpt.SetFailureHandler([](const RunError&) { throw EscapeTrap{}; });
  lpt.Line("third");
  EXPECT_THROW(lpt.FormFeed(), EscapeTrap);
  EXPECT_EQ(printer.TakeKept(), (std::vector<std::filesystem::path>{"prints/third.txt"}));
  EXPECT_EQ(told.back(), "prints/third.txt");
  // Nothing kept (blank paper): nothing told.
  lpt.NewLine();
  lpt.EndJob();
  EXPECT_TRUE(printer.TakeKept().empty());
  EXPECT_EQ(told.size(), 3u);
}

TEST(PrintJobs, WithoutASinkNoJobIsKept) {
  Printer printer;
  PrinterConsole lpt{printer};
  lpt.Line("x");
  lpt.FormFeed();
  lpt.EndJob();
  EXPECT_FALSE(printer.HasUndelivered());
  EXPECT_EQ(printer.Printed(), "x\r\n\x0c");
}

}  // namespace
}  // namespace tlx::platform
