// Writing 256-colour PCX pictures: the 128-byte header, run-length encoded lines and the
// 8-bit palette at the end, for the demo's data tool (its frames for the converter) and the DOS
// demo's screenshot.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/palette.h"
#include "common/screen.h"
#include "converter/pcx_format.h"

// The writer's own limits: the demo's pictures are at most a screen's size.
constexpr int32_t PCX_MAX_WIDTH = SCREEN_WIDTH;    // widest picture this writer takes
constexpr int32_t PCX_MAX_HEIGHT = SCREEN_HEIGHT;  // tallest picture this writer takes
constexpr int32_t PCX_LINE_CAPACITY = 2 * (PCX_MAX_WIDTH + 1);  // worst case: every pixel a two-byte run

// Bytes a line of the file holds for a picture of this width: the width rounded up to even.
uint16_t pcx_bytes_per_line(uint16_t width);

// Fills the 128-byte header of an 8-bit, one-plane, run-length encoded picture of width × height.
void make_pcx_header(uint16_t width, uint16_t height, uint8_t header[PCX_HEADER_SIZE]);

// Encodes one line: the width pixels of row, padded with 0 up to bytes_per_line; runs never
// reach past the line. Returns the number of bytes put in out (at most PCX_LINE_CAPACITY),
// or -1 when width is above PCX_MAX_WIDTH or bytes_per_line is below width or above it by more than 1.
int32_t encode_pcx_line(const uint8_t* row, uint16_t width, uint16_t bytes_per_line, uint8_t out[PCX_LINE_CAPACITY]);

// Widens a palette of 6-bit intensities (PALETTE_SIZE bytes) to the PCX trailer: PCX_PALETTE_MARKER,
// then the 8-bit intensities, each widened by dac_to_8_bits.
void make_pcx_palette(const uint8_t palette6[PALETTE_SIZE], uint8_t trailer[PCX_PALETTE_TRAILER_SIZE]);

// Writes the picture (width × height indices, top row first) with the palette into `stream`, which stays
// open. Returns false when the size is 0 or beyond PCX_MAX_WIDTH × PCX_MAX_HEIGHT (nothing written then),
// or the stream did not take every byte.
bool write_pcx_stream(std::FILE* stream, const uint8_t* pixels, uint16_t width, uint16_t height,
                      const uint8_t palette6[PALETTE_SIZE]);

// Writes the picture (width × height indices, top row first) with the palette to path.
// Returns false when the size is 0 or beyond PCX_MAX_WIDTH × PCX_MAX_HEIGHT, or the file cannot be
// created or fully written.
bool write_pcx(const char* path, const uint8_t* pixels, uint16_t width, uint16_t height, const uint8_t palette6[PALETTE_SIZE]);
