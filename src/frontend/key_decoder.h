// Turns the raw bytes a terminal sends for key presses into key events.
//
// The decoder is pure: bytes go in with the time they were read (milliseconds on any steady
// clock), events come out. An Esc that is not followed at once by more bytes is a plain Esc; the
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

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of an escape sequence.
  static constexpr int64_t kEscDelayMs = 25;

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

 private:
  // The outcome of reading an escape sequence from the start of a buffer.
  struct Parse {
    bool complete = false;   // false: more bytes are needed
    size_t length = 0;       // bytes that belong to the sequence (when complete)
    std::optional<platform::KeyEvent> key;  // nothing: an unknown sequence, dropped
  };

  static Parse ParseEscape(std::string_view buf);
  static Parse ParseCsi(std::string_view buf);
  static Parse ParseSs3(std::string_view buf);

  void FeedPlain(uint8_t byte);
  void ProcessEscape(int64_t nowMs);
  void Emit(const platform::KeyEvent& key) { events_.push_back(key); }

  std::vector<std::pair<std::string, platform::KeyEvent>> sequences_;
  std::deque<platform::KeyEvent> events_;
  std::string escape_;       // an escape sequence being read (starts with Esc) or empty
  int64_t lastByteMs_ = 0;   // when the last byte of escape_ arrived
  char32_t utf8Code_ = 0;    // a UTF-8 character being read
  int utf8Needed_ = 0;       // continuation bytes still expected
  int utf8Length_ = 0;       // total length of that character
  bool afterCr_ = false;     // the last byte was a CR (a following LF is part of the same Enter)
};

}  // namespace tlx::frontend
