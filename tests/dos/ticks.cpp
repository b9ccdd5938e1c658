// TICKS: prints the BIOS's timer ticks since midnight (the dword at 0040:006Ch, 18.2 a second) and the
// video mode (the byte at 0040:0049h), so that the programs run between two of its lines can be timed in
// the machine's own time and their effect on the display seen.
#include <cstdio>

#include "dos/machine.h"

constexpr uint32_t BIOS_TICKS_LINEAR = 0x46C;
constexpr uint32_t BIOS_VIDEO_MODE_LINEAR = 0x449;

int main(int, char**) {
  const uint32_t ticks = *static_cast<const volatile uint32_t*>(linear_pointer(BIOS_TICKS_LINEAR));
  const uint8_t mode = *static_cast<const volatile uint8_t*>(linear_pointer(BIOS_VIDEO_MODE_LINEAR));
  std::printf("ticks %lu mode %02X\n", static_cast<unsigned long>(ticks), static_cast<unsigned>(mode));
  return 0;
}
