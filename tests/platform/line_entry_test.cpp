#include "platform/line_entry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/errors.h"
#include "support/headless_machine.h"

namespace tlx::platform {
namespace {

// A headless machine with the keys of `script` waiting; rows are 1-based.
struct EntryFixture {
  explicit EntryFixture(std::string_view script) : h(script) {}
  ScreenConsole& Out() { return h.machine.console; }
  Keyboard& Keys() { return h.machine.keyboard; }
  std::string Row(int row) const {
    std::string s = h.Row(row - 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  testing::HeadlessMachine h;
};

TEST(LineEntryTest, NumericAnswers) {
  const struct {
    const char* script;
    float value;
  } cases[] = {
      {"12<Enter>", 12.0f},
      {"  12.5  <Enter>", 12.5f},  // blanks around the number are ignored
      {"<Enter>", 0.0f},           // empty answer
      {"   <Enter>", 0.0f},
      {"-.5<Enter>", -0.5f},
      {"1E3<Enter>", 1000.0f},
      {"19<Bksp>5<Enter>", 15.0f},
      {"<Bksp><Bksp>7<Enter>", 7.0f},  // Backspace on an empty line does nothing
      {"4<Left><Del><Tab><F7>2<Enter>", 42.0f},  // keys that do not edit are ignored
  };
  for (const auto& c : cases) {
    EntryFixture f(c.script);
    EXPECT_EQ(InputNumber(f.Out(), f.Keys(), "Price", true), c.value) << c.script;
  }
}

TEST(LineEntryTest, RefusedNumbersAskAgain) {
  const char* const refused[] = {"12,5", "abc", "12 5", "1,", ",", "1e99", "12x"};
  for (const char* answer : refused) {
    EntryFixture f(std::string(answer) + "<Enter>3<Enter>");
    EXPECT_EQ(InputNumber(f.Out(), f.Keys(), "Number of shares", true), 3.0f) << answer;
    EXPECT_EQ(f.Row(1), "Number of shares? " + std::string(answer)) << answer;
    EXPECT_EQ(f.Row(2), "Redo from start") << answer;
    EXPECT_EQ(f.Row(3), "Number of shares? 3") << answer;
    EXPECT_EQ(f.Out().Row(), 4) << answer;
    EXPECT_EQ(f.Out().Column(), 1) << answer;
  }
}

TEST(LineEntryTest, TextAnswers) {
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"  Glaxo Wellcome  <Enter>", "Glaxo Wellcome"},
      {"<Enter>", ""},
      {"\"Smith, Jones\"<Enter>", "Smith, Jones"},  // quoted: the comma is kept, the quotes go
      {"  \" padded \"  <Enter>", " padded "},
      {"\"half<Enter>", "\"half"},
      {"a,b<Enter>x<Enter>", "x"},                  // refused, then asked again
      {"\"a\",b<Enter>ok<Enter>", "ok"},
      {"abd<Bksp>c<Enter>", "abc"},
  };
  for (const auto& c : cases) {
    EntryFixture f(c.script);
    EXPECT_EQ(InputText(f.Out(), f.Keys(), "Name", true), c.text) << c.script;
  }
  EntryFixture f("Smith, Jones<Enter>Smith<Enter>");
  EXPECT_EQ(InputText(f.Out(), f.Keys(), "Enter the share name ", false), "Smith");
  EXPECT_EQ(f.Row(1), "Enter the share name Smith, Jones");
  EXPECT_EQ(f.Row(2), "Redo from start");
  EXPECT_EQ(f.Row(3), "Enter the share name Smith");
}

TEST(LineEntryTest, PromptEchoAndCursor) {
  EntryFixture f("ab<Bksp>c<Enter>");
  f.Out().Locate(5, 10);
  f.Out().Color(14, 1);
  EXPECT_EQ(InputLine(f.Out(), f.Keys(), "Date ", false), "ac");
  EXPECT_EQ(f.Row(5), std::string(9, ' ') + "Date ac");
  EXPECT_EQ(f.h.machine.screen.At(4, 15).attr, 0x1E);  // echo in the cursor colours
  EXPECT_EQ(f.Out().Row(), 6);
  EXPECT_EQ(f.Out().Column(), 1);
  // Without prompt text the question mark is printed all the same.
  EntryFixture g("x<Enter>");
  EXPECT_EQ(InputLine(g.Out(), g.Keys(), "", false), "x");
  EXPECT_EQ(g.Row(1), "? x");
}

TEST(LineEntryTest, LongLinesWrapAndStopAtTheLimit) {
  // Backspace takes back characters across the wrap of a long answer.
  EntryFixture f(std::string(78, 'a') + "bc<Bksp><Bksp><Bksp>z<Enter>");
  EXPECT_EQ(InputLine(f.Out(), f.Keys(), "", false), std::string(77, 'a') + "z");
  EXPECT_EQ(f.Row(1), "? " + std::string(77, 'a') + "z");
  EXPECT_EQ(f.Row(2), "");
  EXPECT_EQ(f.Out().Row(), 2);
  // Characters beyond the longest answer are not taken.
  EntryFixture g(std::string(300, '7') + "<Enter>");
  EXPECT_EQ(InputLine(g.Out(), g.Keys(), "", false), std::string(kMaxLineLength, '7'));
}

TEST(LineEntryTest, EscAbandonsTheEntryWhenTrapped) {
  EntryFixture f("12<Esc>3<Enter>");
  f.Keys().SetEscTrap(true);
  EXPECT_THROW(InputNumber(f.Out(), f.Keys(), "Price", true), EscapeTrap);
  // Without the trap Esc is just a key that does not edit.
  EntryFixture g("12<Esc>3<Enter>");
  EXPECT_EQ(InputNumber(g.Out(), g.Keys(), "Price", true), 123.0f);
}

TEST(SingleKeyTest, PollingNeitherWaitsNorEchoes) {
  EntryFixture f("");
  const KeyEvent keys[] = {KeyEvent::Char('a'), KeyEvent::Of(KeyKind::kEnter), KeyEvent::Function(2),
                           KeyEvent::Cursor(CursorKey::kUp), KeyEvent::Cursor(CursorKey::kDelete),
                           KeyEvent::Of(KeyKind::kEsc)};
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) f.Keys().Unread(*it);
  EXPECT_EQ(PollKey(f.Keys()), "a");
  EXPECT_EQ(PollKey(f.Keys()), "\r");
  EXPECT_EQ(PollKey(f.Keys()), std::string("\0<", 2));  // F2: 0 and scan code 60
  EXPECT_EQ(PollKey(f.Keys()), std::string("\0H", 2));  // Up: 72
  EXPECT_EQ(PollKey(f.Keys()), std::string("\0S", 2));  // Del: 83
  EXPECT_EQ(PollKey(f.Keys()), "\x1b");                 // Esc while the trap is off
  EXPECT_EQ(PollKey(f.Keys()), "");                      // nothing waiting: no wait either
  EXPECT_EQ(f.Row(1), "");
  // An armed function key belongs to the menu mechanism and never reaches the poll.
  f.Keys().ArmFunctionKeys(Keyboard::Keys(1, 10));
  f.Keys().Unread(KeyEvent::Char('x'));
  f.Keys().Unread(KeyEvent::Function(3));
  EXPECT_EQ(PollKey(f.Keys()), "");
  EXPECT_EQ(PollKey(f.Keys()), "x");
}

TEST(SingleKeyTest, ScanCodes) {
  EXPECT_EQ(ScanCode(KeyEvent::Function(1)), 59);
  EXPECT_EQ(ScanCode(KeyEvent::Function(10)), 68);
  EXPECT_EQ(ScanCode(KeyEvent::Function(11)), 133);
  EXPECT_EQ(ScanCode(KeyEvent::Function(12)), 134);
  const struct {
    CursorKey key;
    int code;
  } cursor[] = {{CursorKey::kHome, 71},  {CursorKey::kUp, 72},     {CursorKey::kPageUp, 73},
                {CursorKey::kLeft, 75},  {CursorKey::kRight, 77},  {CursorKey::kEnd, 79},
                {CursorKey::kDown, 80},  {CursorKey::kPageDown, 81}, {CursorKey::kInsert, 82},
                {CursorKey::kDelete, 83}};
  for (const auto& c : cursor) EXPECT_EQ(ScanCode(KeyEvent::Cursor(c.key)), c.code);
  EXPECT_EQ(ScanCode(KeyEvent::Char('a')), 0);
  EXPECT_EQ(ScanCode(KeyEvent::Of(KeyKind::kEnter)), 0);
}

TEST(SingleKeyTest, AnyKeyAndYesNo) {
  const struct {
    const char* key;
    bool yes;
  } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {"n", false}, {"<Enter>", false}, {"<F5>", false}, {"1", false}};
  for (const auto& c : cases) {
    EntryFixture f(std::string(c.key) + "z");
    EXPECT_EQ(AskYes(f.Keys()), c.yes) << c.key;
    EXPECT_EQ(f.Row(1), "") << c.key;  // no echo
    EXPECT_EQ(WaitChar(f.Keys()), 'z') << c.key;  // exactly one key was taken
  }
  EntryFixture f("<Up>q<Enter>eS");
  EXPECT_EQ(WaitForLetter(f.Keys(), "ES"), 'E');  // other keys wait again
  EXPECT_EQ(WaitForLetter(f.Keys(), "ES"), 'S');
  EntryFixture g("<F9>");
  g.Keys().WaitAny();
  EXPECT_EQ(g.h.frontEnd.KeysLeft(), 0u);
}

}  // namespace
}  // namespace tlx::platform
