// The headless front end: keys come from a script, screens are read straight from the cells, and
// nothing is drawn. Tests use it in-process; `tlx --script` runs whole sessions with it.
//
// Key script language (see the README):
//   - plain characters are typed as they stand; line breaks in the script are ignored;
//   - <Enter> <Esc> <ShiftEsc> <Bksp> <Tab> <F1>..<F12> <Up> <Down> <Left> <Right> <Home> <End>
//     <PgUp> <PgDn> <Ins> <Del>, <lt> for "<" and <lb> for "{";
//   - {screen} or {screen NAME}: record the text screen at that point (of a graphics screen, its
//     text shadow);
//   - {png FILE}: write the screen (text or graphics) as a PNG picture at FILE (relative to the
//     working directory);
//   - {printer ready|off|fault|nopaper}: set the printer's state from here on;
//   - {poll}: the next key is also seen by a routine that polls without waiting (otherwise scripted
//     keys only reach reads that wait, so typed-ahead keys never land in the wrong place);
//   - # at the start of a line: a comment to the end of the line.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/front_end.h"
#include "platform/printer.h"

namespace tlx::frontend {

struct ScriptItem {
  enum class Kind { kKey, kScreen, kPrinter, kPoll, kPng } kind = Kind::kKey;
  platform::KeyEvent key;
  std::string name;                 // kScreen; the file of kPng
  platform::PrinterState printer{};  // kPrinter
};

// Parses a key script; throws std::invalid_argument with the position of a bad token.
std::vector<ScriptItem> ParseKeyScript(std::string_view script);

struct ScreenDump {
  std::string name;
  std::string text;        // 25 lines of UTF-8
  std::string attributes;  // 25 lines of hexadecimal attribute pairs
};

class HeadlessFrontEnd : public platform::FrontEnd {
 public:
  HeadlessFrontEnd() = default;

  void AddScript(std::string_view script);
  void AddKeys(const std::vector<ScriptItem>& items);
  void SetGraphicsModes(std::set<int> modes) { modes_ = std::move(modes); }
  // The printer whose state {printer ...} sets.
  void AttachPrinter(platform::Printer* printer) { printer_ = printer; }

  void Show(const platform::Frame& frame, bool now) override;
  // Throws platform::InputExhausted when a waiting read finds the script at its end.
  std::optional<platform::KeyEvent> ReadKey(int timeoutMs) override;
  bool SupportsGraphicsMode(int mode) const override { return modes_.count(mode) != 0; }
  void Close(const platform::TextScreen& lastScreen) override;

  const std::vector<ScreenDump>& Dumps() const { return dumps_; }
  size_t KeysLeft() const;
  // Records the screen now (used at the end of a session).
  void Dump(const platform::TextScreen& screen, std::string name);
  uint64_t ShowCount() const { return shows_; }

 private:
  void RunDirectives();

  std::deque<ScriptItem> items_;
  std::set<int> modes_{2, 8, 9};
  platform::Printer* printer_ = nullptr;
  const platform::TextScreen* last_ = nullptr;
  const platform::GraphicsScreen* lastGraphics_ = nullptr;
  std::vector<ScreenDump> dumps_;
  bool pollArmed_ = false;
  uint64_t shows_ = 0;
};

}  // namespace tlx::frontend
