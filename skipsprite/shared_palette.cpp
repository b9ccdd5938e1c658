// One palette for the background and the ten frames (see shared_palette.h): the pictures' colours counted
// at 6 bits a channel, kept or reduced by libimagequant, and every pixel mapped to its nearest entry.
#include "skipsprite/shared_palette.h"

#include <libimagequant.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t SIX_BIT_COLOURS = 1 << 18;  // red, green and blue of 6 bits: the DAC's colours
constexpr uint8_t OPAQUE_FROM = 128;          // a frame pixel of alpha below this is see-through
constexpr int32_t MAX_SIDE = 65535;           // an indexed picture's sides are 16 bits
// libimagequant sizes its colour table by the square of its first call's colour count, which for tens of
// thousands of colours reserves gigabytes (and overflows past 65,535). A first call of at most this many
// colours gives its largest table (24,019 buckets, the one that many colours would choose) at about 2 MB;
// the rest follow in a second call, into the same table, so the palette is the same as from one call.
constexpr int FIRST_HISTOGRAM_COLOURS = 1100;

// The tables of one run, each a heap block indexed by a colour's 6-bit key (red << 12 | green << 6 | blue).
struct ColourTables {
  uint32_t* background_counts;  // pixels of each colour in the background
  uint32_t* frame_counts;       // opaque pixels of each colour in the ten frames together
  uint8_t* entry_of;            // the palette entry each colour present maps to
};

int32_t six_bit_key(const uint8_t* pixel) {
  return dac_from_8_bits(pixel[0]) << 12 | dac_from_8_bits(pixel[1]) << 6 | dac_from_8_bits(pixel[2]);
}

int six_bit_channel(int32_t key, int c) { return (key >> (12 - 6 * c)) & DAC_MAX; }

bool see_through_pixel(const uint8_t* pixel, const SeeThroughColour* see_through) {
  if (pixel[3] < OPAQUE_FROM) return true;
  return see_through != nullptr && see_through->given && pixel[0] == see_through->rgb[0] &&
         pixel[1] == see_through->rgb[1] && pixel[2] == see_through->rgb[2];
}

uint64_t pixel_count(const RgbaPicture* picture) {
  if (picture->rgba == nullptr) return 0;
  return static_cast<uint64_t>(picture->width) * picture->height;
}

void free_tables(ColourTables* tables) {
  std::free(tables->background_counts);
  std::free(tables->frame_counts);
  std::free(tables->entry_of);
}

// Counts the background's pixels (its alpha ignored: each pixel's colour taken as stored, not composited,
// so that a 256-colour background read with a see-through index keeps the look of its palette) and the
// frames' opaque pixels; returns the number of distinct colours among them.
int32_t count_colours(const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT],
                      const SeeThroughColour* see_through, ColourTables* tables) {
  const uint64_t back_pixels = pixel_count(background);
  for (uint64_t i = 0; i < back_pixels; ++i) ++tables->background_counts[six_bit_key(background->rgba + 4 * i)];
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const uint64_t pixels = pixel_count(&frames[k]);
    for (uint64_t i = 0; i < pixels; ++i) {
      const uint8_t* pixel = frames[k].rgba + 4 * i;
      if (!see_through_pixel(pixel, see_through)) ++tables->frame_counts[six_bit_key(pixel)];
    }
  }
  int32_t found = 0;
  for (int32_t key = 0; key < SIX_BIT_COLOURS; ++key)
    if (tables->background_counts[key] != 0 || tables->frame_counts[key] != 0) ++found;
  return found;
}

// Every colour its own entry, in the order of their keys.
void keep_every_colour(const ColourTables* tables, SharedPalette* palette) {
  int entry = 0;
  for (int32_t key = 0; key < SIX_BIT_COLOURS; ++key) {
    if (tables->background_counts[key] == 0 && tables->frame_counts[key] == 0) continue;
    for (int c = 0; c < 3; ++c) palette->dac[3 * entry + c] = static_cast<uint8_t>(six_bit_channel(key, c));
    tables->entry_of[key] = static_cast<uint8_t>(entry);
    ++entry;
  }
}

// How much each frame pixel counts in the reduction: the frames together weigh as much as the
// background, so that a few thousand frame pixels are not outvoted by a 64,000-pixel photo; never less
// than a background pixel.
double frame_weight(const ColourTables* tables) {
  uint64_t back_total = 0;
  uint64_t frame_total = 0;
  for (int32_t key = 0; key < SIX_BIT_COLOURS; ++key) {
    back_total += tables->background_counts[key];
    frame_total += tables->frame_counts[key];
  }
  if (frame_total == 0 || back_total <= frame_total) return 1.0;
  return static_cast<double>(back_total) / static_cast<double>(frame_total);
}

// Reduces the colours present to at most SHARED_COLOURS entries with libimagequant's histogram, each
// colour given as its 6-bit value widened, and posterized to 6 bits so that every entry is a DAC colour.
bool reduce_colours(const ColourTables* tables, int32_t found, bool weigh_frames, SharedPalette* palette,
                    int* entries, char* reason, int capacity) {
  liq_histogram_entry* histogram =
      static_cast<liq_histogram_entry*>(std::malloc(sizeof(liq_histogram_entry) * static_cast<size_t>(found)));
  if (histogram == nullptr) {
    std::snprintf(reason, capacity, "no memory for the pictures' %d colours", found);
    return false;
  }
  const double weight = weigh_frames ? frame_weight(tables) : 1.0;
  int n = 0;
  for (int32_t key = 0; key < SIX_BIT_COLOURS; ++key) {
    const uint32_t back = tables->background_counts[key];
    const uint32_t frame = tables->frame_counts[key];
    if (back == 0 && frame == 0) continue;
    const double count = static_cast<double>(back) + static_cast<double>(frame) * weight + 0.5;
    histogram[n].color.r = dac_to_8_bits(static_cast<uint8_t>(six_bit_channel(key, 0)));
    histogram[n].color.g = dac_to_8_bits(static_cast<uint8_t>(six_bit_channel(key, 1)));
    histogram[n].color.b = dac_to_8_bits(static_cast<uint8_t>(six_bit_channel(key, 2)));
    histogram[n].color.a = 255;
    histogram[n].count = count >= static_cast<double>(UINT_MAX / 2) ? UINT_MAX / 2 : static_cast<unsigned>(count);
    ++n;
  }

  bool made = false;
  liq_attr* attr = liq_attr_create();
  liq_histogram* hist = attr != nullptr ? liq_histogram_create(attr) : nullptr;
  liq_result* result = nullptr;
  if (attr == nullptr || hist == nullptr) {
    std::snprintf(reason, capacity, "no memory for the colour reduction");
  } else {
    liq_error error = liq_set_max_colors(attr, SHARED_COLOURS);
    if (error == LIQ_OK) error = liq_set_min_posterization(attr, 2);
    const int first = n < FIRST_HISTOGRAM_COLOURS ? n : FIRST_HISTOGRAM_COLOURS;
    if (error == LIQ_OK) error = liq_histogram_add_colors(hist, attr, histogram, first, 0);
    if (error == LIQ_OK && n > first) error = liq_histogram_add_colors(hist, attr, histogram + first, n - first, 0);
    if (error == LIQ_OK) error = liq_histogram_quantize(hist, attr, &result);
    if (error != LIQ_OK) {
      std::snprintf(reason, capacity, "the colour reduction failed (libimagequant error %d)", static_cast<int>(error));
    } else {
      const liq_palette* reduced = liq_get_palette(result);
      *entries = static_cast<int>(reduced->count) < SHARED_COLOURS ? static_cast<int>(reduced->count) : SHARED_COLOURS;
      // The entries in the order of their 6-bit keys: libimagequant orders entries of equal weight as
      // the C library's qsort leaves them, which differs between C libraries.
      int32_t keys[SHARED_COLOURS];
      for (int e = 0; e < *entries; ++e) {
        const uint8_t rgb[3] = {reduced->entries[e].r, reduced->entries[e].g, reduced->entries[e].b};
        keys[e] = six_bit_key(rgb);
      }
      std::sort(keys, keys + *entries);
      for (int e = 0; e < *entries; ++e) {
        for (int c = 0; c < 3; ++c) palette->dac[3 * e + c] = static_cast<uint8_t>(six_bit_channel(keys[e], c));
      }
      made = *entries > 0;
      if (!made) std::snprintf(reason, capacity, "the colour reduction gave no colour");
    }
  }
  if (result != nullptr) liq_result_destroy(result);
  if (hist != nullptr) liq_histogram_destroy(hist);
  if (attr != nullptr) liq_attr_destroy(attr);
  std::free(histogram);
  return made;
}

// Maps each colour present to its nearest of the first `entries` entries, by squared distance in 6-bit
// space, the lowest entry on a tie. No dithering anywhere: a frame's runs stay those of its drawing, and
// each background pixel lands as near its own colour as the palette allows.
void map_to_nearest(ColourTables* tables, const SharedPalette* palette, int entries) {
  for (int32_t key = 0; key < SIX_BIT_COLOURS; ++key) {
    if (tables->background_counts[key] == 0 && tables->frame_counts[key] == 0) continue;
    int best = 0;
    int32_t best_distance = INT32_MAX;
    for (int e = 0; e < entries && best_distance != 0; ++e) {
      int32_t distance = 0;
      for (int c = 0; c < 3; ++c) {
        const int32_t d = six_bit_channel(key, c) - palette->dac[3 * e + c];
        distance += d * d;
      }
      if (distance < best_distance) {
        best_distance = distance;
        best = e;
      }
    }
    tables->entry_of[key] = static_cast<uint8_t>(best);
  }
}

// A new block of the picture's indices through entry_of; see-through frame pixels get TRANSPARENT_INDEX.
bool index_picture(const RgbaPicture* picture, bool is_frame, const SeeThroughColour* see_through,
                   const ColourTables* tables, IndexedImage* out) {
  const uint64_t pixels = pixel_count(picture);
  out->pixels = static_cast<uint8_t*>(std::malloc(pixels == 0 ? 1 : pixels));
  if (out->pixels == nullptr) return false;
  out->width = static_cast<uint16_t>(pixels == 0 ? 0 : picture->width);
  out->height = static_cast<uint16_t>(pixels == 0 ? 0 : picture->height);
  for (uint64_t i = 0; i < pixels; ++i) {
    const uint8_t* pixel = picture->rgba + 4 * i;
    out->pixels[i] = is_frame && see_through_pixel(pixel, see_through) ? TRANSPARENT_INDEX
                                                                       : tables->entry_of[six_bit_key(pixel)];
  }
  return true;
}

bool too_large(const RgbaPicture* picture) { return picture->width > MAX_SIDE || picture->height > MAX_SIDE; }

}  // namespace

bool frame_pixel_see_through(const uint8_t* pixel, const SeeThroughColour* see_through) {
  return see_through_pixel(pixel, see_through);
}

bool make_shared_palette_weighed(const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT],
                                 const SeeThroughColour* see_through, bool weigh_frames, SharedPalette* palette,
                                 IndexedImage* back, IndexedImage frames_out[FRAME_COUNT], char* reason,
                                 int capacity) {
  *back = IndexedImage{};
  for (int k = 0; k < FRAME_COUNT; ++k) frames_out[k] = IndexedImage{};
  std::memset(palette, 0, sizeof *palette);
  bool large = too_large(background);
  for (int k = 0; k < FRAME_COUNT; ++k) large = large || too_large(&frames[k]);
  if (large) {
    std::snprintf(reason, capacity, "a picture has a side of more than %d pixels", static_cast<int>(MAX_SIDE));
    return false;
  }

  ColourTables tables;
  tables.background_counts = static_cast<uint32_t*>(std::calloc(SIX_BIT_COLOURS, sizeof(uint32_t)));
  tables.frame_counts = static_cast<uint32_t*>(std::calloc(SIX_BIT_COLOURS, sizeof(uint32_t)));
  tables.entry_of = static_cast<uint8_t*>(std::calloc(SIX_BIT_COLOURS, 1));
  if (tables.background_counts == nullptr || tables.frame_counts == nullptr || tables.entry_of == nullptr) {
    free_tables(&tables);
    std::snprintf(reason, capacity, "no memory for the table of colours");
    return false;
  }

  palette->colours_found = count_colours(background, frames, see_through, &tables);
  palette->reduced = palette->colours_found > SHARED_COLOURS;
  if (!palette->reduced) {
    keep_every_colour(&tables, palette);
  } else {
    int entries = 0;
    if (!reduce_colours(&tables, palette->colours_found, weigh_frames, palette, &entries, reason, capacity)) {
      free_tables(&tables);
      return false;
    }
    map_to_nearest(&tables, palette, entries);
  }
  // Entry 255 is never shown: black, like the entries no colour took.

  bool indexed = index_picture(background, false, see_through, &tables, back);
  for (int k = 0; k < FRAME_COUNT && indexed; ++k)
    indexed = index_picture(&frames[k], true, see_through, &tables, &frames_out[k]);
  free_tables(&tables);
  if (!indexed) {
    free_indexed_image(back);
    for (int k = 0; k < FRAME_COUNT; ++k) free_indexed_image(&frames_out[k]);
    std::snprintf(reason, capacity, "no memory for the pictures' indices");
    return false;
  }
  return true;
}

bool make_shared_palette(const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT],
                         const SeeThroughColour* see_through, SharedPalette* palette, IndexedImage* back,
                         IndexedImage frames_out[FRAME_COUNT], char* reason, int capacity) {
  return make_shared_palette_weighed(background, frames, see_through, true, palette, back, frames_out, reason,
                                     capacity);
}
