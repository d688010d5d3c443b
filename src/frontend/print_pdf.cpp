#include "frontend/print_pdf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "frontend/cairo_library.h"
#include "platform/data_dir.h"

namespace tlx::frontend {
namespace {

constexpr double kA4Short = 595.276;  // points
constexpr double kA4Long = 841.89;
constexpr double kMargin = 36;
constexpr size_t kColumns = 80;
constexpr size_t kCondensedColumns = 137;
constexpr const char* kFont = "DejaVu Sans Mono";

// Where cairo's output goes: a file of our own, each write checked (a full disk is an error, not a
// short PDF).
struct PdfOutput {
  int fd = -1;
  int error = 0;

  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<PdfOutput*>(closure);
    if (out->error == 0 && !platform::WriteAllBytes(out->fd, std::string_view(reinterpret_cast<const char*>(data), length))) {
      out->error = errno;
    }
    return out->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }
};

}  // namespace

void WritePrintJobPdf(const platform::PrintedPages& pages, const std::filesystem::path& file, std::string_view title) {
  const CairoLibrary& c = CairoLibrary::Get();
  const bool landscape = pages.condensed;
  const double width = landscape ? kA4Long : kA4Short;
  const double height = landscape ? kA4Short : kA4Long;
  // Written beside its place and put there whole once every byte is written.
  // A name of this process's own, which the start-up sweep removes once its writer is gone.
  const std::filesystem::path part = platform::TemporaryBeside(file);
  PdfOutput output;
  output.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (output.fd < 0) throw std::runtime_error("cannot create " + part.string() + ": " + std::strerror(errno));
  cairo_surface_t* surface = c.cairo_pdf_surface_create_for_stream(&PdfOutput::Write, &output, width, height);
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, std::string(title).c_str());
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tlx");
  cairo_t* cr = c.cairo_create(surface);
  c.cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // The type size: the widest line across the page, the line pitch down it.
  c.cairo_set_font_size(cr, 1.0);
  cairo_font_extents_t unit;
  c.cairo_font_extents(cr, &unit);
  cairo_text_extents_t cell;
  c.cairo_text_extents(cr, "M", &cell);
  const double pitch = (height - 2 * kMargin) / platform::kPrintPageLines;
  const size_t columns = std::max(landscape ? kCondensedColumns : kColumns, pages.widest);
  const double across = (width - 2 * kMargin) / static_cast<double>(columns) / cell.x_advance;
  const double down = pitch / (unit.ascent + unit.descent);
  const double size = std::min(across, down);
  c.cairo_set_font_size(cr, size);
  c.cairo_set_source_rgb(cr, 0, 0, 0);

  for (const auto& page : pages.pages) {
    for (size_t i = 0; i < page.size(); ++i) {
      if (page[i].empty()) continue;
      c.cairo_move_to(cr, kMargin, kMargin + unit.ascent * size + pitch * static_cast<double>(i));
      c.cairo_show_text(cr, page[i].c_str());
    }
    c.cairo_show_page(cr);
  }
  const cairo_status_t drawn = c.cairo_status(cr);
  c.cairo_destroy(cr);
  c.cairo_surface_finish(surface);
  const cairo_status_t written = c.cairo_surface_status(surface);
  c.cairo_surface_destroy(surface);
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : written;
  if (::close(output.fd) != 0 && output.error == 0) output.error = errno;
  std::string problem;
  if (output.error != 0) {
    problem = std::strerror(output.error);
  } else if (status != CAIRO_STATUS_SUCCESS) {
    problem = c.cairo_status_to_string(status);
  } else if (std::rename(part.c_str(), file.c_str()) != 0) {
    problem = std::strerror(errno);
  }
  if (!problem.empty()) {
    ::unlink(part.c_str());
    throw std::runtime_error("cannot write " + file.string() + ": " + problem);
  }
}

}  // namespace tlx::frontend
