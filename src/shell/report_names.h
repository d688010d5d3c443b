// Names for print jobs, as they appear in the names of the files a job is kept in
// ("0007-2026-12-24-update-summary.pdf"). A job is named after the report title it prints (the
// earliest of the known titles in its text); a job without a known title after the main-menu routine
// that printed it.
#pragma once

#include <string>
#include <string_view>

namespace tlx::shell {

enum class MenuChoice : int;

// `menuChoice` is the routine that printed the job.
std::string ReportName(std::string_view text, MenuChoice menuChoice);

}  // namespace tlx::shell
