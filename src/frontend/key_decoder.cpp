#include "frontend/key_decoder.h"

#include "platform/cp437.h"

namespace tlx::frontend {
namespace {

using platform::CursorKey;
using platform::KeyEvent;
using platform::KeyKind;

constexpr uint8_t kEscByte = 0x1B;
// An escape sequence longer than this is garbage: it is dropped rather than waited for.
constexpr size_t kMaxSequence = 32;

uint8_t Byte(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

// Continuation bytes that follow a UTF-8 lead byte; -1 when the byte cannot start a character.
int Utf8Continuations(uint8_t lead) {
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would pass the end of
  // Unicode, so both are refused along with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// Shared by the "Esc [" and "Esc O" forms. The lower-case letters are rxvt's arrows with a
// modifier held, which count as the plain arrows.
std::optional<KeyEvent> CursorFinal(uint8_t c) {
  switch (c) {
    case 'A': case 'a': return KeyEvent::Cursor(CursorKey::kUp);
    case 'B': case 'b': return KeyEvent::Cursor(CursorKey::kDown);
    case 'C': case 'c': return KeyEvent::Cursor(CursorKey::kRight);
    case 'D': case 'd': return KeyEvent::Cursor(CursorKey::kLeft);
    case 'H': return KeyEvent::Cursor(CursorKey::kHome);
    case 'F': return KeyEvent::Cursor(CursorKey::kEnd);
    default: return std::nullopt;
  }
}

// The keys of "Esc [ n ~" (and rxvt's "Esc [ n ^", "Esc [ n $", "Esc [ n @").
std::optional<KeyEvent> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return KeyEvent::Cursor(CursorKey::kHome);
    case 2: return KeyEvent::Cursor(CursorKey::kInsert);
    case 3: return KeyEvent::Cursor(CursorKey::kDelete);
    case 4: case 8: return KeyEvent::Cursor(CursorKey::kEnd);
    case 5: return KeyEvent::Cursor(CursorKey::kPageUp);
    case 6: return KeyEvent::Cursor(CursorKey::kPageDown);
    // The numbering skips 16 and 22, hence three different offsets: 15 gives F5, 17 gives 17 - 11
    // = F6, 21 gives F10 and 23 gives 23 - 12 = F11.
    case 11: case 12: case 13: case 14: case 15: return KeyEvent::Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return KeyEvent::Function(n - 11);
    case 23: case 24: return KeyEvent::Function(n - 12);
    default: return std::nullopt;
  }
}

// A key reported by its character code and modifier number (1: none, 2: Shift, 3: Alt, 5: Ctrl ...),
// as "Esc [ 27 ; m ; c ~" and "Esc [ c ; m u" do.
std::optional<KeyEvent> CodeKey(int code, int modifiers) {
  switch (code) {
    // Esc with any modifier becomes ShiftEsc. Enter, Tab and Backspace below ignore the modifier,
    // and an empty one, passed as -1, counts as none.
    case 27: return KeyEvent::Of(modifiers > 1 ? KeyKind::kShiftEsc : KeyKind::kEsc);
    case 13: return KeyEvent::Of(KeyKind::kEnter);
    case 9: return KeyEvent::Of(KeyKind::kTab);
    case 8: case 127: return KeyEvent::Of(KeyKind::kBackspace);
    default: break;
  }
  // Past the named keys only an unmodified character is accepted. A missing code arrives as -1 and
  // is refused here too.
  if (modifiers > 1 || code < 32) return std::nullopt;
  uint8_t b = platform::UnicodeToCp437(static_cast<char32_t>(code));
  if (b == 0) return std::nullopt;
  return KeyEvent::Char(b);
}

// The numeric parameters of a control sequence; an empty parameter is -1. Sub-parameters after
// ':' are ignored.
std::vector<int> Parameters(std::string_view params) {
  // "1;5" gives 1 and 5, ";5" gives -1 and 5, and "97:65;2" gives 97 and 2. Empty text still gives
  // one entry of -1, so callers may read the first entry without a check.
  std::vector<int> out;
  int value = -1;
  bool inSub = false;
  for (char c : params) {
    if (c == ';') {
      out.push_back(value);
      value = -1;
      inSub = false;
    } else if (c == ':') {
      inSub = true;
    } else if (c >= '0' && c <= '9' && !inSub) {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Keeps a long run of digits from overflowing: the next step reaches at most 1000009.
      if (value > 100000) value = 100000;
    }
  }
  out.push_back(value);
  return out;
}

// Alt with a digit is the function key of the same number (Alt+0 is F10), Alt with - and = are F11
// and F12: the way to reach F1..F12 where the terminal keeps a function key for itself.
std::optional<KeyEvent> AltKey(uint8_t c) {
  if (c >= '1' && c <= '9') return KeyEvent::Function(c - '0');
  if (c == '0') return KeyEvent::Function(10);
  if (c == '-') return KeyEvent::Function(11);
  if (c == '=') return KeyEvent::Function(12);
  return std::nullopt;
}

// A function key pressed with Shift, Ctrl or Alt is no function key to the program (the menus take
// only the plain keys): it is dropped.
std::optional<KeyEvent> PlainFunctionOnly(std::optional<KeyEvent> key, bool modified) {
  if (modified && key && key->kind == KeyKind::kFunction) return std::nullopt;
  return key;
}

std::optional<KeyEvent> CsiKey(std::string_view params, uint8_t final) {
  std::vector<int> p = Parameters(params);
  // "Esc [ 1 ; m P", "Esc [ 15 ; m ~": modifier number m above 1.
  const bool modified = p.size() >= 2 && p[1] > 1;
  if (auto k = CursorFinal(final)) return k;
  switch (final) {
    case 'P': case 'Q': case 'R': case 'S': return PlainFunctionOnly(KeyEvent::Function(final - 'P' + 1), modified);
    case 'Z': return KeyEvent::Of(KeyKind::kTab);
    case '~': case '^': case '$': case '@':
      if (p[0] == 27 && p.size() >= 3) return CodeKey(p[2], p[1]);
      // rxvt marks Ctrl with '^', Shift with '$' and both with '@'.
      return PlainFunctionOnly(TildeKey(p[0]), modified || final != '~');
    case 'u': return CodeKey(p[0], p.size() > 1 ? p[1] : 1);
    default: return std::nullopt;
  }
}

// The terminal's answers among the control sequences; nothing for a key.
std::optional<TerminalReply> CsiReply(std::string_view params, std::string_view intermediates, uint8_t final,
                                      bool expectCursorReport) {
  const char marker = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=') ? params[0] : 0;
  TerminalReply r;
  r.marker = marker;
  r.final = static_cast<char>(final);
  r.body = std::string(params);
  r.params = Parameters(marker != 0 ? params.substr(1) : params);
  if (marker != 0 && final == 'c' && intermediates.empty()) {
    r.kind = TerminalReply::Kind::kDeviceAttributes;
    return r;
  }
  if (marker != 0) {
    r.kind = TerminalReply::Kind::kControl;
    return r;
  }
  if (final == 't' && intermediates.empty() && r.params.size() == 3) {
    r.kind = TerminalReply::Kind::kWindowReport;
    return r;
  }
  // "Esc [ 1 ; m R" is also F3 with modifier m: a report only while one is awaited.
  if (final == 'R' && intermediates.empty() && r.params.size() == 2 && r.params[0] >= 1 && r.params[1] >= 1 &&
      (r.params[0] != 1 || expectCursorReport)) {
    r.kind = TerminalReply::Kind::kCursorPosition;
    return r;
  }
  return std::nullopt;
}

}  // namespace

void KeyDecoder::AddSequence(std::string bytes, KeyEvent key) {
  // Matching starts only once an Esc has arrived, so other strings could never match. A bare Esc
  // is refused because it would be a prefix of every sequence and cut each one after its first
  // byte.
  if (bytes.size() < 2 || Byte(bytes, 0) != kEscByte) return;
  for (auto& [seq, k] : sequences_) {
    if (seq == bytes) {
      // Registering the same bytes again replaces the key, so the last call wins.
      k = key;
      return;
    }
  }
  sequences_.emplace_back(std::move(bytes), key);
}

std::optional<TerminalReply> KeyDecoder::NextReply() {
  if (replies_.empty()) return std::nullopt;
  TerminalReply r = std::move(replies_.front());
  replies_.pop_front();
  return r;
}

namespace {
// Esc followed by one of these starts a string: DCS, OSC, APC, PM, SOS.
bool IsStringIntroducer(uint8_t b) { return b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X'; }
}  // namespace

int64_t KeyDecoder::DelayMs() const {
  // A string that has begun arriving is a reply: it may take longer than a key's sequence.
  if (escape_.size() > 2 && IsStringIntroducer(Byte(escape_, 1))) return kStringDelayMs;
  return kEscDelayMs;
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent k = events_.front();
  events_.pop_front();
  return k;
}

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  // All bytes of one call carry the same time.
  for (char c : bytes) Feed(static_cast<uint8_t>(c), nowMs);
}

void KeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
  // A byte that comes after the delay does not belong to the waiting sequence.
  if (!escape_.empty() && nowMs - lastByteMs_ >= DelayMs()) Timeout(nowMs);
  if (!escape_.empty()) {
    escape_ += static_cast<char>(byte);
    lastByteMs_ = nowMs;
    ProcessEscape(nowMs);
    return;
  }
  if (byte == kEscByte) {
    utf8Needed_ = 0;
    afterCr_ = false;
    escape_.assign(1, static_cast<char>(byte));
    lastByteMs_ = nowMs;
    return;
  }
  FeedPlain(byte);
}

void KeyDecoder::FeedPlain(uint8_t byte) {
  bool wasCr = afterCr_;
  afterCr_ = false;
  if (utf8Needed_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8Code_ = (utf8Code_ << 6) | (byte & 0x3F);
      if (--utf8Needed_ > 0) return;
      char32_t cp = utf8Code_;
      bool valid = cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                   cp >= (utf8Length_ == 2 ? 0x80u : utf8Length_ == 3 ? 0x800u : 0x10000u);
      // xterm's default Alt sets the eighth bit of the key and, in UTF-8, sends that as a character:
      // Alt+5 comes as U+00B5.
      if (valid && cp >= 0xA0 && cp <= 0xBF) {
        if (auto k = AltKey(static_cast<uint8_t>(cp & 0x7F))) {
          Emit(*k);
          return;
        }
      }
      uint8_t b = valid ? platform::UnicodeToCp437(cp) : 0;
      if (b != 0) Emit(KeyEvent::Char(b));
      return;
    }
    utf8Needed_ = 0;  // a broken character is dropped; this byte starts afresh
  }
  if (byte >= 0x80 && latin1_) {
    if (auto k = AltKey(static_cast<uint8_t>(byte & 0x7F))) {
      Emit(*k);
    } else if (uint8_t b = byte >= 0xA0 ? platform::UnicodeToCp437(byte) : 0; b != 0) {
      Emit(KeyEvent::Char(b));
    }
    return;
  }
  if (byte >= 0x80) {
    int more = Utf8Continuations(byte);
    // The eighth bit set on a digit, as xterm's Alt sends it outside UTF-8.
    if (more < 0) {
      if (auto k = AltKey(static_cast<uint8_t>(byte & 0x7F))) Emit(*k);
      return;
    }
    if (more > 0) {
      utf8Needed_ = more;
      utf8Length_ = more + 1;
      utf8Code_ = byte & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
    }
    return;
  }
  switch (byte) {
    case '\r':
      Emit(KeyEvent::Of(KeyKind::kEnter));
      afterCr_ = true;
      return;
    case '\n':
      if (!wasCr) Emit(KeyEvent::Of(KeyKind::kEnter));
      return;
    case 127:
    case 8: Emit(KeyEvent::Of(KeyKind::kBackspace)); return;
    case '\t': Emit(KeyEvent::Of(KeyKind::kTab)); return;
    case 12: Emit(KeyEvent::Of(KeyKind::kRefresh)); return;
    case 0: return;
    default: Emit(KeyEvent::Char(byte)); return;
  }
}

void KeyDecoder::ProcessEscape(int64_t nowMs) {
  const std::pair<std::string, KeyEvent>* exact = nullptr;
  const std::pair<std::string, KeyEvent>* prefix = nullptr;
  for (const auto& entry : sequences_) {
    const std::string& s = entry.first;
    if (s.size() > escape_.size() && s.starts_with(escape_)) return;  // may become this one
    if (s == escape_) exact = &entry;
    else if (s.size() < escape_.size() && escape_.starts_with(s) &&
             (prefix == nullptr || s.size() > prefix->first.size())) prefix = &entry;
  }
  Parse p;
  if (exact != nullptr) p = {true, exact->first.size(), exact->second};
  else if (prefix != nullptr) p = {true, prefix->first.size(), prefix->second};
  else p = ParseEscape(escape_);
  if (!p.complete) return;
  if (p.key) Emit(*p.key);
  if (p.reply) replies_.push_back(std::move(*p.reply));
  if (p.mouse) TakeMouse(*p.mouse);
  std::string rest = escape_.substr(p.length);
  escape_.clear();
  for (char c : rest) Feed(static_cast<uint8_t>(c), nowMs);
}

// A click is a press of the first button, without Shift, Alt or Ctrl, and its release, taken at the
// release's cell: acting on the release leaves nothing of the click for whatever reads the terminal
// once the program has acted on it (a click on "Quit." would otherwise leave its release report to
// the shell). Press and release must be on one row: a drag from one line to another (the terminal
// reports no motion between) is no click. A release reports button 0 in the SGR form and 3 ("a
// button") in the others. Other buttons, motion and the wheel are nothing to the program.
void KeyDecoder::TakeMouse(const MouseReport& m) {
  constexpr int kWheel = 64;
  if (m.press) {
    if ((m.b & kWheel) == 0) {
      buttonDown_ = m.b == 0;
      pressRow_ = m.y;
    }
    return;
  }
  const bool click = buttonDown_ && (m.b == 0 || m.b == 3) && m.x >= 1 && m.y >= 1 && m.y == pressRow_;
  buttonDown_ = false;
  if (click) Emit(KeyEvent::Click(m.y - 1, m.x - 1));
}

void KeyDecoder::Timeout(int64_t nowMs) {
  while (!escape_.empty() && nowMs - lastByteMs_ >= DelayMs()) {
    std::string buf = std::move(escape_);
    escape_.clear();
    const std::pair<std::string, KeyEvent>* match = nullptr;
    for (const auto& entry : sequences_) {
      if (buf.starts_with(entry.first) && (match == nullptr || entry.first.size() > match->first.size()))
        match = &entry;
    }
    if (match != nullptr) {
      Emit(match->second);
      for (char c : std::string_view(buf).substr(match->first.size())) Feed(static_cast<uint8_t>(c), lastByteMs_);
    } else if (buf.size() == 1) {
      Emit(KeyEvent::Of(KeyKind::kEsc));
    } else if (buf.size() == 2 && Byte(buf, 1) == kEscByte) {
      Emit(KeyEvent::Of(KeyKind::kShiftEsc));
    }
    // Anything else is the start of a sequence that never ended: dropped.
  }
}

int64_t KeyDecoder::MsUntilTimeout(int64_t nowMs) const {
  if (escape_.empty()) return -1;
  int64_t left = lastByteMs_ + DelayMs() - nowMs;
  return left < 0 ? 0 : left;
}

KeyDecoder::Parse KeyDecoder::ParseEscape(std::string_view buf) const {
  if (buf.size() < 2) return {};
  uint8_t b = Byte(buf, 1);
  if (b == kEscByte) {
    // Esc Esc: Alt+Esc, unless it is Alt held with a key that sends a sequence itself.
    if (buf.size() < 3) return {};
    uint8_t c = Byte(buf, 2);
    if (c == '[' || c == 'O') {
      Parse inner = ParseEscape(buf.substr(1));
      if (!inner.complete) return {};
      return {true, inner.length + 1, PlainFunctionOnly(inner.key, true)};
    }
    return {true, 2, KeyEvent::Of(KeyKind::kShiftEsc)};
  }
  if (b == '[') return ParseCsi(buf);
  if (b == 'O') return ParseSs3(buf);
  if (IsStringIntroducer(b)) return ParseString(buf);
  if (auto k = AltKey(b)) return {true, 2, k};
  if (b >= 0x80) {
    // Alt with a non-ASCII character: the whole character goes with the Esc.
    int more = Utf8Continuations(b);
    if (more < 0) return {true, 2, std::nullopt};
    for (size_t i = 2; i < 2 + static_cast<size_t>(more); ++i) {
      if (i >= buf.size()) return {};
      if ((Byte(buf, i) & 0xC0) != 0x80) return {true, i, std::nullopt};
    }
    return {true, 2 + static_cast<size_t>(more), std::nullopt};
  }
  return {true, 2, std::nullopt};  // Alt with some other key
}

KeyDecoder::Parse KeyDecoder::ParseString(std::string_view buf) {
  // The string runs to ST (Esc \\) or BEL; an Esc followed by anything else ends it unfinished
  // (dropped), and that Esc starts afresh.
  for (size_t i = 2; i < buf.size(); ++i) {
    const uint8_t c = Byte(buf, i);
    if (c == 0x07 || c == kEscByte) {
      if (c == kEscByte && i + 1 >= buf.size()) return {};
      const bool st = c == 0x07 || Byte(buf, i + 1) == '\\';
      if (!st) return {true, i, std::nullopt, std::nullopt};
      TerminalReply r;
      r.kind = TerminalReply::Kind::kString;
      r.marker = static_cast<char>(Byte(buf, 1));
      r.body = std::string(buf.substr(2, i - 2));
      return {true, c == 0x07 ? i + 1 : i + 2, std::nullopt, std::move(r)};
    }
  }
  if (buf.size() >= kMaxString) return {true, buf.size(), std::nullopt, std::nullopt};
  return {};
}

KeyDecoder::Parse KeyDecoder::ParseCsi(std::string_view buf) const {
  auto Mouse = [](size_t length, MouseReport report) {
    Parse p(true, length, std::nullopt);
    p.mouse = report;
    return p;
  };
  if (buf.size() < 3) return {};
  if (Byte(buf, 2) == '[') {
    // The Linux console's F1..F5: Esc [ [ A .. Esc [ [ E.
    if (buf.size() < 4) return {};
    uint8_t c = Byte(buf, 3);
    if (c >= 'A' && c <= 'E') return {true, 4, KeyEvent::Function(c - 'A' + 1)};
    if (c >= 0x20 && c <= 0x7E) return {true, 4, std::nullopt};
    return {true, 3, std::nullopt};
  }
  size_t i = 2;
  while (i < buf.size() && Byte(buf, i) >= 0x30 && Byte(buf, i) <= 0x3F) ++i;
  std::string_view params = buf.substr(2, i - 2);
  bool isPrivate = !params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?');
  // rxvt ends its shifted keys with '$', which would otherwise be an intermediate byte.
  bool rxvtDollar = i < buf.size() && buf[i] == '$' && !params.empty() && !isPrivate;
  if (!rxvtDollar) {
    while (i < buf.size() && Byte(buf, i) >= 0x20 && Byte(buf, i) <= 0x2F) ++i;
  }
  if (i >= buf.size()) {
    if (buf.size() >= kMaxSequence) return {true, buf.size(), std::nullopt};
    return {};
  }
  uint8_t final = Byte(buf, i);
  if (!rxvtDollar && (final < 0x40 || final > 0x7E)) return {true, i, std::nullopt};  // cut short
  if (auto reply = CsiReply(params, buf.substr(2 + params.size(), i - 2 - params.size()), final,
                            expectCursorReport_)) {
    return {true, i + 1, std::nullopt, std::move(reply)};
  }
  const bool plain = i == 2 + params.size();
  // Mouse reports: "Esc [ < b ; x ; y M" (m for a release), rxvt's "Esc [ b ; x ; y M" and the
  // classic "Esc [ M" followed by three bytes, each 32 above its value.
  if (plain && (final == 'M' || final == 'm') && !params.empty() && params[0] == '<') {
    const std::vector<int> p = Parameters(params.substr(1));
    if (p.size() != 3) return {true, i + 1, std::nullopt};
    return Mouse(i + 1, {p[0], p[1], p[2], final == 'M'});
  }
  if (plain && final == 'M' && params.empty()) {
    if (buf.size() < i + 4) return {};
    const int b = Byte(buf, i + 1) - 32;
    return Mouse(i + 4, {b, Byte(buf, i + 2) - 32, Byte(buf, i + 3) - 32, (b & 3) != 3});
  }
  if (plain && final == 'M' && !isPrivate) {
    const std::vector<int> p = Parameters(params);
    if (p.size() == 3) {
      const int b = p[0] - 32;
      return Mouse(i + 1, {b, p[1], p[2], (b & 3) != 3});
    }
  }
  if (isPrivate || !plain) return {true, i + 1, std::nullopt};
  return {true, i + 1, CsiKey(params, final)};
}

KeyDecoder::Parse KeyDecoder::ParseSs3(std::string_view buf) {
  size_t i = 2;
  while (i < buf.size() && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';')) ++i;
  if (i >= buf.size()) {
    if (buf.size() >= kMaxSequence) return {true, buf.size(), std::nullopt};
    return {};
  }
  uint8_t c = Byte(buf, i);
  if (c < 0x40 || c > 0x7E) return {true, i, std::nullopt};
  size_t len = i + 1;
  // "Esc O 2 P" and "Esc O 1 ; 2 P": a function key with a modifier, dropped.
  const std::vector<int> p = Parameters(buf.substr(2, i - 2));
  const int modifier = p.back();
  if (c >= 'P' && c <= 'S') return {true, len, PlainFunctionOnly(KeyEvent::Function(c - 'P' + 1), modifier > 1)};
  if (auto k = CursorFinal(c)) return {true, len, k};
  // The numeric keypad in application mode.
  if (c == 'M') return {true, len, KeyEvent::Of(KeyKind::kEnter)};
  if (c == 'I') return {true, len, KeyEvent::Of(KeyKind::kTab)};
  if (c == 'X') return {true, len, KeyEvent::Char('=')};
  if (c >= 'j' && c <= 'o') return {true, len, KeyEvent::Char(static_cast<uint8_t>("*+,-./"[c - 'j']))};
  if (c >= 'p' && c <= 'y') return {true, len, KeyEvent::Char(static_cast<uint8_t>('0' + (c - 'p')))};
  return {true, len, std::nullopt};
}

}  // namespace tlx::frontend
