// A DOS program that faults on purpose, as its argument asks: "divide" (vector 0), "opcode" (6), or
// "selector" (13). Its fault report goes to standard output, where the test reads it.
#include "dos/machine.h"

extern "C" void dos_error_write(const char* text, uint32_t length) {
  RealRegisters write{};
  write.eax = 0x4000;
  write.ebx = 1;
  write.ecx = length;
  write.edx = real_offset(text);
  write.ds = real_segment(text);
  real_interrupt(0x21, &write);
}

volatile int zero = 0;

extern "C" int dos_start() {
  const char* tail = static_cast<const char*>(linear_pointer(program_base - 256 + 0x81));
  while (*tail == ' ') ++tail;
  if (*tail == 'o') __asm__ volatile("ud2");
  if (*tail == 's') __asm__ volatile("movw $0x1234, %%ax\n\tmovw %%ax, %%fs" : : : "eax");
  return 100 / zero;
}
