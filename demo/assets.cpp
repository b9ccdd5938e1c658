// Loads the demo's three data files whole, each into a heap block that lives until the program ends or
// free_assets gives it back; the sheet is checked with check_sheet before anything else is loaded.
#include "demo/assets.h"

#include <sys/stat.h>  // Required for: fstat(), to tell a folder from a file

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

DemoAssets demo_assets = {nullptr, nullptr, nullptr};

static const char* const SHEET_FILE = DATA_FILES[DATA_SHEET].name;
static const char* const BACKGROUND_FILE = DATA_FILES[DATA_BACKGROUND].name;
static const char* const PALETTE_FILE = DATA_FILES[DATA_PALETTE].name;

// Takes a block of size bytes and BLOCK_PADDING more from the heap, the padding zeroed; null (with
// *error filled) when the heap cannot supply it.
static uint8_t* take_block(int32_t size, AssetError* error) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size + BLOCK_PADDING));
  if (block == nullptr) {
    std::snprintf(error->reason, sizeof error->reason, "not enough memory for its %d bytes", static_cast<int>(size));
    return nullptr;
  }
  std::memset(block + size, 0, BLOCK_PADDING);
  return block;
}

// Refuses a block that got only `got` of its size bytes: frees it and fills *error; true when it is whole.
static bool block_is_whole(uint8_t* block, size_t got, int32_t size, AssetError* error) {
  if (got == static_cast<size_t>(size)) return true;
  std::free(block);
  std::snprintf(error->reason, sizeof error->reason, "holds %zu of its %d bytes", got, static_cast<int>(size));
  return false;
}

// Opens path (the data file `file`), takes a padded block of `size` bytes and fills it with the file's
// first `size` bytes in one read. The reasons carry the system's error text where there is one.
static uint8_t* load_block(const char* path, const char* file, int32_t size, AssetError* error) {
  error->file = file;
  error->missing = false;
  FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr) {
    error->missing = errno == ENOENT;
    std::snprintf(error->reason, sizeof error->reason, "cannot open: %s", std::strerror(errno));
    return nullptr;
  }
  // A folder opens for reading like a file; only its reads fail.
  struct stat info;
  if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(stream);
    std::snprintf(error->reason, sizeof error->reason, "is a folder");
    return nullptr;
  }
  uint8_t* block = take_block(size, error);
  if (block == nullptr) {
    std::fclose(stream);
    return nullptr;
  }
  errno = 0;
  size_t got = std::fread(block, 1, size, stream);
  const int read_error = std::ferror(stream) != 0 ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(stream);
  if (read_error != 0) {
    std::free(block);
    std::snprintf(error->reason, sizeof error->reason, "cannot read: %s", std::strerror(read_error));
    return nullptr;
  }
  return block_is_whole(block, got, size, error) ? block : nullptr;
}

// Takes a padded block of `size` bytes for the data file `file` and fills it from the length bytes at
// bytes, as load_block would from a file of that length.
static uint8_t* copy_block(const uint8_t* bytes, size_t length, const char* file, int32_t size,
                           AssetError* error) {
  error->file = file;
  uint8_t* block = take_block(size, error);
  if (block == nullptr) return nullptr;
  size_t got = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size);
  if (got != 0) std::memcpy(block, bytes, got);
  return block_is_whole(block, got, size, error) ? block : nullptr;
}

// Answers whether the loaded sheet passes check_sheet; fills *error with the failing frame otherwise.
static bool sheet_fits(const uint8_t* sheet, AssetError* error) {
  SheetProblem problem;
  if (check_sheet(sheet, SPRITE_SHEET_SIZE, &problem)) return true;
  std::snprintf(error->reason, sizeof error->reason, "frame %d is not a sprite that fits its %d bytes",
                problem.frame, static_cast<int>(problem.size));
  return false;
}

// Puts folder + "/" + name into path (ASSET_PATH_CAPACITY bytes), or name alone when folder is null;
// false, with *error filled, when it does not fit.
static bool join_path(char* path, const char* folder, const char* name, AssetError* error) {
  error->file = name;
  int written = folder == nullptr ? std::snprintf(path, ASSET_PATH_CAPACITY, "%s", name)
                                  : std::snprintf(path, ASSET_PATH_CAPACITY, "%s/%s", folder, name);
  if (written >= 0 && static_cast<size_t>(written) < ASSET_PATH_CAPACITY) return true;
  std::snprintf(error->reason, sizeof error->reason, "its folder's name is too long (at most %zu bytes in all)",
                ASSET_PATH_CAPACITY - 1);
  return false;
}

// Loads the three files from folder, or from the current folder by their bare names when folder is null.
static bool load_files(const char* folder, AssetError* error) {
  char path[ASSET_PATH_CAPACITY];
  if (!join_path(path, folder, SHEET_FILE, error)) return false;
  demo_assets.sprite_sheet = load_block(path, SHEET_FILE, SPRITE_SHEET_SIZE, error);
  if (demo_assets.sprite_sheet == nullptr || !sheet_fits(demo_assets.sprite_sheet, error)) return false;
  if (!join_path(path, folder, BACKGROUND_FILE, error)) return false;
  demo_assets.background = load_block(path, BACKGROUND_FILE, BACKGROUND_SIZE, error);
  if (demo_assets.background == nullptr) return false;
  if (!join_path(path, folder, PALETTE_FILE, error)) return false;
  demo_assets.palette = load_block(path, PALETTE_FILE, PALETTE_SIZE, error);
  return demo_assets.palette != nullptr;
}

bool load_assets(AssetError* error) { return load_files(nullptr, error); }

bool load_assets_from(const char* folder, AssetError* error) { return load_files(folder, error); }

bool load_assets_from_memory(const AssetBytes* files, AssetError* error) {
  demo_assets.sprite_sheet = copy_block(files->sprite_sheet, files->sprite_sheet_size, SHEET_FILE,
                                        SPRITE_SHEET_SIZE, error);
  if (demo_assets.sprite_sheet == nullptr || !sheet_fits(demo_assets.sprite_sheet, error)) return false;
  demo_assets.background = copy_block(files->background, files->background_size, BACKGROUND_FILE,
                                      BACKGROUND_SIZE, error);
  if (demo_assets.background == nullptr) return false;
  demo_assets.palette = copy_block(files->palette, files->palette_size, PALETTE_FILE, PALETTE_SIZE, error);
  return demo_assets.palette != nullptr;
}

void free_assets() {
  std::free(demo_assets.sprite_sheet);
  std::free(demo_assets.background);
  std::free(demo_assets.palette);
  demo_assets = DemoAssets{nullptr, nullptr, nullptr};
}
