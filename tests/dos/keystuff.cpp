// KEYSTUFF CODE...: empties the BIOS keyboard buffer, then stores each hexadecimal CODE in it as if typed
// (int 16h, ah=05h), so that the next program finds them waiting; status 1 when the buffer is full.
#include "dos/machine.h"

// The hexadecimal number at `text`, up to its first other character.
static uint32_t hexadecimal(const char* text) {
  uint32_t value = 0;
  for (;; ++text) {
    const char c = *text;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return value;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
}

int main(int argc, char** argv) {
  for (;;) {
    RealRegisters look = {};
    look.eax = 0x0100;  // a keystroke waiting?
    real_interrupt(0x16, &look);
    if ((look.flags & 0x0040) != 0) break;  // zero flag: none
    RealRegisters take = {};  // ah=00h: take it
    real_interrupt(0x16, &take);
  }
  for (int i = 1; i < argc; ++i) {
    RealRegisters store = {};
    store.eax = 0x0500;
    store.ecx = hexadecimal(argv[i]);
    real_interrupt(0x16, &store);
    if ((store.eax & 0xFF) != 0) return 1;
  }
  return 0;
}
