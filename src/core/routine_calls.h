// The work of one routine that another routine runs. The shell hands these calls in when it makes
// the state (shell::HandInRoutineCalls), so that no routine includes another: each floor of the
// program uses only those below it.
#pragma once

#include <functional>

#include "core/text_kit.h"

namespace tlx::shell {

struct Tlx;

struct RoutineCalls {
  // The single (or master) portfolio's valuation report, which ends every price update: printed as
  // well when `printed`; `screen` is the colours of the caller's screen (the printer reminder's).
  std::function<void(Tlx& t, bool printed, TextStyle screen)> portfolioValuation;
};

}  // namespace tlx::shell
