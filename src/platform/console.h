// Cursor output: the print rules shared by the screen and the printer (items, ";" and "," joins,
// 14-column print zones, tabs, wrap at the output width), the screen's cursor, colours, scrolling
// and clearing, and the printer's line output with retry through the error handler.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/number_format.h"

namespace tlx::platform {

class TextScreen;
class GraphicsScreen;
class Printer;
class RunError;

// The rules of a print list on an output of a given width. Column numbers are 1-based.
class PrintOutput {
 public:
  explicit PrintOutput(int width) : width_(width) {}
  virtual ~PrintOutput() = default;

  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w; }
  // The column at which the next character goes (Width() + 1 after a write in the last column).
  virtual int Column() const = 0;

  // A text item (CP437 bytes), printed as it stands.
  PrintOutput& Text(std::string_view text);
  // A number item: its number text followed by one blank.
  PrintOutput& Num(float value);
  // A number formatted with a pattern ("####.#").
  PrintOutput& Using(std::string_view pattern, float value) { return Text(FormatUsing(pattern, value)); }
  // Several numbers with one pattern, the pattern used again from its start for each number.
  PrintOutput& Using(std::string_view pattern, std::initializer_list<float> values) {
    return Text(FormatUsing(pattern, std::span<const float>(values.begin(), values.size())));
  }
  // The "," join: blanks to the start of the next 14-column zone (zones start at columns 1, 15, 29,
  // ...; standing at the start of a zone, the next one is the zone after it), or a new line when the
  // next zone would start beyond the output width (from column 71 on the screen, 225 on the printer).
  PrintOutput& Zone();
  // Tab to column n: blanks up to it, a new line first when already beyond it. Columns beyond the
  // width count modulo the width (tab 90 on the screen is column 10); columns below 1 are column 1.
  PrintOutput& Tab(int column);
  // n blanks.
  PrintOutput& Spaces(int n);
  // Ends the line.
  PrintOutput& NewLine();
  // Text then the end of the line.
  PrintOutput& Line(std::string_view text) { return Text(text).NewLine(); }

 protected:
  // Writes one character at the current column (wrapping first when the line is full).
  virtual void PutChar(uint8_t ch) = 0;
  virtual void PutNewLine() = 0;
  // The characters of `text` one after another, as PutChar each would put them.
  virtual void PutChars(std::string_view text) {
    for (char c : text) PutChar(static_cast<uint8_t>(c));
  }

 private:
  int width_;
};

// Cursor output on the text screen, with its own colour pair (foreground 0..31, 16..31 blinking;
// background 0..7). While the graphics screen is in a graphics mode the text lands in its pixels
// (through the text screen, its shadow), and Color also sets the graphics foreground and background.
class ScreenConsole : public PrintOutput {
 public:
  explicit ScreenConsole(TextScreen& screen, GraphicsScreen* graphics = nullptr)
      : PrintOutput(80), screen_(screen), graphics_(graphics) {}

  int Column() const override;
  int Row() const;  // 1-based
  // Places the cursor at a 1-based row and column.
  void Locate(int row, int column);
  // Sets the cursor colours.
  void Color(int fore, int back);
  int Fore() const { return fore_; }
  int Back() const { return back_; }
  uint8_t Attribute() const;
  // Blanks in the current background colour; cursor to row 1, column 1.
  void Cls();
  // Counts scrolls, so that a caller can follow text that moved up.
  uint64_t ScrollCount() const { return scrolls_; }
  TextScreen& Screen() { return screen_; }

 protected:
  void PutChar(uint8_t ch) override;
  void PutNewLine() override;
  void PutChars(std::string_view text) override;

 private:
  TextScreen& screen_;
  GraphicsScreen* graphics_;
  int fore_ = 7;
  int back_ = 0;
  uint64_t scrolls_ = 0;
};

// Printer output at width 230. Text is gathered into lines; each line (with its carriage return and
// line feed) is sent as one step, and a failing step is retried after the error handler has let the
// user fix the printer, so printing resumes where it failed. A print job finished by a step (its form
// feed) is delivered right after it, with the same retry; when the user abandons the retry the job
// is not delivered (it stays kept).
class PrinterConsole : public PrintOutput {
 public:
  using FailureHandler = std::function<void(const RunError&)>;

  // The printer's control bytes.
  static constexpr char kCondensedPrint = 15;
  static constexpr char kFormFeed = 12;

  explicit PrinterConsole(Printer& printer) : PrintOutput(230), printer_(printer) {}

  int Column() const override { return column_; }
  // Control bytes (15 condensed print, 12 form feed) sent as they are, after any pending text.
  void Control(std::string_view bytes);
  // Condensed print, sent before a report wider than 80 columns.
  void Condensed() { Control(std::string_view(&kCondensedPrint, 1)); }
  // Form feed, sent at the end of such a report.
  void FormFeed() { Control(std::string_view(&kFormFeed, 1)); }
  // Sends any text gathered but not yet ended by a new line.
  void Flush();
  // The end of a print job (the printing routine is done, or a new job begins): pending text is
  // sent and the job is delivered, a failing delivery being retried like a failing line.
  void EndJob();
  // Called with the failure of a step before the step is tried again. Without a handler the
  // failure propagates.
  void SetFailureHandler(FailureHandler h) { handler_ = std::move(h); }

 protected:
  void PutChar(uint8_t ch) override;
  void PutNewLine() override;

 private:
  void SendStep(const std::string& bytes);
  void DeliverJobs();

  Printer& printer_;
  FailureHandler handler_;
  std::string pending_;
  int column_ = 1;
};

}  // namespace tlx::platform
