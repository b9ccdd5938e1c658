// The machine's part in C++: the gate's two entries, the end of the program, and the CPU-fault report.
#include "dos/machine.h"

extern "C" void dos_real_gate(RealRegisters* registers, uint32_t target, uint32_t interrupt);
extern "C" const char dos_program_name[];
static_assert(sizeof(RealRegisters) == 36, "start.asm copies RealRegisters as nine doublewords");

alignas(16) static uint8_t transfer_block[TRANSFER_BYTES];
uint8_t* transfer_buffer = transfer_block;

void real_interrupt(uint8_t vector, RealRegisters* registers) { dos_real_gate(registers, vector, 1); }

void real_call(uint16_t segment, uint16_t offset, RealRegisters* registers) {
  dos_real_gate(registers, static_cast<uint32_t>(segment) << 16 | offset, 0);
}

static RealRegisters dos_registers(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  RealRegisters registers;
  registers.eax = eax;
  registers.ebx = ebx;
  registers.ecx = ecx;
  registers.edx = edx;
  registers.esi = registers.edi = registers.ebp = 0;
  registers.ds = registers.es = 0;
  registers.flags = 0;
  return registers;
}

extern "C" [[noreturn]] void dos_exit(int status) {
  // A20 was enabled through the XMS driver for this program alone: hand it back.
  if (dos_xms_entry != 0) {
    RealRegisters disable = dos_registers(0x0600);
    real_call(static_cast<uint16_t>(dos_xms_entry >> 16), static_cast<uint16_t>(dos_xms_entry), &disable);
  }
  RealRegisters end = dos_registers(0x4C00 | (static_cast<uint32_t>(status) & 0xFF));
  real_interrupt(0x21, &end);
  for (;;) {
  }
}

extern "C" __attribute__((weak)) void dos_error_write(const char* text, uint32_t length) {
  static const char crlf[2] = {'\r', '\n'};
  while (length > 0) {
    uint32_t piece = 0;
    while (piece < length && text[piece] != '\n') ++piece;
    const char* parts[2] = {text, crlf};
    const uint32_t sizes[2] = {piece, piece < length ? 2u : 0u};
    for (int i = 0; i < 2; ++i) {
      if (sizes[i] == 0) continue;
      RealRegisters write = dos_registers(0x4000, 2, sizes[i], real_offset(parts[i]));
      write.ds = real_segment(parts[i]);
      real_interrupt(0x21, &write);
    }
    text += piece + (piece < length ? 1 : 0);
    length -= piece + (piece < length ? 1 : 0);
  }
}

extern "C" __attribute__((weak)) void dos_fault_cleanup() {}

// Called by the fault stubs on their own stack: "NAME: CPU fault N at EIP", status 3.
extern "C" [[noreturn]] void dos_fault(uint32_t vector, uint32_t eip) {
  char line[64];
  uint32_t n = 0;
  for (const char* p = dos_program_name; *p != '\0' && n < 24; ++p) line[n++] = *p;
  for (const char* p = ": CPU fault "; *p != '\0'; ++p) line[n++] = *p;
  if (vector >= 10) line[n++] = static_cast<char>('0' + vector / 10);
  line[n++] = static_cast<char>('0' + vector % 10);
  for (const char* p = " at "; *p != '\0'; ++p) line[n++] = *p;
  for (int shift = 28; shift >= 0; shift -= 4) line[n++] = "0123456789ABCDEF"[(eip >> shift) & 15];
  line[n++] = '\n';
  dos_error_write(line, n);
  // A fault in the clean-up itself ends the program at once (the stubs do not come back here).
  dos_fault_cleanup();
  dos_exit(3);
}
