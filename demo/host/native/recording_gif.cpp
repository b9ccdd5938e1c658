// The GIF recorder over giflib's streaming encoder: a header and loop extension before the first image,
// then per image a graphics control extension (its delay) and the image's lines, written to the output's
// stream through giflib's output function.
#include "demo/host/pictures/recording.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int COLOUR_BITS = 8;                   // bits per pixel: the palette's 256 entries
constexpr uint8_t LOOP_FOREVER[] = {1, 0, 0};    // the looping block: sub-block 1, count 0 (for ever)
constexpr char LOOP_APPLICATION[] = "NETSCAPE2.0";  // the application block that viewers loop by
constexpr int GCE_BYTES = 4;                     // a graphics control extension's data

// giflib's output function: hands the bytes to the recording's stream. Once the stream has refused a byte
// nothing more is written, so that the failure kept is the first one.
int write_gif_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
  Recording* recording = static_cast<Recording*>(gif->UserData);
  if (recording->write_error != 0) return 0;
  errno = 0;
  const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(length), recording->output.stream);
  if (written != static_cast<size_t>(length)) recording->write_error = errno != 0 ? errno : EIO;
  return static_cast<int>(written);
}

// Whether the recording has failed: a write refused, or a giflib call that failed on its own.
bool failed(const Recording* recording) { return recording->write_error != 0 || recording->gif_error != 0; }

// Notes giflib's error when `result` is GIF_ERROR; true when the call succeeded.
bool gif_ok(Recording* recording, int result) {
  if (result == GIF_OK) return true;
  if (recording->write_error == 0 && recording->gif_error == 0) {
    recording->gif_error = recording->gif->Error != 0 ? recording->gif->Error : E_GIF_ERR_WRITE_FAILED;
  }
  return false;
}

// The cause of the recording's failure, for a message: the system's words, else giflib's.
void describe_failure(const Recording* recording, int gif_error, char* reason, int capacity) {
  if (recording->write_error != 0) {
    std::snprintf(reason, capacity, "%s", std::strerror(recording->write_error));
    return;
  }
  const char* text = GifErrorString(gif_error);
  std::snprintf(reason, capacity, "%s", text != nullptr ? text : "the GIF encoder failed");
}

// Hundredths of a second from the start to picture k, rounded to the nearest.
uint64_t hundredths_until(uint64_t picture, uint32_t pictures_per_second) {
  return (picture * HUNDREDTHS_PER_SECOND * 2 + pictures_per_second) / (uint64_t{2} * pictures_per_second);
}

// When the image that picture k belongs to starts, in hundredths: its own start, rounded, at a pace that
// gives every picture an image; faster, the start of the slot of MIN_DELAY_HUNDREDTHS it starts in.
uint64_t image_start(uint64_t picture, uint32_t pictures_per_second) {
  if (pictures_per_second <= MAX_IMAGES_PER_SECOND) return hundredths_until(picture, pictures_per_second);
  return picture * MAX_IMAGES_PER_SECOND / pictures_per_second * MIN_DELAY_HUNDREDTHS;
}

// Keeps a copy of `picture` in `held`, starting at `start`.
void hold(HeldImage* held, const ShownPicture* picture, uint64_t start) {
  held->present = true;
  held->start = start;
  std::memcpy(held->colours, picture->colours, sizeof held->colours);
  std::memcpy(held->pixels, picture->pixels, SCREEN_BYTES);
}

// A colour map over `colours` for giflib, which copies it.
struct ColourMap {
  GifColorType colours[PALETTE_ENTRIES];
  ColorMapObject map;
};

void make_colour_map(const uint8_t colours[PALETTE_ENTRIES][3], ColourMap* out) {
  for (int i = 0; i < PALETTE_ENTRIES; ++i) out->colours[i] = {colours[i][0], colours[i][1], colours[i][2]};
  out->map.ColorCount = PALETTE_ENTRIES;
  out->map.BitsPerPixel = COLOUR_BITS;
  out->map.SortFlag = false;
  out->map.Colors = out->colours;
}

// The GIF's header: the logical screen with the global colour map, then the extension that loops it.
bool put_header(Recording* recording, const uint8_t colours[PALETTE_ENTRIES][3]) {
  GifFileType* gif = recording->gif;
  ColourMap map;
  make_colour_map(colours, &map);
  EGifSetGifVersion(gif, true);  // extensions need GIF89a
  static_assert(sizeof LOOP_APPLICATION - 1 == 11, "an application block names itself in 11 bytes");
  return gif_ok(recording, EGifPutScreenDesc(gif, SCREEN_WIDTH, SCREEN_HEIGHT, COLOUR_BITS, 0, &map.map)) &&
         gif_ok(recording, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE)) &&
         gif_ok(recording, EGifPutExtensionBlock(gif, sizeof LOOP_APPLICATION - 1, LOOP_APPLICATION)) &&
         gif_ok(recording, EGifPutExtensionBlock(gif, sizeof LOOP_FOREVER, LOOP_FOREVER)) &&
         gif_ok(recording, EGifPutExtensionTrailer(gif));
}

// The part of an image to write: a rectangle of the screen, and the index that leaves a pixel as it was.
struct ImagePart {
  int left;
  int top;
  int width;
  int height;
  int transparent;  // NO_TRANSPARENT_COLOR when every pixel is written
};

// The rectangle of pixels in which `pixels` differ from the last image, and an index that none of the
// changed pixels uses, which then stands for every unchanged one. One pixel when nothing changed.
ImagePart changed_part(const Recording* recording, const uint8_t pixels[SCREEN_BYTES]) {
  const uint8_t* last = recording->last_pixels;
  int top = 0;
  while (top < SCREEN_HEIGHT && std::memcmp(pixels + top * SCREEN_WIDTH, last + top * SCREEN_WIDTH, SCREEN_WIDTH) == 0) {
    ++top;
  }
  if (top == SCREEN_HEIGHT) return {0, 0, 1, 1, NO_TRANSPARENT_COLOR};
  int bottom = SCREEN_HEIGHT - 1;
  while (std::memcmp(pixels + bottom * SCREEN_WIDTH, last + bottom * SCREEN_WIDTH, SCREEN_WIDTH) == 0) --bottom;
  int left = SCREEN_WIDTH;
  int right = -1;
  bool used[PALETTE_ENTRIES] = {};
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      const int at = y * SCREEN_WIDTH + x;
      if (pixels[at] == last[at]) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      used[pixels[at]] = true;
    }
  }
  int transparent = 0;
  while (transparent < PALETTE_ENTRIES && used[transparent]) ++transparent;
  if (transparent == PALETTE_ENTRIES) transparent = NO_TRANSPARENT_COLOR;
  return {left, top, right - left + 1, bottom - top + 1, transparent};
}

// Writes one image: its graphics control extension with `delay`, its descriptor (with a local colour map
// when `local` is not null) and the lines of `part`, unchanged pixels as its transparent index.
bool put_image(Recording* recording, const uint8_t pixels[SCREEN_BYTES], const ImagePart& part, uint16_t delay,
               const ColorMapObject* local) {
  GifFileType* gif = recording->gif;
  GraphicsControlBlock control = {};
  control.DisposalMode = DISPOSE_DO_NOT;  // each image is drawn over the ones before
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = part.transparent;
  GifByteType extension[GCE_BYTES];
  EGifGCBToExtension(&control, extension);
  if (!gif_ok(recording, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, GCE_BYTES, extension))) return false;
  // giflib keeps the last local colour map and would not free it for an image without one.
  if (local == nullptr && gif->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  if (!gif_ok(recording, EGifPutImageDesc(gif, part.left, part.top, part.width, part.height, false, local))) {
    return false;
  }
  GifPixelType line[SCREEN_WIDTH];  // giflib may rewrite the line it is given, so it gets a copy
  for (int y = part.top; y < part.top + part.height; ++y) {
    const uint8_t* now = pixels + y * SCREEN_WIDTH + part.left;
    const uint8_t* before = recording->last_pixels + y * SCREEN_WIDTH + part.left;
    for (int x = 0; x < part.width; ++x) {
      line[x] = part.transparent != NO_TRANSPARENT_COLOR && now[x] == before[x]
                    ? static_cast<GifPixelType>(part.transparent)
                    : now[x];
    }
    if (!gif_ok(recording, EGifPutLine(gif, line, part.width))) return false;
  }
  return true;
}

// Writes the picture of `colours` and `pixels` as the next image with `delay`.
bool put_picture(Recording* recording, const uint8_t (&colours)[PALETTE_ENTRIES][3], const uint8_t* pixels,
                 uint16_t delay) {
  const bool first = recording->images == 0;
  if (first) {
    std::memcpy(recording->screen_colours, colours, sizeof colours);
    if (!put_header(recording, colours)) return false;
  }
  const ImagePart whole = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, NO_TRANSPARENT_COLOR};
  bool ok = false;
  if (first || std::memcmp(colours, recording->last_colours, sizeof colours) != 0) {
    // New colours change pixels whose indices stay: the whole picture, under a map of its own if need be.
    ColourMap map;
    make_colour_map(colours, &map);
    const bool global = std::memcmp(colours, recording->screen_colours, sizeof colours) == 0;
    ok = put_image(recording, pixels, whole, delay, global ? nullptr : &map.map);
  } else {
    ok = put_image(recording, pixels, changed_part(recording, pixels), delay, nullptr);
  }
  if (!ok) return false;
  std::memcpy(recording->last_colours, colours, sizeof colours);
  std::memcpy(recording->last_pixels, pixels, SCREEN_BYTES);
  ++recording->images;
  return true;
}

// Writes the held image `held`, shown until `end` (hundredths).
bool put_held(Recording* recording, const HeldImage* held, uint64_t end) {
  return put_picture(recording, held->colours, held->pixels, static_cast<uint16_t>(end - held->start));
}

// Writes what is held back: the open image shown until the recording's true end, a last slot shorter than
// MIN_DELAY_HUNDREDTHS joined to the one before; with no picture added, `picture` alone (delay 0).
void put_last_images(Recording* recording, const ShownPicture* picture) {
  if (recording->pictures == 0) {
    put_picture(recording, picture->colours, picture->pixels, 0);
    return;
  }
  HeldImage* finished = &recording->finished;
  HeldImage* open = &recording->open;
  const uint64_t end = hundredths_until(recording->pictures, recording->pictures_per_second);
  if (finished->present && end - open->start < MIN_DELAY_HUNDREDTHS) {
    open->start = finished->start;  // the last picture is the joined slot's image
    finished->present = false;
  }
  if (finished->present && !put_held(recording, finished, open->start)) return;
  put_held(recording, open, end);
}

// recording_finish's work, before the recording is given back.
bool finish(Recording* recording, const ShownPicture* picture, char* reason, int capacity) {
  if (recording->gif == nullptr) {
    std::snprintf(reason, capacity, "the recording is not open");
    return false;
  }
  if (!failed(recording)) put_last_images(recording, picture);
  int error = 0;
  const bool closed = EGifCloseFile(recording->gif, &error) == GIF_OK;  // frees the encoder; the stream stays open
  recording->gif = nullptr;
  if (!closed && recording->gif_error == 0) recording->gif_error = error;
  if (failed(recording)) {
    describe_failure(recording, recording->gif_error, reason, capacity);
    output_abandon(&recording->output);
    return false;
  }
  if (!output_commit(&recording->output)) {
    describe_output_cause(&recording->output, reason, static_cast<size_t>(capacity));
    return false;
  }
  return true;
}

}  // namespace

bool recordings_refused(char*, int) { return false; }

Recording* recording_open(const char* name, uint32_t pictures_per_second, char* reason, int capacity) {
  Recording* recording = static_cast<Recording*>(std::calloc(1, sizeof(Recording)));
  if (recording == nullptr) {
    std::snprintf(reason, capacity, "%s", std::strerror(ENOMEM));
    return nullptr;
  }
  recording->pictures_per_second = pictures_per_second;
  if (!output_open(&recording->output, name)) {
    describe_output_cause(&recording->output, reason, static_cast<size_t>(capacity));
    std::free(recording);
    return nullptr;
  }
  int error = 0;
  recording->gif = EGifOpen(recording, write_gif_bytes, &error);
  if (recording->gif == nullptr) {
    describe_failure(recording, error, reason, capacity);
    output_abandon(&recording->output);
    std::free(recording);
    return nullptr;
  }
  return recording;
}

bool recording_add(Recording* recording, const ShownPicture* picture) {
  if (failed(recording)) return false;
  const uint64_t start = image_start(recording->pictures++, recording->pictures_per_second);
  HeldImage* open = &recording->open;
  if (open->present && open->start == start) {
    hold(open, picture, start);  // the same slot: the later picture is its image
    return true;
  }
  // A new slot: the finished image's delay is known now, and the open one is finished.
  if (recording->finished.present && !put_held(recording, &recording->finished, open->start)) return false;
  if (open->present) std::memcpy(&recording->finished, open, sizeof *open);
  hold(open, picture, start);
  return true;
}

bool recording_finish(Recording* recording, const ShownPicture* picture, char* reason, int capacity) {
  const bool finished = finish(recording, picture, reason, capacity);
  std::free(recording);
  return finished;
}

void recording_abandon(Recording* recording) {
  if (recording->gif != nullptr) {
    // Nothing more may reach the file: the trailer that closing writes goes nowhere.
    recording->write_error = recording->write_error != 0 ? recording->write_error : ECANCELED;
    EGifCloseFile(recording->gif, nullptr);
    recording->gif = nullptr;
  }
  output_abandon(&recording->output);
  std::free(recording);
}
