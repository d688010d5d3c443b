#include "update/price_update.h"

#include <cfloat>
#include <cstdio>
#include <optional>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/number_format.h"
#include "core/params.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "signals/signal_file.h"

namespace tlx::update {

namespace {

// Each key except the ending Enter or Esc counts, including Backspace and ignored keys, so this is
// not a limit on the length of the text.
constexpr int kMaxKeystrokes = 50;

std::string ProposedDate(const shell::Tlx& t) {
  platform::DateTime now = t.m.clock.Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", now.day % 100, now.month % 100, now.year % 100);
  return buf;
}

// Pads a short date with blanks and cuts a long one, so the text exactly fills its record.
std::string TenCharacters(std::string text) {
  text.resize(database::kDateRecordLength, ' ');
  return text;
}

}  // namespace

// Cuts the text at its second decimal point: "12.5.7" is read as 12.5. With fewer than two points,
// end stays npos and the whole text is parsed.
float TypedValue(const std::string& text) {
  size_t end = text.find('.');
  if (end != std::string::npos) end = text.find('.', end + 1);
  std::optional<float> v = platform::ParseNumber(text.substr(0, end));
  // Fifty digits lie beyond the single-precision range: the largest value stands for them, and the
  // range checks of the callers refuse it.
  return v ? *v : FLT_MAX;
}

// Shares the waiting time between the keyboard and the caller's background work. Polling lasts
// only while idle steps remain; after that the entry blocks in Wait. A key that arrives early
// leaves the remaining steps for later pauses or for the loop at the end, so on a normal return
// the work is complete. UpdateEnded skips that loop.
float EnterValue(shell::Tlx& t, int row, int col, const std::function<bool()>& idleStep) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  std::string text;
  bool idleLeft = static_cast<bool>(idleStep);
  // Starting at 1 and tested after the increment, the count reaches 51 on the 50th key, which is
  // still processed before the entry ends.
  for (int count = 1;;) {
    std::optional<platform::KeyEvent> key;
    while (idleLeft && !(key = keys.Poll())) idleLeft = idleStep();
    if (!key) key = keys.Wait();
    if (key->kind == platform::KeyKind::kEnter) break;
    if (key->kind == platform::KeyKind::kEsc || key->kind == platform::KeyKind::kShiftEsc) throw UpdateEnded{};
    if (key->kind == platform::KeyKind::kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (key->kind == platform::KeyKind::kChar && (key->ch == '.' || (key->ch >= '0' && key->ch <= '9'))) {
      text += static_cast<char>(key->ch);
    }
    out.Locate(row, col + 1);
    // The trailing blank wipes the character that Backspace has just removed from the text.
    out.Text(text).Text(" ");
    if (++count > kMaxKeystrokes) break;
  }
  float value = TypedValue(text);
  out.Locate(row, col);
  if (value != 0.0f) out.Num(value);
  while (idleLeft) idleLeft = idleStep();
  return value;
}

bool DateDialogue(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  auto& u = t.Update;
  const int last = t.Period();
  u.period = last + 1;
  database::PeriodCalendar calendar(t.Dir());

  out.NewLine().NewLine().NewLine();
  out.Tab(10).Text("The Last ").Text(t.PeriodUnit).Text(" Input to the System was ").Text(t.PeriodUnit).Text(" No ");
  out.Color(12, 1);
  out.Num(static_cast<float>(last)).Text(last >= 1 ? calendar.Read(last) : std::string(10, ' '));
  out.Color(15, 1);
  out.NewLine().NewLine();

  // A share holds 520 periods: a period beyond them would be written over the next share's records.
  if (last >= shell::kMaxPeriods) {
    out.Tab(10).Text("The System is Full. No further ").Text(t.PeriodUnit).Line(" can be Input.");
    out.NewLine();
    out.Tab(10).Text("Press any Key to Continue");
    keys.WaitAny();
    return false;
  }

  std::string date = ProposedDate(t);
  out.Tab(10).Text("Current ").Text(t.PeriodUnit).Text(" is ");
  out.Color(12, 1);
  out.Num(static_cast<float>(u.period)).Text(date).NewLine().NewLine();
  out.Tab(10).Text("Is this the Correct Date for this Input ? (Y or N) ").NewLine();
  out.Tab(10).Line("To Exit from Price Update Routines Enter E");

  char answer = platform::WaitForLetter(keys, "YNE");
  if (answer == 'E') return false;
  if (answer == 'N') {
    out.NewLine();
    // Only a day of the calendar is taken: every later reader of the period's date relies on it.
    for (;;) {
      out.Tab(10);
      date = platform::InputLine(out, keys, "Enter the Required Date (as DD/MM/YY). ", false);
      if (database::IsPeriodDate(date)) break;
      out.Line(platform::kRedoFromStart);
    }
    out.Color(15, 1);
    out.NewLine();
    out.Tab(10).Text("This is a previous ").Text(t.PeriodUnit).Line("!!!");
    out.NewLine();
    out.Tab(10).Text("Do you intend to input data for this previous ").Text(t.PeriodUnit).Line(" ?");
    out.NewLine();
    out.Tab(10).Line("To confirm data entry enter Y");
    out.Tab(10).Text("To update data with a replication of the preceding ").Text(t.PeriodUnit).Line(" enter N");
    if (platform::WaitForLetter(keys, "YN") == 'N') {
      u.replication = true;
      out.Text("No further input is required for this previous ").Line(t.PeriodUnit);
      out.Text("Its data will be created by replicating the preceding ").Line(t.PeriodUnit);
    }
  }
  u.dateText = TenCharacters(date);
  calendar.Write(u.period, u.dateText);
  return true;
}

void ProcedureChoice(shell::Tlx& t) {
  if (t.Update.replication) {
    t.UpdateProcedure() = 1;
    return;
  }
  auto& out = t.Out();
  out.Cls();
  // The boxes take the colours the texts are printed in, and so does the printer reminder later in
  // the update.
  t.Update.screenStyle = shell::TextStyle{out.Fore(), out.Back()};
  shell::DrawDoubleBox(t, 4, 6, 25, 55, t.Update.screenStyle);
  out.Locate(6, 27);
  out.Text("Select Price Update Procedure");
  out.Locate(10, 20);
  out.Text("Quick Share Price Update               Q");
  out.Locate(12, 20);
  out.Text("Full Review Price Update               F");
  shell::DrawSingleBox(t, 17, 23, 12, 68, t.Update.screenStyle);
  constexpr shell::PlacedText kExplanation[] = {
      {19, 18, "The quick share price update procedure updates"},
      {20, 16, "all prices & signals and analysis, but shows graphs"},
      {21, 15, "only for those shares with a portfolio stock holding."},
      {22, 18, "The full procedure gives the analysis & graphs"},
      {23, 27, "for all shares on the system."},
  };
  shell::PrintPlaced(t, kExplanation, false);
  t.UpdateProcedure() = platform::IsKey(platform::WaitChar(t.Keys()), 'Q') ? 1.0f : 2.0f;
}

void PriceUpdateRun(shell::Tlx& t) {
  auto& out = t.Out();
  auto& u = t.Update;
  try {
    if (t.RunMode == shell::RunMode::kResume) {
      // Back from a pause: the main module closed every file and may have left graphics on.
      t.CurrentPeriod() = static_cast<float>(u.period - 1);
      t.m.graphics.SetTextMode();
      out.Cls();
    } else {
      out.Color(15, 1);
      out.Cls();
      u = shell::UpdateRunState{};
      if (!DateDialogue(t)) {
        out.Color(15, 1);
        return;
      }
      out.NewLine();
      out.Tab(15).Text("Sector Indices for ").Text(t.PeriodUnit).Text(u.dateText).NewLine();
      out.NewLine();
      SectorStage(t);
      ProcedureChoice(t);
      u.share = 0;
      // The share records in one run: nothing the update does changes them.
      const auto records = database::ReadShareRecordsAt(t.Dir(), 1, t.Shares());
      u.shareNames.assign(1, std::string());
      for (size_t i = 0; i < records.size(); ++i) {
        t.ShareNo = static_cast<int>(i) + 1;
        database::ApplyShareRecord(t, records[i]);
        u.shareNames.push_back(t.ShareName);
      }
    }

    platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
    signals::SignalChannel signalFiles(t.Dir());
    for (int s = u.share + 1; s <= t.Shares(); ++s) {
      if (ShareStage(t, s, scratch, signalFiles)) {
        u.share = s;
        t.CurrentPeriod() = static_cast<float>(u.period);
        t.RunMode = shell::RunMode::kPause;
        return;
      }
      u.share = s;
    }
  } catch (const UpdateEnded&) {
    t.RunMode = shell::RunMode::kOver;
    out.Color(15, 1);
    return;
  }

  if (u.replication) {
    t.CurrentPeriod() = static_cast<float>(u.period);
    shell::SaveParams(t);
    t.RunMode = shell::RunMode::kOver;
    out.Color(15, 1);
    return;
  }
  SummaryAndFiling(t);
  t.RunMode = shell::RunMode::kOver;
  out.Color(15, 1);
}

}  // namespace tlx::update
