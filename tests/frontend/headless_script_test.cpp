// The headless front end's key scripts: tokens, directives and what a poll may see.
#include <gtest/gtest.h>

#include <stdexcept>

#include "frontend/headless_front_end.h"
#include "platform/errors.h"

namespace tlx::frontend {
namespace {

using platform::KeyEvent;
using platform::KeyKind;

TEST(KeyScriptTest, TokensBecomeKeysAndDirectives) {
  std::vector<ScriptItem> items = ParseKeyScript("a<Enter>\n<F10><lt><lb><space>{screen menu}{printer off}{poll}{png pictures/a b.png}#x\n# a comment\nz");
  std::vector<std::string> got;
  for (const ScriptItem& it : items) {
    switch (it.kind) {
      case ScriptItem::Kind::kKey: got.push_back(platform::KeyName(it.key)); break;
      case ScriptItem::Kind::kScreen: got.push_back("screen:" + it.name); break;
      case ScriptItem::Kind::kPrinter: got.push_back("printer"); break;
      case ScriptItem::Kind::kPoll: got.push_back("poll"); break;
      case ScriptItem::Kind::kPng: got.push_back("png:" + it.name); break;
    }
  }
  const std::vector<std::string> want{"a", "Enter", "F10", "<", "{", " ", "screen:menu", "printer", "poll",
                                      "png:pictures/a b.png", "#", "x", "z"};
  EXPECT_EQ(got, want);
  EXPECT_THROW(ParseKeyScript("<Nope>"), std::invalid_argument);
  // Function-key names with more digits than any key, or other characters after the digits, name no
  // key (the first used to end the program with std::out_of_range, found by fuzzing).
  for (const char* bad : {"<F01111111111111111111111111111>", "<F1x>", "<F13>", "<F0>", "<F001>"}) {
    EXPECT_THROW(ParseKeyScript(bad), std::invalid_argument) << bad;
  }
  EXPECT_EQ(ParseKeyScript("<F01>").at(0).key, platform::KeyEvent::Function(1));
  EXPECT_THROW(ParseKeyScript("{screen"), std::invalid_argument);
  EXPECT_THROW(ParseKeyScript("{png}"), std::invalid_argument);
}

TEST(KeyScriptTest, PollsSeeOnlyKeysMarkedForThem) {
  HeadlessFrontEnd fe;
  fe.AddScript("a{poll}b");
  EXPECT_FALSE(fe.ReadKey(0).has_value());  // typed ahead for a waiting read
  EXPECT_EQ(fe.ReadKey(-1)->ch, 'a');
  std::optional<KeyEvent> polled = fe.ReadKey(0);  // {poll} lets the poll take b
  ASSERT_TRUE(polled.has_value());
  EXPECT_EQ(polled->ch, 'b');
  // With the script used up, a poll still just finds nothing, while a waiting read throws, because
  // no further key could end the wait.
  EXPECT_FALSE(fe.ReadKey(0).has_value());
  EXPECT_THROW(fe.ReadKey(-1), platform::InputExhausted);
}

}  // namespace
}  // namespace tlx::frontend
