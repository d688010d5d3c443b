#include "core/text_kit.h"

#include <algorithm>

#include "platform/errors.h"
#include "core/tlx.h"

namespace tlx::shell {

using platform::ErrorNumber::kDeviceFault;
using platform::ErrorNumber::kDeviceTimeout;
using platform::ErrorNumber::kIllegalFunctionCall;
using platform::ErrorNumber::kOutOfPaper;

void PutText(Tlx& t, int row, int col, std::string_view text, TextStyle style) {
  auto& screen = t.m.screen;
  const auto attr = static_cast<uint8_t>((style.back * 16 + style.fore) & 0xFF);
  int offset = row * platform::TextScreen::kCols + col;
  for (char c : text) {
    if (offset < 0 || offset >= platform::TextScreen::kRows * platform::TextScreen::kCols) break;
    screen.Put(offset / platform::TextScreen::kCols, offset % platform::TextScreen::kCols,
               static_cast<uint8_t>(c), attr);
    ++offset;
  }
}

namespace {
struct BoxChars {
  char vertical, horizontal, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr BoxChars kDouble{static_cast<char>(186), static_cast<char>(205), static_cast<char>(201),
                           static_cast<char>(187), static_cast<char>(200), static_cast<char>(188)};
constexpr BoxChars kSingle{static_cast<char>(179), static_cast<char>(196), static_cast<char>(218),
                           static_cast<char>(191), static_cast<char>(192), static_cast<char>(217)};

void DrawBox(Tlx& t, int top, int bottom, int left, int right, TextStyle style, const BoxChars& b) {
  for (int r = top + 1; r <= bottom - 1; ++r) PutText(t, r, left, std::string(1, b.vertical), style);
  for (int r = top + 1; r <= bottom - 1; ++r) PutText(t, r, right, std::string(1, b.vertical), style);
  std::string line(static_cast<size_t>(std::max(right - left - 1, 0)), b.horizontal);
  PutText(t, top, left + 1, line, style);
  PutText(t, bottom, left + 1, line, style);
  PutText(t, top, left, std::string(1, b.topLeft), style);
  PutText(t, top, right, std::string(1, b.topRight), style);
  PutText(t, bottom, left, std::string(1, b.bottomLeft), style);
  PutText(t, bottom, right, std::string(1, b.bottomRight), style);
}
}  // namespace

void DrawDoubleBox(Tlx& t, int top, int bottom, int left, int right, TextStyle style) {
  DrawBox(t, top, bottom, left, right, style, kDouble);
}
void DrawSingleBox(Tlx& t, int top, int bottom, int left, int right, TextStyle style) {
  DrawBox(t, top, bottom, left, right, style, kSingle);
}

void PrintPlaced(Tlx& t, std::span<const PlacedText> texts, bool asLines) {
  auto& out = t.Out();
  for (const PlacedText& p : texts) {
    out.Locate(p.row, p.col);
    if (asLines) {
      out.Line(p.text);
    } else {
      out.Text(p.text);
    }
  }
}

void KeysOff(Tlx& t) { t.Keys().KeysOff(); }

void ClearPromptAt(Tlx& t, int row, int col) {
  t.Out().Locate(row, col);
  t.Out().Spaces(80 - col);
  t.Out().Locate(row, col);
}

void PrinterPrompt(Tlx& t, TextStyle box) {
  auto& out = t.Out();
  // Taking the printer begins a new print job.
  t.Lpt().EndJob();
  if (t.PrinterReminded() != 1.0f) {
    out.Cls();
    DrawSingleBox(t, 4, 15, 7, 73, box);
    out.Locate(6, 22);
    out.Line("Make sure Printer is switched on.");
    out.Locate(7, 22);
    out.Line("---------------------------------");
    t.Keys().Show(true);
  }
  t.PrinterReminded() = 1;
  out.Cls();
}

void HandleFatal(Tlx& t, int number, int location, const std::string& detail) {
  auto& out = t.Out();
  out.Text("Error no = ").Zone().Num(static_cast<float>(number)).Zone().Text("Error line = ").Zone();
  out.Num(static_cast<float>(location)).NewLine();
  out.Line("Fatal Error");
  std::string notice = "STOP in line " + std::to_string(location);
  if (!detail.empty()) notice += " - " + detail;
  out.Line(notice.substr(0, 240));
  throw platform::ProgramEnd{1};
}

void HandleRunError(Tlx& t, const platform::RunError& error, int probeMode) {
  auto& out = t.Out();
  int n = error.Number();
  bool printer = n == kDeviceTimeout || n == kDeviceFault || n == kOutOfPaper;
  if (!printer) {
    if (n == kIllegalFunctionCall && probeMode != 0) {
      out.Text("Error no = ").Zone().Num(static_cast<float>(n)).Zone().Text("Error line = ").Zone();
      out.Num(static_cast<float>(error.Location())).NewLine();
      out.Text("Mode").Num(static_cast<float>(probeMode)).Line("is not available.");
      return;
    }
    HandleFatal(t, n, error.Location(), error.what());
  }
  if (n == kDeviceFault) {
    out.Text("Error no = ").Zone().Num(static_cast<float>(n)).Zone().Text("Error line = ").Zone();
    out.Num(static_cast<float>(error.Location())).NewLine();
    out.Line("Device Faulty (probably printer not on)");
    out.Line("Turn it on");
  } else if (n == kDeviceTimeout) {
    out.Line("Printer is not turned on.");
    out.Line("Turn it on.");
  } else {
    out.Line("Printer has no paper.");
    out.Line("Insert paper.");
  }
  out.Line("Press any key to continue.");
  t.Keys().WaitAny();
}

}  // namespace tlx::shell
