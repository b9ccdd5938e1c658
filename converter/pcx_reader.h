// The PCX reader: turns a 256-colour PCX picture (128-byte header, then one run-length encoded plane
// of 8-bit colour indices per line) into an IndexedImage. It prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/sprite_format.h"
#include "converter/refusal.h"

constexpr uint32_t PCX_HEADER_SIZE = 128;                 // bytes before the first encoded line
constexpr uint32_t MAX_PICTURE_PIXELS = 16777216;         // width x height above this is refused
constexpr uint32_t PCX_INPUT_BUFFER_SIZE = 65536;         // bytes fetched from the file at a time
constexpr int PCX_END = -1;                               // what a read yields once the data is used up
constexpr uint8_t PCX_RUN_MARKER = 0xC0;                  // codes from here up start a run
constexpr uint8_t PCX_COUNT_MASK = 0x3F;                  // a run marker's repeat count
constexpr uint8_t PCX_MISSING_PIXEL = 255;                // value of pixels the data does not supply

// The header fields the reader uses, each a 16-bit little-endian value in the file.
struct PcxHeader {
  uint16_t xmin;            // offset 4: left edge
  uint16_t ymin;            // offset 6: top edge
  uint16_t xmax;            // offset 8: right edge, inclusive
  uint16_t ymax;            // offset 10: bottom edge, inclusive
  uint16_t bytes_per_line;  // offset 66: pixels one line decodes to, spare bytes at its end included
};

// A picture of colour indices: row r starts at pixels + r * width, top row first.
// pixels is null for "no image"; a returned block belongs to the caller (see free_indexed_image).
struct IndexedImage {
  uint16_t width;
  uint16_t height;
  uint8_t* pixels;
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

// Decodes the next line of input into row (width bytes). Codes are taken until bytes_per_line pixels are
// produced; a run is produced whole, and pixels past width are dropped, never carried into the next line.
// Once the data is used up every code acts as a run of 63 pixels of 255. Pixels of the row that the line
// does not produce (bytes_per_line below width) are 255. Input is left after the last code read.
void decode_pcx_line(PcxInput* input, uint16_t bytes_per_line, uint8_t* row, uint16_t width);

// Reads the PCX picture in the named file. Returns the image, or an image with null pixels when the file
// cannot be opened (REFUSAL_CANNOT_OPEN, with errno's value), is a folder (REFUSAL_IS_FOLDER), a read
// fails (REFUSAL_CANNOT_READ, with errno's value), its width or height is 0 (REFUSAL_NO_PIXELS), it has
// more than MAX_PICTURE_PIXELS pixels (REFUSAL_TOO_LARGE), the input buffer cannot be allocated
// (REFUSAL_NO_BUFFER) or the pixel block cannot be allocated (REFUSAL_NO_MEMORY); the reason goes to
// *refusal when refusal is not null. A file shorter than its header or its data is not a failure:
// missing header bytes are 0 and missing pixels 255. The file is closed on every way out.
IndexedImage read_pcx(const char* file_name, Refusal* refusal);

// Reads a PCX picture held in memory (size bytes at data), with the results and failures of read_pcx
// except REFUSAL_CANNOT_OPEN and REFUSAL_NO_BUFFER.
IndexedImage read_pcx_memory(const uint8_t* data, size_t size, Refusal* refusal);

// Releases an image's pixel block (null is fine) and leaves the image empty.
void free_indexed_image(IndexedImage* image);
