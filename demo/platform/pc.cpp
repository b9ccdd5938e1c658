// The emulated PC: mode sets, the DAC port state machine, the mouse driver's position call and
// the BIOS keyboard buffer, over the one global machine record.
#include "demo/platform/pc.h"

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

// Loads the DAC with the default colours and returns its ports to their reset state.
void reset_dac() {
  for (int entry = 0; entry < DAC_ENTRIES; ++entry) vga_default_colour(entry, pc.video.dac[entry]);
  pc.video.dac_write_index = 0;
  pc.video.dac_write_phase = 0;
  pc.video.dac_read_index = 0;
  pc.video.dac_read_phase = 0;
  pc.video.dac_reading = false;
}

// Clears both the graphics frame and the text screen.
void clear_display() {
  std::memset(pc.video.frame, 0, sizeof pc.video.frame);
  for (uint16_t& cell : pc.video.text) cell = TEXT_BLANK_CELL;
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
  clear_display();
  reset_dac();
  pc.mouse.raw_x = MOUSE_START_X;
  pc.mouse.raw_y = MOUSE_START_Y;
}

void pc_clear_port_log() { pc.port_write_count = 0; }

void int10_set_mode(uint8_t mode) {
  const uint8_t number = mode & ~MODE_KEEP_MEMORY;
  if (number != MODE_TEXT_03H && number != MODE_GRAPHICS_13H) return;
  pc.video.mode = number;
  if ((mode & MODE_KEEP_MEMORY) == 0) clear_display();
  // Both modes start from the same default colours; text uses the first sixteen.
  reset_dac();
}

void port_out(uint16_t port, uint8_t value) {
  if (pc.port_write_count < PORT_LOG_CAPACITY) pc.port_log[pc.port_write_count] = {port, value};
  if (pc.port_write_count < UINT32_MAX) ++pc.port_write_count;

  VideoState& v = pc.video;
  switch (port) {
    case PORT_DAC_WRITE_INDEX:
      v.dac_write_index = value;
      v.dac_write_phase = 0;
      v.dac_reading = false;
      break;
    case PORT_DAC_READ_INDEX:
      v.dac_read_index = value;
      v.dac_read_phase = 0;
      v.dac_reading = true;
      break;
    case PORT_DAC_DATA:
      v.dac[v.dac_write_index][v.dac_write_phase] = value & DAC_MASK;
      if (++v.dac_write_phase == 3) {
        v.dac_write_phase = 0;
        ++v.dac_write_index;  // wraps from 255 to 0 as the 8-bit register does
      }
      break;
    default:
      break;
  }
}

uint8_t port_in(uint16_t port) {
  VideoState& v = pc.video;
  switch (port) {
    case PORT_DAC_DATA: {
      const uint8_t value = v.dac[v.dac_read_index][v.dac_read_phase];
      if (++v.dac_read_phase == 3) {
        v.dac_read_phase = 0;
        ++v.dac_read_index;
      }
      return value;
    }
    case PORT_DAC_WRITE_INDEX:
      return v.dac_write_index;
    case PORT_DAC_READ_INDEX:
      return v.dac_reading ? 0x03 : 0x00;  // 3: read mode, 0: write mode
    default:
      return FLOATING_BUS;
  }
}

void int33_get_position(uint16_t* buttons, uint16_t* horizontal, uint16_t* vertical) {
  const int32_t x = pc.mouse.raw_x;
  const int32_t y = pc.mouse.raw_y;
  *buttons = pc.mouse.buttons;
  *horizontal = static_cast<uint16_t>(x < 0 ? 0 : x > MOUSE_MAX_X ? MOUSE_MAX_X : x);
  *vertical = static_cast<uint16_t>(y < 0 ? 0 : y > MOUSE_MAX_Y ? MOUSE_MAX_Y : y);
}

bool int16_check_key(uint16_t* code) {
  if (pc.keys.head == pc.keys.tail) return false;
  *code = pc.keys.slots[pc.keys.head];
  return true;
}

bool int16_read_key(uint16_t* code) {
  if (!int16_check_key(code)) return false;
  pc.keys.head = static_cast<uint8_t>((pc.keys.head + 1) % KEY_BUFFER_SLOTS);
  return true;
}

bool bios_key_push(uint16_t code) {
  const uint8_t next = static_cast<uint8_t>((pc.keys.tail + 1) % KEY_BUFFER_SLOTS);
  if (next == pc.keys.head) {  // full: the BIOS beeps and forgets the keystroke
    ++pc.keys.dropped;
    return false;
  }
  pc.keys.slots[pc.keys.tail] = code;
  pc.keys.tail = next;
  return true;
}

int bios_key_count() { return (pc.keys.tail - pc.keys.head + KEY_BUFFER_SLOTS) % KEY_BUFFER_SLOTS; }
