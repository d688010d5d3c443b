// The signal parameters and their dialogue: the current set is shown, kept or replaced, saved to
// PARAM.T and, when replaced, printed as the new default set.
#pragma once

#include <string>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::signals {

// The eight parameters of the dialogue in their order: SysParam slot, screen line and edit prompt.
struct SignalParamLine {
  int slot;
  std::string screenLine;
  std::string prompt;
  bool promptAddsQuestionMark;  // the keyboard entry adds its own "? " after the prompt
};
SignalParamLine SignalParamLineOf(const shell::Tlx& t, int order);  // order 1..8
inline constexpr int kSignalParamCount = 8;

// The dialogue. On return the eight slots hold the chosen set and PARAM.T has been rewritten.
void SignalParamDialogue(shell::Tlx& t);

// The printed page of a new default set (condensed print, heading, the set, form feed).
void PrintSignalParams(shell::Tlx& t);

}  // namespace tlx::signals
