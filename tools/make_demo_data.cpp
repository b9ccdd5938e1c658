// make_demo_data: draws the demo's pictures into a folder: frame0.pcx to frame9.pcx (for the
// converter), back.bin and palette.bin.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/data_files.h"
#include "demo/assets.h"
#include "tools/demo_art.h"
#include "converter/pcx_writer.h"

namespace {

// Writes size bytes of data to path; false when the file cannot be created or fully written.
bool write_block(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // A short write only clears the flag here, so the file is still closed on the way out.
  const bool written = std::fwrite(data, 1, size, file) == size;
  // fclose stands first in the && so that it runs even after a short write; its result counts
  // because buffered bytes may reach the disk only then.
  return (std::fclose(file) == 0) && written;
}

uint8_t palette[PALETTE_SIZE];
uint8_t background[BACKGROUND_SIZE];
// Shared by all frames: each pass of the loop in main must measure and write it before the next
// one paints over it.
FramePicture frame_picture;

}  // namespace

// Entry: make_demo_data <output-folder> [-v]; status 0 when every file is written, 1 otherwise, 2 on bad usage.
int main(int argc, char** argv) {
  // The argc test comes first, so argv[2] is read only when it exists; a third argument other than
  // -v ends in the usage message.
  const bool verbose = argc == 3 && std::strcmp(argv[2], "-v") == 0;
  if (argc < 2 || argc > 3 || (argc == 3 && !verbose)) {
    std::fprintf(stderr, "usage: make_demo_data <output-folder> [-v]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  // With the error_code overload a failure is reported in error instead of thrown, and a folder
  // that already exists is no failure.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "make_demo_data: cannot create the folder %s\n", folder.c_str());
    return 1;
  }

  // Filled before the loop because write_pcx puts this same palette in every frame's file;
  // palette.bin gets the 6-bit values as they are, while the PCX trailer gets them widened to 8
  // bits.
  make_palette(palette);
  make_background(background);
  const DataFileEntry& palette_file = DATA_FILES[DATA_PALETTE];
  // The length comes from the DATA_FILES entry, not the array, so it must not exceed PALETTE_SIZE.
  if (!write_block(folder + "/" + palette_file.name, palette, palette_file.size)) {
    std::fprintf(stderr, "make_demo_data: cannot write %s/%s\n", folder.c_str(), palette_file.name);
    return 1;
  }
  const DataFileEntry& background_file = DATA_FILES[DATA_BACKGROUND];
  if (!write_block(folder + "/" + background_file.name, background, background_file.size)) {
    std::fprintf(stderr, "make_demo_data: cannot write %s/%s\n", folder.c_str(), background_file.name);
    return 1;
  }

  for (int32_t frame = 0; frame < FRAME_COUNT; ++frame) {
    const FrameFit fit = paint_ring_frame(frame, &frame_picture);
    // Measured afresh from the finished pixels, so the check below doesn't rest on fit.fitted
    // alone.
    const uint64_t size = measure_sprite(frame_picture.pixels, FRAME_WIDTH, FRAME_HEIGHT);
    int32_t offset = 0;
    int32_t slot = 0;
    frame_slot(frame, &offset, &slot);
    // A misfit stops the run before this frame's file is created; files written earlier stay in
    // the folder.
    if (!fit.fitted || size != static_cast<uint64_t>(slot)) {
      std::fprintf(stderr, "make_demo_data: frame %d encodes to %llu bytes, its slot holds %d\n", frame,
                   static_cast<unsigned long long>(size), slot);
      return 1;
    }
    const std::string path = folder + "/frame" + std::to_string(frame) + ".pcx";
    if (!write_pcx(path.c_str(), frame_picture.pixels, FRAME_WIDTH, FRAME_HEIGHT, palette)) {
      std::fprintf(stderr, "make_demo_data: cannot write %s\n", path.c_str());
      return 1;
    }
    if (verbose)
      std::printf("frame%d.pcx: %dx%d, tilt %.3f, drawn %d bytes, %d rim pixels added, %d removed, sprite %llu bytes\n",
                  frame, FRAME_WIDTH, FRAME_HEIGHT, fit.pose.tilt, fit.drawn_size, fit.pixels_added,
                  fit.pixels_removed, static_cast<unsigned long long>(size));
  }
  return 0;
}
