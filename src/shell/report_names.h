// Names for print jobs, as they appear in the names of the files a job is kept in
// ("0007-2026-12-24-update-summary.pdf"). A job is named after the report title it prints (the
// earliest of the known titles in its text); a job without a known title after the main-menu routine
// that printed it.
#pragma once

#include <string>
#include <string_view>

namespace tlx::shell {

// `menuChoice` is the running routine's choice code (0 when none runs).
std::string ReportName(std::string_view text, int menuChoice);

}  // namespace tlx::shell
