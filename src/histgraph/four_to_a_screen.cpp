#include "histgraph/historic_graph.h"
#include "shell/tlx.h"

namespace tlx::histgraph {

// The four-to-a-screen run is not part of the program yet: the historic menu's F4..F7 set the scale
// and the count and return to the main menu.
void FourToAScreen(shell::Tlx& t, GraphState& g) {
  (void)g;
  t.GraphCount() = 0;
}

}  // namespace tlx::histgraph
