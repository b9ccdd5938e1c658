// The PCX reader: turns a 256-colour PCX picture (128-byte header, then one run-length encoded plane
// of 8-bit colour indices per line) into an IndexedImage. It decodes any file that way; what it notices
// on the way (a header of another kind of picture, another format's signature, data that ends early)
// it returns as PcxFindings, which change nothing that is decoded. It prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/indexed_image.h"
#include "common/sprite_format.h"
#include "converter/pcx_format.h"
#include "converter/refusal.h"

constexpr uint32_t MAX_PICTURE_PIXELS = 16777216;         // most pixels a picture read or shown may have
constexpr uint32_t PCX_INPUT_BUFFER_SIZE = 65536;         // bytes fetched from the file at a time
constexpr int PCX_END = -1;                               // what a read yields once the data is used up
// Pixels the data does not supply become transparent, so a picture cut short shows only what it holds.
constexpr uint8_t PCX_MISSING_PIXEL = TRANSPARENT_INDEX;

// The header fields the reader decodes with (the edges and bytes_per_line, each a 16-bit little-endian
// value in the file), and the bytes that say what kind of picture the file claims to hold, which it
// only reports on (see PcxFindings).
struct PcxHeader {
  uint16_t xmin;            // PCX_XMIN_AT: left edge
  uint16_t ymin;            // PCX_YMIN_AT: top edge
  uint16_t xmax;            // PCX_XMAX_AT: right edge, inclusive
  uint16_t ymax;            // PCX_YMAX_AT: bottom edge, inclusive
  uint16_t bytes_per_line;  // PCX_BYTES_PER_LINE_AT: pixels one line decodes to, spare bytes at its end included
  uint8_t manufacturer;     // PCX_MANUFACTURER_AT: PCX_MANUFACTURER in a PCX file
  uint8_t encoding;         // PCX_ENCODING_AT: PCX_RUN_LENGTH_ENCODING in a run-length encoded file
  uint8_t bits_per_pixel;   // PCX_BITS_AT: bits per pixel in one plane, PCX_INDEX_BITS for 256 colours
  uint8_t planes;           // PCX_PLANES_AT: colour planes per line, PCX_INDEX_PLANES for 256 colours
};

// Another picture format whose signature a file starts with (none of them starts like a PCX file).
enum ForeignFormat : uint8_t {
  FOREIGN_NONE,
  FOREIGN_PNG,   // 89 'P' 'N' 'G' 0D 0A 1A 0A
  FOREIGN_GIF,   // "GIF87a" or "GIF89a"
  FOREIGN_JPEG,  // FF D8 FF
  FOREIGN_BMP,   // "BM"
};

// What the reader noticed about a file, for its caller to report; filled whenever the header was read,
// also when the picture is then refused.
struct PcxFindings {
  bool header_read;          // the file was opened and its header read: the fields below are set
  uint32_t header_bytes;     // bytes of the PCX_HEADER_SIZE-byte header the file held; fewer read as 0
  PcxHeader header;          // the header, as read
  ForeignFormat foreign;     // the format whose signature the file starts with, or FOREIGN_NONE
  uint32_t first_short_row;  // first row, 0 at the top, in which the pixel data ran out before the row's
                             // width pixels were produced (pixels from there on are PCX_MISSING_PIXEL);
                             // the height when the data lasted or no picture was decoded
};

// A buffered byte source over an open file or over a block in memory (file null).
struct PcxInput {
  FILE* file;                // read in blocks of PCX_INPUT_BUFFER_SIZE; null for a memory block
  const uint8_t* next;       // next unread byte
  const uint8_t* end;        // one past the last byte at hand
  bool exhausted;            // the file has no more bytes, or reading it failed
  int read_error;            // the system's error number once a read of the file failed, else 0
  uint8_t buffer[PCX_INPUT_BUFFER_SIZE];
};

// Sets input up to read the open file from its current position.
void open_pcx_file_input(PcxInput* input, FILE* file);

// Sets input up to read size bytes at data; the block must outlive the reading.
void open_pcx_memory_input(PcxInput* input, const uint8_t* data, size_t size);

// Refills input's buffer from its file; returns false once no byte is left: at the end of the file, or
// after a read error, which read_error records.
bool refill_pcx_input(PcxInput* input);

// Returns the next byte (0 to 255), or PCX_END once the data is used up or cannot be read.
inline int next_pcx_byte(PcxInput* input) {
  if (input->next == input->end && !refill_pcx_input(input)) return PCX_END;
  return *input->next++;
}

// Takes the used fields out of a 128-byte header block.
PcxHeader parse_pcx_header(const uint8_t block[PCX_HEADER_SIZE]);

// Picture width, xmax - xmin + 1, in 16 bits (0 means none).
uint16_t pcx_width(const PcxHeader* header);

// Picture height, ymax - ymin + 1, in 16 bits (0 means none).
uint16_t pcx_height(const PcxHeader* header);

// Which other format's signature the size bytes at block start with (FOREIGN_NONE for none).
ForeignFormat find_foreign_format(const uint8_t* block, uint32_t size);

// Whether a header gives the one pixel layout the reader decodes as what it is: one plane of 8-bit
// colour indices (a 256-colour picture). Any other layout still decodes, as if it were that one.
bool pcx_holds_indices(const PcxHeader* header);

// Writes what a header's pixel layout holds, without a line end, into text (capacity bytes, cut short
// to fit), for example "4 planes of 8 bits (a 24-bit picture with an alpha plane)" or
// "1 plane of 1 bit (a 2-colour picture)".
void describe_pcx_layout(const PcxHeader* header, char* text, int capacity);

// Decodes the next line of input into row (width bytes). Codes are taken until bytes_per_line pixels are
// produced; a run is produced whole, and pixels past width are dropped, never carried into the next line.
// Once the data is used up every code acts as a run of 63 pixels of 255. Pixels of the row that the line
// does not produce (bytes_per_line below width) are 255. Input is left after the last code read.
// Returns whether the data lasted for the row: false once it ran out before width pixels were produced
// (a line whose data ends in its spare bytes past width still lasted).
bool decode_pcx_line(PcxInput* input, uint16_t bytes_per_line, uint8_t* row, uint16_t width);

// Reads the PCX picture in the named file. Returns the image, or an image with null pixels when the file
// cannot be opened (REFUSAL_CANNOT_OPEN, with errno's value), is a folder (REFUSAL_IS_FOLDER), a read
// fails (REFUSAL_CANNOT_READ, with errno's value), its width or height is 0 (REFUSAL_NO_PIXELS), it has
// more than MAX_PICTURE_PIXELS pixels (REFUSAL_TOO_LARGE), the input buffer cannot be allocated
// (REFUSAL_NO_BUFFER) or the pixel block cannot be allocated (REFUSAL_NO_MEMORY); the reason goes to
// *refusal when refusal is not null. A file shorter than its header or its data is not a failure:
// missing header bytes are 0 and missing pixels 255. The file is closed on every way out. When findings
// is not null, *findings says what the file held (see PcxFindings); header_read is false when the file
// could not be opened, is a folder, its input buffer cannot be allocated or reading its header failed.
IndexedImage read_pcx(const char* file_name, Refusal* refusal, PcxFindings* findings = nullptr);

// Reads a PCX picture held in memory (size bytes at data), with the results, findings and failures of
// read_pcx except REFUSAL_CANNOT_OPEN and REFUSAL_NO_BUFFER.
IndexedImage read_pcx_memory(const uint8_t* data, size_t size, Refusal* refusal,
                             PcxFindings* findings = nullptr);

