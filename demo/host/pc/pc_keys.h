// The keys of the PC's US keyboard that the hosts take in: each key's USB HID usage (SDL's scancode), its
// name as the page's KeyboardEvent.code gives it, and the 16-bit word the BIOS keyboard buffer holds for it.
#pragma once

#include <cstdint>

// A key: where the hosts find it, its BIOS scan code and its characters unshifted and shifted (0 for none).
struct PcKey {
  uint16_t usage;        // USB HID usage id on the keyboard page, which SDL's scancodes are
  const char* dom_code;  // KeyboardEvent.code
  uint8_t scan;
  char plain;
  char shifted;
};

extern const PcKey PC_KEYS[];
extern const int PC_KEY_COUNT;

// The modifiers held with a key, as bits of pc_key_word's `modifiers`.
constexpr unsigned PC_KEY_SHIFT = 1;
constexpr unsigned PC_KEY_CTRL = 2;
constexpr unsigned PC_KEY_ALT = 4;
constexpr unsigned PC_KEY_CAPS = 8;  // Caps Lock is on

// The key with HID usage `usage`, or the key KeyboardEvent.code names `code`; null for a key not in the table.
const PcKey* pc_key_for_usage(int usage);
const PcKey* pc_key_for_dom_code(const char* code);

// The BIOS word (scan code high, character low) for `key` pressed under `modifiers`: Alt gives the scan
// code alone, Ctrl a letter's control character, Caps Lock turns letters to capitals and back under Shift;
// 0 for a null key.
uint16_t pc_key_word(const PcKey* key, unsigned modifiers);
