#include "signals/signal_params.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "core/params.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::signals {

// The slots have gaps: orders 1 to 3 give 5 to 7, orders 4 to 7 give 9 to 12, and 8 gives 15, so a
// slot cannot be computed from the order. Any order outside 1..7 falls to the last entry.
SignalParamLine SignalParamLineOf(const shell::Tlx& t, int order) {
  const std::string& unit = t.PeriodUnit;
  switch (order) {
    case 1: return {5, unit + "s Short MAV                 = ", " Short Moving Average no " + unit + "s ? ", true};
    case 2: return {6, unit + "s Long MAV                  = ", " Long Moving Average no " + unit + "s ? ", true};
    case 3: return {7, "% Channel Width                 = ", " % Channel Width ? ", false};
    case 4: return {9, unit + "s Trend Index Range         = ", " No of " + unit + "s in Trend Index Ave ? ", true};
    case 5: return {10, unit + "s Back Look                 = ", " No of " + unit + "s in Backward Look ? ", true};
    case 6: return {11, unit + "s Forward Look              = ", " No of " + unit + "s in Forward Look ? ", true};
    case 7:
      return {12, unit + "s Relative Strength Index   = ", " No of " + unit + "s for Relative Strength Index ? ",
              true};
    default: return {15, "Weighted Ave. alpha parameter   = ", " What Alpha ? ", false};
  }
}

namespace {

// The colours of the dialogue's boxes and of the signal screens around it.
constexpr shell::TextStyle kDialogueStyle{14, 1};

void ShowParamLine(shell::Tlx& t, int order) {
  SignalParamLine line = SignalParamLineOf(t, order);
  t.Out().Text(line.screenLine).Num(t.SysParam[static_cast<size_t>(line.slot)]).NewLine();
}

}  // namespace

void PrintSignalParams(shell::Tlx& t) {
  shell::PrinterPrompt(t, kDialogueStyle);
  auto& lpt = t.Lpt();
  auto slot = [&](int i) { return t.SysParam[static_cast<size_t>(i)]; };
  lpt.Text(std::string(1, '\x0f')).NewLine();
  lpt.Text("Run Time = ").Zone().Text(t.m.clock.TimeText()).Zone().Text(t.m.clock.DateText()).Zone();
  lpt.Text("New Default Set of Parameters").NewLine();
  lpt.NewLine();
  lpt.Num(slot(1)).Text(" Coys ").Num(slot(2)).Text(t.PeriodUnit).Text("s.").NewLine();
  lpt.Text("Short Mav = ").Num(slot(5)).Text("  Long MAV =").Num(slot(6)).NewLine();
  lpt.Text("% Channel Width = ").Num(slot(7)).NewLine();
  lpt.Text("Trend Index Range = ").Num(slot(9)).Text(" Back look = ").Num(slot(10));
  lpt.Text(" Forward look = ").Num(slot(11)).NewLine();
  lpt.Text("Relative Stregth Index (RSI) " + t.PeriodUnit + "s = ").Num(slot(12)).NewLine();
  lpt.Text("Weighted avg. alpha parameter = ").Num(slot(15)).NewLine();
  lpt.Control(std::string(1, '\x0c'));
}

void SignalParamDialogue(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  // The question, in its box, above the box of the parameters.
  out.Cls();
  out.Locate(6, 27);
  out.Line("Go with Default Parameters ?");
  out.Locate(7, 32);
  out.Line("Y for Yes N for No");
  out.Color(kDialogueStyle.fore, kDialogueStyle.back);
  shell::DrawDoubleBox(t, 4, 7, 20, 60, kDialogueStyle);
  shell::DrawSingleBox(t, 10, 19, 20, 60, kDialogueStyle);
  // The parameters as they stand.
  for (int order = 1; order <= kSignalParamCount; ++order) {
    out.Locate(12 + order - 1, 22);
    ShowParamLine(t, order);
  }
  // Keep them, or type new ones.
  const bool keep = platform::IsKey(platform::WaitChar(keys), 'Y');
  if (!keep) {
    // Each parameter asked in turn; Enter (0) keeps the old value.
    out.Color(14, 1);
    out.NewLine();
    out.Line("      Press return to keep original value");
    out.NewLine();
    for (int order = 1; order <= kSignalParamCount; ++order) {
      SignalParamLine line = SignalParamLineOf(t, order);
      float& value = t.SysParam[static_cast<size_t>(line.slot)];
      out.Tab(15);
      out.Text("Old Value = ").Num(value);
      float answer = 0.0f;
      if (line.promptAddsQuestionMark) {
        out.Text(line.prompt);
        answer = platform::InputNumber(out, keys, "", true);
      } else {
        answer = platform::InputNumber(out, keys, line.prompt, false);
      }
      if (answer != 0.0f) value = answer;
    }
    // The new set shown.
    for (int order = 1; order <= kSignalParamCount; ++order) ShowParamLine(t, order);
  }
  // The set filed, and printed when it changed.
  shell::SaveParams(t);
  if (!keep) PrintSignalParams(t);
}

}  // namespace tlx::signals
