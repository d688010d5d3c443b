// The text-screen kit: coloured texts written straight into the screen cells, boxes, the
// function-key menus' disarming, the once-per-run printer reminder and the run-time error handler.
#pragma once

#include <string>
#include <string_view>

namespace tlx::platform {
class RunError;
}

namespace tlx::shell {

struct Tlx;

// Writes ScreenText at (TextRow, TextCol) in TextBack x 16 + TextFore without moving the cursor; a
// text that passes column 79 continues on the next row. Empties ScreenText.
void PutText(Tlx& t);
// The same with the arguments given directly (sets the shared variables as PutText would use them).
void PutText(Tlx& t, int row, int col, std::string_view text);
void PutText(Tlx& t, int row, int col, std::string_view text, int fore, int back);

// Boxes at BoxTop, BoxBottom, BoxLeft, BoxRight in TextFore/TextBack; the inside is not cleared.
void DrawDoubleBox(Tlx& t);
void DrawSingleBox(Tlx& t);
void DrawDoubleBox(Tlx& t, int top, int bottom, int left, int right);
void DrawSingleBox(Tlx& t, int top, int bottom, int left, int right);

// Clears the screen and frames it with a double box at rows 1..24, columns 1..79.
void ClearFramedScreen(Tlx& t);

// Disarms F1..F10.
void KeysOff(Tlx& t);

// Blanks row `row` of the screen from column `col` (1-based) on and puts the cursor there, so that
// a prompt asked again does not stand over the answer it replaces.
void ClearPromptAt(Tlx& t, int row, int col);

// Once per run: "Make sure Printer is switched on." in a box; always clears the screen. Called
// whenever a routine takes the printer, it also ends the print job before.
void PrinterPrompt(Tlx& t);

// The run-time error handler. Printer failures (24, 25, 27) show their messages and wait for a
// key; the caller then retries the failing step. Error 5 during the mode probe (`probeMode` = the
// mode tried) reports the mode as not available and returns. Every other failure prints
// "Fatal Error" and a stop notice and ends the program (throws platform::ProgramEnd).
void HandleRunError(Tlx& t, const platform::RunError& error, int probeMode = 0);
// Any other exception that reaches the top: reported as a fatal error too.
[[noreturn]] void HandleFatal(Tlx& t, int number, int location, const std::string& detail);

}  // namespace tlx::shell
