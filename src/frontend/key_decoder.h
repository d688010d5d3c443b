// Turns the raw bytes a terminal sends for key presses into key events.
//
// The decoder is pure: bytes go in with the time they were read (milliseconds on any steady
// clock), events come out. Alt+digit is F1..F10 (Alt+0 F10) in each form terminals send it: Esc and
// the digit, the digit with its eighth bit set (a byte 0xB0..0xB9), and that byte as a UTF-8
// character (U+00B0..U+00B9, as xterm's default Alt sends it in UTF-8). Mouse reports (the SGR form
// Esc [ < b ; x ; y M, rxvt's and the classic Esc [ M three-byte form) give a click when the first
// button, pressed, is let go (at the release's cell), and nothing for anything else. What the terminal sends in answer to a query is taken whole as a reply,
// never as typed keys: device attributes (Esc [ ? ... c, Esc [ > ... c), window reports
// (Esc [ 4 ; h ; w t and the like), cursor position reports (Esc [ row ; col R) and every DCS, OSC,
// APC, PM and SOS string (Esc P / ] / _ / ^ / X ... up to ST or BEL). An Esc that is not followed at once by more bytes is a plain Esc; the
// decoder cannot know that until the delay has passed, so the reader calls Timeout() when
// MsUntilTimeout() says so.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"

namespace tlx::frontend {

struct TerminalReply {
  enum class Kind : uint8_t {
    kDeviceAttributes,  // Esc [ ? ... c (marker '?'), Esc [ > ... c ('>'), Esc [ = ... c ('=')
    kWindowReport,      // Esc [ n ; a ; b t
    kCursorPosition,    // Esc [ row ; col R
    kControl,           // another private control sequence (Esc [ ? ... $ y, ...)
    kString,            // Esc P (DCS), Esc ] (OSC), Esc _ (APC), Esc ^ (PM), Esc X (SOS)
  };
  Kind kind = Kind::kControl;
  char marker = 0;          // the private marker of a control sequence; the string's introducer
  char final = 0;           // the final byte of a control sequence
  std::vector<int> params;  // numeric parameters (-1 for an empty one)
  std::string body;         // the parameter bytes of a control sequence; the payload of a string
};

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of an escape sequence.
  static constexpr int64_t kEscDelayMs = 25;
  // How long a reply string that has begun may pause between bytes.
  static constexpr int64_t kStringDelayMs = 500;
  // A reply string longer than this is dropped.
  static constexpr size_t kMaxString = 65536;

  // Adds a sequence the running terminal sends for a key (from its terminfo entry). Such
  // sequences are matched before the built-in ones. Sequences that do not start with Esc are
  // ignored: they would take ordinary characters.
  void AddSequence(std::string bytes, platform::KeyEvent key);

  void Feed(std::string_view bytes, int64_t nowMs);
  void Feed(uint8_t byte, int64_t nowMs);

  // Resolves an escape sequence left incomplete for kEscDelayMs: a lone Esc becomes kEsc, Esc Esc
  // becomes kShiftEsc, anything else is dropped.
  void Timeout(int64_t nowMs);
  // Milliseconds until Timeout() has something to resolve (0 when due); -1 when nothing waits.
  int64_t MsUntilTimeout(int64_t nowMs) const;

  bool HasEvent() const { return !events_.empty(); }
  std::optional<platform::KeyEvent> Next();

  bool HasReply() const { return !replies_.empty(); }
  std::optional<TerminalReply> NextReply();
  // Input from a terminal in a Latin-1 locale: bytes 0xA0..0xFF are characters, not UTF-8 (those
  // that are Alt+digit's eighth-bit forms stay Alt+digit).
  void SetLatin1Input(bool on) { latin1_ = on; }
  // While a cursor position report is awaited, Esc [ 1 ; n R is that report rather than a
  // modified F3.
  void ExpectCursorReport(bool on) { expectCursorReport_ = on; }

 private:
  // What a mouse report says: button code `b` (without any offset), 1-based column x and row y.
  struct MouseReport {
    int b = 0;
    int x = 0;
    int y = 0;
    bool press = false;
  };
  // The outcome of reading an escape sequence from the start of a buffer.
  struct Parse {
    Parse() = default;
    Parse(bool c, size_t n, std::optional<platform::KeyEvent> k, std::optional<TerminalReply> r = std::nullopt)
        : complete(c), length(n), key(k), reply(std::move(r)) {}
    bool complete = false;   // false: more bytes are needed
    size_t length = 0;       // bytes that belong to the sequence (when complete)
    std::optional<platform::KeyEvent> key;  // nothing: an unknown sequence, dropped
    std::optional<TerminalReply> reply;
    std::optional<MouseReport> mouse;
  };

  Parse ParseEscape(std::string_view buf) const;
  Parse ParseCsi(std::string_view buf) const;
  static Parse ParseSs3(std::string_view buf);
  static Parse ParseString(std::string_view buf);
  int64_t DelayMs() const;

  void FeedPlain(uint8_t byte);
  void ProcessEscape(int64_t nowMs);
  void Emit(const platform::KeyEvent& key) { events_.push_back(key); }
  void TakeMouse(const MouseReport& m);

  std::vector<std::pair<std::string, platform::KeyEvent>> sequences_;
  std::deque<platform::KeyEvent> events_;
  std::deque<TerminalReply> replies_;
  bool expectCursorReport_ = false;
  bool latin1_ = false;
  std::string escape_;       // an escape sequence being read (starts with Esc) or empty
  int64_t lastByteMs_ = 0;   // when the last byte of escape_ arrived
  char32_t utf8Code_ = 0;    // a UTF-8 character being read
  int utf8Needed_ = 0;       // continuation bytes still expected
  int utf8Length_ = 0;       // total length of that character
  bool afterCr_ = false;     // the last byte was a CR (a following LF is part of the same Enter)
  bool buttonDown_ = false;  // the mouse's first button was pressed and not yet let go
  int pressRow_ = 0;         // the row it was pressed on (a drag to another row is no click)
};

}  // namespace tlx::frontend
