// The text-screen kit: coloured texts written straight into the screen cells, boxes, the
// function-key menus' disarming, the once-per-run printer reminder and the run-time error handler.
// Every text and box takes its colours as an argument; nothing here changes a shared colour.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tlx::platform {
class RunError;
}

namespace tlx::shell {

struct Tlx;

// A foreground (0..31, 16 and up blink) and background colour of the text screen.
struct TextStyle {
  int fore = 7;
  int back = 0;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Writes `text` at 0-based (row, col) in back x 16 + fore without moving the cursor; a text that
// passes column 79 continues on the next row.
void PutText(Tlx& t, int row, int col, std::string_view text, TextStyle style);

// Boxes with corners at 0-based rows top, bottom and columns left, right; the inside is not cleared.
void DrawDoubleBox(Tlx& t, int top, int bottom, int left, int right, TextStyle style);
void DrawSingleBox(Tlx& t, int top, int bottom, int left, int right, TextStyle style);

// A text for the console at 1-based (row, col).
struct PlacedText {
  int row = 1;
  int col = 1;
  std::string_view text;
};
// The console prints each text at its place in the console's colours; as a line (the cursor then at
// the start of the next row) when `asLines`.
void PrintPlaced(Tlx& t, std::span<const PlacedText> texts, bool asLines);

// Disarms F1..F10.
void KeysOff(Tlx& t);

// Blanks row `row` of the screen from column `col` (1-based) on and puts the cursor there, so that
// a prompt asked again does not stand over the answer it replaces.
void ClearPromptAt(Tlx& t, int row, int col);

// Once per run: "Make sure Printer is switched on." in a box drawn in `box`; always clears the
// screen. Called whenever a routine takes the printer, it also ends the print job before.
void PrinterPrompt(Tlx& t, TextStyle box);

// The run-time error handler. Printer failures (24, 25, 27) show their messages and wait for a
// key; the caller then retries the failing step. Error 5 during the mode probe (`probeMode` = the
// mode tried) reports the mode as not available and returns. Every other failure prints
// "Fatal Error" and a stop notice and ends the program (throws platform::ProgramEnd).
void HandleRunError(Tlx& t, const platform::RunError& error, int probeMode = 0);
// Any other exception that reaches the top: reported as a fatal error too.
[[noreturn]] void HandleFatal(Tlx& t, int number, int location, const std::string& detail);

}  // namespace tlx::shell
