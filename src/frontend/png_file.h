// PNG pictures (libpng): the hard copies of the screen and the pictures key scripts ask for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/frame_image.h"

namespace tlx::frontend {

// Writes an RGB picture as a PNG file; false (with the reason in `error`) when it cannot.
bool WritePng(const std::filesystem::path& file, const RgbImage& image, std::string* error = nullptr);
// Reads a PNG file as RGB (any colour type); nothing when it cannot.
std::optional<RgbImage> ReadPng(const std::filesystem::path& file);

// The next free name prints/screen-NNNN.png in `folder` (made when missing), or nothing when the
// folder cannot be made.
std::optional<std::filesystem::path> NextScreenPrint(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace tlx::frontend
