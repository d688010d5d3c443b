// How many colours to use on a terminal. The PC's 16 colours go out as 16 (SGR 30..37 and 90..97,
// 40..47 and 100..107) on every terminal with colour, whatever its terminfo entry says: nearly every
// emulator understands the bright forms, and entries such as "xterm" claim 8 colours only for old
// hardware's sake. Bold stands in for bright only on the terminals that truly have 8 colours (the
// Linux console and its kind), and a terminal without colour gets none. The user's choice (the
// --colours option) goes before all of that.
#pragma once

#include <optional>
#include <string_view>

#include "frontend/terminal_output.h"

namespace tlx::frontend {

enum class ColourChoice : uint8_t { kAuto, k16, k8, kMono };

// "auto", "16", "8", "mono" (also "2" and "none"); nothing for any other text.
std::optional<ColourChoice> ParseColourChoice(std::string_view text);

// `terminfoColours` is the entry's "colors" (-1 when it has none or there is no entry).
ColourDepth ChooseColourDepth(std::string_view term, int terminfoColours, ColourChoice choice);

}  // namespace tlx::frontend
