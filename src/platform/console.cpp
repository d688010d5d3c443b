#include "platform/console.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/graphics_screen.h"
#include "platform/locations.h"
#include "platform/printer.h"
#include "platform/text_screen.h"

namespace tlx::platform {
namespace {
constexpr int kZoneWidth = 14;
constexpr int kLocPrinterLine = Location::kPrinterLine;
constexpr int kLocPrintJob = Location::kPrintJob;
}  // namespace

PrintOutput& PrintOutput::Text(std::string_view text) {
  PutChars(text);
  return *this;
}

PrintOutput& PrintOutput::Num(float value) { return Text(PrintedNumber(value)); }

PrintOutput& PrintOutput::Zone() {
  int col = Column();
  // Column 16 gives 15 / 14 = 1, so the next zone starts at 2 * 14 + 1 = 29.
  int next = ((col - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (next > width_) {
    NewLine();
    return *this;
  }
  while (Column() < next) PutChar(' ');
  return *this;
}

PrintOutput& PrintOutput::Tab(int column) {
  if (column < 1) column = 1;
  column = (column - 1) % width_ + 1;
  if (Column() > column) NewLine();
  // The blanks up to a column within the width never wrap.
  const int blanks = column - Column();
  if (blanks > 0) PutChars(std::string(static_cast<size_t>(blanks), ' '));
  return *this;
}

PrintOutput& PrintOutput::Spaces(int n) {
  for (int i = 0; i < n; ++i) PutChar(' ');
  return *this;
}

PrintOutput& PrintOutput::NewLine() {
  PutNewLine();
  return *this;
}

// ---- screen ----

int ScreenConsole::Column() const { return screen_.CursorCol() + 1; }
int ScreenConsole::Row() const { return screen_.CursorRow() + 1; }

void ScreenConsole::Locate(int row, int column) {
  row = std::clamp(row, 1, TextScreen::kRows);
  column = std::clamp(column, 1, TextScreen::kCols);
  screen_.SetCursor(row - 1, column - 1);
}

void ScreenConsole::Color(int fore, int back) {
  fore_ = std::clamp(fore, 0, 31);
  back_ = std::clamp(back, 0, 15) & 7;
  if (graphics_ != nullptr && graphics_->InGraphics()) graphics_->SetColor(fore_ & 15, std::clamp(back, 0, 15));
}

uint8_t ScreenConsole::Attribute() const {
  // Bit 7 is blink, bits 4..6 the background, bits 0..3 the foreground. Colour 20 on 1 gives 0x94.
  return static_cast<uint8_t>(((fore_ & 16) ? 0x80 : 0) | ((back_ & 7) << 4) | (fore_ & 15));
}

void ScreenConsole::Cls() {
  screen_.Fill(' ', static_cast<uint8_t>(((back_ & 7) << 4) | (fore_ & 15)));
  screen_.SetCursor(0, 0);
}

void ScreenConsole::PutChar(uint8_t ch) {
  // Wrapping waits for the next character, so filling the last column does not scroll by itself.
  if (screen_.CursorCol() >= Width() || screen_.CursorCol() >= TextScreen::kCols) PutNewLine();
  int row = screen_.CursorRow();
  int col = screen_.CursorCol();
  screen_.Put(row, col, ch, Attribute());
  screen_.SetCursor(row, col + 1);
}

void ScreenConsole::PutChars(std::string_view text) {
  const uint8_t attr = Attribute();
  while (!text.empty()) {
    if (screen_.CursorCol() >= Width() || screen_.CursorCol() >= TextScreen::kCols) PutNewLine();
    const int row = screen_.CursorRow();
    const int col = screen_.CursorCol();
    // The characters that go on this row before a new line is due.
    const size_t room = static_cast<size_t>(std::max(std::min(Width(), TextScreen::kCols) - col, 1));
    const std::string_view part = text.substr(0, room);
    screen_.PutRun(row, col, part, attr);
    screen_.SetCursor(row, col + static_cast<int>(part.size()));
    text.remove_prefix(part.size());
  }
}

void ScreenConsole::PutNewLine() {
  int row = screen_.CursorRow();
  if (row >= TextScreen::kRows - 1) {
    screen_.ScrollUp(static_cast<uint8_t>(((back_ & 7) << 4) | (fore_ & 15)));
    ++scrolls_;
    screen_.SetCursor(TextScreen::kRows - 1, 0);
  } else {
    screen_.SetCursor(row + 1, 0);
  }
}

// ---- printer ----

void PrinterConsole::PutChar(uint8_t ch) {
  if (column_ > Width()) PutNewLine();
  pending_ += static_cast<char>(ch);
  ++column_;
}

void PrinterConsole::PutNewLine() {
  // The line is taken out and the column reset before sending, so the state is already that of a
  // new line if the send throws.
  std::string line = std::move(pending_);
  pending_.clear();
  line += "\r\n";
  column_ = 1;
  SendStep(line);
}

// The column is kept, because the printed line goes on after the part sent.
void PrinterConsole::Flush() {
  if (pending_.empty()) return;
  std::string part = std::move(pending_);
  pending_.clear();
  SendStep(part);
}

void PrinterConsole::Control(std::string_view bytes) {
  Flush();
  SendStep(std::string(bytes));
}

void PrinterConsole::SendStep(const std::string& bytes) {
  for (;;) {
    try {
      printer_.Send(bytes, kLocPrinterLine);
      break;
    } catch (const RunError& e) {
      if (!handler_) throw;
      handler_(e);
    }
  }
  DeliverJobs();
}

void PrinterConsole::EndJob() {
  Flush();
  printer_.EndJob();
  DeliverJobs();
}

void PrinterConsole::DeliverJobs() {
  while (printer_.HasUndelivered()) {
    try {
      printer_.DeliverNext(kLocPrintJob);
    } catch (const RunError& e) {
      if (!handler_) {
        printer_.DropUndelivered();
        throw;
      }
      try {
        handler_(e);
      } catch (...) {
        printer_.DropUndelivered();
        throw;
      }
    }
  }
}

}  // namespace tlx::platform
