// The PC under DOS as the 32-bit program sees it: interrupts run in real mode, the I/O ports, and
// memory by linear address (the program's own addresses are offsets from where DOS loaded it).
#pragma once

#include <stdint.h>

// The registers of a real-mode interrupt: set before the call, as the interrupt left them after it.
struct RealRegisters {
  uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
  uint16_t ds, es;  // segments the call sees; 0 means the program's own segment
  uint16_t flags;   // after the call: the flags it returned (CARRY_FLAG set on a DOS error)
};
constexpr uint16_t CARRY_FLAG = 0x0001;

// Runs `int vector` in real mode with interrupts enabled, then returns to the program.
void real_interrupt(uint8_t vector, RealRegisters* registers);
// Makes a far call to segment:offset in real mode (a driver's entry, as XMS gives it), interrupts on.
void real_call(uint16_t segment, uint16_t offset, RealRegisters* registers);
// The XMS driver's entry as the start-up found it (segment in the high half), 0 without a driver.
extern "C" uint32_t dos_xms_entry;

// The conventional memory the heap may use, fixed when the program is linked (add_dos_program).
extern "C" uint8_t dos_heap_start[], dos_heap_end[];

// The linear address the program's offset 0 lies at (its load segment times 16).
extern uint32_t program_base;

inline void* linear_pointer(uint32_t linear) { return reinterpret_cast<void*>(linear - program_base); }
inline uint32_t linear_address(const void* p) { return reinterpret_cast<uint32_t>(p) + program_base; }
// A real-mode segment and offset for a program address below 1 MB (the offset below 16).
inline uint16_t real_segment(const void* p) { return static_cast<uint16_t>(linear_address(p) >> 4); }
inline uint16_t real_offset(const void* p) { return static_cast<uint16_t>(linear_address(p) & 15); }

// A buffer below 1 MB for data that DOS reads or writes when the program's own lies above it.
constexpr uint32_t TRANSFER_BYTES = 32768;
extern uint8_t* transfer_buffer;

inline void port_out(uint16_t port, uint8_t value) { __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }
inline uint8_t port_in(uint16_t port) {
  uint8_t value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

// Ends the program with `status` (int 21h function 4Ch), after the C library's last words.
// C linkage: the start-up calls it when dos_start returns, and after a fault.
extern "C" [[noreturn]] void dos_exit(int status);

// Writes text (lines ended by '\n') to standard error as the C library routes it; the machine's own
// messages (a CPU fault) go through it. The machine's default writes to handle 2 with CR LF line ends;
// the C library replaces it with its own definition.
extern "C" void dos_error_write(const char* text, uint32_t length);

// What a CPU fault does before the program ends: the machine's default nothing; the C library replaces it
// to remove its temporary files and give back its extended memory, which DOS would keep until a reboot.
extern "C" void dos_fault_cleanup();

// Set when Ctrl-C or Ctrl-Break was pressed during a DOS call; the program decides when to stop.
extern volatile bool break_pressed;
