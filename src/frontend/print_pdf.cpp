#include "frontend/print_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tlx::frontend {
namespace {

constexpr double kA4Short = 595.276;  // points
constexpr double kA4Long = 841.89;
constexpr double kMargin = 36;
constexpr size_t kColumns = 80;
constexpr size_t kCondensedColumns = 137;
constexpr const char* kFont = "DejaVu Sans Mono";

}  // namespace

void WritePrintJobPdf(const platform::PrintedPages& pages, const std::filesystem::path& file, std::string_view title) {
  const bool landscape = pages.condensed;
  const double width = landscape ? kA4Long : kA4Short;
  const double height = landscape ? kA4Short : kA4Long;
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), width, height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, std::string(title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tlx");
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // The type size: the widest line across the page, the line pitch down it.
  cairo_set_font_size(cr, 1.0);
  cairo_font_extents_t unit;
  cairo_font_extents(cr, &unit);
  cairo_text_extents_t cell;
  cairo_text_extents(cr, "M", &cell);
  const double pitch = (height - 2 * kMargin) / platform::kPrintPageLines;
  const size_t columns = std::max(landscape ? kCondensedColumns : kColumns, pages.widest);
  const double across = (width - 2 * kMargin) / static_cast<double>(columns) / cell.x_advance;
  const double down = pitch / (unit.ascent + unit.descent);
  const double size = std::min(across, down);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);

  for (const auto& page : pages.pages) {
    for (size_t i = 0; i < page.size(); ++i) {
      if (page[i].empty()) continue;
      cairo_move_to(cr, kMargin, kMargin + unit.ascent * size + pitch * static_cast<double>(i));
      cairo_show_text(cr, page[i].c_str());
    }
    cairo_show_page(cr);
  }
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t written = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : written;
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(status));
  }
}

}  // namespace tlx::frontend
