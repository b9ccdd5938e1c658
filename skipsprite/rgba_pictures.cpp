// RGBA pictures read through libpng, libjpeg, giflib and the converter's PCX reader, and scaled to cover a
// size (see rgba_pictures.h).
#include "skipsprite/rgba_pictures.h"

#include <png.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>

#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "skipsprite/file_bytes.h"
#include "skipsprite/palettes.h"
#include "skipsprite/png_files.h"

constexpr uint8_t OPAQUE = 255;
constexpr uint8_t SEE_THROUGH = 0;

// Formats recognised by their first bytes but not read here, each with the command that converts it (BMP
// is one of the converter's foreign formats too; TIFF and WebP are not).
struct ForeignSignature {
  const char* bytes;
  int size;
  int at;  // where the bytes start in the file
  const char* name;
  const char* extension;
};
static const ForeignSignature FOREIGN_SIGNATURES[] = {
    {"BM", 2, 0, "BMP", "bmp"},
    {"II*\0", 4, 0, "TIFF", "tif"},
    {"MM\0*", 4, 0, "TIFF", "tif"},
    {"WEBP", 4, 8, "WebP", "webp"},
};

// Writes a reason into reason (capacity bytes, cut short to fit).
__attribute__((format(printf, 3, 4))) static void set_reason(char* reason, int capacity, const char* format, ...) {
  if (capacity <= 0) return;
  va_list values;
  va_start(values, format);
  std::vsnprintf(reason, static_cast<size_t>(capacity), format, values);
  va_end(values);
}

// Whether a picture of width x height has some pixels; if not, the reason says so.
static bool size_holds_pixels(uint64_t width, uint64_t height, char* reason, int capacity) {
  if (width != 0 && height != 0) return true;
  set_reason(reason, capacity, "%llu x %llu pixels holds no picture", static_cast<unsigned long long>(width),
             static_cast<unsigned long long>(height));
  return false;
}

// Whether a picture of width x height may be decoded: some pixels, and at most MAX_PICTURE_PIXELS of them;
// if not, the reason says so.
static bool size_allowed(uint64_t width, uint64_t height, char* reason, int capacity) {
  if (!size_holds_pixels(width, height, reason, capacity)) return false;
  if (width * height > MAX_PICTURE_PIXELS) {
    describe_too_large(width, height, reason, capacity);
    return false;
  }
  return true;
}

// Gives picture a block for width x height pixels (sizes already allowed); false when there is no memory.
static bool allocate_picture(RgbaPicture* picture, uint32_t width, uint32_t height) {
  picture->rgba = static_cast<uint8_t*>(std::malloc(4 * static_cast<size_t>(width) * height));
  if (picture->rgba == nullptr) return false;
  picture->width = width;
  picture->height = height;
  return true;
}

static void set_no_memory(uint32_t width, uint32_t height, char* reason, int capacity) {
  set_reason(reason, capacity, "not enough memory for %u x %u pixels", width, height);
}

// ---- PNG, through libpng's full interface so that colours come as stored (no gamma correction).

static void png_keep_error(png_structp png, png_const_charp message) {
  PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

static void png_ignore_warning(png_structp, png_const_charp) {}

// Each reader below fills picture's size from the file's header; with `pixels` false it stops there (rgba
// stays null), else it decodes the pixels into a new block.
static bool read_png(const uint8_t* bytes, size_t size, bool pixels, RgbaPicture* picture, char* reason,
                     int capacity) {
  PngSource source = {bytes, size, ""};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, png_keep_error, png_ignore_warning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    set_reason(reason, capacity, "not enough memory to read a PNG");
    return false;
  }
  // Nothing with a destructor lives in this function: libpng's errors come back here by longjmp.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    free_rgba_picture(picture);
    set_reason(reason, capacity, "not a readable PNG: %s", source.message);
    return false;
  }
  png_set_read_fn(png, &source, read_png_source);
  // The widest PNG the format allows is read, so that the limit that holds is MAX_PICTURE_PIXELS.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  picture->width = width;
  picture->height = height;
  if (!pixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return size_holds_pixels(width, height, reason, capacity);
  }
  if (!size_allowed(width, height, reason, capacity)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Every kind becomes 8-bit RGBA: palettes and low depths expanded, tRNS entries and colours turned into
  // alpha, grey copied to red, green and blue, 16 bits scaled to the nearest 8-bit value, opaque alpha
  // added where the file has none.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, OPAQUE, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != 4 * static_cast<size_t>(width)) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_reason(reason, capacity, "not a readable PNG: its pixels do not turn into 8-bit RGBA");
    return false;
  }
  if (!allocate_picture(picture, width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_no_memory(width, height, reason, capacity);
    return false;
  }
  // Each pass of an interlaced file fills in more of the rows read so far.
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < height; ++y)
      png_read_row(png, picture->rgba + 4 * static_cast<size_t>(y) * width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- PCX of 8 bits in one plane, with the palette at its end; index 255 see-through.

// `name` with its extension, if it has one, replaced by ".png", into out (capacity bytes).
static void png_name_for(const char* name, char* out, int capacity) {
  const char* dot = std::strrchr(name, '.');
  const char* slash = std::strrchr(name, '/');
  const int kept = dot != nullptr && (slash == nullptr || dot > slash + 1) ? static_cast<int>(dot - name)
                                                                           : static_cast<int>(std::strlen(name));
  std::snprintf(out, static_cast<size_t>(capacity), "%.*s.png", kept, name);
}

static bool read_pcx_picture(const char* name, const uint8_t* bytes, size_t size, bool pixels, RgbaPicture* picture,
                             char* reason, int capacity) {
  uint8_t block[PCX_HEADER_SIZE] = {};
  std::memcpy(block, bytes, size < PCX_HEADER_SIZE ? size : PCX_HEADER_SIZE);
  const PcxHeader header = parse_pcx_header(block);
  if (!pcx_holds_indices(&header)) {
    char layout[RGBA_REASON_CAPACITY / 4];
    describe_pcx_layout(&header, layout, sizeof layout);
    char png_name[RGBA_REASON_CAPACITY / 4];
    png_name_for(name, png_name, sizeof png_name);
    set_reason(reason, capacity,
               "a PCX of %s, not one plane of 8 bits (256 colours); convert it first: `convert %s PNG32:%s`",
               layout, name, png_name);
    return false;
  }
  Palette palette;
  if (!pcx_palette(bytes, static_cast<int32_t>(size), &palette)) {
    set_reason(reason, capacity, "a 256-colour PCX without the palette at its end (byte %u and %d colours)",
               PCX_PALETTE_MARKER, PALETTE_ENTRIES);
    return false;
  }
  picture->width = pcx_width(&header);
  picture->height = pcx_height(&header);
  if (!pixels) return size_holds_pixels(picture->width, picture->height, reason, capacity);
  Refusal refusal = {};
  PcxFindings findings;
  IndexedImage image = read_pcx_memory(bytes, size, &refusal, &findings);
  if (image.pixels == nullptr) {
    describe_refusal(&refusal, reason, capacity);
    return false;
  }
  // Missing pixels would silently become see-through: a picture cut short is refused.
  if (findings.first_short_row < image.height) {
    set_reason(reason, capacity, "%s, in row %u of rows 0 to %u", CUT_SHORT_TEXT, findings.first_short_row,
               image.height - 1u);
    free_indexed_image(&image);
    return false;
  }
  if (!allocate_picture(picture, image.width, image.height)) {
    set_no_memory(image.width, image.height, reason, capacity);
    free_indexed_image(&image);
    return false;
  }
  const size_t count = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t index = image.pixels[i];
    uint8_t* out = picture->rgba + 4 * i;
    std::memcpy(out, palette.rgb[index], 3);
    out[3] = index == TRANSPARENT_INDEX ? SEE_THROUGH : OPAQUE;
  }
  free_indexed_image(&image);
  return true;
}

// ---- JPEG, through libjpeg (libjpeg-turbo's RGBA output).

// libjpeg's error manager, with the way back to read_jpeg and the reason.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

static void jpeg_give_up(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are not printed; only data that end early stop reading: the file itself, or a scan at a marker
// (as when the header claims more rows than the data hold). libjpeg would fill the rest with grey.
static void jpeg_note(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", CUT_SHORT_TEXT);
    std::longjmp(errors->jump, 1);
  }
}

// Scans of a progressive JPEG allowed: libjpeg's own progression takes 10 and careful encoders a few more;
// each scan costs a pass over the whole picture, so many more only ever come from a file made to stall.
constexpr int MAX_JPEG_SCANS = 100;

// libjpeg's progress monitor, called as it reads: a file with more scans than allowed stops reading.
static void jpeg_count_scans(j_common_ptr info) {
  const int scan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
  if (scan <= MAX_JPEG_SCANS) return;
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::snprintf(errors->message, sizeof errors->message,
                "more than %d progressive scans, where a picture needs a dozen or so", MAX_JPEG_SCANS);
  std::longjmp(errors->jump, 1);
}

static void jpeg_print_nothing(j_common_ptr) {}

static bool read_jpeg(const uint8_t* bytes, size_t size, bool pixels, RgbaPicture* picture, char* reason,
                      int capacity) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  std::memset(&info, 0, sizeof info);
  std::memset(&errors, 0, sizeof errors);
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_give_up;
  errors.manager.emit_message = jpeg_note;
  errors.manager.output_message = jpeg_print_nothing;
  // Nothing with a destructor lives in this function: libjpeg's errors come back here by longjmp.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    free_rgba_picture(picture);
    set_reason(reason, capacity, "not a readable JPEG: %s", errors.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = jpeg_count_scans;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  picture->width = info.image_width;
  picture->height = info.image_height;
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    return size_holds_pixels(picture->width, picture->height, reason, capacity);
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    set_reason(reason, capacity, "a CMYK JPEG, not a grey or colour one; convert it first: "
                                 "`convert x.jpg -colorspace sRGB PNG32:x.png`");
    return false;
  }
  if (!size_allowed(info.image_width, info.image_height, reason, capacity)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (!allocate_picture(picture, info.output_width, info.output_height)) {
    jpeg_destroy_decompress(&info);
    set_no_memory(info.output_width, info.output_height, reason, capacity);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture->rgba + 4 * static_cast<size_t>(info.output_scanline) * info.output_width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// ---- GIF, through giflib: the first image on its logical screen, its transparent index see-through.

struct GifSource {
  const uint8_t* next;
  size_t left;
};

static int gif_read_bytes(GifFileType* gif, GifByteType* out, int length) {
  GifSource* source = static_cast<GifSource*>(gif->UserData);
  const size_t count = static_cast<size_t>(length) < source->left ? static_cast<size_t>(length) : source->left;
  std::memcpy(out, source->next, count);
  source->next += count;
  source->left -= count;
  return static_cast<int>(count);
}

static void set_gif_reason(int error, char* reason, int capacity) {
  // giflib's words for a file that ends early are about reading a file.
  const char* text = error == D_GIF_ERR_READ_FAILED ? CUT_SHORT_TEXT : GifErrorString(error);
  set_reason(reason, capacity, "not a readable GIF: %s", text != nullptr ? text : "giflib failed");
}

// The rows of an interlaced image in the order they are stored: four passes, each from a first row by a step.
constexpr int GIF_PASSES = 4;
static const uint32_t GIF_PASS_FIRST[GIF_PASSES] = {0, 4, 2, 1};
static const uint32_t GIF_PASS_STEP[GIF_PASSES] = {8, 8, 4, 2};

// Reads the first image's indices into canvas pixels, after the descriptor was read; false on giflib's error.
static bool read_gif_image(GifFileType* gif, const ColorMapObject* colours, int transparent, uint8_t* line,
                           RgbaPicture* picture) {
  const GifImageDesc* image = &gif->Image;
  const uint32_t width = static_cast<uint32_t>(image->Width);
  const uint32_t height = static_cast<uint32_t>(image->Height);
  const int passes = image->Interlace ? GIF_PASSES : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const uint32_t first = image->Interlace ? GIF_PASS_FIRST[pass] : 0;
    const uint32_t step = image->Interlace ? GIF_PASS_STEP[pass] : 1;
    for (uint32_t y = first; y < height; y += step) {
      if (DGifGetLine(gif, line, image->Width) == GIF_ERROR) return false;
      uint8_t* out = picture->rgba + 4 * ((static_cast<size_t>(image->Top) + y) * picture->width + image->Left);
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        const int index = line[x];
        if (index < colours->ColorCount) {
          out[0] = colours->Colors[index].Red;
          out[1] = colours->Colors[index].Green;
          out[2] = colours->Colors[index].Blue;
        }
        out[3] = index == transparent ? SEE_THROUGH : OPAQUE;
      }
    }
  }
  return true;
}

static bool read_gif(const uint8_t* bytes, size_t size, bool pixels, RgbaPicture* picture, char* reason,
                     int capacity) {
  GifSource source = {bytes, size};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, gif_read_bytes, &error);
  if (gif == nullptr) {
    set_gif_reason(error, reason, capacity);
    return false;
  }
  int transparent = NO_TRANSPARENT_COLOR;
  bool done = false;
  bool ok = false;
  while (!done) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      set_gif_reason(gif->Error, reason, capacity);
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) {
        set_gif_reason(gif->Error, reason, capacity);
        break;
      }
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr &&
          DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
      bool failed = false;
      while (extension != nullptr && !failed) failed = DGifGetExtensionNext(gif, &extension) == GIF_ERROR;
      if (failed) {
        set_gif_reason(gif->Error, reason, capacity);
        break;
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      done = true;
      if (DGifGetImageDesc(gif) == GIF_ERROR) {
        set_gif_reason(gif->Error, reason, capacity);
        break;
      }
      const GifImageDesc* image = &gif->Image;
      const ColorMapObject* colours = image->ColorMap != nullptr ? image->ColorMap : gif->SColorMap;
      if (colours == nullptr) {
        set_reason(reason, capacity, "a GIF without colours: its first image has no colour table");
        break;
      }
      // The canvas is the logical screen, grown to hold the image where it reaches past it; what the image
      // does not cover is see-through.
      const uint64_t right = static_cast<uint64_t>(image->Left) + static_cast<uint64_t>(image->Width);
      const uint64_t bottom = static_cast<uint64_t>(image->Top) + static_cast<uint64_t>(image->Height);
      const uint64_t width = right > static_cast<uint64_t>(gif->SWidth) ? right : gif->SWidth;
      const uint64_t height = bottom > static_cast<uint64_t>(gif->SHeight) ? bottom : gif->SHeight;
      if (image->Width <= 0 || image->Height <= 0) {
        set_reason(reason, capacity, "a GIF whose first image has %d x %d pixels", image->Width, image->Height);
        break;
      }
      picture->width = static_cast<uint32_t>(width);
      picture->height = static_cast<uint32_t>(height);
      if (!pixels) {
        ok = size_holds_pixels(width, height, reason, capacity);
        break;
      }
      if (!size_allowed(width, height, reason, capacity)) break;
      uint8_t* line = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(image->Width)));
      if (line == nullptr || !allocate_picture(picture, static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        std::free(line);
        set_no_memory(static_cast<uint32_t>(width), static_cast<uint32_t>(height), reason, capacity);
        break;
      }
      std::memset(picture->rgba, 0, 4 * static_cast<size_t>(width) * height);
      ok = read_gif_image(gif, colours, transparent, line, picture);
      std::free(line);
      if (!ok) {
        set_gif_reason(gif->Error, reason, capacity);
        free_rgba_picture(picture);
      }
    } else if (type == TERMINATE_RECORD_TYPE) {
      set_reason(reason, capacity, "a GIF with no image");
      break;
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// ---- Any file: the format by its first bytes.

// Whether the bytes hold `signature` (length bytes) at offset `at`.
static bool starts_with(const uint8_t* bytes, size_t size, const char* signature, size_t length, size_t at = 0) {
  return size >= at + length && std::memcmp(bytes + at, signature, length) == 0;
}

// The PNG's chunk names, which follow a damaged signature too: the header chunk's at byte 12.
static bool has_png_chunks(const uint8_t* bytes, size_t size) { return starts_with(bytes, size, "IHDR", 4, 12); }

// Reads the picture in the format its first bytes name; a reader that fails may leave a part-filled picture.
// `name` is the file's, for the command that converts a format not read here.
static bool read_by_signature(const char* name, const uint8_t* bytes, size_t size, bool pixels, RgbaPicture* picture,
                              char* reason, int capacity) {
  // The converter knows the signatures of the formats read here; a PCX starts with its manufacturer byte.
  const uint32_t known = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  switch (find_foreign_format(bytes, known)) {
    case FOREIGN_PNG: return read_png(bytes, size, pixels, picture, reason, capacity);
    case FOREIGN_JPEG: return read_jpeg(bytes, size, pixels, picture, reason, capacity);
    case FOREIGN_GIF: return read_gif(bytes, size, pixels, picture, reason, capacity);
    case FOREIGN_BMP:
    case FOREIGN_NONE: break;
  }
  if (size >= 1 && bytes[0] == PCX_MANUFACTURER) return read_pcx_picture(name, bytes, size, pixels, picture, reason, capacity);
  char png_name[RGBA_REASON_CAPACITY / 2];
  png_name_for(name, png_name, sizeof png_name);
  for (const ForeignSignature& foreign : FOREIGN_SIGNATURES) {
    if (starts_with(bytes, size, foreign.bytes, static_cast<size_t>(foreign.size), static_cast<size_t>(foreign.at))) {
      set_reason(reason, capacity, "a %s picture, which is not read here (PNG, PCX, JPEG and GIF are); convert it "
                 "first: `convert %s PNG32:%s`", foreign.name, name, png_name);
      return false;
    }
  }
  if (size == 0) {
    set_reason(reason, capacity, "an empty file, no picture");
    return false;
  }
  // No converter reads a PNG whose signature is damaged either.
  if (has_png_chunks(bytes, size)) {
    set_reason(reason, capacity, "a PNG whose signature (its first 8 bytes) is damaged, so no program reads it; "
                                 "save it again from the program that made it");
    return false;
  }
  set_reason(reason, capacity, "not a PNG, PCX, JPEG or GIF picture; if it is a picture of another format, convert "
                               "it first: `convert %s PNG32:%s`", name, png_name);
  return false;
}

// The picture in size bytes, its pixels decoded when `pixels` says so; *picture empty on failure.
static bool read_picture_bytes(const char* name, const uint8_t* bytes, size_t size, bool pixels, RgbaPicture* picture,
                               char* reason, int capacity) {
  *picture = RgbaPicture{0, 0, nullptr};
  if (capacity > 0) reason[0] = '\0';
  const bool ok = read_by_signature(name, bytes, size, pixels, picture, reason, capacity);
  if (!ok) free_rgba_picture(picture);
  return ok;
}

// The named picture file, its pixels decoded when `pixels` says so; *picture empty on failure.
static bool read_picture_file(const char* name, bool pixels, RgbaPicture* picture, char* reason, int capacity) {
  *picture = RgbaPicture{0, 0, nullptr};
  if (capacity > 0) reason[0] = '\0';
  FileBytes file = read_file_bytes(name);
  if (file.failure != FILE_OK) {
    describe_file_failure(&file, reason, capacity);
    return false;
  }
  const bool ok = read_picture_bytes(name, file.bytes, static_cast<size_t>(file.size), pixels, picture, reason,
                                     capacity);
  free_file_bytes(&file);
  return ok;
}

bool read_rgba_picture_bytes(const uint8_t* bytes, size_t size, RgbaPicture* picture, char* reason, int capacity) {
  return read_picture_bytes("picture", bytes, size, true, picture, reason, capacity);
}

bool read_rgba_picture(const char* name, RgbaPicture* picture, char* reason, int capacity) {
  return read_picture_file(name, true, picture, reason, capacity);
}

bool read_rgba_picture_size(const char* name, uint32_t* width, uint32_t* height, char* reason, int capacity) {
  RgbaPicture header;
  const bool ok = read_picture_file(name, false, &header, reason, capacity);
  *width = header.width;
  *height = header.height;
  return ok;
}

void free_rgba_picture(RgbaPicture* picture) {
  std::free(picture->rgba);
  *picture = RgbaPicture{0, 0, nullptr};
}

// ---- Fitting: scale to cover, crop the overflow.

// How a target axis of `target` pixels maps onto a source axis of `source` pixels at the scale num / den
// (target pixels per source pixel): target pixel t covers source [(t + crop) * den, (t + crop + 1) * den)
// in units of 1/num of a source pixel, crop being the target pixels cut from the near side.
struct FitAxis {
  uint64_t source;
  uint64_t num;
  uint64_t den;
  uint64_t crop;
};

static FitAxis fit_axis(uint32_t source, uint32_t target, uint64_t num, uint64_t den) {
  // The scaled axis holds source * num / den target pixels; half the overflow, rounded down, goes from the
  // near side, so an odd pixel (and any fraction) goes from the far side.
  const uint64_t overflow = static_cast<uint64_t>(source) * num - static_cast<uint64_t>(target) * den;
  return FitAxis{source, num, den, overflow / (2 * den)};
}

// Sums of one target pixel's share of the source: weight, weight times alpha, and weight times alpha times
// each colour, so that colours are averaged as they are seen (a see-through pixel lends no colour).
struct PixelSums {
  double weight;
  double alpha;
  double colour[3];
};

static void add_source_pixel(PixelSums* sums, const uint8_t* pixel, double weight) {
  const double alpha_weight = weight * pixel[3];
  sums->weight += weight;
  sums->alpha += alpha_weight;
  for (int c = 0; c < 3; ++c) sums->colour[c] += alpha_weight * pixel[c];
}

static uint8_t round_channel(double value) {
  if (value <= 0) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(value + 0.5);
}

static void store_sums(const PixelSums* sums, uint8_t* out) {
  for (int c = 0; c < 3; ++c) out[c] = sums->alpha > 0 ? round_channel(sums->colour[c] / sums->alpha) : 0;
  out[3] = round_channel(sums->alpha / sums->weight);
}

// Area averaging, for a scale of at most 1: each source pixel counts by the part of it the target pixel covers.
static void shrink_pixel(const RgbaPicture* picture, const FitAxis* across, const FitAxis* down, uint32_t x,
                         uint32_t y, uint8_t* out) {
  const uint64_t left = (x + across->crop) * across->den, right = left + across->den;
  const uint64_t top = (y + down->crop) * down->den, bottom = top + down->den;
  PixelSums sums = {};
  for (uint64_t sy = top / down->num; sy * down->num < bottom && sy < down->source; ++sy) {
    const uint64_t from_y = sy * down->num > top ? sy * down->num : top;
    const uint64_t to_y = (sy + 1) * down->num < bottom ? (sy + 1) * down->num : bottom;
    const uint8_t* row = picture->rgba + 4 * sy * picture->width;
    for (uint64_t sx = left / across->num; sx * across->num < right && sx < across->source; ++sx) {
      const uint64_t from_x = sx * across->num > left ? sx * across->num : left;
      const uint64_t to_x = (sx + 1) * across->num < right ? (sx + 1) * across->num : right;
      add_source_pixel(&sums, row + 4 * sx, static_cast<double>((to_y - from_y) * (to_x - from_x)));
    }
  }
  store_sums(&sums, out);
}

// The two source pixels around a target pixel's centre on one axis, and the share of the second.
struct Neighbours {
  uint32_t first;
  uint32_t second;
  double share;
};

static Neighbours neighbours(const FitAxis* axis, uint32_t t) {
  // The centre of target pixel t in source pixels, less half a pixel to index source centres.
  double at = (static_cast<double>(t + axis->crop) + 0.5) * static_cast<double>(axis->den) /
                  static_cast<double>(axis->num) - 0.5;
  const double last = static_cast<double>(axis->source - 1);
  if (at < 0) at = 0;
  if (at > last) at = last;
  const uint32_t first = static_cast<uint32_t>(at);
  const uint32_t second = first + 1 < axis->source ? first + 1 : first;
  return Neighbours{first, second, at - first};
}

// Bilinear, for a scale above 1: the four source pixels around the target pixel's centre.
static void enlarge_pixel(const RgbaPicture* picture, const FitAxis* across, const FitAxis* down, uint32_t x,
                          uint32_t y, uint8_t* out) {
  const Neighbours h = neighbours(across, x);
  const Neighbours v = neighbours(down, y);
  const uint8_t* top = picture->rgba + 4 * static_cast<size_t>(v.first) * picture->width;
  const uint8_t* bottom = picture->rgba + 4 * static_cast<size_t>(v.second) * picture->width;
  PixelSums sums = {};
  add_source_pixel(&sums, top + 4 * h.first, (1 - v.share) * (1 - h.share));
  add_source_pixel(&sums, top + 4 * h.second, (1 - v.share) * h.share);
  add_source_pixel(&sums, bottom + 4 * h.first, v.share * (1 - h.share));
  add_source_pixel(&sums, bottom + 4 * h.second, v.share * h.share);
  store_sums(&sums, out);
}

bool fit_rgba_picture(const RgbaPicture* picture, uint32_t width, uint32_t height, RgbaPicture* fitted) {
  *fitted = RgbaPicture{0, 0, nullptr};
  const uint64_t source_width = picture->width, source_height = picture->height;
  const uint64_t source_pixels = source_width * source_height, pixels = static_cast<uint64_t>(width) * height;
  // Within these sizes every product of the scale's terms fits 64 bits.
  if (picture->rgba == nullptr || source_pixels == 0 || source_pixels > MAX_PICTURE_PIXELS || pixels == 0 ||
      pixels > MAX_PICTURE_PIXELS)
    return false;
  if (!allocate_picture(fitted, width, height)) return false;
  if (picture->width == width && picture->height == height) {
    std::memcpy(fitted->rgba, picture->rgba, 4 * static_cast<size_t>(width) * height);
    return true;
  }
  // The scale is the larger of width / source width and height / source height, so the picture covers both.
  uint64_t num = width, den = source_width;
  if (static_cast<uint64_t>(height) * source_width > static_cast<uint64_t>(width) * source_height) {
    num = height;
    den = source_height;
  }
  const FitAxis across = fit_axis(picture->width, width, num, den);
  const FitAxis down = fit_axis(picture->height, height, num, den);
  const bool shrinking = num <= den;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* out = fitted->rgba + 4 * (static_cast<size_t>(y) * width + x);
      if (shrinking)
        shrink_pixel(picture, &across, &down, x, y, out);
      else
        enlarge_pixel(picture, &across, &down, x, y, out);
    }
  }
  return true;
}
