// The demo's data made from pictures, checked and written (see demo_data.h).
#include "skipsprite/demo_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/sheet_assembly.h"
#include "common/sprite_format.h"

// The value of one hexadecimal digit, or -1.
static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_colour_text(const char* text, SeeThroughColour* colour) {
  if (text[0] != '#' || std::strlen(text) != 7) return false;
  for (int channel = 0; channel < 3; ++channel) {
    const int high = hex_digit(text[1 + 2 * channel]);
    const int low = hex_digit(text[2 + 2 * channel]);
    if (high < 0 || low < 0) return false;
    colour->rgb[channel] = static_cast<uint8_t>(high * 16 + low);
  }
  colour->given = true;
  return true;
}

int lay_frames(const IndexedImage frames[FRAME_COUNT], uint8_t* sheet, FrameProblem problems[FRAME_COUNT]) {
  uint8_t* sprites[FRAME_COUNT] = {};
  int32_t sizes[FRAME_COUNT] = {};
  int misfit_count = 0;
  int k = 0;
  for (; k < FRAME_COUNT; ++k) {
    const IndexedImage* frame = &frames[k];
    sprites[k] = static_cast<uint8_t*>(std::malloc(sprite_capacity(frame->width, frame->height)));
    if (sprites[k] == nullptr) break;
    // Frames of at most 255 x 255 pixels never need more than MAX_ROW_RUNS runs in a row.
    sizes[k] = static_cast<int32_t>(encode_sprite(frame->pixels, frame->width, frame->height, sprites[k]));
  }
  const bool encoded = k == FRAME_COUNT;
  if (encoded) misfit_count = assemble_sheet(sprites, sizes, sheet, problems);
  for (int i = 0; i < FRAME_COUNT; ++i) std::free(sprites[i]);
  return encoded ? misfit_count : -1;
}

// The bytes of each file of DATA_FILES, of its size there.
static const uint8_t* file_bytes(const DemoData* data, int file, uint32_t* size) {
  *size = static_cast<uint32_t>(DATA_FILES[file].size);
  switch (file) {
    case DATA_SHEET: return data->sheet;
    case DATA_BACKGROUND: return data->back;
    default: return data->palette;
  }
}

// The folder that holds `folder` (trailing '/'s aside) into `parent`: the part before its last '/', or the
// current folder's path (or ".") for a name without one.
static void parent_folder(const char* folder, char parent[OUTPUT_PATH_CAPACITY]) {
  size_t length = std::strlen(folder);
  while (length > 1 && folder[length - 1] == '/') --length;
  while (length > 0 && folder[length - 1] != '/') --length;
  if (length == 0) {
    if (getcwd(parent, OUTPUT_PATH_CAPACITY) == nullptr) std::strcpy(parent, ".");
    return;
  }
  while (length > 1 && folder[length - 1] == '/') --length;
  std::memcpy(parent, folder, length);
  parent[length] = '\0';
}

// Makes `folder` when it does not exist; *made says whether it was made here. False with the failure
// filled when it cannot be made or is not a folder.
static bool make_folder(const char* folder, bool* made, DataWriteFailure* failure) {
  *made = false;
  struct stat status;
  if (stat(folder, &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    failure->error = ENOTDIR;
  } else if (errno != ENOENT) {
    failure->error = errno;
  } else if (mkdir(folder, 0777) == 0) {
    *made = true;
    return true;
  } else {
    failure->error = errno;
    failure->parent_refused = errno == EACCES || errno == EROFS;
    if (failure->parent_refused) parent_folder(folder, failure->parent);
  }
  failure->folder = true;
  std::snprintf(failure->name, sizeof failure->name, "%s", folder);
  return false;
}

bool write_demo_data(const char* folder, const DemoData* data, DataWriteFailure* failure) {
  *failure = DataWriteFailure{};
  char names[DATA_FILE_COUNT][OUTPUT_PATH_CAPACITY];
  const size_t length = std::strlen(folder);
  const char* separator = length > 0 && folder[length - 1] == '/' ? "" : "/";
  for (int file = 0; file < DATA_FILE_COUNT; ++file) {
    const int written = std::snprintf(names[file], sizeof names[file], "%s%s%s", folder, separator,
                                      DATA_FILES[file].name);
    if (written < 0 || written >= OUTPUT_PATH_CAPACITY) {
      failure->folder = true;
      failure->error = ENAMETOOLONG;
      std::snprintf(failure->name, sizeof failure->name, "%s", folder);
      return false;
    }
  }
  bool made = false;
  if (!make_folder(folder, &made, failure)) return false;

  // All three are opened and written, and each stream flushed, before any is put in place.
  OutputFile outputs[DATA_FILE_COUNT];
  int opened = 0;
  int failed = -1;
  for (int file = 0; file < DATA_FILE_COUNT && failed < 0; ++file) {
    OutputFile* output = &outputs[file];
    if (!output_open(output, names[file])) {
      failed = file;
      break;
    }
    opened = file + 1;
    uint32_t size = 0;
    const uint8_t* bytes = file_bytes(data, file, &size);
    if (std::fwrite(bytes, 1, size, output->stream) != size || std::fflush(output->stream) != 0) {
      output->failure = OUTPUT_CANNOT_WRITE;
      output->error = errno;
      failed = file;
    }
  }
  if (failed >= 0) {
    failure->output = outputs[failed];
    std::snprintf(failure->name, sizeof failure->name, "%s", names[failed]);
    for (int file = 0; file < opened; ++file) output_abandon(&outputs[file]);
    if (made) rmdir(folder);
    return false;
  }
  // A failure here, once an earlier file has been renamed into place, is the one window left in which
  // the folder holds some new files beside old ones: the rest are abandoned and the failure reported.
  for (int file = 0; file < DATA_FILE_COUNT; ++file) {
    if (output_commit(&outputs[file])) continue;
    failure->output = outputs[file];
    std::snprintf(failure->name, sizeof failure->name, "%s", names[file]);
    for (int rest = file + 1; rest < DATA_FILE_COUNT; ++rest) output_abandon(&outputs[rest]);
    if (made && file == 0) rmdir(folder);
    return false;
  }
  return true;
}
