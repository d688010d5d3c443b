#include "frontend/headless_front_end.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <iostream>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/text_screen.h"

namespace tlx::frontend {

using platform::CursorKey;
using platform::KeyEvent;
using platform::KeyKind;

namespace {

// The key a <...> names (`lower` its body in lower case).
KeyEvent NamedKey(const std::string& body, const std::string& lower, size_t offset) {
  static const std::map<std::string, KeyEvent> kNamed = {
      {"enter", KeyEvent::Of(KeyKind::kEnter)},       {"cr", KeyEvent::Of(KeyKind::kEnter)},
      {"esc", KeyEvent::Of(KeyKind::kEsc)},           {"shiftesc", KeyEvent::Of(KeyKind::kShiftEsc)},
      {"bksp", KeyEvent::Of(KeyKind::kBackspace)},    {"backspace", KeyEvent::Of(KeyKind::kBackspace)},
      {"tab", KeyEvent::Of(KeyKind::kTab)},           {"up", KeyEvent::Cursor(CursorKey::kUp)},
      {"down", KeyEvent::Cursor(CursorKey::kDown)},   {"left", KeyEvent::Cursor(CursorKey::kLeft)},
      {"right", KeyEvent::Cursor(CursorKey::kRight)}, {"home", KeyEvent::Cursor(CursorKey::kHome)},
      {"end", KeyEvent::Cursor(CursorKey::kEnd)},     {"pgup", KeyEvent::Cursor(CursorKey::kPageUp)},
      {"pgdn", KeyEvent::Cursor(CursorKey::kPageDown)}, {"ins", KeyEvent::Cursor(CursorKey::kInsert)},
      {"del", KeyEvent::Cursor(CursorKey::kDelete)},  {"lt", KeyEvent::Char('<')},
      {"lb", KeyEvent::Char('{')},                    {"space", KeyEvent::Char(' ')},
  };
  if (lower.size() >= 2 && lower[0] == 'f' && std::isdigit(static_cast<unsigned char>(lower[1]))) {
    // One or two digits and nothing else: <F01111111111> or <F1x> names no key.
    const std::string digits = lower.substr(1);
    const bool allDigits = std::all_of(digits.begin(), digits.end(),
                                       [](char d) { return std::isdigit(static_cast<unsigned char>(d)) != 0; });
    const int n = allDigits && digits.size() <= 2 ? std::stoi(digits) : 0;
    if (n < 1 || n > 12) throw std::invalid_argument("key script: no key <" + body + ">");
    return KeyEvent::Function(n);
  }
  if (auto f = kNamed.find(lower); f != kNamed.end()) return f->second;
  throw std::invalid_argument("key script: no key <" + body + "> at offset " + std::to_string(offset));
}

// The directive a {...} names (`lower` its body in lower case).
ScriptItem Directive(const std::string& body, const std::string& lower) {
  ScriptItem it;
  std::string word = lower.substr(0, lower.find(' '));
  std::string arg = lower.find(' ') == std::string::npos ? "" : body.substr(lower.find(' ') + 1);
  if (word == "screen") {
    it.kind = ScriptItem::Kind::kScreen;
    it.name = arg;
  } else if (word == "png") {
    it.kind = ScriptItem::Kind::kPng;
    it.name = arg;
    if (arg.empty()) throw std::invalid_argument("key script: {png} needs a file name");
  } else if (word == "poll") {
    it.kind = ScriptItem::Kind::kPoll;
  } else if (word == "printer") {
    it.kind = ScriptItem::Kind::kPrinter;
    std::string a;
    for (char b : arg) a += static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
    if (a == "ready" || a == "on") it.printer = platform::PrinterState::kReady;
    else if (a == "off" || a == "notready") it.printer = platform::PrinterState::kNotReady;
    else if (a == "fault") it.printer = platform::PrinterState::kFault;
    else if (a == "nopaper") it.printer = platform::PrinterState::kOutOfPaper;
    else throw std::invalid_argument("key script: bad printer state {" + body + "}");
  } else {
    throw std::invalid_argument("key script: unknown directive {" + body + "}");
  }
  return it;
}

}  // namespace

std::vector<ScriptItem> ParseKeyScript(std::string_view script) {
  std::vector<ScriptItem> out;
  // Plain text is UTF-8 in the script file; the keys are CP437 characters.
  std::string bytes;
  size_t i = 0;
  bool lineStart = true;
  auto flushText = [&] {
    for (char c : platform::Utf8ToCp437(bytes)) {
      ScriptItem it;
      it.key = KeyEvent::Char(static_cast<uint8_t>(c));
      out.push_back(it);
    }
    bytes.clear();
  };
  while (i < script.size()) {
    char c = script[i];
    if (lineStart && c == '#') {
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    lineStart = false;
    if (c == '\n' || c == '\r') {
      lineStart = c == '\n';
      ++i;
      continue;
    }
    if (c == '<' || c == '{') {
      char close = c == '<' ? '>' : '}';
      size_t end = script.find(close, i);
      if (end == std::string_view::npos) {
        throw std::invalid_argument("key script: unclosed " + std::string(1, c) + " at offset " + std::to_string(i));
      }
      flushText();
      std::string body(script.substr(i + 1, end - i - 1));
      std::string lower;
      for (char b : body) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
      ScriptItem it;
      if (c == '<') {
        it.key = NamedKey(body, lower, i);
      } else {
        it = Directive(body, lower);
      }
      out.push_back(it);
      i = end + 1;
      continue;
    }
    bytes += c;
    ++i;
  }
  flushText();
  return out;
}

// Parsing finishes before anything is queued, so a script that throws adds no keys.
void HeadlessFrontEnd::AddScript(std::string_view script) { AddKeys(ParseKeyScript(script)); }

void HeadlessFrontEnd::AddKeys(const std::vector<ScriptItem>& items) {
  items_.insert(items_.end(), items.begin(), items.end());
}

size_t HeadlessFrontEnd::KeysLeft() const {
  size_t n = 0;
  for (const auto& it : items_) n += it.kind == ScriptItem::Kind::kKey;
  return n;
}

void HeadlessFrontEnd::Show(const platform::Frame& frame, bool) {
  last_ = &frame.Text();
  lastGraphics_ = &frame.Graphics();
  ++shows_;
}

void HeadlessFrontEnd::Dump(const platform::TextScreen& screen, std::string name) {
  // Both renderings are made now, so later drawing does not alter the dump.
  dumps_.push_back({std::move(name), screen.ToUtf8(), screen.AttributeDump()});
}

void HeadlessFrontEnd::RunDirectives() {
  while (!items_.empty() && items_.front().kind != ScriptItem::Kind::kKey) {
    ScriptItem it = items_.front();
    items_.pop_front();
    switch (it.kind) {
      case ScriptItem::Kind::kScreen:
        if (last_) Dump(*last_, it.name);
        break;
      case ScriptItem::Kind::kPrinter:
        if (printer_) printer_->SetState(it.printer);
        break;
      case ScriptItem::Kind::kPoll:
        pollArmed_ = true;
        break;
      case ScriptItem::Kind::kPng:
        if (last_ != nullptr && lastGraphics_ != nullptr) {
          // Drawn as Ctrl+P draws it.
          std::string error;
          if (!WritePng(it.name, ScreenPrintRgb(platform::Frame(*last_, *lastGraphics_)), &error)) {
            std::cerr << "tlx: {png " << it.name << "}: " << error << "\n";
          }
        }
        break;
      case ScriptItem::Kind::kKey: break;
    }
  }
}

std::optional<KeyEvent> HeadlessFrontEnd::ReadKey(int timeoutMs) {
  // A timeout of 0 is a poll. With the script "a{poll}b", a poll finds "a" in front and gets
  // nothing; after a waiting read has taken "a", the next poll removes the directive and gets "b".
  if (timeoutMs == 0 && !pollArmed_) {
    // A poll sees only keys marked for it; other directives wait for a read that waits.
    if (items_.empty() || items_.front().kind != ScriptItem::Kind::kPoll) return std::nullopt;
    items_.pop_front();
    pollArmed_ = true;
  }
  // Directives run before the queue is tested for its end, so a {screen} after the last key is
  // still recorded by the read that then throws.
  RunDirectives();
  if (items_.empty()) {
    if (timeoutMs == 0) return std::nullopt;
    // Any other timeout, even a short one, ends here when no key is left, since a script can
    // supply nothing by waiting.
    throw platform::InputExhausted{};
  }
  // One {poll} covers one key, whichever kind of read takes it.
  pollArmed_ = false;
  KeyEvent k = items_.front().key;
  items_.pop_front();
  return k;
}

// Nothing was opened, so nothing is closed; the last screen is not recorded here.
void HeadlessFrontEnd::Close(const platform::TextScreen&) {}

}  // namespace tlx::frontend
