// GUARD: fills the program's whole bss and heap with a pattern, then makes thousands of real-mode calls
// of every kind the runtime makes (int 21h writes, seeks and reads, int 16h, int 33h, the XMS driver's
// allocation, lock and moves), from stack depths that sweep more than 64 KB, while the timer ticks; then
// checks every byte. "guard: N calls over T ticks, the memory unchanged" and status 0, or the count and
// first offset of the changed bytes and status 1. Only the transfer buffer, which DOS fills, is spared.
#include "dos/machine.h"

extern "C" uint8_t dos_bss_start[], dos_bss_end[];

namespace {

constexpr uint32_t BALLAST_BYTES = 96 * 1024;  // bss enough that every 16-bit offset past the code is in it
constexpr uint32_t FRAME_BYTES = 2048;          // stack taken at each level of the sweep
constexpr uint32_t LEVELS = 48;                 // 96 KB of depths: more than 64 KB
constexpr uint32_t SWEEPS = 8;
constexpr uint32_t MIN_TICKS = 18;              // a second of the BIOS timer, at least
constexpr uint32_t PIECE_BYTES = 512;           // bytes written, read and moved at a time
constexpr uint32_t XMS_KILOBYTES = 64;

uint8_t ballast[BALLAST_BYTES];

// What the sweep counts; it lives on the stack, since the bss holds only the pattern.
struct GuardState {
  uint16_t file;
  uint16_t xms_handle;  // 0 without an XMS driver
  uint32_t calls;
  uint32_t failed;      // calls that reported an error
  uint32_t first_failed;  // the first of them: its vector (0 for XMS) and AX, as 0xVVAAAA
};

void say(const char* text) {
  uint32_t length = 0;
  while (text[length] != '\0') ++length;
  RealRegisters write = {};
  write.eax = 0x4000;
  write.ebx = 1;
  write.ecx = length;
  write.edx = real_offset(text);
  write.ds = real_segment(text);
  real_interrupt(0x21, &write);
}

// Writes `value` in decimal into `text` from its end backwards; the first digit.
char* decimal(uint32_t value, char* end) {
  *--end = '\0';
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

uint8_t pattern_byte(uint32_t offset) { return static_cast<uint8_t>(offset * 131u + (offset >> 9) + 7u); }

bool spared(const uint8_t* p) { return p >= transfer_buffer && p < transfer_buffer + TRANSFER_BYTES; }

void fill(uint8_t* start, uint8_t* end) {
  for (uint8_t* p = start; p < end; ++p) {
    if (!spared(p)) *p = pattern_byte(static_cast<uint32_t>(p - dos_bss_start));
  }
}

// Counts the changed bytes of [start, end); the first one's offset from dos_bss_start in *first.
uint32_t changed(uint8_t* start, uint8_t* end, uint32_t* first) {
  uint32_t count = 0;
  for (uint8_t* p = start; p < end; ++p) {
    if (spared(p) || *p == pattern_byte(static_cast<uint32_t>(p - dos_bss_start))) continue;
    if (count++ == 0) *first = static_cast<uint32_t>(p - dos_bss_start);
  }
  return count;
}

uint32_t bios_ticks() { return *static_cast<volatile uint32_t*>(linear_pointer(0x46C)); }

void call(GuardState* state, uint8_t vector, RealRegisters* registers) {
  const uint32_t function = registers->eax & 0xFFFF;
  real_interrupt(vector, registers);
  ++state->calls;
  if (vector == 0x21 && (registers->flags & CARRY_FLAG) != 0 && state->failed++ == 0) state->first_failed = 0x210000 | function;
}

void xms(GuardState* state, RealRegisters* registers) {
  const uint32_t function = registers->eax & 0xFFFF;
  real_call(static_cast<uint16_t>(dos_xms_entry >> 16), static_cast<uint16_t>(dos_xms_entry), registers);
  ++state->calls;
  if ((registers->eax & 0xFFFF) != 1 && state->failed++ == 0) state->first_failed = function | (registers->ebx & 0xFF) << 16;
}

// An XMS function on the block: lock (0Ch), unlock (0Dh) or free (0Ah).
void xms_on_block(GuardState* state, uint32_t function) {
  RealRegisters registers = {};
  registers.eax = function << 8;
  registers.edx = state->xms_handle;
  xms(state, &registers);
}

// One XMS move of PIECE_BYTES between the transfer buffer and the block, its record in the buffer's end.
void xms_move(GuardState* state, bool to_block) {
  uint8_t* record = transfer_buffer + TRANSFER_BYTES - 16;
  const uint32_t conventional = static_cast<uint32_t>(real_segment(transfer_buffer)) << 16 | real_offset(transfer_buffer);
  const uint32_t fields[5] = {PIECE_BYTES, to_block ? 0u : state->xms_handle, to_block ? conventional : 0u,
                              to_block ? state->xms_handle : 0u, to_block ? 0u : conventional};
  // length:u32, source handle:u16, source offset:u32, destination handle:u16, destination offset:u32
  const uint32_t sizes[5] = {4, 2, 4, 2, 4};
  uint32_t at = 0;
  for (int f = 0; f < 5; ++f) {
    for (uint32_t b = 0; b < sizes[f]; ++b) record[at++] = static_cast<uint8_t>(fields[f] >> (8 * b));
  }
  RealRegisters move = {};
  move.eax = 0x0B00;
  move.esi = real_offset(record);
  move.ds = real_segment(record);
  xms(state, &move);
}

// A read or write of the file (int 21h function AH), PIECE_BYTES at DS:DX, the transfer buffer.
void file_call(GuardState* state, uint32_t eax) {
  RealRegisters registers = {};
  registers.eax = eax;
  registers.ebx = state->file;
  registers.ecx = PIECE_BYTES;
  registers.edx = real_offset(transfer_buffer);
  registers.ds = real_segment(transfer_buffer);
  call(state, 0x21, &registers);
}

void seek_start(GuardState* state) {
  RealRegisters registers = {};
  registers.eax = 0x4200;
  registers.ebx = state->file;
  call(state, 0x21, &registers);
}

// Every kind of call once, from the current depth (each sets its registers anew: they come back changed).
void calls_here(GuardState* state) {
  seek_start(state);
  file_call(state, 0x4000);
  seek_start(state);
  file_call(state, 0x3F00);
  RealRegisters key = {};
  key.eax = 0x0100;
  call(state, 0x16, &key);
  RealRegisters mouse = {};
  mouse.eax = 0x0003;
  call(state, 0x33, &mouse);
  if (state->xms_handle != 0) {
    xms_move(state, true);
    xms_move(state, false);
  }
}

// The calls at this depth, then one frame deeper, down to LEVELS frames.
__attribute__((noinline)) void sweep(GuardState* state, uint32_t level) {
  volatile uint8_t frame[FRAME_BYTES];
  frame[0] = static_cast<uint8_t>(level);
  calls_here(state);
  if (level + 1 < LEVELS) sweep(state, level + 1);
  calls_here(state);
  frame[FRAME_BYTES - 1] = frame[0];
}

// Int 21h function AH (3Ch create, 41h remove) on the file's name, put in the transfer buffer.
RealRegisters call_on_name(uint32_t function) {
  static const char NAME[] = "GUARD.TMP";
  for (uint32_t i = 0; i < sizeof NAME; ++i) transfer_buffer[i] = static_cast<uint8_t>(NAME[i]);
  RealRegisters registers = {};
  registers.eax = function << 8;
  registers.edx = real_offset(transfer_buffer);
  registers.ds = real_segment(transfer_buffer);
  real_interrupt(0x21, &registers);
  return registers;
}

}  // namespace

extern "C" int dos_start() {
  GuardState state = {};
  // The ballast is reached only through dos_bss_start: taking its address keeps it in the program.
  uint8_t* volatile kept = ballast;
  (void)kept;
  // The file the int 21h calls use; made before the pattern, as the name lives in the transfer buffer.
  RealRegisters create = call_on_name(0x3C);
  if ((create.flags & CARRY_FLAG) != 0) {
    say("guard: cannot create GUARD.TMP\r\n");
    dos_exit(2);
  }
  state.file = static_cast<uint16_t>(create.eax);
  if (dos_xms_entry != 0) {
    RealRegisters allocate = {};
    allocate.eax = 0x0900;
    allocate.edx = XMS_KILOBYTES;
    xms(&state, &allocate);
    state.xms_handle = static_cast<uint16_t>(allocate.edx);
    xms_on_block(&state, 0x0C);
    xms_on_block(&state, 0x0D);
  }

  fill(dos_bss_start, dos_bss_end);
  fill(dos_heap_start, dos_heap_end);
  const uint32_t start_ticks = bios_ticks();
  uint32_t sweeps = 0;
  while (sweeps < SWEEPS || bios_ticks() - start_ticks < MIN_TICKS) {
    sweep(&state, 0);
    ++sweeps;
  }
  const uint32_t ticks = bios_ticks() - start_ticks;
  uint32_t first = 0;
  const uint32_t bss_changed = changed(dos_bss_start, dos_bss_end, &first);
  uint32_t heap_first = 0;
  const uint32_t heap_changed = changed(dos_heap_start, dos_heap_end, &heap_first);
  if (bss_changed == 0 && heap_changed != 0) first = heap_first;

  if (state.xms_handle != 0) xms_on_block(&state, 0x0A);
  RealRegisters close = {};
  close.eax = 0x3E00;
  close.ebx = state.file;
  real_interrupt(0x21, &close);
  call_on_name(0x41);

  char digits[3][12];
  say("guard: ");
  say(decimal(state.calls, digits[0] + 12));
  say(" calls over ");
  say(decimal(ticks, digits[1] + 12));
  say(" ticks");
  if (state.xms_handle == 0) say(", no XMS");
  if (state.failed != 0) {
    say(", ");
    say(decimal(state.failed, digits[2] + 12));
    say(" failed, the first ");
    say(decimal(state.first_failed, digits[1] + 12));
  }
  if (bss_changed + heap_changed == 0) {
    say(", the memory unchanged\r\n");
    dos_exit(state.failed == 0 ? 0 : 1);
  }
  say(", ");
  say(decimal(bss_changed + heap_changed, digits[0] + 12));
  say(" bytes changed, the first at bss offset ");
  say(decimal(first, digits[1] + 12));
  say("\r\n");
  dos_exit(1);
}
