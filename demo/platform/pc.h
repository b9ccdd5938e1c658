// The emulated PC behind the display and input services: video mode, mode-13h frame, text screen,
// VGA DAC ports, the mouse driver's position call and the BIOS keyboard buffer, as one global record.
#pragma once

#include <cstdint>

#include "demo/screen.h"

// Video modes of the BIOS mode set (int 10h, ah=00h).
constexpr uint8_t MODE_TEXT_03H = 0x03;      // 80 x 25 colour text
constexpr uint8_t MODE_GRAPHICS_13H = 0x13;  // 320 x 200, 256 colours
constexpr uint8_t MODE_KEEP_MEMORY = 0x80;   // top bit of the mode number: leave display memory as it is

// VGA DAC ports.
constexpr uint16_t PORT_DAC_READ_INDEX = 0x3C7;   // write: entry to read next; read: DAC state
constexpr uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;  // write: entry to write next; read: that entry
constexpr uint16_t PORT_DAC_DATA = 0x3C9;         // red, green, blue of the entry in turn

constexpr int DAC_ENTRIES = 256;       // colours in the DAC
constexpr uint8_t DAC_MASK = 0x3F;     // the DAC keeps the low six bits of each intensity
constexpr uint8_t FLOATING_BUS = 0xFF; // what a read of a port with nothing behind it returns

// Text screen of mode 03h: char in the low byte, attribute in the high byte of each cell.
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_CELLS = TEXT_COLUMNS * TEXT_ROWS;
constexpr uint16_t TEXT_BLANK_CELL = 0x0720;  // a space, light grey on black

// Mouse driver position range in modes 03h and 13h (int 33h, ax=0003h).
constexpr uint16_t MOUSE_MAX_X = 639;
constexpr uint16_t MOUSE_MAX_Y = 199;
constexpr int32_t MOUSE_START_X = 320;  // where the driver puts the pointer at power-on: the centre
constexpr int32_t MOUSE_START_Y = 100;

// BIOS keyboard buffer: 16 slots of 16-bit codes (scan code high, character low); one slot stays empty.
constexpr int KEY_BUFFER_SLOTS = 16;
constexpr int KEY_BUFFER_CAPACITY = KEY_BUFFER_SLOTS - 1;  // 15 keystrokes wait at most
constexpr uint16_t KEY_ESC = 0x011B;

// Port writes remembered for inspection, the first ones since the log was last cleared.
constexpr int PORT_LOG_CAPACITY = 1024;

// The video adapter: mode, display memory and the DAC with its port state.
struct VideoState {
  uint8_t mode;                       // current mode, MODE_TEXT_03H or MODE_GRAPHICS_13H
  uint8_t frame[FRAME_BYTES];         // mode-13h frame at A000h, 320 bytes per line
  uint16_t text[TEXT_CELLS];          // mode-03h screen at B800h, row after row
  uint8_t dac[DAC_ENTRIES][3];        // red, green, blue per entry, 0 to 63
  uint8_t dac_write_index;            // entry that the next data write goes to
  uint8_t dac_write_phase;            // 0 red, 1 green, 2 blue
  uint8_t dac_read_index;             // entry that the next data read comes from
  uint8_t dac_read_phase;             // 0 red, 1 green, 2 blue
  bool dac_reading;                   // the index port last written was the read index
};

// The mouse as the driver sees it: the raw position set by the host, not yet clamped.
struct MouseState {
  int32_t raw_x;     // horizontal, driver units (two per mode-13h pixel)
  int32_t raw_y;     // vertical, driver units (one per line)
  uint16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
};

// The BIOS keyboard buffer as a ring: head is the oldest keystroke, tail the next free slot.
struct KeyBuffer {
  uint16_t slots[KEY_BUFFER_SLOTS];
  uint8_t head;
  uint8_t tail;
  uint32_t dropped;  // keystrokes refused because the buffer was full
};

// One write to an I/O port.
struct PortWrite {
  uint16_t port;
  uint8_t value;
};

// The whole emulated machine.
struct EmulatedPc {
  VideoState video;
  MouseState mouse;
  KeyBuffer keys;
  PortWrite port_log[PORT_LOG_CAPACITY];  // the first writes since pc_clear_port_log
  uint32_t port_write_count;              // all writes since then, logged or not
};

// All zero until pc_power_on: nothing starts the machine on its own.
extern EmulatedPc pc;

// Puts the machine in its power-on state: text mode, default colours, empty buffers, mouse centred.
// Whoever starts the machine calls it before the services: host_open in the program, and the tests,
// the bench and the fuzz targets that rely on the powered-on state.
void pc_power_on();
// Forgets the logged port writes.
void pc_clear_port_log();

// Fills `rgb` with the DAC's default colour for `entry` (16 EGA colours, 16 greys, 9 hue rings, 8 black).
void vga_default_colour(int entry, uint8_t rgb[3]);

// int 10h, ah=00h: sets `mode`; clears the display unless MODE_KEEP_MEMORY is set; resets the DAC.
// A mode other than 03h and 13h is ignored, as an adapter without it does.
void int10_set_mode(uint8_t mode);

// out dx, al: a write of `value` to `port`; the DAC ports act, every write is logged.
void port_out(uint16_t port, uint8_t value);
// in al, dx: a read of `port`; 3C9h gives the next DAC intensity, 3C8h the write index, 3C7h the DAC state.
uint8_t port_in(uint16_t port);

// int 33h, ax=0003h: buttons, horizontal 0 to MOUSE_MAX_X and vertical 0 to MOUSE_MAX_Y, clamped.
void int33_get_position(uint16_t* buttons, uint16_t* horizontal, uint16_t* vertical);

// int 16h, ah=01h: true and the oldest waiting code in `code` when a keystroke waits; never removes it.
bool int16_check_key(uint16_t* code);
// int 16h, ah=00h without the wait: true and the oldest code, removed; false when the buffer is empty.
bool int16_read_key(uint16_t* code);
// The keyboard interrupt's side: stores `code`; false (and dropped) when 15 keystrokes already wait.
bool bios_key_push(uint16_t code);
// Keystrokes waiting in the buffer.
int bios_key_count();

// A DAC intensity as the monitor shows it in 8 bits: the low six bits widened, 63 giving 255.
constexpr uint8_t dac_to_8_bits(uint8_t intensity) {
  const uint8_t v = intensity & DAC_MASK;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}
