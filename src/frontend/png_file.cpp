#include "frontend/png_file.h"

#include <png.h>

#include "platform/data_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace tlx::frontend {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool WritePng(const std::filesystem::path& file, const RgbImage& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return fail("no picture");
  }
  // Written beside the target and renamed, so a failed write never leaves half a picture.
  // A name of this process's own, which the start-up sweep removes once its writer is gone.
  const std::filesystem::path temporary = platform::TemporaryBeside(file);
  File f(std::fopen(temporary.c_str(), "wbx"));
  if (!f) return fail(std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return fail("out of memory");
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(f.release()) == 0;
  std::error_code ec;
  if (!ok || !closed) {
    std::filesystem::remove(temporary, ec);
    return fail("the picture could not be written");
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return fail(ec.message());
  }
  return true;
}

std::optional<RgbImage> ReadPng(const std::filesystem::path& file) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&img, file.c_str()) == 0) return std::nullopt;
  img.format = PNG_FORMAT_RGB;
  RgbImage out{static_cast<int>(img.width), static_cast<int>(img.height), {}};
  out.rgb.resize(PNG_IMAGE_SIZE(img));
  if (png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

std::optional<std::filesystem::path> NextScreenPrint(const std::filesystem::path& folder, std::string* error) {
  // The data directory's own prints folder: a link or a file in its place is refused.
  try {
    platform::RequireOwnFolder(folder, 9005);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
  std::error_code ec;
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "screen-%04d.png", n);
    std::filesystem::path p = folder / name;
    if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
  }
  if (error != nullptr) *error = "prints/ holds 9999 screen pictures already";
  return std::nullopt;
}

}  // namespace tlx::frontend
