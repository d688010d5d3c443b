#include "shell/routines.h"

#include <vector>

#include "database/catalogue.h"
#include "maintenance/import_backup.h"
#include "maintenance/revision.h"
#include "maintenance/share_addition.h"
#include "fundamentals/fundamental_analysis.h"
#include "histgraph/historic_graph.h"
#include "portfolio/portfolio.h"
#include "portfolio/valuation.h"
#include "reports/print_routine.h"
#include "core/tlx.h"
#include "signals/signal_generation.h"
#include "shell/graph_pause.h"

namespace tlx::shell {

void HandInRoutineCalls(Tlx& t) { t.Calls.portfolioValuation = portfolio::PortfolioValuation; }

void RunUpdateCycle(Tlx& t) { update::UpdateCycle(t); }

void RunSignalPath(Tlx& t) { signals::SignalSystemPath(t); }

void RunMenuRoutine(Tlx& t, MenuChoice menuChoice) {
  switch (menuChoice) {
    case MenuChoice::kPrintRoutine: reports::PriceSignalPrintRoutine(t); break;
    case MenuChoice::kHistoricGraphs: histgraph::HistoricGraphRoutine(t); break;
    case MenuChoice::kAddShares: database::AddNewShares(t); break;
    case MenuChoice::kRevision:
      database::RevisionMenu(t);
      if (database::FundamentalAnalysisChosen(t.RevisionChoice)) fundamentals::RunFundamentalAnalysis(t, t.RevisionChoice);
      break;
    case MenuChoice::kPortfolio: portfolio::PortfolioEntry(t); break;
    case MenuChoice::kBackup: database::BackUpData(t); break;
    case MenuChoice::kImport: database::ImportAdditionalData(t); break;
    default: break;
  }
}

void ReadShareRecordsHook(Tlx& t, int last) {
  const std::vector<database::ShareRecord> records = database::ReadShareRecordsAt(t.Dir(), 1, last);
  for (int s = 1; s <= last; ++s) {
    t.ShareNo = s;
    database::ApplyShareRecord(t, records[static_cast<size_t>(s - 1)]);
  }
}

}  // namespace tlx::shell
