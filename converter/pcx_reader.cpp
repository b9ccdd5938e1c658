// The PCX reader: header fields, line decoding and whole pictures from a file or a memory block.
#include "converter/pcx_reader.h"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

void open_pcx_file_input(PcxInput* input, FILE* file) {
  input->file = file;
  input->next = input->buffer;
  input->end = input->buffer;
  input->exhausted = false;
  input->read_error = 0;
}

void open_pcx_memory_input(PcxInput* input, const uint8_t* data, size_t size) {
  input->file = nullptr;
  input->next = data;
  input->end = data + size;
  input->exhausted = true;  // nothing to fetch beyond the block
  input->read_error = 0;
}

bool refill_pcx_input(PcxInput* input) {
  if (input->exhausted) return false;
  errno = 0;
  size_t got = fread(input->buffer, 1, PCX_INPUT_BUFFER_SIZE, input->file);
  if (ferror(input->file)) {
    // A failed read is no end of the picture: the reader refuses it, whatever was read before.
    input->read_error = errno != 0 ? errno : EIO;
    input->exhausted = true;
    return false;
  }
  if (got == 0) {
    input->exhausted = true;
    return false;
  }
  input->next = input->buffer;
  input->end = input->buffer + got;
  return true;
}

PcxHeader parse_pcx_header(const uint8_t block[PCX_HEADER_SIZE]) {
  PcxHeader header;
  header.xmin = read_u16_le(block + PCX_XMIN_AT);
  header.ymin = read_u16_le(block + PCX_YMIN_AT);
  header.xmax = read_u16_le(block + PCX_XMAX_AT);
  header.ymax = read_u16_le(block + PCX_YMAX_AT);
  header.bytes_per_line = read_u16_le(block + PCX_BYTES_PER_LINE_AT);
  header.manufacturer = block[PCX_MANUFACTURER_AT];
  header.encoding = block[PCX_ENCODING_AT];
  header.bits_per_pixel = block[PCX_BITS_AT];
  header.planes = block[PCX_PLANES_AT];
  return header;
}

// One format's signature: its first bytes.
struct ForeignSignature {
  ForeignFormat format;
  uint32_t size;
  const char* bytes;
};

static const ForeignSignature FOREIGN_SIGNATURES[] = {
    {FOREIGN_PNG, 8, "\x89PNG\r\n\x1a\n"},
    {FOREIGN_GIF, 6, "GIF87a"},
    {FOREIGN_GIF, 6, "GIF89a"},
    {FOREIGN_JPEG, 3, "\xff\xd8\xff"},
    {FOREIGN_BMP, 2, "BM"},
};

ForeignFormat find_foreign_format(const uint8_t* block, uint32_t size) {
  for (const ForeignSignature& signature : FOREIGN_SIGNATURES) {
    if (size >= signature.size && memcmp(block, signature.bytes, signature.size) == 0) return signature.format;
  }
  return FOREIGN_NONE;
}

bool pcx_holds_indices(const PcxHeader* header) {
  return header->bits_per_pixel == PCX_INDEX_BITS && header->planes == PCX_INDEX_PLANES;
}

void describe_pcx_layout(const PcxHeader* header, char* text, int capacity) {
  if (capacity <= 0) return;
  const size_t size = static_cast<size_t>(capacity);
  const unsigned bits_per_pixel = header->bits_per_pixel;
  const unsigned planes = header->planes;
  const char* plane_noun = planes == 1 ? "plane" : "planes";
  const char* bit_noun = bits_per_pixel == 1 ? "bit" : "bits";
  const unsigned bits = bits_per_pixel * planes;
  if (bits_per_pixel == 8 && planes == 3)
    snprintf(text, size, "%u %s of %u %s (a 24-bit picture)", planes, plane_noun, bits_per_pixel, bit_noun);
  else if (bits_per_pixel == 8 && planes == 4)
    snprintf(text, size, "%u %s of %u %s (a 24-bit picture with an alpha plane)", planes, plane_noun,
             bits_per_pixel, bit_noun);
  else if (bits >= 1 && bits < 8)
    snprintf(text, size, "%u %s of %u %s (a %u-colour picture)", planes, plane_noun, bits_per_pixel, bit_noun,
             1u << bits);
  else
    snprintf(text, size, "%u %s of %u %s", planes, plane_noun, bits_per_pixel, bit_noun);
}

uint16_t pcx_width(const PcxHeader* header) {
  return static_cast<uint16_t>(header->xmax - header->xmin + 1);
}

uint16_t pcx_height(const PcxHeader* header) {
  return static_cast<uint16_t>(header->ymax - header->ymin + 1);
}

// Next byte of input through the caller's copies of its read position, kept in registers while a
// line is decoded (row stores could otherwise alias them); refills or reports PCX_END as needed.
static inline int fetch_pcx_byte(PcxInput* input, const uint8_t** next, const uint8_t** end) {
  if (*next != *end) return *(*next)++;
  input->next = *next;
  int byte = next_pcx_byte(input);
  *next = input->next;
  *end = input->end;
  return byte;
}

// Decodes one group of codes from a stretch where no bound can be reached: the plain pixels among
// the next eight bytes up to the first run marker in one copy, then that run and the runs straight
// after it. Every store is one 8-byte word, or a run's whole count when it is longer, so it reaches at
// most 8 bytes past the pixels it places; the callers keep 8 + PCX_COUNT_MASK + 1 bytes of the row
// ahead (a word and the longest run), so every store lies inside the row, and the bytes past the placed
// pixels are written again later, by the following codes or by the 255 fill at the line's end.
static inline void decode_pcx_group(const uint8_t** next_at, const uint8_t* end, uint16_t bytes_per_line,
                                    uint8_t* row, uint16_t width, uint32_t* produced_at) {
  const uint8_t* next = *next_at;
  uint32_t produced = *produced_at;
  uint64_t word;
  memcpy(&word, next, sizeof word);
  memcpy(row + produced, &word, sizeof word);
  uint64_t markers = word & (word << 1) & 0x8080808080808080ULL;  // bytes with both top bits set
  if (markers == 0) {
    *next_at = next + 8;
    *produced_at = produced + 8;
    return;
  }
  uint32_t plain = static_cast<uint32_t>(std::countr_zero(markers)) / 8;  // bytes before the marker
  produced += plain;
  next += plain;
  do {
    uint32_t count = next[0] & PCX_COUNT_MASK;
    uint8_t value = next[1];
    next += 2;
    uint64_t pixels = 0x0101010101010101ULL * value;
    memcpy(row + produced, &pixels, sizeof pixels);
    if (count > sizeof pixels) memset(row + produced, value, count);
    produced += count;
  } while (produced < bytes_per_line && produced + PCX_COUNT_MASK + 1 <= width && end - next >= 2 &&
           next[0] >= PCX_RUN_MARKER);
  *next_at = next;
  *produced_at = produced;
}

bool decode_pcx_line(PcxInput* input, uint16_t bytes_per_line, uint8_t* row, uint16_t width) {
  const uint8_t* next = input->next;
  const uint8_t* end = input->end;
  uint32_t produced = 0;
  bool lasted = true;
  while (produced < bytes_per_line) {
    // Far from both ends of the line and with the bytes at hand: eight bytes at a time.
    if (produced + 8 <= bytes_per_line && produced + 8 + PCX_COUNT_MASK + 1 <= width && end - next >= 9) {
      decode_pcx_group(&next, end, bytes_per_line, row, width, &produced);
      continue;
    }
    // Otherwise code by code, with every bound tested.
    int code = fetch_pcx_byte(input, &next, &end);
    if (code != PCX_END && code < PCX_RUN_MARKER) {
      if (produced < width) row[produced] = static_cast<uint8_t>(code);
      produced += 1;
      continue;
    }
    // A run marker; the end of the data acts as one with count 63 (its low six bits) repeating 255.
    // A missing code gives a missing value too, so the data has run out exactly when the value is missing.
    uint32_t count = static_cast<uint32_t>(code) & PCX_COUNT_MASK;
    int value = fetch_pcx_byte(input, &next, &end);
    if (value == PCX_END && produced < width) lasted = false;
    uint8_t pixel = value == PCX_END ? PCX_MISSING_PIXEL : static_cast<uint8_t>(value);
    if (produced < width) {
      uint32_t room = width - produced;
      memset(row + produced, pixel, count < room ? count : room);
    }
    produced += count;
  }
  input->next = next;
  if (produced < width) memset(row + produced, PCX_MISSING_PIXEL, width - produced);
  return lasted;
}

// Marks *refusal (when given) with kind and the picture size.
static void refuse(Refusal* refusal, RefusalKind kind, uint16_t width, uint16_t height) {
  if (refusal == nullptr) return;
  *refusal = Refusal{};
  refusal->kind = kind;
  refusal->width = width;
  refusal->height = height;
}

// Marks *refusal (when given) with the read error that stopped input.
static void refuse_read(Refusal* refusal, const PcxInput* input) {
  refuse(refusal, REFUSAL_CANNOT_READ, 0, 0);
  if (refusal != nullptr) refusal->error = input->read_error;
}

// Reads the header and every line from input, noting what it finds in *findings; the shared body of
// read_pcx and read_pcx_memory.
static IndexedImage read_pcx_input(PcxInput* input, Refusal* refusal, PcxFindings* findings) {
  uint8_t block[PCX_HEADER_SIZE] = {};
  uint32_t header_bytes = 0;
  while (header_bytes < PCX_HEADER_SIZE) {
    int byte = next_pcx_byte(input);
    if (byte == PCX_END) break;  // a short header keeps zeros in the bytes it lacks
    block[header_bytes++] = static_cast<uint8_t>(byte);
  }
  if (input->read_error != 0) {
    refuse_read(refusal, input);
    return IndexedImage{0, 0, nullptr};
  }
  PcxHeader header = parse_pcx_header(block);
  IndexedImage image = {pcx_width(&header), pcx_height(&header), nullptr};
  findings->header_read = true;
  findings->header_bytes = header_bytes;
  findings->header = header;
  findings->foreign = find_foreign_format(block, header_bytes);
  findings->first_short_row = image.height;
  uint32_t pixel_count = static_cast<uint32_t>(image.width) * image.height;
  if (pixel_count == 0) {
    refuse(refusal, REFUSAL_NO_PIXELS, image.width, image.height);
    return image;
  }
  if (pixel_count > MAX_PICTURE_PIXELS) {
    refuse(refusal, REFUSAL_TOO_LARGE, image.width, image.height);
    return image;
  }
  image.pixels = static_cast<uint8_t*>(malloc(pixel_count));
  if (image.pixels == nullptr) {
    refuse(refusal, REFUSAL_NO_MEMORY, image.width, image.height);
    return image;
  }
  // One test a line: only the first row that the data did not last for is kept.
  for (uint32_t r = 0; r < image.height && input->read_error == 0; r++) {
    bool lasted = decode_pcx_line(input, header.bytes_per_line,
                                  image.pixels + static_cast<size_t>(r) * image.width, image.width);
    if (!lasted && findings->first_short_row == image.height) findings->first_short_row = r;
  }
  if (input->read_error != 0) {
    findings->first_short_row = image.height;  // a failed read is no end of the data: no picture
    free_indexed_image(&image);
    refuse_read(refusal, input);
    return image;
  }
  refuse(refusal, REFUSAL_NONE, 0, 0);
  return image;
}

// Empties *findings (when given) and returns where the reading should note its findings: there, or in
// *spare when the caller wants none.
static PcxFindings* start_findings(PcxFindings* findings, PcxFindings* spare) {
  PcxFindings* target = findings != nullptr ? findings : spare;
  *target = PcxFindings{};
  return target;
}

IndexedImage read_pcx(const char* file_name, Refusal* refusal, PcxFindings* findings) {
  PcxFindings spare;
  findings = start_findings(findings, &spare);
  FILE* file = fopen(file_name, "rb");
  if (file == nullptr) {
    const int error = errno;
    refuse(refusal, REFUSAL_CANNOT_OPEN, 0, 0);
    if (refusal != nullptr) refusal->error = error;
    return IndexedImage{0, 0, nullptr};
  }
  // A folder opens for reading here but holds no bytes to read: it is no picture.
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    fclose(file);
    refuse(refusal, REFUSAL_IS_FOLDER, 0, 0);
    return IndexedImage{0, 0, nullptr};
  }
  // The input's buffer is large; it lives on the heap only while the picture is read.
  PcxInput* input = static_cast<PcxInput*>(malloc(sizeof(PcxInput)));
  if (input == nullptr) {
    fclose(file);
    refuse(refusal, REFUSAL_NO_BUFFER, 0, 0);
    return IndexedImage{0, 0, nullptr};
  }
  open_pcx_file_input(input, file);
  IndexedImage image = read_pcx_input(input, refusal, findings);
  free(input);
  fclose(file);
  return image;
}

IndexedImage read_pcx_memory(const uint8_t* data, size_t size, Refusal* refusal, PcxFindings* findings) {
  PcxFindings spare;
  findings = start_findings(findings, &spare);
  PcxInput input;
  open_pcx_memory_input(&input, data, size);
  return read_pcx_input(&input, refusal, findings);
}

