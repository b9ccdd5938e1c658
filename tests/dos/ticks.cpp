// TICKS: prints the BIOS's timer ticks since midnight (the dword at 0040:006Ch, 18.2 a second), the
// video mode (the byte at 0040:0049h) and the cursor's column and row on page 0 (0040:0050h), so that the
// programs run between two of its lines can be timed in the machine's own time, and a mode set between
// them seen: it homes the cursor.
#include <cstdio>

#include "dos/machine.h"

constexpr uint32_t BIOS_TICKS_LINEAR = 0x46C;
constexpr uint32_t BIOS_VIDEO_MODE_LINEAR = 0x449;
constexpr uint32_t BIOS_CURSOR_LINEAR = 0x450;  // column, then row

int main(int, char**) {
  const uint32_t ticks = *static_cast<const volatile uint32_t*>(linear_pointer(BIOS_TICKS_LINEAR));
  const uint8_t mode = *static_cast<const volatile uint8_t*>(linear_pointer(BIOS_VIDEO_MODE_LINEAR));
  const volatile uint8_t* cursor = static_cast<const volatile uint8_t*>(linear_pointer(BIOS_CURSOR_LINEAR));
  std::printf("ticks %lu mode %02X cursor %u,%u\n", static_cast<unsigned long>(ticks), static_cast<unsigned>(mode),
              static_cast<unsigned>(cursor[0]), static_cast<unsigned>(cursor[1]));
  return 0;
}
