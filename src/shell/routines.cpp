#include "shell/routines.h"

#include "database/catalogue.h"
#include "database/import_backup.h"
#include "database/revision.h"
#include "database/share_addition.h"
#include "histgraph/historic_graph.h"
#include "portfolio/portfolio.h"
#include "reports/print_routine.h"
#include "shell/tlx.h"
#include "signals/signal_generation.h"
#include "update/graph_pause.h"

namespace tlx::shell {

void RunUpdateCycle(Tlx& t) { update::UpdateCycle(t); }

void RunSignalPath(Tlx& t) { signals::SignalSystemPath(t); }

bool MenuRoutineBuilt(int menuChoice) {
  switch (menuChoice) {
    case 3: return true;
    case 5: return true;
    case 7: return true;
    case 8: return true;
    case 9: return true;
    case 10: return true;
    case 11: return true;
    default: return false;
  }
}

void RunMenuRoutine(Tlx& t, int menuChoice) {
  switch (menuChoice) {
    case 3: reports::PriceSignalPrintRoutine(t); break;
    case 5: histgraph::HistoricGraphRoutine(t); break;
    case 7: database::AddNewShares(t); break;
    case 8: database::RevisionMenu(t); break;
    case 9: portfolio::PortfolioEntry(t); break;
    case 10: database::BackUpData(t); break;
    case 11: database::ImportAdditionalData(t); break;
    default: (void)t; break;
  }
}

void ReadShareRecordHook(Tlx& t) { database::ReadShareRecord(t); }

}  // namespace tlx::shell
