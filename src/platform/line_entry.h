// Line entry (a prompt answered with a typed line) and single-key answers.
//
// Editing a line: printable characters (CP437 32..255 except 127) are echoed and added while the line
// is shorter than kMaxLineLength; Backspace takes back the last character and blanks it on the
// screen, also across a wrapped line; Enter ends the line. Every other key (cursor keys, Tab, Del,
// Ins, function keys no menu has armed, Esc while the global trap is off) is ignored. Esc while the
// global trap is armed abandons the entry: the keyboard throws EscapeTrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace tlx::platform {

class ScreenConsole;
class Keyboard;

// The longest answer a line entry takes.
inline constexpr size_t kMaxLineLength = 254;

// The line printed when an answer is refused.
inline constexpr std::string_view kRedoFromStart = "Redo from start";

// Prints the prompt, then "? " when `questionMark` or when there is no prompt text, and reads a line
// with echo and Backspace; Enter ends it and moves the cursor to the start of the next line.
// Returns the text typed (CP437 bytes) as it stands.
std::string InputLine(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark);

// A numeric answer: blanks around the number ignored, empty = 0. An answer that is not a number, or
// that holds more than one comma-separated item, is refused: "Redo from start" on the line after the
// answer, and the prompt again on the line after that.
float InputNumber(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark);

// A text answer: blanks at both ends dropped. An answer with a comma is refused with
// "Redo from start" as above, unless the whole answer is enclosed in double quotes, which are then
// removed (the text between them is kept as typed, blanks and commas included).
std::string InputText(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark);

// The key's scan code for function and cursor keys (F1 59 .. F10 68, F11 133, F12 134, Home 71,
// Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83); 0 for other keys.
uint8_t ScanCode(const KeyEvent& key);

// Reads the keyboard without waiting and without echo: the empty text when no key is waiting, one
// character for an ordinary key (Enter 13, Backspace 8, Tab 9), or for a function or cursor key the
// character 0 followed by its scan code.
std::string PollKey(Keyboard& keys);

// Waits for one key and returns it as a character (function and cursor keys give 0).
uint8_t WaitChar(Keyboard& keys);

// Waits for one key: true for Y or y, false for every other key.
bool AskYes(Keyboard& keys);

// Waits until one of `letters` is typed, in either case, and returns it as given in `letters`
// (upper case when the letters are given so); other keys are read and discarded.
char WaitForLetter(Keyboard& keys, std::string_view letters);

// Whether `c` is Y or y / N or n, and so on, for the single-key questions.
inline bool IsKey(uint8_t c, char letter) {
  return c == static_cast<uint8_t>(letter) || c == static_cast<uint8_t>(letter ^ 0x20);
}

}  // namespace tlx::platform
