#include "frontend/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlx::frontend {
namespace {

using platform::KeyEvent;

// The keys decoded so far, by name, separated by blanks.
std::string Drain(KeyDecoder& decoder) {
  // Takes only finished keys: bytes that still wait for the delay stay in the decoder, and an
  // empty result means that no key is ready yet.
  std::string out;
  while (auto k = decoder.Next()) {
    if (!out.empty()) out += ' ';
    out += platform::KeyName(*k);
  }
  return out;
}

// Bytes that arrive together; the delay is then allowed to pass.
std::string Decode(KeyDecoder& decoder, const std::string& bytes) {
  decoder.Feed(bytes, 1000);
  // A lone Esc becomes a key only here, since until the delay is over it could still begin a
  // sequence. Exactly kEscDelayMs after the feed already counts as over.
  decoder.Timeout(1000 + KeyDecoder::kEscDelayMs);
  return Drain(decoder);
}

struct Case {
  const char* what;
  // A std::string and not a char pointer, so that a case can hold a NUL byte with its length
  // given.
  std::string bytes;
  const char* keys;
};

// Test names show what a case is.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, Decodes) {
  KeyDecoder decoder;
  EXPECT_EQ(Decode(decoder, GetParam().bytes), GetParam().keys) << GetParam().what;
}

const Case kFunctionKeys[] = {
    {"xterm F1", "\x1bOP", "F1"},
    {"xterm F2", "\x1bOQ", "F2"},
    {"xterm F3", "\x1bOR", "F3"},
    {"xterm F4", "\x1bOS", "F4"},
    {"F5", "\x1b[15~", "F5"},
    {"F6", "\x1b[17~", "F6"},
    {"F7", "\x1b[18~", "F7"},
    {"F8", "\x1b[19~", "F8"},
    {"F9", "\x1b[20~", "F9"},
    {"F10", "\x1b[21~", "F10"},
    {"F11", "\x1b[23~", "F11"},
    {"F12", "\x1b[24~", "F12"},
    {"rxvt F1", "\x1b[11~", "F1"},
    {"rxvt F2", "\x1b[12~", "F2"},
    {"rxvt F3", "\x1b[13~", "F3"},
    {"rxvt F4", "\x1b[14~", "F4"},
    {"Linux console F1", "\x1b[[A", "F1"},
    {"Linux console F2", "\x1b[[B", "F2"},
    {"Linux console F3", "\x1b[[C", "F3"},
    {"Linux console F4", "\x1b[[D", "F4"},
    {"Linux console F5", "\x1b[[E", "F5"},
    {"CSI P without parameters", "\x1b[P", "F1"},
    {"F1 with modifier number 1 (none)", "\x1b[1;1P", "F1"},
};
INSTANTIATE_TEST_SUITE_P(FunctionKeys, KeyDecoderTable, ::testing::ValuesIn(kFunctionKeys));

// Shift, Ctrl or Alt with a function key is not that key (Shift+F1 used to quit at once): the event is
// dropped, and what follows is read as usual.
const Case kModifiedFunctionKeys[] = {
    {"Shift+F1", "\x1b[1;2Pa", "a"},
    {"Ctrl+F3", "\x1b[1;5R", ""},
    {"Alt+F4", "\x1b[1;3S", ""},
    {"Shift+F5", "\x1b[15;2~", ""},
    {"Ctrl+F12", "\x1b[24;5~", ""},
    {"SS3 with modifier", "\x1bO2P", ""},
    {"SS3 with 1;2", "\x1bO1;2Q", ""},
    {"Alt+F1 as Esc Esc O P", "\x1b\x1bOP", ""},
    {"Alt+Shift+F5", "\x1b\x1b[15;2~", ""},
    {"rxvt Ctrl+F1", "\x1b[11^", ""},
    {"rxvt Shift+F2", "\x1b[12$", ""},
    {"rxvt Ctrl+Shift+F5", "\x1b[15@", ""},
    {"a modified cursor key stays the key", "\x1b[1;2A", "Up"},
    {"Alt+digit stays the alias", "\x1b" "5", "F5"},
};
INSTANTIATE_TEST_SUITE_P(ModifiedFunctionKeys, KeyDecoderTable, ::testing::ValuesIn(kModifiedFunctionKeys));

const Case kAltDigits[] = {
    {"Alt+1", "\x1b" "1", "F1"}, {"Alt+2", "\x1b" "2", "F2"}, {"Alt+3", "\x1b" "3", "F3"},
    {"Alt+4", "\x1b" "4", "F4"}, {"Alt+5", "\x1b" "5", "F5"}, {"Alt+6", "\x1b" "6", "F6"},
    {"Alt+7", "\x1b" "7", "F7"}, {"Alt+8", "\x1b" "8", "F8"}, {"Alt+9", "\x1b" "9", "F9"},
    {"Alt+0", "\x1b" "0", "F10"},
    {"Alt+1 then a digit typed", "\x1b" "12", "F1 2"},
    // xterm's default Alt: the eighth bit set, as a byte outside UTF-8 and as a UTF-8 character.
    {"Alt+5 as the byte 0xB5", "\xb5", "F5"},
    {"Alt+0 as the byte 0xB0", "\xb0", "F10"},
    {"Alt+1 and Alt+9 as bytes", "\xb1\xb9", "F1 F9"},
    {"Alt+5 as UTF-8 U+00B5", "\xc2\xb5", "F5"},
    {"Alt+0 as UTF-8 U+00B0", "\xc2\xb0", "F10"},
    {"Alt+- and Alt+= as UTF-8", "\xc2\xad\xc2\xbd", "F11 F12"},
    {"an eighth-bit letter is not a key", "\xe1" "a", "a"},
    {"other Latin-1 letters stay letters", "\xc3\xa9", "#130"},
};
INSTANTIATE_TEST_SUITE_P(AltDigits, KeyDecoderTable, ::testing::ValuesIn(kAltDigits));

TEST(KeyDecoderLatin1, BytesAreLatin1CharactersThere) {
  KeyDecoder decoder;
  decoder.SetLatin1Input(true);
  // The pound sign and e acute as the PC's characters; Alt+5 as the eighth-bit digit still.
  EXPECT_EQ(Decode(decoder, "\xa3\xe9\xb5" "a"), "#156 #130 F5 a");
}

// A click is the first mouse button pressed and let go on the same row: it is taken on the release, at
// the cell the release reports (0-based row and column), so nothing of it is left for whatever reads the terminal
// after the program has acted on it. Everything else the mouse reports is dropped.
const Case kMouse[] = {
    {"SGR press alone is no click yet", "\x1b[<0;15;12M", ""},
    {"SGR release without a press", "\x1b[<0;15;12m", ""},
    {"SGR press and release", "\x1b[<0;1;1M\x1b[<0;1;1ma", "Click 0,0 a"},
    {"SGR release where the button is let go, on its row", "\x1b[<0;1;12M\x1b[<0;15;12m", "Click 11,14"},
    // A drag from one row to another (no motion is reported between) is no click: a drag from "Add
    // New Shares." let go on "Quit." must not quit.
    {"SGR drag to another row", "\x1b[<0;15;12M\x1b[<0;15;6m", ""},
    {"classic drag to another row", "\x1b[M /,\x1b[M#/&", ""},
    {"SGR second and third buttons", "\x1b[<1;5;5M\x1b[<1;5;5m\x1b[<2;5;5M\x1b[<2;5;5m", ""},
    {"SGR wheel and motion", "\x1b[<64;5;5M\x1b[<32;5;5M", ""},
    {"SGR wheel while the button is down", "\x1b[<0;5;5M\x1b[<64;5;5M\x1b[<0;5;5m", "Click 4,4"},
    {"SGR press with Ctrl", "\x1b[<16;5;5M\x1b[<16;5;5m", ""},
    {"classic press and release", "\x1b[M /,\x1b[M#/,", "Click 11,14"},
    {"classic release after the second button", "\x1b[M!/,\x1b[M#/,", ""},
    {"classic form split", "\x1b[M", ""},
    {"rxvt press and release", "\x1b[32;15;12M\x1b[35;15;12M", "Click 11,14"},
};
INSTANTIATE_TEST_SUITE_P(Mouse, KeyDecoderTable, ::testing::ValuesIn(kMouse));

// One key has several spellings, depending on the terminal and its mode: Home comes as [H, OH, [1~
// or [7~, and all must give the same name.
const Case kCursorKeys[] = {
    {"Up", "\x1b[A", "Up"},
    {"Down", "\x1b[B", "Down"},
    {"Right", "\x1b[C", "Right"},
    {"Left", "\x1b[D", "Left"},
    {"Up, application mode", "\x1bOA", "Up"},
    {"Left, application mode", "\x1bOD", "Left"},
    {"Ctrl+Up", "\x1b[1;5A", "Up"},
    {"Home", "\x1b[H", "Home"},
    {"End", "\x1b[F", "End"},
    {"Home, application mode", "\x1bOH", "Home"},
    {"Home, vt220", "\x1b[1~", "Home"},
    {"End, vt220", "\x1b[4~", "End"},
    {"Home, rxvt", "\x1b[7~", "Home"},
    {"End, rxvt", "\x1b[8~", "End"},
    {"Insert", "\x1b[2~", "Insert"},
    {"Delete", "\x1b[3~", "Delete"},
    {"Page Up", "\x1b[5~", "PageUp"},
    {"Page Down", "\x1b[6~", "PageDown"},
    {"Shift+Page Down, rxvt", "\x1b[6$", "PageDown"},
};
INSTANTIATE_TEST_SUITE_P(CursorKeys, KeyDecoderTable, ::testing::ValuesIn(kCursorKeys));

// Characters outside ASCII are named by their CP437 code: C2 A3 is U+00A3, which is 156 there.
// When a UTF-8 character is broken or has no CP437 form, only that character is lost and the a
// after it must still arrive. An LF straight after a CR adds no second Enter.
const Case kPlainKeys[] = {
    {"letters", "ab", "a b"},
    {"Enter as CR", "\r", "Enter"},
    {"Enter as LF", "\n", "Enter"},
    {"CR LF is one Enter", "\r\n", "Enter"},
    {"two CRs are two Enters", "\r\r", "Enter Enter"},
    {"Backspace as DEL", "\x7f", "Backspace"},
    {"Backspace as BS", "\x08", "Backspace"},
    {"Tab", "\t", "Tab"},
    {"Ctrl+L repaints", "\x0c", "Refresh"},
    {"pound sign in UTF-8 is CP437 156", "\xc2\xa3", "#156"},
    {"u umlaut is CP437 129", "\xc3\xbc", "#129"},
    {"a character without a CP437 form is dropped", "\xe2\x82\xac" "a", "a"},
    {"a broken UTF-8 character is dropped", "\xc3" "a", "a"},
    {"a stray continuation byte is dropped", "\x80" "a", "a"},
    {"NUL is dropped", std::string("\0a", 2), "a"},
    {"keypad Enter, application mode", "\x1bOM", "Enter"},
    {"keypad digit, application mode", "\x1bOq", "1"},
};
INSTANTIATE_TEST_SUITE_P(PlainKeys, KeyDecoderTable, ::testing::ValuesIn(kPlainKeys));

const Case kEscapes[] = {
    {"a lone Esc", "\x1b", "Esc"},
    {"Alt+Esc", "\x1b\x1b", "ShiftEsc"},
    {"Alt+letter is dropped", "\x1bx", ""},
    {"Alt+letter, then a letter", "\x1bxa", "a"},
    {"Alt+non-ASCII letter is dropped whole", "\x1b\xc3\xbc" "a", "a"},
    {"a sequence and then text", "\x1bOPab", "F1 a b"},
    {"two sequences in one read", "\x1b[15~\x1b[17~", "F5 F6"},
    {"an unknown sequence is dropped", "\x1b[99~a", "a"},
    {"a device-attributes answer is dropped", "\x1b[?1;2ca", "a"},
    {"a mouse-like private sequence is dropped", "\x1b[<5;10;5Ma", "a"},
    {"Esc reported by code", "\x1b[27u", "Esc"},
    {"Shift+Esc reported by code", "\x1b[27;2u", "ShiftEsc"},
    {"Shift+Esc, modifyOtherKeys form", "\x1b[27;2;27~", "ShiftEsc"},
    {"a letter reported by code", "\x1b[97u", "a"},
    {"Enter reported by code", "\x1b[13u", "Enter"},
    {"a sequence cut short by Esc", "\x1b[1\x1bOP", "F1"},
};
INSTANTIATE_TEST_SUITE_P(Escapes, KeyDecoderTable, ::testing::ValuesIn(kEscapes));

// Sequences from a terminfo entry that the built-in table does not know.
TEST(KeyDecoderTerminfo, AddedSequencesAreDecoded) {
  struct TermCase {
    const char* what;
    std::string sequence;
    KeyEvent key;
    std::string bytes;
    const char* keys;
    const char* keysWithout;
  };
  // The last column is what the built-in table alone makes of the same bytes. For the sun F1 then
  // text case that is q, as the unknown sequence is dropped and the letter kept.
  const TermCase cases[] = {
      {"sun F1", "\x1b[224z", KeyEvent::Function(1), "\x1b[224z", "F1", ""},
      {"sun F1 then text", "\x1b[224z", KeyEvent::Function(1), "\x1b[224zq", "F1 q", "q"},
      {"cons25 F1", "\x1b[M", KeyEvent::Function(1), "\x1b[M", "F1", ""},
      {"vt52 F1", "\x1bP", KeyEvent::Function(1), "\x1bP", "F1", ""},
      {"an entry overrides the built-in meaning", "\x1b[11~", KeyEvent::Function(11), "\x1b[11~", "F11", "F1"},
      {"a sequence not starting with Esc is ignored", "\x7f", KeyEvent::Function(1), "\x7f", "Backspace",
       "Backspace"},
  };
  for (const auto& c : cases) {
    // Two separate decoders, so that the added sequence cannot influence the run without it.
    KeyDecoder with;
    with.AddSequence(c.sequence, c.key);
    EXPECT_EQ(Decode(with, c.bytes), c.keys) << c.what;
    KeyDecoder without;
    EXPECT_EQ(Decode(without, c.bytes), c.keysWithout) << c.what << " (built-in only)";
  }
}

TEST(KeyDecoderTerminfo, SequenceThatIsAPrefixOfAnotherWaitsForIt) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[2", KeyEvent::Function(7));
  decoder.AddSequence("\x1b[2z", KeyEvent::Function(8));
  decoder.Feed("\x1b[2z", 0);
  // No Timeout is needed: after the z no longer sequence is possible, so F8 is ready at once.
  EXPECT_EQ(Drain(decoder), "F8");
  // Alone, the shorter one is taken once the delay has passed.
  decoder.Feed("\x1b[2", 0);
  EXPECT_EQ(Drain(decoder), "");
  decoder.Timeout(KeyDecoder::kEscDelayMs);
  EXPECT_EQ(Drain(decoder), "F7");
}

// When the bytes arrive decides whether an Esc starts a sequence or stands alone.
TEST(KeyDecoderTiming, EscWaitsForTheDelay) {
  KeyDecoder decoder;
  // -1 means that nothing is pending, so a caller has no deadline to wait for.
  EXPECT_EQ(decoder.MsUntilTimeout(0), -1);
  decoder.Feed("\x1b", 100);
  EXPECT_FALSE(decoder.HasEvent());
  EXPECT_EQ(decoder.MsUntilTimeout(100), KeyDecoder::kEscDelayMs);
  EXPECT_EQ(decoder.MsUntilTimeout(100 + KeyDecoder::kEscDelayMs - 1), 1);
  // Calling Timeout one millisecond early must leave the Esc pending, so a caller that wakes too
  // soon does no harm.
  decoder.Timeout(100 + KeyDecoder::kEscDelayMs - 1);
  EXPECT_FALSE(decoder.HasEvent());
  // Past the deadline the answer stays at 0 and does not go negative, where it could be mistaken
  // for the -1 of an idle decoder. Asking does not release the Esc; Timeout does.
  EXPECT_EQ(decoder.MsUntilTimeout(100 + KeyDecoder::kEscDelayMs + 5), 0);
  decoder.Timeout(100 + KeyDecoder::kEscDelayMs);
  EXPECT_EQ(Drain(decoder), "Esc");
  EXPECT_EQ(decoder.MsUntilTimeout(200), -1);
}

TEST(KeyDecoderTiming, BytesAfterTheDelayAreKeysOfTheirOwn) {
  struct TimedCase {
    const char* what;
    std::vector<std::pair<std::string, int64_t>> reads;
    const char* keys;
  };
  // The delay runs from the latest byte, not from the Esc: steps of 20 ms up to 60 still make F12,
  // though a single gap of 30 ms already parts Esc from x.
  const TimedCase cases[] = {
      {"Esc, then 1 at once: Alt+1", {{"\x1b", 0}, {"1", 5}}, "F1"},
      {"Esc, then 1 later: Esc and 1", {{"\x1b", 0}, {"1", KeyDecoder::kEscDelayMs}}, "Esc 1"},
      {"Esc, then x later", {{"\x1b", 0}, {"x", 30}}, "Esc x"},
      {"Esc, then a sequence later", {{"\x1b", 0}, {"\x1bOP", 40}}, "Esc F1"},
      {"a sequence split over reads", {{"\x1b[", 0}, {"1", 5}, {"5~", 10}}, "F5"},
      {"each byte just inside the delay", {{"\x1b", 0}, {"[", 20}, {"2", 40}, {"4~", 60}}, "F12"},
      {"an unfinished sequence is dropped", {{"\x1b[1", 0}, {"a", 100}}, "a"},
      {"Esc Esc, then a letter later", {{"\x1b\x1b", 0}, {"a", 50}}, "ShiftEsc a"},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    // There is no Timeout between the reads, so Feed itself must settle what has expired before it
    // takes the new bytes.
    for (const auto& [bytes, ms] : c.reads) decoder.Feed(bytes, ms);
    decoder.Timeout(1000);
    EXPECT_EQ(Drain(decoder), c.keys) << c.what;
  }
}

// The terminal's answers to queries are replies, never keys; what follows them is typed as usual.
TEST(KeyDecoderReplies, AnswersAreTakenWholeAsReplies) {
  using Kind = TerminalReply::Kind;
  struct ReplyCase {
    const char* what;
    std::string bytes;
    bool expectCursorReport;
    Kind kind;
    char marker;
    std::vector<int> params;
    std::string body;
    const char* keys;
  };
  const ReplyCase cases[] = {
      {"xterm vt340 device attributes (4: sixel)", "\x1b[?63;1;2;4;6;9;15;22c" "a", false, Kind::kDeviceAttributes,
       '?', {63, 1, 2, 4, 6, 9, 15, 22}, "?63;1;2;4;6;9;15;22", "a"},
      {"secondary device attributes", "\x1b[>41;390;0c", false, Kind::kDeviceAttributes, '>', {41, 390, 0},
       ">41;390;0", ""},
      {"window size in pixels", "\x1b[4;350;640tq", false, Kind::kWindowReport, 0, {4, 350, 640}, "4;350;640", "q"},
      {"cell size in pixels", "\x1b[6;14;8t", false, Kind::kWindowReport, 0, {6, 14, 8}, "6;14;8", ""},
      {"cursor position report (it used to be F3)", "\x1b[24;80R", false, Kind::kCursorPosition, 0, {24, 80},
       "24;80", ""},
      {"cursor report on row 1 while one is awaited", "\x1b[1;5R", true, Kind::kCursorPosition, 0, {1, 5}, "1;5",
       ""},
      {"a mode report", "\x1b[?2026;2$y", false, Kind::kControl, '?', {2026, 2}, "?2026;2", ""},
      {"DCS ended by ST (it used to become typed characters)", "\x1bP1+r544e=787465726d\x1b\\x", false,
       Kind::kString, 'P', {}, "1+r544e=787465726d", "x"},
      {"OSC colour answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07" "b", false, Kind::kString, ']', {},
       "11;rgb:0000/0000/0000", "b"},
      {"kitty graphics answer (APC)", "\x1b_Gi=31;OK\x1b\\", false, Kind::kString, '_', {}, "Gi=31;OK", ""},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    decoder.ExpectCursorReport(c.expectCursorReport);
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.what;
    auto r = decoder.NextReply();
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(r->kind, c.kind) << c.what;
    EXPECT_EQ(r->marker, c.marker) << c.what;
    if (c.kind != Kind::kString) {
      EXPECT_EQ(r->params, c.params) << c.what;
    }
    EXPECT_EQ(r->body, c.body) << c.what;
    EXPECT_FALSE(decoder.HasReply()) << c.what;
  }
}

TEST(KeyDecoderReplies, KeysStayKeys) {
  const Case cases[] = {
      {"plain F3 is no cursor report", "\x1b[1;1R", "F3"},
      {"a lone Alt+P is dropped as before", "\x1bP", ""},
      {"a string cut by another sequence is dropped", "\x1bPabc\x1bOP", "F1"},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys) << c.what;
    EXPECT_FALSE(decoder.HasReply()) << c.what;
  }
}

TEST(KeyDecoderReplies, AReplySplitOverSlowReadsIsStillOneReply) {
  KeyDecoder decoder;
  decoder.Feed("\x1bP>|XTerm(", 0);
  decoder.Feed("390)", 200);  // long after a key's delay, within a reply's
  decoder.Feed("\x1b\\z", 400);
  decoder.Timeout(2000);
  EXPECT_EQ(Drain(decoder), "z");
  auto r = decoder.NextReply();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->body, ">|XTerm(390)");
}

}  // namespace
}  // namespace tlx::frontend
