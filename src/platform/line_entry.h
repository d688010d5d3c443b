// Line entry (a prompt answered with a typed line) and single-key answers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tlx::platform {

class ScreenConsole;
class Keyboard;

// The longest answer a line entry takes.
inline constexpr size_t kMaxLineLength = 254;

// Prints the prompt (and "? " when `questionMark`), reads a line with echo and Backspace; Enter ends
// it and moves the cursor to the start of the next line. Keys that are not printable are ignored.
// Returns the raw text typed (CP437 bytes).
std::string InputLine(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark);

// A numeric answer: blanks around the number ignored, empty = 0; an answer that is not a number or
// holds more than one comma-separated item gets "Redo from start" and the prompt again.
float InputNumber(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark);

// A text answer: blanks at both ends dropped; an answer with a comma is refused with
// "Redo from start" unless the whole answer is enclosed in double quotes (which are removed).
std::string InputText(ScreenConsole& out, Keyboard& keys, std::string_view prompt, bool questionMark);

// Waits for one key and returns it as a character (function and cursor keys give 0).
uint8_t WaitChar(Keyboard& keys);

// Waits for one key: true for Y or y.
bool AskYes(Keyboard& keys);

// Whether `c` is Y or y / N or n, and so on, for the single-key questions.
inline bool IsKey(uint8_t c, char letter) {
  return c == static_cast<uint8_t>(letter) || c == static_cast<uint8_t>(letter ^ 0x20);
}

}  // namespace tlx::platform
