// The text-screen kit: PutText, the boxes, the printer reminder and the error handler's messages
// and printer retry.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "core/text_kit.h"
#include "support/headless_machine.h"

namespace tlx::shell {
namespace {

using testing::HeadlessMachine;

TEST(PutTextTest, WritesCellsWithTheAttributeAndLeavesTheCursor) {
  HeadlessMachine hm;
  hm.t.Out().Locate(5, 7);
  PutText(hm.t, 3, 78, "abcd", {31, 0});  // passes column 79 and goes on in the next row
  EXPECT_EQ(hm.machine.screen.At(3, 78).ch, 'a');
  EXPECT_EQ(hm.machine.screen.At(3, 78).attr, 31);
  EXPECT_EQ(hm.machine.screen.At(4, 0).ch, 'c');
  EXPECT_EQ(hm.machine.screen.At(4, 1).ch, 'd');
  EXPECT_EQ(hm.machine.screen.CursorRow(), 4);  // 0-based row of 1-based row 5
  EXPECT_EQ(hm.machine.screen.CursorCol(), 6);
  PutText(hm.t, 0, 0, "x", {14, 1});
  EXPECT_EQ(hm.machine.screen.At(0, 0).attr, 0x1E);
}

TEST(BoxTest, DoubleAndSingleBoxGeometry) {
  HeadlessMachine hm;
  DrawDoubleBox(hm.t, 2, 5, 22, 58, {14, 1});
  auto& s = hm.machine.screen;
  int horizontal = 0;
  for (int c = 0; c < 80; ++c) horizontal += s.At(2, c).ch == 205;
  EXPECT_EQ(horizontal, 35);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(s.At(5, c).ch == 205, c > 22 && c < 58) << c;
  EXPECT_EQ(s.At(2, 22).ch, 201);
  EXPECT_EQ(s.At(2, 58).ch, 187);
  EXPECT_EQ(s.At(5, 22).ch, 200);
  EXPECT_EQ(s.At(5, 58).ch, 188);
  for (int r : {3, 4}) {
    EXPECT_EQ(s.At(r, 22).ch, 186);
    EXPECT_EQ(s.At(r, 58).ch, 186);
    EXPECT_EQ(s.At(r, 40).ch, ' ');  // the inside is not cleared (and was blank)
  }
  EXPECT_EQ(s.At(3, 22).attr, 0x1E);
  DrawSingleBox(hm.t, 10, 12, 0, 3, {15, 2});
  EXPECT_EQ(s.At(11, 0).attr, 0x2F);
  EXPECT_EQ(s.At(10, 0).ch, 218);
  EXPECT_EQ(s.At(10, 3).ch, 191);
  EXPECT_EQ(s.At(12, 0).ch, 192);
  EXPECT_EQ(s.At(12, 3).ch, 217);
  EXPECT_EQ(s.At(11, 0).ch, 179);
  EXPECT_EQ(s.At(10, 1).ch, 196);
}

TEST(PrinterPromptTest, DrawsTheReminderOnlyOncePerRun) {
  HeadlessMachine hm;
  PrinterPrompt(hm.t, {14, 1});
  EXPECT_EQ(hm.t.SysParam[39], 1.0f);
  // The reminder was shown (the front end saw it) and the screen is clear again.
  EXPECT_EQ(hm.Row(5).substr(21, 33), std::string(33, ' '));
  uint64_t shows = hm.frontEnd.ShowCount();
  PutText(hm.t, 6, 21, "Make sure", {14, 1});
  PrinterPrompt(hm.t, {14, 1});
  EXPECT_EQ(hm.frontEnd.ShowCount(), shows);  // no reminder drawn the second time
  EXPECT_EQ(hm.Row(6).substr(21, 9), std::string(9, ' '));
}

struct PrinterFailure {
  const char* state;
  std::vector<std::string> lines;
};

void PrintTo(const PrinterFailure& f, std::ostream* os) { *os << "printer " << f.state; }

class PrinterRetryTest : public ::testing::TestWithParam<PrinterFailure> {};

TEST_P(PrinterRetryTest, ShowsTheMessagesWaitsAndPrintsTheLineAgain) {
  const PrinterFailure& f = GetParam();
  HeadlessMachine hm(std::string("{printer ready}x"));
  hm.machine.printer.SetState(f.state == std::string("off")     ? platform::PrinterState::kNotReady
                              : f.state == std::string("fault") ? platform::PrinterState::kFault
                                                                : platform::PrinterState::kOutOfPaper);
  hm.t.Lpt().SetFailureHandler([&hm](const platform::RunError& e) { HandleRunError(hm.t, e); });
  hm.t.Lpt().Text("first line").NewLine();
  EXPECT_EQ(hm.machine.printer.Printed(), "first line\r\n");
  for (size_t i = 0; i < f.lines.size(); ++i) {
    EXPECT_EQ(hm.Row(static_cast<int>(i)).substr(0, f.lines[i].size()), f.lines[i]) << i;
  }
  EXPECT_EQ(hm.frontEnd.KeysLeft(), 0u);  // the key was awaited
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PrinterRetryTest,
    ::testing::Values(
        PrinterFailure{"off", {"Printer is not turned on.", "Turn it on.", "Press any key to continue."}},
        PrinterFailure{"fault",
                       {"Error no =     25           Error line =", "Device Faulty (probably printer not on)",
                        "Turn it on", "Press any key to continue."}},
        PrinterFailure{"nopaper", {"Printer has no paper.", "Insert paper.", "Press any key to continue."}}));

TEST(HandleRunErrorTest, OtherFailuresAreFatalWithTheStopNotice) {
  HeadlessMachine hm;
  try {
    HandleRunError(hm.t, platform::RunError(platform::ErrorNumber::kOverflow, 2101, "overflow"));
    FAIL() << "the program should end";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, 1);
  }
  EXPECT_EQ(hm.Row(0).substr(0, 43), "Error no =     6            Error line =   ");
  EXPECT_EQ(hm.Row(0).substr(42, 6), " 2101 ");
  EXPECT_EQ(hm.Row(1).substr(0, 11), "Fatal Error");
  EXPECT_EQ(hm.Row(2).substr(0, 28), "STOP in line 2101 - overflow");
}

TEST(HandleRunErrorTest, UnavailableModeDuringTheProbeIsReportedAndTheProbeGoesOn) {
  HeadlessMachine hm;
  HandleRunError(hm.t, platform::RunError(platform::ErrorNumber::kIllegalFunctionCall, 1401, "mode"), 8);
  EXPECT_EQ(hm.Row(0).substr(0, 17), "Error no =     5 ");
  EXPECT_EQ(hm.Row(1).substr(0, 25), "Mode 8 is not available. ");
}

}  // namespace
}  // namespace tlx::shell
