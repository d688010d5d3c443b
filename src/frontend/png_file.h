// PNG pictures (libpng): the hard copies of the screen and the pictures key scripts ask for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/frame_image.h"

namespace tlx::frontend {

// Writes an RGB picture as a PNG file; false (with the reason in `error`) when it cannot.
bool WritePng(const std::filesystem::path& file, const RgbImage& image, std::string* error = nullptr);
// A picture of PC colours as the bytes of a PNG file: a palette of the colours it uses (4 bits a
// pixel), compressed as well as zlib's fastest level does; empty for an empty picture.
std::string EncodePng(const ColourImage& image);
// Reads a PNG file as RGB (any colour type); nothing when it cannot.
std::optional<RgbImage> ReadPng(const std::filesystem::path& file);
// Reads the bytes of a PNG file as RGB; nothing when they are not one.
std::optional<RgbImage> DecodePng(std::string_view bytes);

// The next free name prints/screen-NNNN.png in `folder` (made when missing), or nothing when the
// folder cannot be made.
std::optional<std::filesystem::path> NextScreenPrint(const std::filesystem::path& folder, std::string* error = nullptr);
// The screen print of Ctrl+P: the frame as the next screen-NNNN.png of `folder`; what the title then
// says ("tlx: screen saved as prints/screen-0001.png", or why it could not be saved).
std::string SaveScreenPrint(const std::filesystem::path& folder, const platform::Frame& frame);

}  // namespace tlx::frontend
