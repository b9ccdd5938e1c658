// Helpers for skipsprite's tests: running the built programs, and PNG pictures written and read with
// libpng, independently of the program's own PNG module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/converter/converter_test_support.h"

// Runs the built skipsprite with args in folder; with file_size_kib, no file it writes may pass that many KiB.
// `limits`, when given, are bash ulimit options the program runs under (e.g. "-f 20": files of at most 20 KiB).
ProgramRun run_skipsprite(const std::string& folder, const std::vector<std::string>& args, const std::string& limits = "");

// An indexed PNG of width x height indices with a palette of entries colours (RGBA, 4 bytes each).
Bytes make_indexed_png(const Bytes& indices, uint32_t width, uint32_t height, const Bytes& rgba_palette);

// An RGB (3 bytes a pixel) or RGBA (4) PNG.
Bytes make_true_colour_png(const Bytes& pixels, uint32_t width, uint32_t height, bool alpha);

// A PNG read as RGBA pixels; width and height 0 when it cannot be read.
struct RgbaPicture {
  uint32_t width;
  uint32_t height;
  Bytes pixels;
};
RgbaPicture read_rgba_png(const std::string& path);
