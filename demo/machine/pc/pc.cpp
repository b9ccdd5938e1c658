// The emulated PC: mode sets, the DAC's write ports, the mouse driver's position call and the BIOS
// keyboard buffer, over the one global machine record.
#include "demo/machine/pc/pc.h"

#include <cstring>

EmulatedPc pc;

namespace {

constexpr uint8_t EGA_COLOURS[16][3] = {
    {0, 0, 0},   {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},   {42, 21, 0},   {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr uint8_t GREY_LEVELS[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

constexpr int RING_FIRST_ENTRY = 32;  // the nine hue rings follow the EGA colours and the greys
constexpr int RING_LENGTH = 24;       // hues per ring: blue, magenta, red, yellow, green, cyan and between
constexpr int RING_COUNT = 9;         // three intensities, each at three saturations
// The five levels each ring's channels step through, lowest to highest.
constexpr uint8_t RING_LEVELS[RING_COUNT][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // bright
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // dark
};

// Sets the colour of hue `step` (0 to 23) of a ring whose channels take the levels `level`.
void ring_colour(const uint8_t level[5], int step, uint8_t rgb[3]) {
  const uint8_t low = level[0];
  const uint8_t high = level[4];
  if (step <= 4) {  // blue towards magenta: red rises
    rgb[0] = level[step], rgb[1] = low, rgb[2] = high;
  } else if (step <= 8) {  // towards red: blue falls
    rgb[0] = high, rgb[1] = low, rgb[2] = level[8 - step];
  } else if (step <= 12) {  // towards yellow: green rises
    rgb[0] = high, rgb[1] = level[step - 8], rgb[2] = low;
  } else if (step <= 16) {  // towards green: red falls
    rgb[0] = level[16 - step], rgb[1] = high, rgb[2] = low;
  } else if (step <= 20) {  // towards cyan: blue rises
    rgb[0] = low, rgb[1] = high, rgb[2] = level[step - 16];
  } else {  // back towards blue: green falls
    rgb[0] = low, rgb[1] = level[24 - step], rgb[2] = high;
  }
}

// Loads the DAC with the default colours and returns its write side to entry 0, red.
void reset_dac() {
  for (int entry = 0; entry < PALETTE_ENTRIES; ++entry) vga_default_colour(entry, pc.video.dac[entry]);
  pc.video.dac_write_index = 0;
  pc.video.dac_write_phase = 0;
}

}  // namespace

void vga_default_colour(int entry, uint8_t rgb[3]) {
  if (entry < 16) {
    std::memcpy(rgb, EGA_COLOURS[entry], 3);
  } else if (entry < RING_FIRST_ENTRY) {
    rgb[0] = rgb[1] = rgb[2] = GREY_LEVELS[entry - 16];
  } else if (entry < RING_FIRST_ENTRY + RING_COUNT * RING_LENGTH) {
    const int ring = (entry - RING_FIRST_ENTRY) / RING_LENGTH;
    ring_colour(RING_LEVELS[ring], (entry - RING_FIRST_ENTRY) % RING_LENGTH, rgb);
  } else {
    rgb[0] = rgb[1] = rgb[2] = 0;
  }
}

void pc_power_on() {
  std::memset(&pc, 0, sizeof pc);
  pc.video.mode = MODE_TEXT_03H;
  reset_dac();
  pc.mouse.raw_x = MOUSE_START_X;
  pc.mouse.raw_y = MOUSE_START_Y;
}

void int10_set_mode(uint8_t mode) {
  pc.video.mode = mode;
  std::memset(pc.video.frame, 0, sizeof pc.video.frame);
  // Both modes start from the same default colours; text uses the first sixteen.
  reset_dac();
}

void port_out(uint16_t port, uint8_t value) {
  VideoState& v = pc.video;
  switch (port) {
    case PORT_DAC_WRITE_INDEX:
      v.dac_write_index = value;
      v.dac_write_phase = 0;
      break;
    case PORT_DAC_DATA:
      v.dac[v.dac_write_index][v.dac_write_phase] = value & DAC_MAX;
      if (++v.dac_write_phase == 3) {
        v.dac_write_phase = 0;
        ++v.dac_write_index;  // wraps from 255 to 0 as the 8-bit register does
      }
      break;
    default:
      break;
  }
}

void int33_get_position(uint16_t* horizontal, uint16_t* vertical) {
  const int32_t x = pc.mouse.raw_x;
  const int32_t y = pc.mouse.raw_y;
  *horizontal = static_cast<uint16_t>(x < 0 ? 0 : x > MOUSE_MAX_X ? MOUSE_MAX_X : x);
  *vertical = static_cast<uint16_t>(y < 0 ? 0 : y > MOUSE_MAX_Y ? MOUSE_MAX_Y : y);
}

bool int16_check_key(uint16_t* code) {
  if (pc.keys.count == 0) return false;
  *code = pc.keys.codes[0];
  return true;
}

bool bios_key_push(uint16_t code) {
  if (pc.keys.count == KEY_BUFFER_CAPACITY) return false;  // full: the BIOS beeps and forgets the keystroke
  pc.keys.codes[pc.keys.count++] = code;
  return true;
}
