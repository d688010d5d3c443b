#include "portfolio/holding_entry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/locations.h"
#include "services/unit_moves.h"
#include "database/units.h"
#include "platform/console.h"
#include "platform/line_entry.h"
#include "platform/rounding.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::portfolio {

void ShowFigure(shell::Tlx& t, int row, std::string_view label, float value) {
  auto& out = t.Out();
  out.Locate(row, 7);
  out.Text(label);
  out.Locate(row, 50);
  out.Num(value).NewLine();
}

void BlankFrom(shell::Tlx& t, int row, int column) {
  auto& out = t.Out();
  if (row < 1 || row > 25 || column < 1 || column > 80) return;
  shell::PutText(t, row - 1, column - 1, std::string(static_cast<size_t>(81 - column), ' '),
                 shell::TextStyle{out.Fore() & 15, out.Back()});
}

float AskFittingNumber(shell::Tlx& t, int row, int column, int messageRow, std::string_view refusal,
                       const std::function<bool(float)>& fits) {
  auto& out = t.Out();
  bool refused = false;
  for (;;) {
    out.Locate(row, column);
    const float v = platform::InputNumber(out, t.Keys(), "", true);
    if (fits(v)) {
      if (refused) BlankFrom(t, messageRow, 1);
      return v;
    }
    refused = true;
    BlankFrom(t, row, column);
    BlankFrom(t, messageRow, 1);
    shell::PutText(t, messageRow - 1, 6, refusal, shell::TextStyle{out.Fore() & 15, out.Back()});
  }
}

void KeepAsFiled(shell::Tlx& t, int share, float& holding, float& cost) {
  constexpr int kLocKeptCount = platform::Location::kKeptCount;
  const database::ShareUnits units = database::UnitTable::Load(t.Dir()).Of(share);
  auto asFiled = [](float value, int unit) {
    return unit <= 0 ? value
                     : database::CountOfSteps(static_cast<float>(database::StoredCountAt(value, unit, kLocKeptCount)), unit);
  };
  holding = asFiled(holding, units.holding);
  cost = asFiled(cost, units.cost);
}

bool FitsOrMoved(shell::Tlx& t, int share, int questionRow, float holding, float cost) {
  auto& out = t.Out();
  const database::ShareUnits units = database::UnitTable::Load(t.Dir()).Of(share);
  if (database::CountFits(holding, units.holding) && database::CountFits(cost, units.cost)) return true;
  const int column = out.Column();
  const int row = out.Row();
  BlankFrom(t, questionRow, 1);
  BlankFrom(t, questionRow + 1, 1);
  out.Locate(questionRow, 1);
  const database::UnitOffer offer = database::OfferCounts(t, share, holding, cost);
  BlankFrom(t, questionRow, 1);
  BlankFrom(t, questionRow + 1, 1);
  out.Locate(row, column);
  return offer != database::UnitOffer::kRefused;
}

void WriteAveragePrice(shell::Tlx& t, float cost, float shares) {
  // A number of shares that rounds to no share (it is stored rounded) has no average price: nothing is
  // written, rather than a figure that is not a finite number.
  const float average = cost * 100.0f / shares;
  if (platform::RoundHalfEven(shares) == 0.0 || !std::isfinite(average)) return;
  t.Out().Using("####.##", average);
}

}  // namespace tlx::portfolio
