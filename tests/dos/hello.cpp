// The smallest DOS program over the machine alone: one line through int 21h, the argument count, a
// zeroed bss and a large static array, and status 5.
#include "dos/machine.h"

static char line[] = "hello from protected mode, arguments: ?\r\n";
static uint32_t zeroed[4096];
static uint8_t large[200000];

extern "C" int dos_start() {
  // The PSP's command tail: its length, then the text; count the words.
  const uint8_t* tail = static_cast<const uint8_t*>(linear_pointer(program_base - 256 + 0x80));
  int words = 0;
  for (int i = 1, in_word = 0; i <= tail[0]; ++i) {
    const bool blank = tail[i] == ' ' || tail[i] == '\t';
    if (!blank && !in_word) ++words;
    in_word = !blank;
  }
  line[sizeof line - 4] = static_cast<char>('0' + words % 10);

  uint32_t sum = 0;
  for (uint32_t word : zeroed) sum |= word;
  for (uint32_t i = 0; i < 4096; ++i) zeroed[i] = i;
  for (uint32_t i = 0; i < sizeof large; ++i) large[i] = static_cast<uint8_t>(i * 7);
  for (uint32_t i = 0; i < sizeof large; ++i) sum |= large[i] ^ static_cast<uint8_t>(i * 7);
  if (sum != 0) dos_exit(6);

  RealRegisters write{};
  write.eax = 0x4000;
  write.ebx = 1;
  write.ecx = sizeof line - 1;
  write.edx = real_offset(line);
  write.ds = real_segment(line);
  real_interrupt(0x21, &write);
  dos_exit(5);
}
