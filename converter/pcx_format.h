// The layout of a 256-colour PCX file, for the reader, the tools' writer and skipsprite: the 128-byte
// header's fields, the run-length codes of its lines and the 8-bit palette at its end.
#pragma once

#include <cstdint>

#include "common/palette.h"

constexpr uint32_t PCX_HEADER_SIZE = 128;  // bytes before the first encoded line

// Offsets of the header's fields; the 16-bit ones are little-endian.
constexpr uint32_t PCX_MANUFACTURER_AT = 0;    // u8: PCX_MANUFACTURER
constexpr uint32_t PCX_VERSION_AT = 1;         // u8: PCX_PALETTE_VERSION when a 256-colour palette follows
constexpr uint32_t PCX_ENCODING_AT = 2;        // u8: PCX_RUN_LENGTH_ENCODING
constexpr uint32_t PCX_BITS_AT = 3;            // u8: bits per pixel in one plane
constexpr uint32_t PCX_XMIN_AT = 4;            // u16: left edge
constexpr uint32_t PCX_YMIN_AT = 6;            // u16: top edge
constexpr uint32_t PCX_XMAX_AT = 8;            // u16: right edge, inclusive
constexpr uint32_t PCX_YMAX_AT = 10;           // u16: bottom edge, inclusive
constexpr uint32_t PCX_HORIZONTAL_DPI_AT = 12; // u16: horizontal resolution
constexpr uint32_t PCX_VERTICAL_DPI_AT = 14;   // u16: vertical resolution
constexpr uint32_t PCX_PLANES_AT = 65;         // u8: colour planes per line
constexpr uint32_t PCX_BYTES_PER_LINE_AT = 66; // u16: bytes one line of one plane decodes to, spare ones included
constexpr uint32_t PCX_PALETTE_TYPE_AT = 68;   // u16: PCX_COLOUR_PALETTE for a colour palette

constexpr uint8_t PCX_MANUFACTURER = 10;        // header byte 0 of every PCX file
constexpr uint8_t PCX_PALETTE_VERSION = 5;      // the version whose files may end in a 256-colour palette
constexpr uint8_t PCX_RUN_LENGTH_ENCODING = 1;  // header byte 2 of a run-length encoded file
constexpr uint8_t PCX_INDEX_BITS = 8;           // bits per pixel of a 256-colour picture
constexpr uint8_t PCX_INDEX_PLANES = 1;         // planes of a 256-colour picture
constexpr uint16_t PCX_COLOUR_PALETTE = 1;      // palette type of a colour picture

// Line codes: a byte below PCX_RUN_MARKER is one pixel; from it up, its low bits count how often the
// next byte repeats.
constexpr uint8_t PCX_RUN_MARKER = 0xC0;
constexpr uint8_t PCX_COUNT_MASK = 0x3F;  // a run marker's repeat count, so a run holds at most 63 pixels

// The trailer of a 256-colour file: the marker, then 256 red, green, blue triples of 8 bits each.
constexpr uint8_t PCX_PALETTE_MARKER = 12;
constexpr int32_t PCX_PALETTE_TRAILER_SIZE = 1 + PALETTE_ENTRIES * 3;  // the file's last bytes
