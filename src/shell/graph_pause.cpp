#include "shell/graph_pause.h"

#include <array>

#include "graphs/graph_type.h"
#include "histgraph/historic_graph.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "shell/main_menu.h"
#include "core/tlx.h"
#include "update/price_update.h"

namespace tlx::update {

void BuildGraphWindow(shell::Tlx& t) {
  const int last = t.Period();
  std::array<float, 51> prices{};
  for (int i = last - 49; i <= last; ++i) {
    const int k = 50 - last + i;
    prices[static_cast<size_t>(k)] = i >= 0 ? t.PriceSeries[static_cast<size_t>(i)] : 0.0f;
  }
  for (size_t k = 1; k <= 50; ++k) {
    t.PriceSeries[2 * k - 1] = prices[k];
    t.PriceSeries[2 * k] = prices[k];
  }
}

namespace {

// The pause for share ShareNo: its graph, or in the Quick procedure for a share without a holding
// (other than the FTSE 100) only a key.
void GraphPause(shell::Tlx& t) {
  const auto s = static_cast<size_t>(t.ShareNo);
  if (t.QuickUpdate() && t.SharesHeld[s] == 0.0f && t.ShareNo != 1) {
    t.Out().Locate(23, 28);
    t.Out().Text("PRESS ANY KEY TO CONTINUE");
    t.Keys().WaitAny();
  } else {
    BuildGraphWindow(t);
    // The graph of the share from the data the update left: the key the analysis screen asks for
    // ("PRESS ANY KEY TO VIEW THE GRAPH") shows it, and leaving the graph option menu afterwards
    // resumes the update.
    histgraph::GraphState g;
    g.GraphSubject = histgraph::kSubjectShare;
    g.GraphType = graphs::GraphType::kCombinedSignals;
    g.ExtraPeriods = 0;
    g.SectorName = histgraph::SectorNameOf(t, static_cast<int>(t.ShareSectorNo[s]), 15);
    histgraph::ShowSubjectGraphs(t, g);
  }
}

}  // namespace

void UpdateCycle(shell::Tlx& t) {
  for (;;) {
    PriceUpdateRun(t);
    if (t.RunMode != shell::RunMode::kPause) {
      t.RunMode = shell::RunMode::kIdle;
      shell::ShowMainMenu(t);
      return;
    }
    try {
      GraphPause(t);
    } catch (const platform::EscapeTrap&) {
      // Abandoned during a pause: slot 2 holds the unfiled period only for the graphs, and must not
      // reach PARAM.T through a later save.
      t.CurrentPeriod() = static_cast<float>(t.Update.period - 1);
      throw;
    }
    t.RunMode = shell::RunMode::kResume;
  }
}

}  // namespace tlx::update
