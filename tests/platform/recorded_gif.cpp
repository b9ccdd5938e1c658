// Reads a recorded GIF whole with giflib's DGifSlurp and draws its images one over another.
#include "tests/platform/recorded_gif.h"

#include <gif_lib.h>

#include <cstring>

namespace {

// Copies a 256-entry map into `out`; false when it has another size.
bool copy_colours(const ColorMapObject* map, uint8_t out[GIF_COLOURS][3]) {
  // A null map means that the file or image has none, and it is refused like one of the wrong
  // size.
  if (map == nullptr || map->ColorCount != GIF_COLOURS) return false;
  for (int i = 0; i < GIF_COLOURS; ++i) {
    out[i][0] = map->Colors[i].Red;
    out[i][1] = map->Colors[i].Green;
    out[i][2] = map->Colors[i].Blue;
  }
  return true;
}

// Whether the extensions before an image hold the looping block with a count of 0.
bool has_loop(const SavedImage& image) {
  // The name and its data are neighbouring blocks, so the loop stops one short of the end to keep
  // i + 1 in range. The data is a 1 followed by the count, low byte first: 1, 0, 0 matches, while
  // 1, 5, 0 asks for five loops and does not.
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& name = image.ExtensionBlocks[i];
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
        std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
        data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

// Stops at the first problem, leaving in `gif` the images read so far, so its contents count only
// when the returned text is empty.
std::string read_slurped(GifFileType* file, RecordedGif* gif) {
  gif->width = file->SWidth;
  gif->height = file->SHeight;
  if (gif->width != GIF_SCREEN_WIDTH || gif->height != GIF_SCREEN_HEIGHT) return "the screen is not 320 x 200";
  gif->global_colours = copy_colours(file->SColorMap, gif->screen_colours);
  gif->loops_for_ever = file->ImageCount > 0 && has_loop(file->SavedImages[0]);
  // One screen is carried through all the images. It starts in the background index, which stays
  // wherever the first image is transparent or does not reach.
  std::vector<uint8_t> screen(GIF_SCREEN_PIXELS, static_cast<uint8_t>(file->SBackGroundColor));
  for (int k = 0; k < file->ImageCount; ++k) {
    const std::string which = "image " + std::to_string(k) + ": ";
    const SavedImage& saved = file->SavedImages[k];
    const GifImageDesc& desc = saved.ImageDesc;
    GifImage image = {};
    image.left = desc.Left;
    image.top = desc.Top;
    image.width = desc.Width;
    image.height = desc.Height;
    // This must come before the drawing loop, whose writes into `screen` have no bounds check of
    // their own. Left 300 with width 20 just fits; width 21 is refused.
    if (desc.Left < 0 || desc.Top < 0 || desc.Width < 1 || desc.Height < 1 ||
        desc.Left + desc.Width > GIF_SCREEN_WIDTH || desc.Top + desc.Height > GIF_SCREEN_HEIGHT) {
      return which + "lies outside the screen";
    }
    if (desc.Interlace) return which + "is interlaced";
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(file, k, &control) != GIF_OK) return which + "has no graphics control extension";
    // Other disposal modes change the screen after an image is shown, which the single running
    // screen does not model.
    if (control.DisposalMode != DISPOSAL_UNSPECIFIED && control.DisposalMode != DISPOSE_DO_NOT) {
      return which + "is disposed of";
    }
    image.delay = control.DelayTime;
    image.transparent = control.TransparentColor;
    image.local_colours = desc.ColorMap != nullptr;
    if (!copy_colours(image.local_colours ? desc.ColorMap : file->SColorMap, image.colours)) {
      return which + "has no map of 256 colours";
    }
    const bool whole = desc.Width == GIF_SCREEN_WIDTH && desc.Height == GIF_SCREEN_HEIGHT &&
                       image.transparent == NO_TRANSPARENT_COLOR;
    // The test of k comes first because `images` is empty for image 0 and back() would be invalid.
    if (k > 0 && !whole && std::memcmp(image.colours, gif->images.back().colours, sizeof image.colours) != 0) {
      return which + "changes the colours over part of the screen";
    }
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const uint8_t index = saved.RasterBits[y * desc.Width + x];
        // With no transparent index the field holds -1, which no 8-bit index equals, so every
        // pixel is drawn.
        if (index == image.transparent) continue;
        // The raster holds only the image's own rectangle. For an image at left 10, top 5, its
        // pixel (2, 1) goes to 6 * 320 + 12 = 1932.
        screen[(desc.Top + y) * GIF_SCREEN_WIDTH + desc.Left + x] = index;
      }
    }
    // A copy, since the next image draws on over the same running screen.
    image.screen = screen;
    gif->images.push_back(std::move(image));
  }
  return "";
}

// giflib's words for `error`.
std::string gif_words(int error) {
  // giflib returns null for a code it has no text for, and a string cannot be built from null.
  const char* text = GifErrorString(error);
  return text != nullptr ? text : "giflib error " + std::to_string(error);
}

}  // namespace

std::string read_recorded_gif(const std::string& path, RecordedGif* gif) {
  *gif = RecordedGif{};
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (file == nullptr) return path + ": " + gif_words(error);
  std::string problem;
  if (DGifSlurp(file) != GIF_OK) {
    // Read before the close below, which frees `file` along with its error code and saved images.
    problem = path + ": " + gif_words(file->Error);
  } else {
    problem = read_slurped(file, gif);
  }
  DGifCloseFile(file, &error);
  return problem;
}
