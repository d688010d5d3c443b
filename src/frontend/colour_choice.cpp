#include "frontend/colour_choice.h"

namespace tlx::frontend {
namespace {

// Terminals whose 8 colours are all they have: bright foregrounds are shown as bold there, which
// they draw bright.
constexpr std::string_view kTrueEightColour[] = {"linux", "cons25", "pcansi", "ansi", "sun", "wsvt25"};

bool IsTrueEightColour(std::string_view term) {
  for (std::string_view t : kTrueEightColour) {
    // "linux", "linux-16color" has 16 in terminfo already; "ansi.sys", "vt100-am" are the same kind.
    if (term == t || (term.size() > t.size() && term.substr(0, t.size()) == t &&
                      (term[t.size()] == '-' || term[t.size()] == '.'))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<ColourChoice> ParseColourChoice(std::string_view text) {
  if (text == "auto") return ColourChoice::kAuto;
  if (text == "16") return ColourChoice::k16;
  if (text == "8") return ColourChoice::k8;
  if (text == "mono" || text == "2" || text == "none") return ColourChoice::kMono;
  return std::nullopt;
}

ColourDepth ChooseColourDepth(std::string_view term, int terminfoColours, ColourChoice choice) {
  switch (choice) {
    case ColourChoice::k16: return ColourDepth::k16;
    case ColourChoice::k8: return ColourDepth::k8;
    case ColourChoice::kMono: return ColourDepth::kMono;
    case ColourChoice::kAuto: break;
  }
  if (terminfoColours >= 16) return ColourDepth::k16;
  if (terminfoColours < 8) return ColourDepth::kMono;
  return IsTrueEightColour(term) ? ColourDepth::k8 : ColourDepth::k16;
}

}  // namespace tlx::frontend
