// The two graph option menus ("SELECT GRAPH OPTION" and "Second Graph Menu") and the graph types their
// keys choose.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::graphs {

// The first menu; the line "Same Graph for Different Share" / "F10" only when `offerRepeat`.
void ShowGraphMenu(shell::Tlx& t, bool offerRepeat);
void ShowSecondGraphMenu(shell::Tlx& t);

// The function keys each menu takes (for Keyboard::ArmFunctionKeys: the keys armed while it waits).
uint32_t GraphMenuKeys();
uint32_t SecondMenuKeys();

// The code a key of the first menu chooses: F1..F7 graph types 1..7, F8 8 (the second menu), F9 9
// (split screen), F10 10 (the same graph for another share); 0 for any other key (leave).
int GraphMenuChoice(const platform::KeyEvent& key);
// The graph type a key of the second menu chooses: F1..F7 types 11..17; 99 (quit) for any other key.
int SecondMenuChoice(const platform::KeyEvent& key);

}  // namespace tlx::graphs
