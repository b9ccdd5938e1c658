// Reads screenshots with libpng and paints the expected frames straight from the sprite bytes.
#include "tests/spandemo/demo_pictures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The whole file at `path` into `bytes`; false when it cannot be opened.
bool read_file(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Paints the opaque pixels of the sprite at `sprite` with its top-left corner at (x, y), clipped.
void paint_sprite(const uint8_t* sprite, int x, int y, uint8_t picture[PICTURE_BYTES]) {
  const int rows = read_u16_le(sprite);
  const uint8_t* p = sprite + 2;
  for (int row = 0; row < rows; ++row) {
    const int runs = *p++;
    int column = 0;
    for (int run = 0; run < runs; ++run) {
      column += read_u16_le(p);
      const int length = read_u16_le(p + 2);
      p += 4;
      for (int i = 0; i < length; ++i, ++column) {
        const int px = x + column;
        const int py = y + row;
        const uint8_t colour = p[i];
        if (colour == TRANSPARENT_INDEX || px < 0 || px >= PICTURE_WIDTH || py < 0 || py >= PICTURE_HEIGHT) continue;
        picture[py * PICTURE_WIDTH + px] = colour;
      }
      p += length;
    }
  }
}

// One span of a line in the capacity painting: pixels start to end - 1 of an insertion whose pixel
// `first` has its colour at `pixels`.
struct LineSpan {
  int start;
  int end;
  const uint8_t* pixels;
  int first;
};

// The lines of the capacity painting and the insertions it dropped.
struct CapacityPainting {
  std::vector<LineSpan> lines[PICTURE_HEIGHT];
  int capacity;
  int64_t dropped;
};

// Lays pixels x to x + length - 1 of line y, pixel x's colour at `pixels`, over the line, clipped; drops
// it when the line would hold more than the capacity.
void lay_span(CapacityPainting* painting, int x, int y, int length, const uint8_t* pixels) {
  const int start = x < 0 ? 0 : x;
  const int end = x + length > PICTURE_WIDTH ? PICTURE_WIDTH : x + length;
  if (y < 0 || y >= PICTURE_HEIGHT || start >= end) return;
  std::vector<LineSpan> line;
  for (const LineSpan& old : painting->lines[y]) {
    if (old.start < start) line.push_back({old.start, old.end < start ? old.end : start, old.pixels, old.first});
  }
  line.push_back({start, end, pixels, x});
  for (const LineSpan& old : painting->lines[y]) {
    if (old.end > end) line.push_back({old.start > end ? old.start : end, old.end, old.pixels, old.first});
  }
  if (static_cast<int>(line.size()) > painting->capacity) {
    ++painting->dropped;
    return;
  }
  painting->lines[y] = line;
}

// Lays every run of the sprite at `sprite`, its top-left corner at (x, y), row by row, run by run.
void lay_sprite(CapacityPainting* painting, const uint8_t* sprite, int x, int y) {
  const int rows = read_u16_le(sprite);
  const uint8_t* p = sprite + 2;
  for (int row = 0; row < rows; ++row) {
    const int runs = *p++;
    int column = 0;
    for (int run = 0; run < runs; ++run) {
      column += read_u16_le(p);
      const int length = read_u16_le(p + 2);
      p += 4;
      lay_span(painting, x + column, y + row, length, p);
      p += length;
      column += length;
    }
  }
}

// Decodes an open PNG into `picture`; "" on success. Kept free of objects with destructors for setjmp.
const char* decode_png(FILE* file, IndexedPicture* picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "libpng could not start";
  png_infop info = png_create_info_struct(png);
  const char* volatile problem = "";
  if (info == nullptr) {
    problem = "libpng could not start";
  } else if (setjmp(png_jmpbuf(png)) != 0) {
    problem = "not a readable PNG";
  } else {
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != PICTURE_WIDTH || png_get_image_height(png, info) != PICTURE_HEIGHT) {
      problem = "not 320 x 200";
    } else if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
      problem = "not an 8-bit indexed picture";
    } else {
      png_colorp colours = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &colours, &count);
      picture->palette_count = count;
      for (int i = 0; i < count && i < PICTURE_COLOURS; ++i) {
        picture->palette[i][0] = colours[i].red;
        picture->palette[i][1] = colours[i].green;
        picture->palette[i][2] = colours[i].blue;
      }
      png_bytep rows[PICTURE_HEIGHT];
      for (int y = 0; y < PICTURE_HEIGHT; ++y) rows[y] = picture->pixels + y * PICTURE_WIDTH;
      png_read_image(png, rows);
      png_read_end(png, nullptr);
    }
  }
  png_destroy_read_struct(&png, info == nullptr ? nullptr : &info, nullptr);
  return problem;
}

}  // namespace

std::string read_indexed_png(const std::string& path, IndexedPicture* picture) {
  std::memset(picture, 0, sizeof *picture);
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot open " + path;
  const std::string problem = decode_png(file, picture);
  std::fclose(file);
  return problem.empty() ? problem : path + ": " + problem;
}

bool read_demo_data(const std::string& folder, DemoDataFiles* data) {
  return read_file(folder + "/sprite.bin", &data->sprite) && data->sprite.size() >= SPRITE_SHEET_SIZE &&
         read_file(folder + "/back.bin", &data->back) && data->back.size() >= PICTURE_BYTES &&
         read_file(folder + "/palette.bin", &data->palette) && data->palette.size() >= PALETTE_BYTES;
}

void paint_expected_frame(const DemoDataFiles& data, int frame, int mouse_x, int mouse_y,
                          uint8_t picture[PICTURE_BYTES]) {
  std::memcpy(picture, data.back.data(), PICTURE_BYTES);
  const uint8_t* sprite = frame_sprite(data.sprite.data(), frame);
  for (int gy = 0; gy < 5; ++gy) {
    for (int gx = 0; gx < 5; ++gx) paint_sprite(sprite, mouse_x + 50 * gx - 125, mouse_y + 50 * gy - 125, picture);
  }
}

int64_t paint_frame_with_capacity(const DemoDataFiles& data, int frame, int mouse_x, int mouse_y, int capacity,
                                  uint8_t picture[PICTURE_BYTES]) {
  static CapacityPainting painting;
  for (std::vector<LineSpan>& line : painting.lines) line.clear();
  painting.capacity = capacity;
  painting.dropped = 0;
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    lay_span(&painting, 0, y, PICTURE_WIDTH, data.back.data() + y * PICTURE_WIDTH);
  }
  const uint8_t* sprite = frame_sprite(data.sprite.data(), frame);
  for (int gy = 0; gy < 5; ++gy) {
    for (int gx = 0; gx < 5; ++gx) lay_sprite(&painting, sprite, mouse_x + 50 * gx - 125, mouse_y + 50 * gy - 125);
  }
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    for (const LineSpan& span : painting.lines[y]) {
      for (int p = span.start; p < span.end; ++p) picture[y * PICTURE_WIDTH + p] = span.pixels[p - span.first];
    }
  }
  return painting.dropped;
}

uint8_t widen(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

std::string compare_pictures(const uint8_t got[PICTURE_BYTES], const uint8_t want[PICTURE_BYTES]) {
  int differing = 0;
  std::string first;
  for (int i = 0; i < PICTURE_BYTES; ++i) {
    if (got[i] == want[i]) continue;
    if (++differing <= 5) {
      char line[96];
      std::snprintf(line, sizeof line, "\n  pixel (%d, %d) is %d, not %d", i % PICTURE_WIDTH, i / PICTURE_WIDTH,
                    got[i], want[i]);
      first += line;
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ:" + first;
}
