#include "frontend/png_file.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/data_dir.h"
#include "platform/frame.h"
#include "platform/locations.h"
#include "platform/shared_library.h"

namespace tlx::frontend {
namespace {

// The libpng library, loaded once when the first picture is encoded, written or read (it and zlib
// would otherwise be loaded by the dynamic linker at every start of every program); nothing when it
// cannot be loaded.
struct Png {
#define TLX_PNG_FUNCTIONS(F)                                                                                   \
  F(png_create_write_struct) F(png_create_info_struct) F(png_destroy_write_struct) F(png_set_longjmp_fn)       \
  F(png_set_write_fn) F(png_set_compression_level) F(png_set_filter) F(png_set_IHDR) F(png_set_PLTE)           \
  F(png_write_info) F(png_write_image) F(png_write_end) F(png_get_io_ptr) F(png_init_io)                       \
  F(png_image_begin_read_from_file) F(png_image_begin_read_from_memory) F(png_image_finish_read) F(png_image_free)
  TLX_PNG_FUNCTIONS(TLX_LIBRARY_POINTER)

  static const Png* Get() {
    static const std::optional<Png> png = Load();
    return png ? &*png : nullptr;
  }

 private:
  static std::optional<Png> Load() {
    platform::SharedLibrary lib("libpng16.so.16");
    Png table;
    if (lib.Loaded() TLX_PNG_FUNCTIONS(TLX_LIBRARY_RESOLVE)) return table;
    return std::nullopt;
  }
};

constexpr const char* kNoLibpng = "the libpng library (libpng16.so.16) cannot be loaded";

// libpng's error return: where its longjmp comes back to.
#define TLX_PNG_JMPBUF(lib, png) (*(lib).png_set_longjmp_fn((png), std::longjmp, sizeof(std::jmp_buf)))

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(Png::Get()->png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

}  // namespace

std::string EncodePng(const ColourImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.colours.size() != static_cast<size_t>(image.width) * image.height) {
    return {};
  }
  // The palette holds the colours the picture uses, in the order of their numbers.
  std::array<int, 16> index;
  index.fill(-1);
  for (uint8_t c : image.colours) index[c & 15] = 0;
  std::vector<png_color> palette;
  for (int c = 0; c < 16; ++c) {
    if (index[static_cast<size_t>(c)] < 0) continue;
    index[static_cast<size_t>(c)] = static_cast<int>(palette.size());
    const auto rgb = PcColourRgb(c);
    palette.push_back(png_color{rgb[0], rgb[1], rgb[2]});
  }
  // volatile: read again after libpng's longjmp would have come back.
  const volatile int depth = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : 4;
  const int perByte = 8 / depth;
  const size_t stride = (static_cast<size_t>(image.width) + perByte - 1) / perByte;
  std::vector<uint8_t> packed(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.colours.data() + static_cast<size_t>(y) * image.width;
    uint8_t* dst = packed.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < image.width; ++x) {
      const int shift = 8 - depth * (x % perByte + 1);
      dst[x / perByte] = static_cast<uint8_t>(dst[x / perByte] | index[src[x] & 15] << shift);
    }
  }
  const Png* lib = Png::Get();
  if (lib == nullptr) return {};
  const Png& P = *lib;
  std::string out;
  png_structp png = P.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? P.png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    P.png_destroy_write_struct(&png, nullptr);
    return {};
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  if (setjmp(TLX_PNG_JMPBUF(P, png)) == 0) {
    P.png_set_write_fn(png, &out, AppendToString, NoFlush);
    P.png_set_compression_level(png, 1);
    P.png_set_filter(png, 0, PNG_FILTER_NONE);
    P.png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    P.png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    P.png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) rows[static_cast<size_t>(y)] = packed.data() + static_cast<size_t>(y) * stride;
    P.png_write_image(png, rows.data());
    P.png_write_end(png, nullptr);
  } else {
    out.clear();
  }
  P.png_destroy_write_struct(&png, &info);
  return out;
}

bool WritePng(const std::filesystem::path& file, const RgbImage& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return fail("no picture");
  }
  const Png* lib = Png::Get();
  if (lib == nullptr) return fail(kNoLibpng);
  const Png& P = *lib;
  // Written beside the target and renamed, so a failed write never leaves half a picture.
  // A name of this process's own, which the start-up sweep removes once its writer is gone.
  const std::filesystem::path temporary = platform::TemporaryBeside(file);
  File f(std::fopen(temporary.c_str(), "wbx"));
  if (!f) return fail(std::strerror(errno));
  png_structp png = P.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? P.png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    P.png_destroy_write_struct(&png, nullptr);
    return fail("out of memory");
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  volatile bool ok = false;
  if (setjmp(TLX_PNG_JMPBUF(P, png)) == 0) {
    P.png_init_io(png, f.get());
    P.png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    P.png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    }
    P.png_write_image(png, rows.data());
    P.png_write_end(png, nullptr);
    ok = true;
  }
  P.png_destroy_write_struct(&png, &info);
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

namespace {

// The pixels of a picture whose reading has begun, as RGB.
std::optional<RgbImage> FinishRead(const Png& P, png_image& img) {
  img.format = PNG_FORMAT_RGB;
  RgbImage out{static_cast<int>(img.width), static_cast<int>(img.height), {}};
  out.rgb.resize(PNG_IMAGE_SIZE(img));
  if (P.png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    P.png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<RgbImage> ReadPng(const std::filesystem::path& file) {
  const Png* lib = Png::Get();
  if (lib == nullptr) return std::nullopt;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (lib->png_image_begin_read_from_file(&img, file.c_str()) == 0) return std::nullopt;
  return FinishRead(*lib, img);
}

std::optional<RgbImage> DecodePng(std::string_view bytes) {
  const Png* lib = Png::Get();
  if (lib == nullptr) return std::nullopt;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (lib->png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()) == 0) return std::nullopt;
  return FinishRead(*lib, img);
}

std::optional<std::filesystem::path> NextScreenPrint(const std::filesystem::path& folder, std::string* error) {
  // The data directory's own prints folder: a link or a file in its place is refused.
  try {
    platform::RequireOwnFolder(folder, platform::Location::kPrintsFolder);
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

std::string SaveScreenPrint(const std::filesystem::path& folder, const platform::Frame& frame) {
  std::string error;
  auto file = NextScreenPrint(folder, &error);
  if (file && WritePng(*file, ScreenPrintRgb(frame), &error)) {
    return "tlx: screen saved as " + (folder.filename() / file->filename()).string();
  }
  return "tlx: the screen could not be saved: " + error;
}

}  // namespace tlx::frontend
