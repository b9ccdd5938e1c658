// The PC keyboard's table, and the BIOS word of a key under its modifiers.
#include "demo/host/pc/pc_keys.h"

#include <cstring>
#include <iterator>

// Turns a key event into a BIOS keyboard word in two steps. A host finds the key's row by usage
// number or by code string, then passes that row with the modifier bits to pc_key_word. A failed
// lookup needs no check in between, since its null becomes the word 0. The table is constant, so
// the row pointers stay valid for the whole run.
const PcKey PC_KEYS[] = {
    {4, "KeyA", 0x1E, 'a', 'A'},
    {5, "KeyB", 0x30, 'b', 'B'},
    {6, "KeyC", 0x2E, 'c', 'C'},
    {7, "KeyD", 0x20, 'd', 'D'},
    {8, "KeyE", 0x12, 'e', 'E'},
    {9, "KeyF", 0x21, 'f', 'F'},
    {10, "KeyG", 0x22, 'g', 'G'},
    {11, "KeyH", 0x23, 'h', 'H'},
    {12, "KeyI", 0x17, 'i', 'I'},
    {13, "KeyJ", 0x24, 'j', 'J'},
    {14, "KeyK", 0x25, 'k', 'K'},
    {15, "KeyL", 0x26, 'l', 'L'},
    {16, "KeyM", 0x32, 'm', 'M'},
    {17, "KeyN", 0x31, 'n', 'N'},
    {18, "KeyO", 0x18, 'o', 'O'},
    {19, "KeyP", 0x19, 'p', 'P'},
    {20, "KeyQ", 0x10, 'q', 'Q'},
    {21, "KeyR", 0x13, 'r', 'R'},
    {22, "KeyS", 0x1F, 's', 'S'},
    {23, "KeyT", 0x14, 't', 'T'},
    {24, "KeyU", 0x16, 'u', 'U'},
    {25, "KeyV", 0x2F, 'v', 'V'},
    {26, "KeyW", 0x11, 'w', 'W'},
    {27, "KeyX", 0x2D, 'x', 'X'},
    {28, "KeyY", 0x15, 'y', 'Y'},
    {29, "KeyZ", 0x2C, 'z', 'Z'},
    {30, "Digit1", 0x02, '1', '!'},
    {31, "Digit2", 0x03, '2', '@'},
    {32, "Digit3", 0x04, '3', '#'},
    {33, "Digit4", 0x05, '4', '$'},
    {34, "Digit5", 0x06, '5', '%'},
    {35, "Digit6", 0x07, '6', '^'},
    {36, "Digit7", 0x08, '7', '&'},
    {37, "Digit8", 0x09, '8', '*'},
    {38, "Digit9", 0x0A, '9', '('},
    {39, "Digit0", 0x0B, '0', ')'},
    {40, "Enter", 0x1C, 0x0D, 0x0D},
    {41, "Escape", 0x01, 0x1B, 0x1B},
    {42, "Backspace", 0x0E, 0x08, 0x08},
    {43, "Tab", 0x0F, 0x09, 0x00},
    {44, "Space", 0x39, ' ', ' '},
    {45, "Minus", 0x0C, '-', '_'},
    {46, "Equal", 0x0D, '=', '+'},
    {47, "BracketLeft", 0x1A, '[', '{'},
    {48, "BracketRight", 0x1B, ']', '}'},
    {49, "Backslash", 0x2B, '\\', '|'},
    {51, "Semicolon", 0x27, ';', ':'},
    {52, "Quote", 0x28, '\'', '"'},
    {53, "Backquote", 0x29, '`', '~'},
    {54, "Comma", 0x33, ',', '<'},
    {55, "Period", 0x34, '.', '>'},
    {56, "Slash", 0x35, '/', '?'},
    {58, "F1", 0x3B, 0, 0},
    {59, "F2", 0x3C, 0, 0},
    {60, "F3", 0x3D, 0, 0},
    {61, "F4", 0x3E, 0, 0},
    {62, "F5", 0x3F, 0, 0},
    {63, "F6", 0x40, 0, 0},
    {64, "F7", 0x41, 0, 0},
    {65, "F8", 0x42, 0, 0},
    {66, "F9", 0x43, 0, 0},
    {67, "F10", 0x44, 0, 0},
    {68, "F11", 0x85, 0, 0},
    {69, "F12", 0x86, 0, 0},
    {73, "Insert", 0x52, 0, 0},
    {74, "Home", 0x47, 0, 0},
    {75, "PageUp", 0x49, 0, 0},
    {76, "Delete", 0x53, 0, 0},
    {77, "End", 0x4F, 0, 0},
    {78, "PageDown", 0x51, 0, 0},
    {79, "ArrowRight", 0x4D, 0, 0},
    {80, "ArrowLeft", 0x4B, 0, 0},
    {81, "ArrowDown", 0x50, 0, 0},
    {82, "ArrowUp", 0x48, 0, 0},
    {88, "NumpadEnter", 0x1C, 0x0D, 0x0D},
};
// The header declares the array without a bound, so other files can learn its length only from
// this count.
const int PC_KEY_COUNT = static_cast<int>(std::size(PC_KEYS));

const PcKey* pc_key_for_usage(int usage) {
  for (const PcKey& key : PC_KEYS) {
    if (key.usage == usage) return &key;
  }
  return nullptr;
}

// Compares whole strings, case included, so "Enter" and "NumpadEnter" find separate rows although
// both carry scan code 0x1C. `code` must not be null, as strcmp reads it.
const PcKey* pc_key_for_dom_code(const char* code) {
  for (const PcKey& key : PC_KEYS) {
    if (std::strcmp(key.dom_code, code) == 0) return &key;
  }
  return nullptr;
}

uint16_t pc_key_word(const PcKey* key, unsigned modifiers) {
  if (key == nullptr) return 0;
  const bool is_letter = key->plain >= 'a' && key->plain <= 'z';
  // Alt is tested before Ctrl and Shift and so overrides them: Ctrl+Alt+A gives 0x1E00.
  if ((modifiers & PC_KEY_ALT) != 0) return static_cast<uint16_t>(key->scan << 8);
  // Counts from 1 at 'a', whatever Shift and Caps Lock say: Ctrl+C gives 0x2E03. With other keys
  // Ctrl changes nothing, and they go on to the lines below.
  if (is_letter && (modifiers & PC_KEY_CTRL) != 0) return static_cast<uint16_t>(key->scan << 8 | (key->plain - 'a' + 1));
  const bool shift = (modifiers & PC_KEY_SHIFT) != 0;
  // For letters Shift and Caps Lock cancel out: either alone gives 'A', both together 'a'. Other
  // keys ignore Caps Lock, so the digit 1 stays '1' until Shift makes it '!'.
  const bool upper = is_letter ? (shift != ((modifiers & PC_KEY_CAPS) != 0)) : shift;
  // The cast to uint8_t keeps a negative char from spreading its sign into the scan code. Keys
  // without a character leave the low byte 0, so F1 gives 0x3B00.
  return static_cast<uint16_t>(key->scan << 8 | static_cast<uint8_t>(upper ? key->shifted : key->plain));
}
