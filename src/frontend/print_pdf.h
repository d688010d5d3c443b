// A print job as a PDF laid out like the paper that would have come out of the printer: one PDF page
// per printer page, DejaVu Sans Mono on A4, portrait for ordinary jobs (80 columns) and landscape for
// jobs in condensed print (137 columns, as condensed print fits on a page); longer lines shrink the
// type so that they fit. 66 lines to the page, as on continuous paper.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/print_job.h"

namespace tlx::frontend {

// Throws std::runtime_error when the file cannot be written.
void WritePrintJobPdf(const platform::PrintedPages& pages, const std::filesystem::path& file, std::string_view title);

}  // namespace tlx::frontend
