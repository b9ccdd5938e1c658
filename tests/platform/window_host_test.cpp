// The window host's keys and its scaled picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "demo/host/native/window_host.h"
#include "demo/host/pc/pc_keys.h"

namespace {

// Checks two functions of the window host against expected values worked out in the test. Key
// presses go through pc_key_code and are compared with a table of codes. The picture test scales a
// patterned frame into a buffer filled with a marker byte, then works out each pixel again from
// its centre and compares the bytes, so a wrong sample and a stray write both show.
TEST(WindowKeys, PressesGiveThePcCodes) {
  const struct {
    SDL_Scancode scancode;
    int modifiers;
    // High byte the key's scan code, low byte its character: 0x1E61 is 1E with 'a' (61). Arrows
    // and function keys have a low byte of 0, and a modifier pressed alone gives 0 for the whole
    // code. Caps Lock and Shift together cancel out on letters, and Caps Lock leaves digits alone.
    uint16_t code;
  } cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 0x1E61},     {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},     {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
      {SDL_SCANCODE_Z, KMOD_NONE, 0x2C7A},     {SDL_SCANCODE_Q, KMOD_NONE, 0x1071},
      {SDL_SCANCODE_1, KMOD_NONE, 0x0231},     {SDL_SCANCODE_1, KMOD_SHIFT, 0x0221},
      {SDL_SCANCODE_0, KMOD_NONE, 0x0B30},     {SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B}, {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920}, {SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
      {SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000},  {SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00},
      {SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D00}, {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
      {SDL_SCANCODE_F10, KMOD_NONE, 0x4400},   {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
      {SDL_SCANCODE_X, KMOD_LALT, 0x2D00},     {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_RCTRL, KMOD_RCTRL, 0},     {SDL_SCANCODE_LALT, KMOD_LALT, 0},
      {SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, 0},   {SDL_SCANCODE_LGUI, KMOD_LGUI, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.scancode) << " mod " << c.modifiers);
    EXPECT_EQ(pc_key_code(c.scancode, c.modifiers), c.code);
  }
}

// The bytes of a `bytes_per_pixel` pixel of value `value`, as SDL keeps them.
void pixel_bytes(uint32_t value, int bytes_per_pixel, uint8_t* bytes) {
  for (int i = 0; i < bytes_per_pixel; ++i) {
    // For 0xFF5AFF00 in 4 bytes, little-endian order is 00 FF 5A FF. With fewer bytes only the low
    // end of the value is kept, so 2 bytes give 00 FF.
    const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (bytes_per_pixel - 1 - i);
    bytes[i] = static_cast<uint8_t>(value >> shift);
  }
}

TEST(WindowPicture, EachPixelShowsTheFramePixelUnderItsCentreAndNothingOutsideChanges) {
  const struct {
    int picture_width, picture_height, bytes_per_pixel;
    // The last case has height 0: no pixel lies in the area, so the whole picture must keep its
    // fill.
    WindowArea area;
  } cases[] = {
      {960, 720, 4, {0, 0, 960, 720}},   {1000, 600, 4, {100, 0, 800, 600}}, {600, 900, 2, {0, 225, 600, 450}},
      {322, 242, 3, {1, 1, 320, 240}},   {170, 130, 1, {3, 5, 160, 120}},    {641, 481, 4, {1, 0, 640, 480}},
      {4, 4, 4, {2, 1, 1, 1}},           {4, 4, 4, {1, 1, 2, 0}},
  };
  static uint8_t frame[SCREEN_BYTES];
  for (int i = 0; i < SCREEN_BYTES; ++i) {
    frame[i] = static_cast<uint8_t>((i % SCREEN_WIDTH) * 7 + (i / SCREEN_WIDTH) * 13);
  }
  uint32_t colours[PALETTE_ENTRIES];
  // The low byte is the index itself, so entries stay distinct even when a pixel keeps just one
  // byte.
  for (uint32_t i = 0; i < PALETTE_ENTRIES; ++i) colours[i] = 0xFF000000u | (i ^ 0x5A) << 16 | (255 - i) << 8 | i;
  constexpr uint8_t UNTOUCHED = 0xAB;
  constexpr int ROW_PADDING = 5;  // bytes past each row's pixels, as a surface's pitch may have
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.width << " x " << c.area.height << " at " << c.area.x << ","
                                    << c.area.y << ", " << c.bytes_per_pixel << " bytes a pixel");
    const int pitch = c.picture_width * c.bytes_per_pixel + ROW_PADDING;
    std::vector<uint8_t> picture(static_cast<size_t>(pitch) * c.picture_height, UNTOUCHED);
    scale_picture(frame, colours, c.area, picture.data(), pitch, c.bytes_per_pixel);
    int wrong = 0;
    for (int y = 0; y < c.picture_height; ++y) {
      for (int x = 0; x < c.picture_width; ++x) {
        const uint8_t* at = picture.data() + y * pitch + x * c.bytes_per_pixel;
        uint8_t want[4] = {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED};
        const int ax = x - c.area.x;
        const int ay = y - c.area.y;
        if (ax >= 0 && ax < c.area.width && ay >= 0 && ay < c.area.height) {
          // With a frame 320 wide and an area 160 wide, ax 0 gives 0.5 * 320 / 160 = 1, so odd
          // columns are shown.
          const int fx = static_cast<int>((ax + 0.5) * SCREEN_WIDTH / c.area.width);
          const int fy = static_cast<int>((ay + 0.5) * SCREEN_HEIGHT / c.area.height);
          pixel_bytes(colours[frame[fy * SCREEN_WIDTH + fx]], c.bytes_per_pixel, want);
        }
        // Every mismatch is counted, but only the first three are reported one by one.
        if (std::memcmp(at, want, c.bytes_per_pixel) != 0 && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    for (int y = 0; y < c.picture_height; ++y) {
      for (int i = c.picture_width * c.bytes_per_pixel; i < pitch; ++i) EXPECT_EQ(picture[y * pitch + i], UNTOUCHED);
    }
  }
}

}  // namespace
