// The cairo library (PDF and image surfaces, paths and text), loaded the first time a PDF or a chart
// is drawn rather than by the dynamic linker at every start: it and the libraries it needs would be
// most of what the dynamic linker does for tlx and tlx_report otherwise.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/shared_library.h"

namespace tlx::frontend {

struct CairoLibrary {
#define TLX_CAIRO_FUNCTIONS(F)                                                                         \
  F(cairo_create) F(cairo_destroy) F(cairo_fill) F(cairo_font_extents) F(cairo_image_surface_create)   \
  F(cairo_image_surface_get_data) F(cairo_image_surface_get_stride) F(cairo_line_to) F(cairo_move_to)  \
  F(cairo_paint) F(cairo_pdf_surface_create_for_stream) F(cairo_pdf_surface_set_metadata)              \
  F(cairo_rectangle) F(cairo_restore) F(cairo_rotate) F(cairo_save) F(cairo_scale)                     \
  F(cairo_select_font_face) F(cairo_set_font_size) F(cairo_set_line_width) F(cairo_set_source_rgb)     \
  F(cairo_show_page) F(cairo_show_text) F(cairo_status) F(cairo_status_to_string) F(cairo_stroke)      \
  F(cairo_surface_destroy) F(cairo_surface_finish) F(cairo_surface_flush) F(cairo_surface_status)      \
  F(cairo_text_extents) F(cairo_translate)
  TLX_CAIRO_FUNCTIONS(TLX_LIBRARY_POINTER)

  // The library, loaded once; a std::runtime_error that says why when it (libcairo.so.2) or one of
  // its functions cannot be had.
  static const CairoLibrary& Get();
};

}  // namespace tlx::frontend
